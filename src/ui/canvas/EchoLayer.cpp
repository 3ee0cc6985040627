// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/EchoLayer.h"

namespace wexly {

EchoLayer::EchoLayer(const CanvasContext& context) : CanvasLayer(context) {}

EchoLayer::~EchoLayer() = default;

void EchoLayer::paint(QPainter&) {}

} // namespace wexly
