// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Large titles of groups when zoomed out.

#include "canvas/CanvasLayer.h"

namespace wexly {

class IslandsLayer final : public CanvasLayer {
public:
    explicit IslandsLayer(const CanvasContext& context);
    ~IslandsLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
