// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskPinsLayer.h"

#include "ui/asks/AskPopover.h"
#include "ui/asks/AskViewHost.h"
#include "ui/canvas/CanvasInput.h"

#include "domain/asks/Asks.h"
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Takes the appearance from a widget passed in, because the static paint functions also draw into
// images, which have no light or dark look of their own.
QColor resolved(const ThemeColor& color, const QWidget* widget) { return Theme::resolve(color, Appearance::isDark(widget)); }

} // namespace

// ---- the pin of a group of waiting asks

AskGroupPin::AskGroupPin(BoardModel& board, QWidget* parent) : QAbstractButton(parent), m_board(board)
{
    setObjectName(QStringLiteral("askGroupPin"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The ids are read when the click comes, so a group set later by setGroup needs no new
    // connection.
    connect(this, &QAbstractButton::clicked, this, [this] { m_board.focus(m_group.ids); });
}

// Runs at each sync while the pin is hovered, so it returns early when nothing changed. A new pin
// holds an empty group, so its first real group gets past that check.
void AskGroupPin::setGroup(const AskPins::Group& group)
{
    // Compared apart from the group, whose equality covers only ids and point: the action flag
    // comes from the board and could differ for the same ids.
    const bool action = isAction(m_board, group);
    if (group == m_group && action == m_action)
        return;
    m_group = group;
    m_action = action;
    const QString name = hoverText();
    if (HoverName* hover = HoverName::of(this))
        hover->setName(name);
    else
        HoverName::install(this, name, HoverName::Edge::top);
    setAccessibleName(name);
    // The count it paints, as its text for whoever reads the button.
    setText(m_group.ids.size() >= 2 ? QString::number(m_group.ids.size()) : QString());
    // The size hint depends on the count, so a layout has to ask for it again.
    updateGeometry();
    update();
}

// False for a group of two or more, and also for a lone ask whose state the board no longer has.
bool AskGroupPin::isAction(const BoardModel& board, const AskPins::Group& group)
{
    if (group.ids.size() != 1)
        return false;
    // Through the state: a lookup in the board's list indexes the whole list again after each edit.
    const NodeState* state = board.state(group.ids.constFirst());
    return state && state->node().kind == NodeKind::action;
}

QString AskGroupPin::hoverText(qsizetype count, bool action)
{
    if (count >= 2)
        return UIText::l(QStringLiteral("決めることが ")) + QString::number(count) + UIText::l(QStringLiteral(" 件（押すと寄る）"));
    return UIText::l(action ? QStringLiteral("AI の提案（押すと寄る）") : QStringLiteral("AI の問い（押すと寄る）"));
}

// The size of the whole pin, outline and shadow included: 2 wider and 3 taller than the capsule
// that paint() draws inside it. A lone ask gets 20 by 21, which leaves a capsule of 18 by 18, a
// circle.
QSize AskGroupPin::size(qsizetype count)
{
    if (count < 2)
        return {18 + 2, 18 + 3};
    // Measured once per count: hundreds of pins are sized at every pan.
    static QHash<qsizetype, QSize> sizes;
    if (const auto known = sizes.constFind(count); known != sizes.cend())
        return *known;
    // The terms are left padding 6, symbol 9, gap 3, the digits, right padding 6, the same numbers
    // paint() uses; change both together or the count no longer fits. Digits 5.4 wide give 29.4,
    // rounded up to 30, so the pin is 32 wide.
    const QFontMetricsF metrics(Theme::font(9.5, QFont::Bold));
    const double width = 6 + 9 + 3 + metrics.horizontalAdvance(QString::number(count)) + 6;
    const QSize size(int(std::ceil(std::max(18.0, width))) + 2, 18 + 3);
    // Once the cache holds 1024 counts, further ones are measured at each call instead of stored.
    if (sizes.size() < 1024)
        sizes.insert(count, size);
    return size;
}

// Static and free of board access, so that the hover widget and the layer's sprites come out alike
// from the same values.
void AskGroupPin::paint(QPainter& painter, const QRectF& rect, qsizetype count, bool action, const QWidget* look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves 1 on the left, top and right for the outline and 2 at the bottom, where the shadow,
    // shifted down by 1, must still fit.
    const QRectF capsule = rect.adjusted(1, 1, -1, -2);
    const double radius = capsule.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(Theme::shadowSmall(), look));
    painter.drawRoundedRect(capsule.translated(0, 1), radius, radius);
    painter.setBrush(resolved(action ? Theme::aiFill() : Theme::waiting(), look));
    QColor outline(Qt::black);
    outline.setAlphaF(Appearance::isDark(look) ? 0.5 : 0.18);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(capsule, radius, radius);
    const QColor ink = resolved(Theme::onAI(), look);
    const QString symbol = action ? QStringLiteral("sparkles") : QStringLiteral("questionmark.circle");
    if (count < 2) {
        SymbolIcon::paint(painter, capsule, symbol, ink, 9, QFont::Black);
    } else {
        const QRectF inner = capsule.adjusted(6, 0, -6, 0);
        SymbolIcon::paint(painter, QRectF(inner.left(), inner.top(), 9, inner.height()), symbol, ink, 9, QFont::Black);
        painter.setFont(Theme::font(9.5, QFont::Bold));
        painter.setPen(ink);
        // Starts 12 after the inner left edge: the symbol's 9 and the gap of 3.
        painter.drawText(inner.adjusted(9 + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    }
    painter.restore();
}

void AskGroupPin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_group.ids.size(), m_action, this);
}

// ---- the pin of a question shown in comment style

AskCommentPin::AskCommentPin(BoardModel& board, const QUuid& id, QWidget* parent)
    : QAbstractButton(parent), m_board(board), m_id(id)
{
    setObjectName(QStringLiteral("askCommentPin"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click that ends a pan or zoom opens nothing.
        if (!acceptsPress(m_board))
            return;
        // Selection comes first, then the toggle: a click on the pin of the open question closes
        // it, any other click opens this one. AskPinsLayer::press does the same for a press that
        // reaches the canvas, so keep the two in step.
        m_board.select(QList<QUuid>{m_id});
        m_board.setOpenAskID(m_board.openAskID() == m_id ? std::nullopt : std::optional<QUuid>(m_id));
    });
    refresh();
}

// Reads the waiting state, tooltip and accessible name from the board again. If the question is
// gone the pin keeps what it last showed; the layer's sync removes the widget when its spot
// disappears.
void AskCommentPin::refresh()
{
    const BoardNode* node = m_board.board().node(m_id);
    if (!node)
        return;
    m_waiting = Asks::status(node->props) == Asks::Status::waiting;
    const QString state = UIText::l(m_waiting ? QStringLiteral("未回答") : QStringLiteral("回答記録"));
    // Refreshed as a pan moves the pin under the pointer: named only when the name changed.
    if (const QString tip = node->author.displayName() + QStringLiteral(" · ") + state + u'\n' + node->text(); tip != toolTip())
        setToolTip(tip);
    setAccessibleNameIfChanged(this, UIText::l(QStringLiteral("%@：%@"),
                                               {UIText::l(m_waiting ? QStringLiteral("未回答の問い") : QStringLiteral("回答記録")), node->text()}));
    update();
}

void AskCommentPin::paint(QPainter& painter, const QRectF& rect, bool waiting, bool hovered, bool selected,
                          const QWidget* look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom gives up 3 because the shadow is the same box moved down by 2. In a 32 by 32 pin
    // the box is 30 by 28.
    const QRectF box = rect.adjusted(1, 1, -1, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(resolved(Theme::shadowSmall(), look));
    painter.drawRoundedRect(box.translated(0, 2), 11, 11);
    painter.setBrush(resolved(hovered ? Theme::card() : Theme::panel(), look));
    painter.setPen(QPen(resolved(selected ? Theme::ai() : Theme::line(), look), 1));
    painter.drawRoundedRect(box, 11, 11);
    SymbolIcon::paint(painter, box, waiting ? QStringLiteral("text.bubble") : QStringLiteral("checkmark.bubble"),
                      resolved(waiting ? Theme::ai() : Theme::text2(), look), 14, QFont::Medium);
    painter.restore();
}

void AskCommentPin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Selection is not stored in the pin but read at each paint; a question without a state paints
    // as unselected.
    const NodeState* state = m_board.state(m_id);
    paint(painter, QRectF(rect()), m_waiting, m_hovered, state && state->isSelected(), this);
}

void AskCommentPin::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AskCommentPin::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AskCommentPin::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's actions hold a guarded board pointer and a copy of the id, never the pin itself,
    // since this widget is removed as soon as the hover moves on.
    const QPointer<BoardModel> board(&m_board);
    const QUuid id = m_id;
    // Read once as the menu is built; it disables the entry that expands the question on the
    // board.
    const bool pinned = m_board.board().isPinned(id);
    PopUpMenu::show({PopUpItem::action(UIText::l(QStringLiteral("問いを開く")), [board, id] { if (board) board->setOpenAskID(id); }),
                     PopUpItem::action(UIText::l(QStringLiteral("ボード上に展開")),
                                       [board, id] { if (board) setQuestionDisplay(*board, id, false); })
                         .disabledWhen(pinned)},
                    event->globalPos());
}

// ---- the layer

AskPinsLayer::AskPinsLayer(const CanvasContext& context)
    : CanvasLayer(context), m_placedWatch(*this, {&NodeState::dragOffsetChanged, &NodeState::previewFrameChanged},
                                          [this](const QUuid&) {
                                              // A drag or a resize preview changes an ask's frame
                                              // without a board change, so the cached frames have
                                              // to be marked here.
                                              m_placedStale = true;
                                              syncLater();
                                          })
{
    BoardModel& board = m_context.board;
    // All these changes end in the same full sync, which works out for itself how much of its
    // cached data can stay.
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::statesChanged, &BoardModel::viewportChanged,
                        &BoardModel::canvasSizeChanged, &BoardModel::contentInsetsChanged, &BoardModel::selectionChanged,
                        &BoardModel::openAskIDChanged})
        QObject::connect(&board, signal, this, [this] { syncLater(); });
    // Only notes the change; sync() decides from the kinds generation whether the frames must be
    // read again. Slots run in the order they were connected, so this flag is set after syncLater
    // was called and relies on the sync really coming later.
    QObject::connect(&board, &BoardModel::boardChanged, this, [this] { m_placedBoardChanged = true; });
    QObject::connect(&board, &BoardModel::statesChanged, this, [this] { m_placedStale = true; });
    // A hovered ask shows its close button: its name comes with it, once the node's state
    // has its hover too.
    if (CanvasInteraction* interaction = board.interaction())
        QObject::connect(
            interaction, &CanvasInteraction::hoveredIDChanged, this,
            [this] {
                // Skipped while a pin's widget is up, because a pin takes precedence over a
                // control beneath it.
                if (m_pointer && !m_hover)
                    hoverPartAt(m_pointer);
            },
            Qt::QueuedConnection);
    // The pins and the ask views' controls on the canvas take their presses before the controller.
    AskViewHost& host = AskViewHost::of(board);
    host.setCanvas(&m_context.view);
    const QPointer<BoardModel> owner(&board);
    // Presses arrive in board coordinates while the spots are in canvas coordinates, hence the
    // conversion. Pins are tried first, then the ask views' controls, which get the unconverted
    // point; false passes the press on.
    m_context.view.input().addPressTaker(this, [this, owner, view = &m_context.view](Point at) {
        if (!owner)
            return false;
        const Point screen = owner->viewport().toScreen(at);
        if (const AskPinSpot* spot = spotAt(QPointF(screen.x, screen.y))) {
            // A copy, because the spot points into m_spots and the press changes the board, which
            // can lead to a sync that replaces that list.
            const AskPinSpot copy = *spot;
            press(copy);
            return true;
        }
        return AskViewHost::of(*owner).press(view, at);
    });
    // A selected question alone takes the keys of its options.
    m_context.view.input().addKeyTaker(this, [owner](int key) {
        // Declines the key unless exactly one node is selected; a comment-style question also
        // declines it below.
        if (!owner || owner->selection().size() != 1)
            return false;
        const BoardNode* node = owner->board().node(owner->selection().constFirst());
        return node && !Asks::isComment(node->props) && AskViewHost::of(*owner).key(node->id, key);
    });
    m_context.view.installEventFilter(this);
    sync();
}

AskPinsLayer::~AskPinsLayer()
{
    // The application outlives the layer, so the filter must go. The widgets are children of the
    // canvas view, not of the layer, and would otherwise stay behind; those already destroyed are
    // null in their QPointer, and deleting null does nothing.
    qApp->removeEventFilter(this);
    delete m_partHover.data();
    delete m_hover.data();
    delete m_popover.data();
}

QList<AskPinSpot> AskPinsLayer::groupSpots() const
{
    QList<AskPinSpot> out;
    for (const AskPinSpot& spot : m_spots)
        if (spot.isGroup())
            out.append(spot);
    return out;
}

QList<AskPinSpot> AskPinsLayer::commentSpots() const
{
    QList<AskPinSpot> out;
    for (const AskPinSpot& spot : m_spots)
        if (!spot.isGroup())
            out.append(spot);
    return out;
}

namespace {

// Rounds the position only, so the size stays exactly that of the sprite. A 32 by 32 pin centred
// on (100.4, 50.6) has its corner at (84, 35).
QRect centredRect(QSize size, QPointF centre)
{
    return {QPoint(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0))),
            size};
}

// A group is known by its newest ask, so its hover widget survives other asks joining or leaving,
// but not a change of anchor.
QUuid keyOf(const AskPinSpot& spot) { return spot.isGroup() ? spot.group.ids.constFirst() : spot.id; }

// Stands over the ask view's control under the pointer for its hover name; every pointer event
// goes on to the canvas below, which presses the control.
class AskPartHover final : public QWidget {
public:
    // Overrides no mouse handlers: QWidget's own ignore the events, and Qt then hands them to the
    // parent, the canvas.
    explicit AskPartHover(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("askPartHover"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // Installed with no text; hoverPartAt fills in the control's name and changes it as the
        // widget is reused.
        HoverName::install(this, QString(), HoverName::Edge::top);
    }
};

} // namespace

// Rebuilds the spots from the board, then brings the hover widgets and the popover in line with
// them. The order matters: those later steps look their pins up in the new m_spots.
void AskPinsLayer::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const CanvasViewport viewport = board.viewport();
    const Rect area = board.visibleScreenRect();
    QList<AskPinSpot> spots;

    // Comment-style questions first, so the group pins lie above them.
    for (const QUuid& id : board.commentAskIDs()) {
        const NodeState* state = board.state(id);
        if (!state)
            continue;
        const Rect frame = state->displayFrame();
        // Board to screen is offset plus scale times position: with offset 100 and scale 0.5, a
        // middle at 400 lands on 300.
        const QPointF centre(viewport.offset.width + viewport.scale * frame.midX(),
                             viewport.offset.height + viewport.scale * frame.midY());
        // The margin of 20 exceeds half a pin's 32, so a pin is dropped only when no part of it
        // can show. Written as a negated whole, the test also skips a centre that is not a number.
        if (!(centre.x() >= area.minX() - 20 && centre.x() < area.maxX() + 20 && centre.y() >= area.minY() - 20
              && centre.y() < area.maxY() + 20))
            continue;
        AskPinSpot spot;
        spot.id = id;
        spot.waiting = Asks::status(state->node().props) == Asks::Status::waiting;
        spot.rect = centredRect({32, 32}, centre);
        spots.append(spot);
    }
    // The asks' frames are read again only when the board or a state moved them; a pan keeps
    // the grouping too: only the pins move.
    if (m_placedBoardChanged) {
        m_placedBoardChanged = false;
        // Keeps a stale mark already set by a state change, and adds one only if the kind index
        // was made anew since the frames were last read.
        m_placedStale = m_placedStale || board.kindsGeneration() != m_placedKinds;
    }
    if (m_placedStale) {
        m_placed = AskPins::placed(board);
        m_placedStale = false;
        // Stored after the read, so that later board changes are compared with the index this list
        // came from.
        m_placedKinds = board.kindsGeneration();
        QList<QUuid> ids;
        ids.reserve(m_placed.size());
        for (const AskPins::Placed& ask : std::as_const(m_placed))
            ids.append(ask.id);
        // The watch must follow the new list, or moves of asks just added would not mark the
        // frames stale.
        m_placedWatch.watch(board, ids);
    }
    // Worked out at each sync, even from cached frames, since the corners on screen depend on the
    // viewport.
    QList<AskPins::Candidate> candidates = AskPins::candidates(m_placed, viewport, area);
    // Compares with the candidates of the previous sync, so m_candidates may be replaced only
    // after this. A pan by (5, 0) that keeps the same asks in range just shifts the groups; a zoom
    // changes the distances and groups anew.
    if (std::optional<QList<AskPins::Group>> kept = AskPins::moved(m_candidates, m_groups, candidates))
        m_groups = std::move(*kept);
    else
        m_groups = AskPins::groups(candidates);
    m_candidates = std::move(candidates);
    for (const AskPins::Group& group : std::as_const(m_groups)) {
        AskPinSpot spot;
        spot.group = group;
        spot.action = AskGroupPin::isAction(board, group);
        // The pin is centred on the anchor's top-left corner, not placed inside the ask.
        spot.rect = centredRect(AskGroupPin::size(group.ids.size()), QPointF(group.point.x, group.point.y));
        spots.append(spot);
    }
    m_spots = std::move(spots);

    // The hover widget follows its pin, or goes with it.
    if (m_hover) {
        const auto kept = std::find_if(m_spots.cbegin(), m_spots.cend(), [&](const AskPinSpot& s) { return keyOf(s) == m_hoverKey; });
        if (kept == m_spots.cend()) {
            m_hover->deleteLater();
            // Cleared at once because deleteLater leaves the widget alive until the event loop
            // runs, and the code below must no longer treat it as the hover.
            m_hover = nullptr;
        } else {
            if (auto* group = qobject_cast<AskGroupPin*>(m_hover.data()); group && kept->isGroup())
                group->setGroup(kept->group);
            else if (auto* comment = qobject_cast<AskCommentPin*>(m_hover.data()))
                comment->refresh();
            if (m_hover->geometry() != kept->rect)
                m_hover->setGeometry(kept->rect);
            m_hover->raise();
        }
    }
    // The control under a still pointer moves with a pan or zoom, and one that a hover brought
    // up (the close button) gets its name.
    if (m_pointer && !m_hover)
        hoverPartAt(m_pointer);
    // Runs after m_spots is replaced, because the popover is placed beside its question's new
    // spot.
    syncPopover();
    changed();
}

void AskPinsLayer::paint(QPainter& painter)
{
    QWidget* look = &m_context.view;
    const bool dark = Appearance::isDark(look);
    // Device pixels per canvas point, also when the canvas is rendered into another device.
    const double determinant = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const double ratio = std::isfinite(determinant) ? std::clamp(determinant, 0.25, 8.0) : 1.0;
    // The stored ratio starts at 0, which the clamped one never equals, so the first paint sets
    // both values. The limit is checked once per paint, so a single paint may go past 512.
    if (dark != m_spritesDark || ratio != m_spritesRatio || m_sprites.size() > 512) {
        m_sprites.clear();
        m_spritesDark = dark;
        m_spritesRatio = ratio;
    }
    // Hundreds of pins share a handful of looks: each look is drawn once and stamped.
    for (const AskPinSpot& spot : std::as_const(m_spots)) {
        const NodeState* state = spot.isGroup() ? nullptr : m_context.board.state(spot.id);
        const bool selected = state && state->isSelected();
        // Whatever changes a sprite's look or size has to be in this key or clear the cache above.
        // Groups count from 1, so -1 keeps the comment-style pins apart; groups are never marked
        // selected.
        const SpriteKey key{spot.isGroup() ? spot.group.ids.size() : -1, spot.isGroup() ? spot.action : spot.waiting, selected};
        auto sprite = m_sprites.find(key);
        if (sprite == m_sprites.end()) {
            QImage image(spot.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            // Lets the painting below use canvas units while the image holds device pixels: 32
            // units at ratio 2 fill 64 pixels.
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter into(&image);
            const QRectF rect(QPointF(0, 0), QSizeF(spot.rect.size()));
            if (spot.isGroup())
                AskGroupPin::paint(into, rect, spot.group.ids.size(), spot.action, look);
            else
                AskCommentPin::paint(into, rect, spot.waiting, false, selected, look);
            // Ended before the image is stored, as copying a QImage that is still being painted on
            // makes a deep copy.
            into.end();
            sprite = m_sprites.insert(key, image);
        }
        painter.drawImage(spot.rect.topLeft(), *sprite);
    }
}

// Searches backwards because later spots are painted on top, so a group pin wins over a comment
// pin beneath it. The pointer is valid only until the next sync replaces m_spots; null means no
// pin there.
const AskPinSpot* AskPinsLayer::spotAt(QPointF at) const
{
    for (qsizetype i = m_spots.size() - 1; i >= 0; --i)
        if (QRectF(m_spots.at(i).rect).contains(at))
            return &m_spots.at(i);
    return nullptr;
}

// Must match what the hover widgets do on a click, since a press can reach either the widget or
// the canvas.
void AskPinsLayer::press(const AskPinSpot& spot)
{
    BoardModel& board = m_context.board;
    if (spot.isGroup()) {
        board.focus(spot.group.ids);
        return;
    }
    // A click that ends a pan or zoom opens nothing.
    if (!acceptsPress(board))
        return;
    board.select(QList<QUuid>{spot.id});
    board.setOpenAskID(board.openAskID() == spot.id ? std::nullopt : std::optional<QUuid>(spot.id));
}

// At most one pin widget exists at a time. An empty point, or one without a pin, removes it; the
// same pin keeps its widget, whose position sync() updates.
void AskPinsLayer::hoverAt(std::optional<QPointF> at)
{
    const AskPinSpot* spot = at ? spotAt(*at) : nullptr;
    if (m_hover && spot && keyOf(*spot) == m_hoverKey)
        return;
    if (m_hover) {
        // The old widget lives on until the event loop deletes it; without the filter its late
        // events no longer reach this layer.
        m_hover->removeEventFilter(this);
        m_hover->deleteLater();
        m_hover = nullptr;
    }
    if (!spot)
        return;
    BoardModel& board = m_context.board;
    QWidget* view = &m_context.view;
    if (spot->isGroup()) {
        auto* pin = new AskGroupPin(board, view);
        pin->setGroup(spot->group);
        m_hover = pin;
    } else {
        m_hover = new AskCommentPin(board, spot->id, view);
    }
    // Must be set along with m_hover: sync() finds the widget's spot by this key and removes the
    // widget if none matches.
    m_hoverKey = keyOf(*spot);
    m_hover->setGeometry(spot->rect);
    m_hover->installEventFilter(this);
    m_hover->show();
    m_hover->raise();
    // The widget was just raised above its siblings, which would put it over the open popover.
    if (m_popover)
        m_popover->raise();
}

// Watches the canvas view, the hover widget and, while a popover is open, the whole application.
// It consumes nothing itself; the result comes from the base class.
bool AskPinsLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_popover)
        pressedWhileOpen(watched, *static_cast<QMouseEvent*>(event));
    // While the popover is open the view's events pass here twice, through the application's
    // filter and the view's own, so the handling has to bear repetition.
    if (watched == &m_context.view) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const bool free = move->buttons() == Qt::NoButton;
            m_pointer = move->position();
            // With a button held the pin's widget goes, and none appears until the pointer moves
            // freely again.
            hoverAt(free ? std::optional<QPointF>(move->position()) : std::nullopt);
            // A press under way keeps its control's hover, which has the pointer's grab.
            if (free)
                hoverPartAt(m_hover ? std::nullopt : std::optional<QPointF>(move->position()));
        } else if (event->type() == QEvent::Leave) {
            hoverAt(std::nullopt);
            if (!m_partHover || !m_partHover->underMouse()) {
                m_pointer.reset();
                hoverPartAt(std::nullopt);
            }
        }
    } else if (watched == m_hover.data() && event->type() == QEvent::Leave) {
        // Onto the canvas or beyond it: the canvas's next move brings a neighbour's widget.
        const QPoint at = m_context.view.mapFromGlobal(QCursor::pos());
        if (!m_hover->geometry().contains(at))
            hoverAt(std::nullopt);
    }
    return CanvasLayer::eventFilter(watched, event);
}

// Shows, moves, renames or removes the one widget over an ask view's control. No point, no control
// there or a control without a hover name removes it.
void AskPinsLayer::hoverPartAt(std::optional<QPointF> at)
{
    BoardModel& board = m_context.board;
    const CanvasViewport viewport = board.viewport();
    const std::optional<AskViewHost::PartAt> hit =
        at ? AskViewHost::of(board).partAt(viewport.toBoard(Point{at->x(), at->y()})) : std::nullopt;
    if (!hit || hit->part.hoverName.isEmpty()) {
        if (m_partHover) {
            m_partHover->deleteLater();
            m_partHover = nullptr;
        }
        return;
    }
    const Rect& r = hit->part.rect;
    const Point topLeft = viewport.toScreen(r.origin);
    // Rounded outwards to cover the whole control: a left edge at 10.4 with width 15.2 ends at
    // 25.6 and becomes 10 to 26.
    const QRect rect = QRectF(topLeft.x, topLeft.y, r.width() * viewport.scale, r.height() * viewport.scale).toAlignedRect();
    if (!m_partHover) {
        m_partHover = new AskPartHover(&m_context.view);
        m_partHover->show();
    }
    if (m_partHover->geometry() != rect)
        m_partHover->setGeometry(rect);
    if (HoverName* name = HoverName::of(m_partHover); name && name->name() != hit->part.hoverName)
        name->setName(hit->part.hoverName);
    m_partHover->raise();
}

void AskPinsLayer::pressedWhileOpen(QObject* receiver, const QMouseEvent& event)
{
    // Presses in menus and other windows leave it open, as do presses on it and on its pin,
    // whose click closes it itself.
    const auto* widget = qobject_cast<QWidget*>(receiver);
    // The application's filter also sees events sent to objects that are not widgets; those give
    // null here and are ignored.
    if (!widget || widget->window() != m_context.view.window())
        return;
    if (widget == m_popover || m_popover->isAncestorOf(widget))
        return;
    // The popover's geometry and the spots are relative to the canvas view, so the press is mapped
    // there whichever widget received it.
    const QPoint at = m_context.view.mapFromGlobal(event.globalPosition()).toPoint();
    if (m_popover->geometry().contains(at))
        return;
    // The same press can arrive more than once, for different receivers or filters; after the
    // first has closed the question, the others stop here.
    const std::optional<QUuid> open = m_context.board.openAskID();
    if (!open)
        return;
    // Closing on the press would make the pin's click find nothing open and open the question
    // again.
    for (const AskPinSpot& spot : std::as_const(m_spots))
        if (!spot.isGroup() && spot.id == *open && spot.rect.contains(at))
            return;
    if (m_hover && m_hover->geometry().contains(at) && m_hoverKey == *open)
        return;
    // Only the model changes here; the popover itself is removed by the sync that the change asks
    // for.
    m_context.board.setOpenAskID(std::nullopt);
}

AskPopover* AskPinsLayer::popover() const { return m_popover.data(); }

// Spots run from bottom to top, so the first match is the lowest painted pin of that kind. An
// unknown name or no such pin gives nothing; a lone ask and a comment pin give an empty text.
std::optional<QPair<QRect, QString>> AskPinsLayer::placeOnScreen(const QString& name) const
{
    const bool group = name == QStringLiteral("askGroupPin");
    if (!group && name != QStringLiteral("askCommentPin"))
        return std::nullopt;
    for (const AskPinSpot& spot : m_spots) {
        if (spot.isGroup() != group)
            continue;
        const QRect rect(m_context.view.mapToGlobal(spot.rect.topLeft()), spot.rect.size());
        return QPair<QRect, QString>{rect, group && spot.group.ids.size() >= 2 ? QString::number(spot.group.ids.size()) : QString()};
    }
    return std::nullopt;
}

// Makes the popover match the model's open question, and needs m_spots to be current.
void AskPinsLayer::syncPopover()
{
    BoardModel& board = m_context.board;
    const std::optional<QUuid> open = board.openAskID();
    const auto pin = open ? std::find_if(m_spots.cbegin(), m_spots.cend(),
                                         [&](const AskPinSpot& s) { return !s.isGroup() && s.id == *open; })
                          : m_spots.cend();
    // Also taken when the open question's pin has merely left the visible area. The model still
    // holds it as open, so a new popover appears once the pin is back.
    if (pin == m_spots.cend()) {
        delete m_popover.data();
        qApp->removeEventFilter(this);
        return;
    }
    // A popover belongs to one question, so another open question gets a new one; the deletion
    // clears the QPointer, which leads into the creation below.
    if (m_popover && m_popover->id() != *open)
        delete m_popover.data();
    if (!m_popover) {
        m_popover = new AskPopover(board, *open, &m_context.view);
        m_popover->show();
        // The keyboard goes to its question; a press anywhere else closes it.
        if (AskViewWidget* inside = m_popover->view())
            inside->setFocus(Qt::OtherFocusReason);
        // May run again when the open question changes; Qt does not register the same filter
        // twice.
        qApp->installEventFilter(this);
    }
    // Done at each sync, so the popover follows its pin through pans and zooms.
    m_popover->placeBeside(pin->rect);
    m_popover->raise();
}

} // namespace wexly
