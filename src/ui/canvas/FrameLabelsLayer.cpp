// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/FrameLabelsLayer.h"

namespace wexly {

FrameLabelsLayer::FrameLabelsLayer(const CanvasContext& context) : CanvasLayer(context) {}

FrameLabelsLayer::~FrameLabelsLayer() = default;

void FrameLabelsLayer::paint(QPainter&) {}

} // namespace wexly
