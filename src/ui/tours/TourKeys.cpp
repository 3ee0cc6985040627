// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourKeys.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

namespace wexly {

// Catches a tour's keys ahead of the widgets they are sent to, through a filter on the whole
// application. eventFilter narrows the stream step by step: event type, active player, same
// window, no text input, known key. What remains goes to the player.
TourKeys::TourKeys(TourPlayer& player, QWidget& window) : m_player(&player), m_window(&window)
{
    qApp->installEventFilter(this);
}

TourKeys::~TourKeys()
{
    // The application object may already be gone at shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

std::optional<TourPlayer::Key> TourKeys::key(const QKeyEvent& event)
{
    // Shift is not tested, so Shift with an arrow still counts.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Space: return TourPlayer::Key::space;
    case Qt::Key_Escape: return TourPlayer::Key::escape;
    case Qt::Key_Left: return TourPlayer::Key::left;
    case Qt::Key_Right: return TourPlayer::Key::right;
    default: return std::nullopt;
    }
}

bool TourKeys::takesText(const QWidget* widget)
{
    if (!widget)
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           widget->inherits("QsciScintillaBase") || widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool TourKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !m_player || !m_window ||
        !m_player->isActive())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window->window())
        return false;
    // Both are asked, since the event may be delivered to a widget other than the focused one.
    if (takesText(QApplication::focusWidget()) || takesText(widget))
        return false;
    const std::optional<TourPlayer::Key> tourKey = key(*static_cast<QKeyEvent*>(event));
    if (!tourKey)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key comes as a key press instead of a menu shortcut, and is taken there.
        event->accept();
        // Returning false lets the accepted event reach its widget.
        return false;
    }
    // A key the player declines goes on to the widget.
    return m_player->handleKey(*tourKey);
}

} // namespace wexly
