// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One animated number (an opacity, an offset, a hover amount), timed by the shared clock so
// that tests move time instead of waiting. It asks for a frame through its callback while it
// runs; readers take value() when they draw.

#include "ui/design/Motion.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

namespace wexly {

class Timer;

class Transition {
public:
    explicit Transition(double value = 0, std::function<void()> frame = {});
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // The value now; between two targets while running.
    double value() const;
    double target() const { return m_to; }
    bool isRunning() const;

    // Starts travelling from the value now to `target` along `curve`.
    void animateTo(double target, const Curve& curve);
    // Sets the value at once.
    void jumpTo(double target);

private:
    void tick();

    double m_from;
    double m_to;
    qint64 m_startMs = 0;
    Curve m_curve;
    std::function<void()> m_frame;
    std::unique_ptr<Timer> m_timer;
};

} // namespace wexly
