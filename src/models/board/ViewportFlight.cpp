// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/ViewportFlight.h"

#include "models/board/BoardModel.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

// Runs a flight as a chain of single-shot timers, each step computing the viewport from elapsed
// time, so late frames skip ahead instead of prolonging it. fly() records the endpoints and start
// time, and step() rearms the timer until the end. m_last holds the flight's own latest viewport,
// by which the change handler tells other moves apart.
ViewportFlight::ViewportFlight() = default;

ViewportFlight::~ViewportFlight() { cancel(); }

void ViewportFlight::cancel()
{
    m_timer.reset();
    QObject::disconnect(m_watch);
}

void ViewportFlight::fly(BoardModel& board, const CanvasViewport& to, double seconds, const QEasingCurve& curve)
{
    cancel();
    if (!to.isFinite())
        return;
    m_board = &board;
    // Written as a negation so that NaN seconds also lands here.
    if (!(seconds > 0) || board.viewport() == to) {
        board.setViewport(to);
        return;
    }
    m_from = board.viewport();
    m_to = to;
    m_last = m_from;
    m_curve = curve;
    m_startMs = Clock::shared().monotonicMs();
    // At least 1 ms, as step() divides by it: 0.0004 s would truncate to 0.
    m_lengthMs = std::max<qint64>(qint64(seconds * 1000), 1);
    m_timer = Clock::shared().makeTimer(frameMs, Clock::TimerKind::singleShot, [this] { step(); });
    m_timer->start();
    m_watch = QObject::connect(&board, &BoardModel::viewportChanged, &board, [this] {
        if (m_board && m_board->viewport() != m_last)
            cancel();
    });
}

void ViewportFlight::step()
{
    if (!m_board) {
        cancel();
        return;
    }
    const qint64 elapsed = Clock::shared().monotonicMs() - m_startMs;
    const double t = std::min(double(elapsed) / double(m_lengthMs), 1.0);
    if (t >= 1) {
        m_last = m_to;
        BoardModel* board = m_board;
        // Ends the flight first, so listeners to the final change find isFlying() false.
        cancel();
        board->setViewport(m_to);
        return;
    }
    const double e = m_curve.valueForProgress(t);
    const Size canvas = m_board->canvasSize();
    const Point centre{canvas.width / 2, canvas.height / 2};
    const Point a = m_from.toBoard(centre), b = m_to.toBoard(centre);
    // Equal progress multiplies by equal factors: from 1 to 4, e = 0.5 gives 2.
    const double scale = m_from.scale * std::pow(m_to.scale / m_from.scale, e);
    const Point p = a + (b - a) * e;
    CanvasViewport next({centre.x - scale * p.x, centre.y - scale * p.y}, scale);
    if (!next.isFinite())
        next = m_to;
    m_last = next;
    // The last frame falls exactly on the end.
    m_timer->setIntervalMs(int(std::clamp<qint64>(m_lengthMs - elapsed, 1, frameMs)));
    // Armed before the viewport is set, since a listener's own change may cancel and free m_timer.
    m_timer->start();
    m_board->setViewport(next);
}

} // namespace wexly
