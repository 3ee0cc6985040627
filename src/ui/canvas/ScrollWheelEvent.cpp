// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/ScrollWheelEvent.h"

#include <QtGui/QWheelEvent>

namespace wexly {

// Converts a Qt wheel event to canvas points. Pixel distances win when present; otherwise an angle
// of 120 gives 12 points and 60 gives 6, so finer wheels scroll fractions of a line.
ScrollWheelEvent ScrollWheelEvent::from(const QWheelEvent& event, bool commandHeld)
{
    ScrollWheelEvent result;
    const QPoint pixels = event.pixelDelta();
    if (!pixels.isNull()) {
        result.delta = {double(pixels.x()), double(pixels.y())};
    } else {
        const QPoint angle = event.angleDelta();
        result.delta = {angle.x() / 120.0 * pointsPerLine, angle.y() / 120.0 * pointsPerLine};
    }
    const QPointF at = event.position();
    result.location = {at.x(), at.y()};
    result.isZoom = commandHeld;
    return result;
}

} // namespace wexly
