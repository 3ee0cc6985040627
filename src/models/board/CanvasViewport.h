// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board/Board.h"
#include "core/Geometry.h"

namespace wexly {

// The canvas transform: screen point = board point × scale + offset.
struct CanvasViewport {
    static constexpr double minimumScale = 0.05;
    static constexpr double maximumScale = 4;

    Size offset;
    double scale = 1;

    CanvasViewport() = default;
    CanvasViewport(Size offset, double scale) : offset(offset), scale(scale) {}
    // The stored view, its scale brought into range (a stored scale that is not a number
    // opens at 1).
    explicit CanvasViewport(const Viewport& stored);

    friend bool operator==(const CanvasViewport&, const CanvasViewport&) = default;
};

// How far overlaid panels cover each side of the canvas.
struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace wexly
