// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/AgentCursorsLayer.h"

namespace wexly {

AgentCursorsLayer::AgentCursorsLayer(const CanvasContext& context) : CanvasLayer(context) {}

AgentCursorsLayer::~AgentCursorsLayer() = default;

void AgentCursorsLayer::paint(QPainter&) {}

} // namespace wexly
