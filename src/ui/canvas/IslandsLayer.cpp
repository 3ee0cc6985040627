// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/IslandsLayer.h"

namespace wexly {

IslandsLayer::IslandsLayer(const CanvasContext& context) : CanvasLayer(context) {}

IslandsLayer::~IslandsLayer() = default;

void IslandsLayer::paint(QPainter&) {}

} // namespace wexly
