// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Expanding rings on nodes that just changed.

#include "canvas/CanvasLayer.h"

namespace wexly {

class RipplesLayer final : public CanvasLayer {
public:
    explicit RipplesLayer(const CanvasContext& context);
    ~RipplesLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
