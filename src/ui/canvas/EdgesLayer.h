// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every edge of the board: paths, dashes, arrowheads, cardinality marks and labels.

#include "canvas/CanvasLayer.h"

namespace wexly {

class EdgesLayer final : public CanvasLayer {
public:
    explicit EdgesLayer(const CanvasContext& context);
    ~EdgesLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
