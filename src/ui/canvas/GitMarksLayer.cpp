// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/GitMarksLayer.h"

namespace wexly {

GitMarksLayer::GitMarksLayer(const CanvasContext& context) : CanvasLayer(context) {}

GitMarksLayer::~GitMarksLayer() = default;

void GitMarksLayer::paint(QPainter&) {}

} // namespace wexly
