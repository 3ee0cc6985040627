// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board area as one picture drawn by the live canvas: the canvas shows the area at the
// export's scale, tile by tile, with its editing chrome, selection and hover switched off,
// and each tile is drawn straight into the picture. The canvas's state comes back on every
// way out. Main thread.

#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"
#include "services/tools/RenderFunction.h"

namespace wexly {

class BoardCanvasView;

namespace BoardImageCapture {

inline constexpr int longestSide = 16384;
inline constexpr double lowestScale = 0.25;
inline constexpr int pictureWaitMs = 450;

// The values of one capture: the area grown by the margin and rounded out to whole points,
// the scale it is drawn at and the picture's size in pixels.
struct Plan {
    Rect region;
    double scale = 1;
    int pixelWidth = 0;
    int pixelHeight = 0;
    friend bool operator==(const Plan&, const Plan&) = default;
};
// `empty` for an area without size, `tooLarge` below the lowest scale.
Expected<Plan, BoardExportError> plan(const Rect& bounds, double pixelsPerPoint, double margin);

// Draws the area after the pictures in it were decoded and had their wait on the shared
// clock; `reply` runs once.
void capture(BoardCanvasView* view, const Rect& bounds, double pixelsPerPoint, double margin, RenderReply reply);

// Makes this canvas the one the project model draws board pictures with.
void install(BoardCanvasView& view);

} // namespace BoardImageCapture
} // namespace wexly
