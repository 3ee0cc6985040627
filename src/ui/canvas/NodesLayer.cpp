// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/NodesLayer.h"

namespace wexly {

// Hands the context to the base layer and remembers which kind this one is.
NodesLayer::NodesLayer(const CanvasContext& context, Kind kind) : CanvasLayer(context), m_kind(kind) {}

NodesLayer::~NodesLayer() = default;

void NodesLayer::paint(QPainter&) {}

} // namespace wexly
