// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Git status badges on file cards.

#include "canvas/CanvasLayer.h"

namespace wexly {

class GitMarksLayer final : public CanvasLayer {
public:
    explicit GitMarksLayer(const CanvasContext& context);
    ~GitMarksLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
