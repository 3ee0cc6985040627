// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Turns the platform's pinch steps into one magnification gesture: the magnification since
// the start (1 at the start) and where the pinch began. Like a recognised gesture it reports
// nothing until the magnification has moved by at least 0.01, and ends only a gesture that
// reported.

#include "domain/core/Geometry.h"

#include <functional>

class QNativeGestureEvent;

namespace wexly {

class PinchAdapter {
public:
    static constexpr double minimumChange = 0.01;

    std::function<void(double magnification, Point start)> onChange;
    std::function<void()> onEnd;

    void begin(Point location);
    // One step: the platform's scale delta (the new magnification is the old one × (1 + delta)).
    void zoom(double delta, Point location);
    void end();
    // Feeds a platform event; whether it was part of a pinch.
    bool handle(const QNativeGestureEvent& event);

    bool active() const { return m_active; }
    double magnification() const { return m_magnification; }

private:
    bool m_active = false;
    bool m_reporting = false;
    double m_magnification = 1;
    Point m_start;
};

} // namespace wexly
