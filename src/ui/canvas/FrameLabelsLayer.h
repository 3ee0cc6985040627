// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title tabs of frames, with their deck and mode controls.

#include "canvas/CanvasLayer.h"

namespace wexly {

class FrameLabelsLayer final : public CanvasLayer {
public:
    explicit FrameLabelsLayer(const CanvasContext& context);
    ~FrameLabelsLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
