// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dims what the current echo does not match, with a compass to what lies off screen.

#include "canvas/CanvasLayer.h"

namespace wexly {

class EchoLayer final : public CanvasLayer {
public:
    explicit EchoLayer(const CanvasContext& context);
    ~EchoLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
