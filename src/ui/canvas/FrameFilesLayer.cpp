// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/FrameFilesLayer.h"

namespace wexly {

FrameFilesLayer::FrameFilesLayer(const CanvasContext& context) : CanvasLayer(context) {}

FrameFilesLayer::~FrameFilesLayer() = default;

void FrameFilesLayer::paint(QPainter&) {}

} // namespace wexly
