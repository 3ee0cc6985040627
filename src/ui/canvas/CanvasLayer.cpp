// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/CanvasLayer.h"

#include "ui/canvas/BoardCanvasView.h"

namespace wexly {

// Gives layers their two ways to refresh: an immediate repaint request, and a queued sync() that
// merges repeated requests.
CanvasLayer::CanvasLayer(const CanvasContext& context) : m_context(context) {}

CanvasLayer::~CanvasLayer() = default;

void CanvasLayer::changed()
{
    m_context.view.update();
}

void CanvasLayer::syncLater()
{
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A sync() that ran meanwhile has cleared the flag through syncDone(), leaving nothing
            // to do.
            if (m_syncPending)
                sync();
        },
        Qt::QueuedConnection);
}

} // namespace wexly
