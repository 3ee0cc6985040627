// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/EdgesLayer.h"

namespace wexly {

EdgesLayer::EdgesLayer(const CanvasContext& context) : CanvasLayer(context) {}

EdgesLayer::~EdgesLayer() = default;

void EdgesLayer::paint(QPainter&) {}

} // namespace wexly
