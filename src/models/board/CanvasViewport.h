// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/EdgeInsets.h" // how far overlaid panels cover each side of the canvas
#include "domain/core/Geometry.h"

namespace wexly {

struct Viewport;

// The view transform of the canvas: screen point = board point × scale + offset, with the
// offset in screen points. Every way in keeps the scale within the canvas's zoom range.
struct CanvasViewport {
    static constexpr double minimumScale = 0.05;
    static constexpr double maximumScale = 4;
    // A fit never zooms in beyond this.
    static constexpr double maximumFitScale = 1.5;

    Size offset;
    double scale = 1;

    CanvasViewport() = default;
    CanvasViewport(Size offset, double scale) : offset(offset), scale(scale) {}
    // The view stored in a board. Files may hold any number there: the scale is clamped
    // (a scale that is not a number opens at 1) and an offset that is not finite opens at 0.
    explicit CanvasViewport(const Viewport& stored);

    static double clampedScale(double scale);

    Point toScreen(Point board) const { return {board.x * scale + offset.width, board.y * scale + offset.height}; }
    Point toBoard(Point screen) const { return {(screen.x - offset.width) / scale, (screen.y - offset.height) / scale}; }

    // Moves the board by a screen distance.
    void pan(Size by);
    // Zooms to a scale (clamped) keeping the board point under the screen point `anchor` where it is.
    // A clamped scale equal to the current one changes nothing, so zooming on at a limit does
    // not drift the view.
    void zoomTo(double scale, Point anchor);
    // Zooms by a factor of the current scale, likewise.
    void zoomBy(double factor, Point anchor);
    // Centres a board rectangle in a screen area with `padding` to spare on each side, at a
    // scale within 0.05 ... 1.5; nothing changes when either has no positive finite width
    // or height.
    void fit(const Rect& rect, const Rect& area, double padding);
    // The same into an area of this size at the origin.
    void fit(const Rect& rect, Size area, double padding) { fit(rect, Rect{{0, 0}, area}, padding); }

    // Every operation above leaves the viewport as it was when its result would not be finite.
    bool isFinite() const;

    friend bool operator==(const CanvasViewport&, const CanvasViewport&) = default;
};

} // namespace wexly
