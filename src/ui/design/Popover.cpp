// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Popover.h"

#include "ui/design/Appearance.h"
#include "ui/design/FocusRing.h"
#include "ui/design/Theme.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace wexly {

namespace {

// Sizes, places and paints a popup whose arrow points at an anchor rectangle given in screen
// coordinates. open() and refit() both lead to place(), which measures the content, lets frame()
// choose the side and position, and then lays the content out clear of the arrow. Two sides are
// remembered: m_asked, from which refit() starts again, and m_edge, the side really used, which
// layOut() and paintEvent() read. m_anchor is kept as well, because the arrow is aimed at it on
// each paint.
bool vertical(Popover::Edge edge) { return edge == Popover::Edge::top || edge == Popover::Edge::bottom; }

Popover::Edge opposite(Popover::Edge edge)
{
    switch (edge) {
    case Popover::Edge::top: return Popover::Edge::bottom;
    case Popover::Edge::bottom: return Popover::Edge::top;
    case Popover::Edge::leading: return Popover::Edge::trailing;
    case Popover::Edge::trailing: return Popover::Edge::leading;
    }
    return Popover::Edge::bottom;
}

// The whole frame: the content plus the arrow on the side facing the anchor.
QSize outer(QSize content, Popover::Edge edge)
{
    return vertical(edge) ? content + QSize(0, Popover::arrowLength) : content + QSize(Popover::arrowLength, 0);
}

// The frame centred on the anchor's middle and `gap` away from it, with no regard for the screen.
// An anchor at x 100, 40 wide, has its middle at 120, so a popover 200 wide below it starts at x
// 20.
QRect placed(QSize size, const QRect& anchor, Popover::Edge edge)
{
    const QSize whole = outer(size, edge);
    const int reach = Popover::gap;
    const int middleX = anchor.x() + anchor.width() / 2;
    const int middleY = anchor.y() + anchor.height() / 2;
    switch (edge) {
    case Popover::Edge::top:
        return {QPoint(middleX - whole.width() / 2, anchor.top() - reach - whole.height()), whole};
    case Popover::Edge::bottom:
        // QRect::bottom() is the last row inside the anchor, so one is added before the gap;
        // right() needs the same below.
        return {QPoint(middleX - whole.width() / 2, anchor.bottom() + 1 + reach), whole};
    case Popover::Edge::leading:
        return {QPoint(anchor.left() - reach - whole.width(), middleY - whole.height() / 2), whole};
    case Popover::Edge::trailing:
        return {QPoint(anchor.right() + 1 + reach, middleY - whole.height() / 2), whole};
    }
    return {};
}

// Checks only the direction in which the popover leaves the anchor. The other direction is left to
// frame(), which can slide the popover that way.
bool fits(const QRect& frame, const QRect& screen, Popover::Edge edge)
{
    const QRect room = screen.adjusted(Popover::screenMargin, Popover::screenMargin, -Popover::screenMargin,
                                       -Popover::screenMargin);
    return vertical(edge) ? frame.top() >= room.top() && frame.bottom() <= room.bottom()
                          : frame.left() >= room.left() && frame.right() <= room.right();
}

} // namespace

QRect Popover::frame(QSize size, const QRect& anchor, Edge edge, const QRect& screen, Edge* used)
{
    QRect result = placed(size, anchor, edge);
    Edge side = edge;
    if (!screen.isEmpty() && !fits(result, screen, edge)) {
        const QRect other = placed(size, anchor, opposite(edge));
        // Flips only when the opposite side has room. When neither side does, the asked one stays,
        // even if the popover then passes the margin.
        if (fits(other, screen, opposite(edge))) {
            result = other;
            side = opposite(edge);
        }
    }
    if (!screen.isEmpty()) {
        // Slid along the anchor's side to stay on the screen; the arrow keeps pointing at it.
        const QRect room = screen.adjusted(screenMargin, screenMargin, -screenMargin, -screenMargin);
        // The upper bound is applied first and the lower one last, so a popover larger than the
        // room keeps its left or top edge in view. With room from 8 to 991, one 200 wide at 850
        // moves to 792.
        if (vertical(side))
            result.moveLeft(std::max(room.left(), std::min(result.left(), room.right() + 1 - result.width())));
        else
            result.moveTop(std::max(room.top(), std::min(result.top(), room.bottom() + 1 - result.height())));
    }
    if (used)
        *used = side;
    return result;
}

// The flag holds until control returns to the event loop and the timer fires. The timer is bound
// to `context` but writes to this guard, so the guard has to outlive `context`.
void PopoverReopenGuard::closed(QObject* context)
{
    m_closedJustNow = true;
    QTimer::singleShot(0, context, [this] { m_closedJustNow = false; });
}

// Asking also clears the flag, so one setting swallows one click; call it once per click.
bool PopoverReopenGuard::swallowsClick()
{
    const bool swallow = m_swallow;
    m_swallow = false;
    return swallow;
}

// The popover takes the content as its child and so deletes it. The translucent background leaves
// the pixels outside the rounded body and the arrow clear.
Popover::Popover(QWidget* content, QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_content(content)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("popover"));
    if (content)
        content->setParent(this);
}

Popover::~Popover() = default;

void Popover::open(QWidget* anchor, Edge edge)
{
    if (!anchor)
        return;
    open(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), edge);
}

void Popover::open(const QRect& globalAnchor, Edge edge)
{
    m_anchor = globalAnchor;
    // Placed before it is shown, so that it does not appear at an old position first.
    place(edge);
    show();
    raise();
    if (m_content) {
        m_content->setFocus(Qt::PopupFocusReason);
        if (FocusRing::afterKey())
            ringFirstStop();
    }
    // Opening again at the same size may still move the arrow, which a change of position alone
    // need not repaint.
    update();
}

void Popover::ringFirstStop()
{
    // A popover a key opened is worked by the keys at once, as a window is: the control the
    // content gave them to, or its first stop when they sit on the content itself, is ringed.
    QWidget* now = QApplication::focusWidget();
    // Focus outside the popover is left alone.
    if (!now || (now != this && !isAncestorOf(now)))
        return;
    // A widget with a focus proxy is no stop itself, since it hands the focus on.
    const auto isStop = [](const QWidget* w) {
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
    };
    QWidget* stop = isStop(now) ? now : nullptr;
    // The focus chain is a ring, so the walk ends on coming back to the popover; widgets that are
    // not inside it are passed over.
    for (QWidget* w = nextInFocusChain(); !stop && w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && isStop(w))
            stop = w;
    if (!stop)
        return;
    // Keys already on it arrive again, so that the ring sees them come after the key; not as
    // Tab's, which would select a field's whole text.
    if (stop == now)
        now->clearFocus();
    stop->setFocus(Qt::OtherFocusReason);
}

void Popover::refit()
{
    if (!isVisible())
        return;
    // The side it first asked for, so that content growing back can return to it.
    place(m_asked);
    update();
}

// Remembers the asked side, then sizes the popover. A content that hints 180 wide but is fixed at
// 240 gets 240, and an empty one still gets one pixel.
void Popover::place(Edge edge)
{
    m_asked = edge;
    // The content's own bounds win over its hint: a fixed width is the width it gets.
    const QSize size = m_content ? m_content->sizeHint()
                                       .expandedTo(m_content->minimumSize())
                                       .boundedTo(m_content->maximumSize())
                                       .expandedTo(QSize(1, 1))
                                 : QSize(1, 1);
    // The screen under the anchor's middle counts, or else the primary one. Without either the
    // area is empty, and frame() then neither flips nor slides.
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // frame() also writes m_edge, and layOut() needs both that and the new size, so it comes
    // after.
    setGeometry(frame(size, m_anchor, edge, area, &m_edge));
    layOut();
}

// Keeps the content off the strip that holds the arrow, on the side facing the anchor: a popover
// above its anchor gives up its bottom `arrowLength` rows.
void Popover::layOut()
{
    if (!m_content)
        return;
    QRect inner = rect();
    switch (m_edge) {
    case Edge::top: inner.setBottom(inner.bottom() - arrowLength); break;
    case Edge::bottom: inner.setTop(inner.top() + arrowLength); break;
    case Edge::leading: inner.setRight(inner.right() - arrowLength); break;
    case Edge::trailing: inner.setLeft(inner.left() + arrowLength); break;
    }
    m_content->setGeometry(inner);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    // Half a pixel in, so that the one-pixel outline falls on whole pixels and is not cut at the
    // edge.
    QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The arrow's tip points at the anchor's middle, wherever the frame was slid to.
    const QPointF anchorMiddle = QPointF(mapFromGlobal(m_anchor.center()));
    QPolygonF arrow;
    const double half = arrowWidth / 2.0;
    switch (m_edge) {
    case Edge::top: {
        body.setBottom(body.bottom() - arrowLength);
        // The tip follows the anchor, but the arrow's base stays on the straight part of the side,
        // clear of the rounded corners. The other three sides do the same along their own
        // direction.
        const double x = std::clamp(anchorMiddle.x(), body.left() + radius + half, body.right() - radius - half);
        arrow << QPointF(x - half, body.bottom()) << QPointF(x, body.bottom() + arrowLength) << QPointF(x + half, body.bottom());
        break;
    }
    case Edge::bottom: {
        body.setTop(body.top() + arrowLength);
        const double x = std::clamp(anchorMiddle.x(), body.left() + radius + half, body.right() - radius - half);
        arrow << QPointF(x - half, body.top()) << QPointF(x, body.top() - arrowLength) << QPointF(x + half, body.top());
        break;
    }
    case Edge::leading: {
        body.setRight(body.right() - arrowLength);
        const double y = std::clamp(anchorMiddle.y(), body.top() + radius + half, body.bottom() - radius - half);
        arrow << QPointF(body.right(), y - half) << QPointF(body.right() + arrowLength, y) << QPointF(body.right(), y + half);
        break;
    }
    case Edge::trailing: {
        body.setLeft(body.left() + arrowLength);
        const double y = std::clamp(anchorMiddle.y(), body.top() + radius + half, body.bottom() - radius - half);
        arrow << QPointF(body.left(), y - half) << QPointF(body.left() - arrowLength, y) << QPointF(body.left(), y + half);
        break;
    }
    }
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    // Joined into one outline, so no line is drawn between the body and the arrow.
    shape = shape.united(tip);
    painter.setPen(QPen(Theme::resolve(Theme::line(), dark), 1));
    painter.setBrush(Theme::resolve(Theme::panelSolid(), dark));
    painter.drawPath(shape);
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sent on hiding, so Escape and a click outside report through the same signal.
void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace wexly
