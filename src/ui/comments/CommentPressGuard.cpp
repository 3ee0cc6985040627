// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentPressGuard.h"

#include <QtCore/QEvent>

namespace wexly {

// Lays a plain child widget over each given place of a card, swallows the mouse presses, moves and
// context menus there, and deletes itself once the pointer leaves it or the card. The card is its
// parent, so a guard still waiting goes with it.
CommentPressGuard::CommentPressGuard(QWidget* card, const QRect& place) : QWidget(card)
{
    setObjectName(QStringLiteral("commentPressGuard"));
    setGeometry(place);
    card->installEventFilter(this);
}

void CommentPressGuard::cover(QWidget* card, const QList<QRect>& places)
{
    for (const QRect& place : places) {
        if (place.isEmpty())
            continue;
        auto* guard = new CommentPressGuard(card, place);
        guard->raise();
        guard->show();
    }
}

bool CommentPressGuard::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
        // Taken here, so that neither what lies below nor the card's drag sees it.
        event->accept();
        return true;
    case QEvent::Leave:
        deleteLater();
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool CommentPressGuard::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Leave)
        deleteLater();
    // The card still handles its own Leave. When both leaves ask for deletion, the guard is
    // deleted once.
    return false;
}

} // namespace wexly
