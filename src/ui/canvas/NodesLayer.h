// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rasterised node layers (backdrop and front) and the live node views.

#include "canvas/CanvasLayer.h"

namespace wexly {

class NodesLayer final : public CanvasLayer {
public:
    enum class Kind { backdrop, front, live };
    NodesLayer(const CanvasContext& context, Kind kind);
    ~NodesLayer() override;

    void paint(QPainter& painter) override;

private:
    Kind m_kind;
};

} // namespace wexly
