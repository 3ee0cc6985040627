// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"

class QWheelEvent;

namespace wexly {

// One scroll step as the canvas takes it: the distance in canvas points, where the pointer
// was (canvas coordinates) and whether Command (Control) was held, which makes it a zoom.
struct ScrollWheelEvent {
    // A wheel notch scrolls one line of this many points.
    static constexpr double pointsPerLine = 12;

    Size delta;
    Point location;
    bool isZoom = false;

    // Trackpads report pixel distances, taken as they are; wheels report angles, taken in
    // notches of 120 eighths of a degree, one line each.
    static ScrollWheelEvent from(const QWheelEvent& event, bool commandHeld);

    friend bool operator==(const ScrollWheelEvent&, const ScrollWheelEvent&) = default;
};

} // namespace wexly
