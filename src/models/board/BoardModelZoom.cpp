// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom steps of the zoom chip and the View menu, about the middle of the visible area.
#include "models/board/BoardModel.h"

namespace wexly {

Point BoardModel::canvasCenter() const
{
    const Rect visible = visibleScreenRect();
    return {visible.midX(), visible.midY()};
}

void BoardModel::zoomIn()
{
    CanvasViewport next = viewport();
    next.zoomBy(1.25, canvasCenter());
    setViewport(next);
}

void BoardModel::zoomOut()
{
    CanvasViewport next = viewport();
    next.zoomBy(0.8, canvasCenter());
    setViewport(next);
}

void BoardModel::resetZoom()
{
    CanvasViewport next = viewport();
    next.zoomTo(1, canvasCenter());
    setViewport(next);
}

} // namespace wexly
