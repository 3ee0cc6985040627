// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas background: the tiled dot grid, or the flat canvas colour.

#include "canvas/CanvasLayer.h"

namespace wexly {

class GridLayer final : public CanvasLayer {
public:
    explicit GridLayer(const CanvasContext& context);
    ~GridLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
