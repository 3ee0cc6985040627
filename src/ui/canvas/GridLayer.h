// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas background: the tiled dot grid that moves and zooms with the board, the flat
// canvas colour while exporting or with the grid switched off, black during a slide show.

#include "ui/canvas/CanvasLayer.h"

#include "domain/core/Geometry.h"

#include <QtCore/QPointF>

namespace wexly {

struct CanvasViewport;

class GridLayer final : public CanvasLayer {
public:
    enum class Look { grid, flat, black };

    explicit GridLayer(const CanvasContext& context);
    ~GridLayer() override;

    void paint(QPainter& painter) override;

    // What the background shows now.
    Look look() const;

    // The on-screen dot spacing for a scale: the 32-point board grid doubled or halved into
    // 14 ... 96. A scale outside 0.05 ... 4 (or not a number) is taken clamped first.
    static double spacing(double scale);
    // The top-left corner of the tiled rectangle: one spacing before the first dot column
    // and row, so the tiles move with the board.
    static QPointF tileOrigin(Size offset, double spacing);
    // Paints a background of `size` canvas points.
    static void paint(QPainter& painter, Look look, const CanvasViewport& viewport, Size size, bool dark);
};

} // namespace wexly
