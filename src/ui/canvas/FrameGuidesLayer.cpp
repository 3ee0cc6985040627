// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/FrameGuidesLayer.h"

namespace wexly {

FrameGuidesLayer::FrameGuidesLayer(const CanvasContext& context) : CanvasLayer(context) {}

FrameGuidesLayer::~FrameGuidesLayer() = default;

void FrameGuidesLayer::paint(QPainter&) {}

} // namespace wexly
