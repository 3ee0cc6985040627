// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cursors of agents working on the board.

#include "canvas/CanvasLayer.h"

namespace wexly {

class AgentCursorsLayer final : public CanvasLayer {
public:
    explicit AgentCursorsLayer(const CanvasContext& context);
    ~AgentCursorsLayer() override;

    void paint(QPainter& painter) override;
};

} // namespace wexly
