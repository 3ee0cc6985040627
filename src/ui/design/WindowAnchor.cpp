// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/WindowAnchor.h"

#include <QtCore/QEvent>
#include <QtGui/QWindow>

namespace wexly {

// Keeps an invisible child widget the size of its region and passes it to a callback at creation
// and again on layout events seen through an event filter. rectInWindow() gives the place of such
// a widget in its window, or none while it or a parent is hidden.
WindowAnchor::Marker::Marker(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

WindowAnchor::WindowAnchor(QWidget* region, std::function<void(QWidget*)> registerMarker)
    : QObject(region), m_marker(new Marker(region)), m_register(std::move(registerMarker))
{
    m_marker->setGeometry(region->rect());
    // A child added to a parent already on show stays hidden until shown itself.
    m_marker->show();
    region->installEventFilter(this);
    if (m_register)
        m_register(m_marker);
}

bool WindowAnchor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        if (m_marker) {
            m_marker->setGeometry(static_cast<QWidget*>(watched)->rect());
            if (m_register)
                m_register(m_marker);
        }
        break;
    default:
        break;
    }
    // Passed on unconsumed, so the region still handles the event.
    return QObject::eventFilter(watched, event);
}

std::optional<QRectF> rectInWindow(const QWidget* widget)
{
    if (!widget)
        return std::nullopt;
    const QWidget* window = widget->window();
    // A window exists once its top-level widget has been shown.
    if (window == widget || !window->windowHandle())
        return std::nullopt;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        if (w->isHidden())
            return std::nullopt;
    }
    // A widget at (10, 20) in a panel at (100, 0) of the window gives (110, 20).
    return QRectF(QRectF(widget->mapTo(window, QPoint(0, 0)), QSizeF(widget->size())));
}

} // namespace wexly
