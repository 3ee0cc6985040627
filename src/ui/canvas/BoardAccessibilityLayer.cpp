// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/BoardAccessibilityLayer.h"

namespace wexly {

BoardAccessibilityLayer::BoardAccessibilityLayer(const CanvasContext& context) : CanvasLayer(context) {}

BoardAccessibilityLayer::~BoardAccessibilityLayer() = default;

void BoardAccessibilityLayer::paint(QPainter&) {}

} // namespace wexly
