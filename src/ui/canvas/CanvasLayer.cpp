// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/CanvasLayer.h"

#include "canvas/BoardCanvasView.h"

namespace wexly {

CanvasLayer::CanvasLayer(const CanvasContext& context) : m_context(context) {}

CanvasLayer::~CanvasLayer() = default;

void CanvasLayer::changed()
{
    m_context.view.update();
}

} // namespace wexly
