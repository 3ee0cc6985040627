// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Transition.h"

#include "services/platform/Clock.h"

namespace wexly {

namespace {

// Moves a number between two values by computing it from the clock on each read, not by adding up
// steps. animateTo() records the start, target, curve and time and starts a repeating timer; ticks
// only ask for frames, until isRunning() finds the curve's duration over.
constexpr int frameMs = 16;

} // namespace

Transition::Transition(double value, std::function<void()> frame)
    : m_from(value), m_to(value), m_frame(std::move(frame))
{
}

Transition::~Transition() = default;

double Transition::value() const
{
    if (!isRunning())
        return m_to;
    const double seconds = double(Clock::shared().monotonicMs() - m_startMs) / 1000.0;
    return m_from + (m_to - m_from) * m_curve.progress(seconds);
}

bool Transition::isRunning() const
{
    return m_timer && m_timer->isActive() &&
           double(Clock::shared().monotonicMs() - m_startMs) / 1000.0 < m_curve.duration();
}

void Transition::animateTo(double target, const Curve& curve)
{
    if (target == m_to && (isRunning() || value() == target))
        return;
    // Read before m_to and m_curve change, since value() uses both: a new target mid-way then
    // starts from the number on show.
    const double now = value();
    m_from = now;
    m_to = target;
    m_curve = curve;
    if (curve.duration() <= 0 || now == target) {
        jumpTo(target);
        return;
    }
    m_startMs = Clock::shared().monotonicMs();
    if (!m_timer)
        m_timer = Clock::shared().makeTimer(frameMs, Clock::TimerKind::repeating, [this] { tick(); });
    m_timer->start();
    if (m_frame)
        m_frame();
}

void Transition::jumpTo(double target)
{
    if (m_timer)
        m_timer->stop();
    const bool changed = m_from != target || m_to != target;
    m_from = m_to = target;
    if (changed && m_frame)
        m_frame();
}

void Transition::tick()
{
    // Time is up: value() already gives m_to, and the frame below draws that end value.
    if (!isRunning()) {
        m_timer->stop();
        m_from = m_to;
    }
    if (m_frame)
        m_frame();
}

} // namespace wexly
