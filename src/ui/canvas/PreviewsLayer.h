// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas's own previews: arrangement outlines, the marquee and creation outlines.

#include "canvas/CanvasLayer.h"

namespace wexly {

class PreviewsLayer final : public CanvasLayer {
public:
    explicit PreviewsLayer(const CanvasContext& context);
    ~PreviewsLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
