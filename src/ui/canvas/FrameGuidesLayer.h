// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lane and step guides and band headers of frames laid out by a mode.

#include "canvas/CanvasLayer.h"

namespace wexly {

class FrameGuidesLayer final : public CanvasLayer {
public:
    explicit FrameGuidesLayer(const CanvasContext& context);
    ~FrameGuidesLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
