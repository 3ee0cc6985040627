// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentCard.h"

#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Keeps a comment card as tall as its content and turns drags on its header into a card offset. A
// layout request runs fit(), which has a subclass measure its content, asks idealHeight() at the
// present width, resizes and reports the change through refitted(). Dragging only writes
// commentCardOffset in the board's comment state; nothing here moves the widget itself. Sizes
// include the shadow's border, except in contentWidth().
constexpr double cardRadius = 12;

} // namespace

CommentCard::CommentCard(BoardModel& board, QWidget* parent) : QWidget(parent), m_board(board)
{
    // Even a mouse event that ends up ignored stops at the card instead of going on to its parent.
    setAttribute(Qt::WA_NoMousePropagation);
    setContentsMargins(shadowRoom, shadowRoom, shadowRoom, shadowRoom);
}

void CommentCard::makeDragHandle(QWidget* handle) { handle->installEventFilter(this); }

int CommentCard::idealHeight(int width) const
{
    return hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
}

int CommentCard::contentWidth() const
{
    // Until a size has been set, width() holds only Qt's default. After that a widget 328 wide
    // gives 328 - 2 * 14 = 300.
    if (!testAttribute(Qt::WA_Resized))
        return int(CommentPlacement::cardWidth);
    return std::max(0, width() - 2 * shadowRoom);
}

// Whatever grows or shrinks inside (a status, the waiting sign-in, the field's lines) asks the
// card's layout again: the card takes the new height there and then, before anything paints the
// old one squeezed.
bool CommentCard::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return handled;
}

void CommentCard::fit()
{
    // Comes before idealHeight(), so that the height is asked of content already measured again.
    fitContent();
    if (!testAttribute(Qt::WA_Resized))
        return;
    const int wanted = idealHeight(width());
    // Resizing can bring another layout request; an unchanged height ends the round here, without
    // a signal.
    if (wanted <= 0 || wanted == height())
        return;
    resize(width(), wanted);
    emit refitted();
}

void CommentCard::setLimit(double limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    limitChanged();
}

bool CommentCard::eventFilter(QObject* watched, QEvent* event)
{
    auto* handle = qobject_cast<QWidget*>(watched);
    if (!handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressed = true;
        m_dragging = false;
        // Global, because the handle travels with the card and its local positions would shift
        // under the pointer.
        m_pressAt = mouse->globalPosition();
        const Size offset = m_board.comments().commentCardOffset();
        m_startOffset = {offset.width, offset.height};
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed)
            return false;
        const QPointF moved = mouse->globalPosition() - m_pressAt;
        // A move of (1, 1) is about 1.4 long and is swallowed. Once a drag has begun, coming back
        // near the start still counts.
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < 2)
            return true;
        m_dragging = true;
        // Added to the offset at the press, not to the last one, so rounding cannot build up: (10,
        // 5) moved by (3, 4) gives (13, 9).
        m_board.comments().setCommentCardOffset(
            {m_startOffset.width() + moved.x(), m_startOffset.height() + moved.y()});
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_pressed)
            return false;
        m_pressed = false;
        m_dragging = false;
        return true;
    default: return false;
    }
}

void CommentCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    // The shadow goes first, so that the panel's fill and line lie over it.
    Shadow::paintRoundedRect(painter, panel, cardRadius, Theme::resolve(Theme::shadowPanel(), this), 10, {0, 4});
    QPainterPath path;
    path.addRoundedRect(panel, cardRadius, cardRadius);
    painter.fillPath(path, Theme::resolve(Theme::panelSolid(), this));
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawPath(path);
}

// Presses, drags and wheels on the card are its own: the canvas under it never sees them.
void CommentCard::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CommentCard::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void CommentCard::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CommentCard::wheelEvent(QWheelEvent* event) { event->accept(); }

} // namespace wexly
