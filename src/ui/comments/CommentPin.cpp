// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/comments/CommentPin.h"

#include "domain/asks/AskTexts.h"
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "services/platform/Clock.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/AgentIdentity.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

namespace wexly {

namespace {

// Shows one thread as a pin on the canvas and turns clicks, keys, drags and menu choices into
// changes of the board or its comment state. The look is derived anew by shape() and
// previewShown(), and paintPin notes what it drew so that refreshIfChanged can skip needless work.
// A lone pin reaches paintPin through its own paintEvent; a pin in a plane is drawn into the
// plane's kept picture instead. Placement starts from the tip: anchorAt stores it, sizes the
// widget and moves it, allowing for the plane's position. Pointer input outside the visible
// outline is passed on to the canvas.
constexpr double pinSideLength = CommentPlacement::pinSide;
constexpr double previewWidth = 220;

} // namespace

// The parent is remembered as the canvas because setDrawnBy may later swap the widget's parent.
// Events are still forwarded to the canvas, and the pin returns to it when it leaves its plane.
CommentPin::CommentPin(BoardModel& board, SessionsModel* sessions, QWidget* parent)
    : QWidget(parent), m_board(board), m_sessions(sessions), m_canvas(parent)
{
    setObjectName(QStringLiteral("commentPin"));
    setAttribute(Qt::WA_Hover);
    // Mouse events must not climb to the parent by themselves: forward() decides which of them the
    // canvas gets.
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
    setFixedSize(int(pinSideLength) + 2 * margin, int(pinSideLength) + 2 * margin);
    // A click opens or closes the thread: to a reader the pin is a button that does the same.
    AccessibleTraits::adoptMade(this);
    AccessibleTraits::setRole(this, QAccessible::Button);
    AccessibleTraits::setPress(this, [this] { toggleThread(); });
    // And to the keyboard: Tab reaches it, Return or Space presses it.
    setFocusPolicy(Qt::TabFocus);
}

void CommentPin::toggleThread()
{
    if (!acceptsPress(m_board))
        return;
    CommentState& state = m_board.comments();
    // The draft goes whether the thread is about to open or to close. The state holds a single
    // open ID, so opening this thread also replaces any other that was open.
    state.setCommentDraft(std::nullopt);
    const bool open = state.openCommentID() == m_thread.id;
    state.setOpenCommentID(open ? std::nullopt : std::optional(m_thread.id));
}

void CommentPin::show(const BoardComment& thread)
{
    m_thread = thread;
    const QString author = thread.author() ? thread.author()->displayName() : QString();
    // Set only when it differs, so that assistive tools are not told of a name change that is
    // none.
    if (const QString name = author + UIText::l(QStringLiteral(" のコメント：")) + thread.text(); name != accessibleName())
        setAccessibleName(name);
    // An edit elsewhere on the board hands every pin its thread again: only a changed look is
    // drawn again (the preview card shows the thread's words).
    if (previewShown())
        refresh();
    else
        refreshIfChanged();
}

CommentPinShape CommentPin::shape() const
{
    CommentPinShape pin;
    pin.author = m_thread.author();
    pin.dimmed = m_thread.isResolved();
    const bool open = m_board.comments().openCommentID() == m_thread.id;
    const bool selected = m_thread.target && m_board.selection().contains(*m_thread.target);
    pin.emphasized = open || selected;
    // Counts the replies, not the opening message: three messages give 2, and an empty thread
    // gives 0 rather than -1.
    pin.count = int(std::max<qsizetype>(0, m_thread.messages.size() - 1));
    pin.state = CommentPlacement::pinState(m_board, m_thread);
    // The color follows the author of the latest message. The check is needed because last() must
    // not be called on an empty list.
    if (!m_thread.messages.isEmpty())
        pin.freshColor = AgentIdentity::color(m_thread.messages.last().author);
    return pin;
}

// Size, painting and hit testing all depend on this answer. Painting and hit testing ask again
// each time, but the size follows only when anchorAt runs, so code that changes the answer has to
// call it.
bool CommentPin::previewShown() const
{
    return m_hovered && m_board.comments().openCommentID() != m_thread.id && m_drag.isNull();
}

void CommentPin::anchorAt(QPointF tip)
{
    m_tip = tip;
    // With the margins this is 280 by 116 for the preview card and 48 by 48 for the bare pin.
    const QSize size = previewShown() ? QSize(int(previewWidth) + 40 + 2 * margin, 96 + 2 * margin)
                                      : QSize(int(pinSideLength) + 2 * margin, int(pinSideLength) + 2 * margin);
    if (size != this->size())
        setFixedSize(size);
    // The tip lies one margin in from the widget's bottom-left corner. For a 48-point widget and a
    // tip at (100.4, 200.6) the widget goes to (90, 163), which puts the corner of the pin at
    // (100, 201). A taller or wider widget therefore grows up and to the right while the tip
    // stays.
    QPoint at(int(std::round(tip.x())) - margin, int(std::round(tip.y())) - size.height() + margin);
    if (m_plane)
        at -= m_plane->pos();
    if (at != pos())
        move(at);
}

// Measured up from the bottom edge, because that is where anchorAt keeps the tip whatever the
// widget's height.
QRectF CommentPin::pinBox() const { return {double(margin), height() - margin - pinSideLength, pinSideLength, pinSideLength}; }

void CommentPin::setDrawnBy(CommentPinPlane* plane)
{
    if (m_plane == plane)
        return;
    // Within a plane the pin moves with it; its place on the canvas stays.
    const QPoint at = canvasPos();
    // The canvas position had to be read before this line, as canvasPos() depends on m_plane.
    m_plane = plane;
    setParent(plane ? static_cast<QWidget*>(plane) : m_canvas.data());
    move(plane ? at - plane->pos() : at);
    // Its plane draws it: the frame passes over it.
    setUpdatesEnabled(!plane);
    // Changing the parent hides a widget, so it must be shown again. The call is qualified because
    // show(thread) hides the inherited show().
    QWidget::show();
}

QPoint CommentPin::canvasPos() const { return m_plane ? m_plane->pos() + pos() : pos(); }

void CommentPin::refreshIfChanged()
{
    // Nothing is recorded before the first paint, so a pin that was never drawn is always
    // refreshed.
    if (m_drawn && *m_drawn == std::pair{shape(), previewShown()})
        return;
    refresh();
}

void CommentPin::refresh()
{
    // Updates are switched off for a pin in a plane, so update() would do nothing there; the plane
    // has to rebuild its picture.
    if (m_plane)
        m_plane->redraw();
    else
        update();
}

CommentPinPlane::CommentPinPlane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commentPinPlane"));
    setAttribute(Qt::WA_NoSystemBackground);
}

void CommentPinPlane::setPins(const QList<CommentPin*>& pins)
{
    std::vector<QRect> places;
    places.reserve(size_t(pins.size()));
    for (CommentPin* pin : pins)
        places.push_back(QRect(pin->canvasPos() - pos(), pin->size()));
    // The same pins at the same places: the picture and the mask stand.
    bool same = places == m_places && m_pins.size() == pins.size();
    // The sizes were compared first, so the index stays within m_pins. A pin deleted since then
    // reads as null and counts as a difference.
    for (qsizetype i = 0; same && i < pins.size(); ++i)
        same = m_pins[i].data() == pins[i];
    if (same)
        return;
    m_pins.clear();
    for (CommentPin* pin : pins)
        m_pins.append(pin);
    // United in halves: one rectangle at a time over a thousand pins costs their square.
    const auto unite = [&places](const auto& self, size_t from, size_t to) -> QRegion {
        // The recursion ends at one rectangle and needs at least one to start with, hence the
        // check for an empty list below. Five places split into two and three, so neither half is
        // ever empty.
        if (to - from == 1)
            return QRegion(places[from]);
        const size_t middle = from + (to - from) / 2;
        return self(self, from, middle).united(self(self, middle, to));
    };
    const QRegion covered = places.empty() ? QRegion() : unite(unite, 0, places.size());
    // Moved only now, since the lambda reads places by reference while it builds the region.
    m_places = std::move(places);
    // Between the pins the pointer reaches the canvas.
    setMask(covered);
    redraw();
}

void CommentPinPlane::redraw()
{
    // A null picture is the sign for paintEvent to rebuild, so several calls before the next paint
    // cost one rebuild.
    m_picture = QImage();
    update();
}

void CommentPinPlane::paintEvent(QPaintEvent*)
{
    const double ratio = devicePixelRatioF();
    const bool dark = Appearance::isDark(this);
    // The picture is kept in device pixels, 150 by 90 for a 100 by 60 plane at a ratio of 1.5, so
    // a change of size, screen ratio or light and dark mode makes it stale.
    if (m_picture.isNull() || m_picture.size() != size() * ratio || m_dark != dark) {
        m_dark = dark;
        m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialized pixels, and the gaps between pins are never painted.
        m_picture.fill(Qt::transparent);
        QPainter into(&m_picture);
        // Each pin as its own widget would draw it, clipped to it, later ones over earlier ones.
        for (const QPointer<CommentPin>& pin : std::as_const(m_pins)) {
            // The list does not own the pins; one may have been deleted since setPins.
            if (!pin)
                continue;
            into.save();
            into.translate(pin->canvasPos() - pos());
            into.setClipRect(QRect(QPoint(), pin->size()));
            pin->paintPin(into);
            into.restore();
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void CommentPin::paintEvent(QPaintEvent*)
{
    if (m_plane)
        return;
    QPainter painter(this);
    paintPin(painter);
}

void CommentPin::paintPin(QPainter& painter) const
{
    // The painter may be the plane's, shared with the pins after this one, so both ways out of
    // this method restore it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // During a drag the widget stays where it is and only the drawing shifts; inRegion applies the
    // same offset.
    painter.translate(m_drag);
    m_drawn = std::pair{shape(), previewShown()};
    if (!previewShown()) {
        const CommentPinShape pin = shape();
        const QRectF box = pinBox();
        if (pin.emphasized) {
            // Grown about the tip, so the tip stays on the thread's point.
            painter.translate(box.bottomLeft());
            painter.scale(1.08, 1.08);
            painter.translate(-box.bottomLeft());
        }
        pin.paint(painter, box.topLeft(), this);
        painter.restore();
        return;
    }
    // The preview card: avatar, name and age, two lines of text, the footnote.
    const QRectF card(margin, margin, width() - 2 * margin, height() - 2 * margin);
    // The same outline that inRegion tests, so presses count exactly where the card is seen.
    const QPainterPath outline = CommentBubble::outline(card);
    Shadow::paintPath(painter, outline, Theme::resolve(Theme::shadowPanel(), this), 10, {0, 4});
    painter.fillPath(outline, Theme::resolve(Theme::panelSolid(), this));
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawPath(outline);
    CommentAvatar::paint(painter, QRectF(card.left() + 10, card.top() + 8, 20, 20), m_thread.author(), this);
    // 10 of inset, 20 of avatar and 8 of gap.
    const double x = card.left() + 38;
    painter.setPen(Theme::resolve(Theme::text(), this));
    painter.setFont(Theme::font(11.5, QFont::DemiBold));
    const QString name = m_thread.author() ? m_thread.author()->displayName() : QString();
    painter.drawText(QRectF(x, card.top() + 8, previewWidth, 16), Qt::AlignVCenter, name);
    // Measured while the painter still has the name's font; the age starts 6 points after it in a
    // smaller one.
    const double nameWidth = QFontMetricsF(painter.font()).horizontalAdvance(name);
    painter.setPen(Theme::resolve(Theme::text3(), this));
    painter.setFont(Theme::font(10.5));
    painter.drawText(QRectF(x + nameWidth + 6, card.top() + 8, previewWidth, 16), Qt::AlignVCenter,
                     Asks::relative(m_thread.createdAt, Clock::shared().now()));
    painter.setPen(Theme::resolve(Theme::text(), this));
    painter.setFont(Theme::font(12));
    const QFontMetricsF metrics(painter.font());
    // Cutting first bounds the cost of measuring a long comment. Line breaks become spaces so that
    // they do not use up the two lines.
    QString text = m_thread.text().left(400);
    text.replace(u'\n', u' ');
    // The text is elided as one line of 420, two widths of 220 less 20 for the space that word
    // wrapping leaves at the end of the first line.
    painter.drawText(QRectF(x, card.top() + 26, previewWidth, 34), Qt::TextWordWrap,
                     metrics.elidedText(text, Qt::ElideRight, previewWidth * 2 - 20));
    const QString foot = CommentPlacement::footnote(m_thread, m_sessions);
    if (!foot.isEmpty()) {
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.setFont(Theme::font(10.5));
        painter.drawText(QRectF(x, card.top() + 62, previewWidth, 16), Qt::AlignVCenter, foot);
    }
    painter.restore();
}

void CommentPin::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // The size depends on the hover flag, so the widget is resized about its stored tip before it
    // is redrawn, and listeners hear of it once both are settled.
    anchorAt(m_tip);
    refresh();
    emit lookChanged();
}

bool CommentPin::inRegion(QPointF point) const
{
    const QRectF content = previewShown() ? QRectF(margin, margin, width() - 2 * margin, height() - 2 * margin) : pinBox();
    return CommentBubble::outline(content.translated(m_drag)).contains(point);
}

void CommentPin::forward(QMouseEvent* event)
{
    QWidget* canvas = m_canvas;
    if (!canvas)
        return;
    // Only the local position is converted to the canvas's coordinates; the scene and global
    // positions hold for any widget.
    QMouseEvent copy(event->type(), mapTo(canvas, event->position()), event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(canvas, &copy);
}

bool CommentPin::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHovered(true);
        m_board.comments().setHoveredCommentID(m_thread.id);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        // Pins can overlap, and another one may have become the hovered one already; its ID must
        // not be cleared here.
        if (m_board.comments().hoveredCommentID() == m_thread.id)
            m_board.comments().setHoveredCommentID(std::nullopt);
        break;
    default: break;
    }
    return QWidget::event(event);
}

void CommentPin::wheelEvent(QWheelEvent* event)
{
    // Wheels and zooms over a pin are the canvas's.
    event->accept();
    if (QWidget* canvas = m_canvas.data()) {
        QWheelEvent copy(mapTo(canvas, event->position()), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
        QCoreApplication::sendEvent(canvas, &copy);
    }
}

void CommentPin::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is not in this list, so a key from the numeric pad still counts as
    // plain.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
    if (plain && (isClickKey(*event) || event->key() == Qt::Key_Space)) {
        event->accept();
        // A held key is swallowed but not acted on; otherwise the thread would open and close with
        // every repeat.
        if (!event->isAutoRepeat())
            toggleThread();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommentPin::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Once a press has gone to the canvas, the rest of the gesture follows it, even when the
    // pointer crosses the pin or another button goes down.
    if (m_forwarding || !inRegion(event->position())) {
        m_forwarding = true;
        forward(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    // Kept in global coordinates because the widget may shrink and move under the pointer when the
    // preview card closes.
    m_pressAt = event->globalPosition();
}

void CommentPin::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_forwarding) {
        forward(event);
        return;
    }
    if (!m_pressed)
        return;
    const QPointF moved = event->globalPosition() - m_pressAt;
    // Up to 3 points it is still a click: a move of (2, 2) is 2.83 long and ignored, (2, 3) is
    // 3.61 and starts a drag. Once begun, the drag goes on even back near the press.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < 3)
        return;
    const bool began = !m_dragging;
    m_dragging = true;
    // The whole way from the press, not a step added to the last one, so no error builds up. It is
    // set before the signal, so listeners see the new state.
    m_drag = moved;
    if (began)
        emit draggingChanged();
    if (m_hovered) {
        m_hovered = false;
        anchorAt(m_tip);
        emit lookChanged();
    }
    refresh();
}

void CommentPin::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (m_forwarding) {
        // buttons() lists what is still held after this release. With two buttons down, the first
        // release keeps forwarding on and the second ends it.
        if (event->buttons() == Qt::NoButton)
            m_forwarding = false;
        forward(event);
        return;
    }
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        const QPointF translation = m_drag;
        // The drag is over before the board changes, so anything that asks the pin during the move
        // finds it at rest.
        m_drag = {};
        const double scale = m_board.viewport().scale;
        const Point at = commentLocation(m_board, m_thread);
        // Changing the board may lead to this pin being deleted; its members may be touched
        // afterwards only if it is still alive.
        const QPointer<CommentPin> alive(this);
        // The drag is measured on screen and the thread's place on the board: at scale 2, a drag
        // of (40, -10) moves it by (20, -5).
        moveComment(m_board, m_thread.id, {at.x + translation.x() / scale, at.y + translation.y() / scale});
        if (!alive)
            return;
        refresh();
        emit draggingChanged();
        return;
    }
    toggleThread();
}

QStringList CommentPin::menuTitles() const
{
    // These titles mirror the items built in contextMenuEvent, in the same order and with an empty
    // string for the divider, so the two have to change together.
    QStringList titles{m_board.comments().openCommentID() == m_thread.id ? UIText::l(QStringLiteral("閉じる")) : UIText::l(QStringLiteral("開く")),
                       m_thread.isResolved() ? UIText::l(QStringLiteral("未解決に戻す")) : UIText::l(QStringLiteral("解決"))};
    if (m_thread.target && m_board.board().node(*m_thread.target))
        titles.append(UIText::l(QStringLiteral("付いている要素を選ぶ")));
    titles.append(QString());
    titles.append(UIText::l(QStringLiteral("コメントを削除")));
    return titles;
}

void CommentPin::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!inRegion(event->pos())) {
        if (QWidget* canvas = m_canvas.data()) {
            QContextMenuEvent copy(event->reason(), mapTo(canvas, event->pos()), event->globalPos(), event->modifiers());
            QCoreApplication::sendEvent(canvas, &copy);
        }
        return;
    }
    BoardModel& board = m_board;
    // The actions may run when the pin is gone, so they capture the board and a copy of the
    // thread, not this. Whether it was open or resolved is fixed here too, which makes a choice do
    // what its title said.
    const BoardComment thread = m_thread;
    const bool open = board.comments().openCommentID() == thread.id;
    QList<PopUpItem> items;
    items.append(PopUpItem::action(open ? UIText::l(QStringLiteral("閉じる")) : UIText::l(QStringLiteral("開く")), [&board, thread, open] {
        board.comments().setOpenCommentID(open ? std::nullopt : std::optional(thread.id));
    }));
    items.append(PopUpItem::action(thread.isResolved() ? UIText::l(QStringLiteral("未解決に戻す")) : UIText::l(QStringLiteral("解決")),
                                   [&board, thread] { setCommentResolved(board, thread.id, !thread.isResolved()); }));
    // A thread may still name an element that has left the board; the entry appears only when the
    // node is found.
    if (thread.target && board.board().node(*thread.target)) {
        const QUuid target = *thread.target;
        items.append(PopUpItem::action(UIText::l(QStringLiteral("付いている要素を選ぶ")), [&board, target] { board.select(QList<QUuid>{target}); }));
    }
    items.append(PopUpItem::divider());
    items.append(PopUpItem::action(UIText::l(QStringLiteral("コメントを削除")), false, true,
                                   [&board, thread] { deleteComment(board, thread.id); }));
    PopUpMenu::show(items, event->globalPos());
}

} // namespace wexly
