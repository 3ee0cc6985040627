// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/PinchAdapter.h"

#include <QtGui/QNativeGestureEvent>

#include <cmath>

namespace wexly {

// Multiplies the platform's zoom steps into one running magnification and reports it with the
// pinch's starting point. handle() maps native events to begin, zoom and end; a zoom without a
// begin starts the gesture itself. Once the threshold is passed, every later step is reported,
// even one that returns close to 1.
void PinchAdapter::begin(Point location)
{
    m_active = true;
    m_reporting = false;
    m_magnification = 1;
    m_start = location;
}

void PinchAdapter::zoom(double delta, Point location)
{
    if (!std::isfinite(delta))
        return;
    if (!m_active)
        begin(location);
    m_magnification *= 1 + delta;
    if (!m_reporting && std::abs(m_magnification - 1) < minimumChange)
        return;
    m_reporting = true;
    if (onChange)
        onChange(m_magnification, m_start);
}

void PinchAdapter::end()
{
    // Kept before the reset, which comes first so that onEnd already finds the adapter idle.
    const bool reported = m_reporting;
    m_active = false;
    m_reporting = false;
    m_magnification = 1;
    if (reported && onEnd)
        onEnd();
}

bool PinchAdapter::handle(const QNativeGestureEvent& event)
{
    const QPointF at = event.position();
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture:
        begin({at.x(), at.y()});
        return true;
    case Qt::ZoomNativeGesture:
        zoom(event.value(), {at.x(), at.y()});
        return true;
    case Qt::EndNativeGesture:
        end();
        return true;
    default:
        return false;
    }
}

} // namespace wexly
