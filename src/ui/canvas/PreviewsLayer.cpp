// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/PreviewsLayer.h"

namespace wexly {

PreviewsLayer::PreviewsLayer(const CanvasContext& context) : CanvasLayer(context) {}

PreviewsLayer::~PreviewsLayer() = default;

void PreviewsLayer::paint(QPainter&) {}

} // namespace wexly
