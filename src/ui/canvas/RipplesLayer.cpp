// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/RipplesLayer.h"

namespace wexly {

RipplesLayer::RipplesLayer(const CanvasContext& context) : CanvasLayer(context) {}

RipplesLayer::~RipplesLayer() = default;

void RipplesLayer::paint(QPainter&) {}

} // namespace wexly
