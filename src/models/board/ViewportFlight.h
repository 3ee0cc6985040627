// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Moves a board's camera to a viewport over time on the shared clock: the scale eases on a
// logarithmic scale and the board point at the canvas centre along a line, so the view zooms
// about what it flies to. The last step sets the target exactly. A viewport set by anyone else
// meanwhile (the person scrolling) ends the flight where it is.

#include "models/board/CanvasViewport.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <memory>

namespace wexly {

class BoardModel;
class Timer;

class ViewportFlight final {
public:
    static constexpr int frameMs = 16;

    ViewportFlight();
    ~ViewportFlight();
    ViewportFlight(const ViewportFlight&) = delete;
    ViewportFlight& operator=(const ViewportFlight&) = delete;

    // Zero seconds sets the viewport at once.
    void fly(BoardModel& board, const CanvasViewport& to, double seconds, const QEasingCurve& curve);
    void cancel();
    bool isFlying() const { return m_timer != nullptr; }
    // Where the flight in progress ends.
    const CanvasViewport& target() const { return m_to; }

private:
    void step();

    QPointer<BoardModel> m_board;
    QMetaObject::Connection m_watch;
    std::unique_ptr<Timer> m_timer;
    CanvasViewport m_from, m_to, m_last;
    QEasingCurve m_curve;
    qint64 m_startMs = 0;
    qint64 m_lengthMs = 0;
};

} // namespace wexly
