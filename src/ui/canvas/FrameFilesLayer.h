// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Chips of the files attached to frames.

#include "canvas/CanvasLayer.h"

namespace wexly {

class FrameFilesLayer final : public CanvasLayer {
public:
    explicit FrameFilesLayer(const CanvasContext& context);
    ~FrameFilesLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
