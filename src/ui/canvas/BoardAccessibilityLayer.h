// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's nodes for screen readers.

#include "canvas/CanvasLayer.h"

namespace wexly {

class BoardAccessibilityLayer final : public CanvasLayer {
public:
    explicit BoardAccessibilityLayer(const CanvasContext& context);
    ~BoardAccessibilityLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
