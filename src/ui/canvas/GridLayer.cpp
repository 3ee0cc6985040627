// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/GridLayer.h"

namespace wexly {

GridLayer::GridLayer(const CanvasContext& context) : CanvasLayer(context) {}

GridLayer::~GridLayer() = default;

void GridLayer::paint(QPainter&) {}

} // namespace wexly
