// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/MarkAnimation.h"

#include "services/platform/Clock.h"

#include <QtWidgets/QWidget>

namespace wexly {

// Remembers when its owner widget was first shown working and from then on repaints it from a
// repeating timer, while elapsed() gives the owner the time to draw for.
MarkAnimation::MarkAnimation(QWidget* owner) : m_owner(owner) {}

MarkAnimation::~MarkAnimation() = default;

void MarkAnimation::setWorking(bool working)
{
    // Passing false neither stops nor rewinds a running animation, and a repeated true keeps the
    // first start.
    if (!working || m_startMs)
        return;
    m_startMs = Clock::shared().monotonicMs();
    m_frames = Clock::shared().makeTimer(16, Clock::TimerKind::repeating, [owner = m_owner] { owner->update(); });
    m_frames->start();
}

std::optional<double> MarkAnimation::elapsed() const
{
    if (!m_startMs)
        return std::nullopt;
    return double(Clock::shared().monotonicMs() - *m_startMs) / 1000.0;
}

} // namespace wexly
