// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/ModeAffordances.h"

#include "ui/modes/EntityTypeChips.h"
#include "ui/modes/ModeEditors.h"

#include "domain/board/BoardMode.h"
#include "domain/core/EnumNames.h"
#include "domain/entity/EntityColumn.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/MarksSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Below this scale the quick-add buttons and the port label are withheld. Drop hints and the
// keyboard hint don't depend on it.
constexpr double minimumScale = 0.35;
constexpr double pillHeight = 20;
constexpr double pillPadding = 7;
// Limits the text alone; with the padding on both sides the widest pill measures 494.
constexpr double pillMaxWidth = 480;
// The header sizes of a timeline running down and running right.
constexpr double downHeader = 100;
// Both header sizes are board units, unlike the pill sizes above, which are view points. Used with
// view coordinates they must first be multiplied by the scale, as dropHint does.
constexpr double rightHeader = 30;

QFont pillFont() { return Theme::font(10.5); }

// Board to view: scale first, then offset. At scale 0.5 with offset (20, 10), the board point
// (100, 40) lands on (70, 30).
QPointF view(const BoardModel& board, Point p)
{
    const CanvasViewport& v = board.viewport();
    return QPointF(v.offset.width + p.x * v.scale, v.offset.height + p.y * v.scale);
}

// The offset enters through the origin alone; width and height are just scaled.
QRectF view(const BoardModel& board, const Rect& r)
{
    const double s = board.viewport().scale;
    return QRectF(view(board, r.origin), QSizeF(r.width() * s, r.height() * s));
}

// n view points as a board distance.
double boardPoints(const BoardModel& board, double n) { return n / std::max(board.viewport().scale, 0.01); }

// Prefers the frame the node's state displays over the stored one, so that a button is placed by
// what is on screen. A node without a state falls back to its stored frame.
Rect shownFrame(const BoardModel& board, const BoardNode& node)
{
    const NodeState* state = board.state(node.id);
    return state ? state->displayFrame() : node.frame;
}

// A NaN or infinite coordinate has no meaningful rounded pixel, so the placing and painting code
// tests with this before using a point.
bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

QString orUnfiled(const QString& name) { return name.isEmpty() ? UIText::l(QStringLiteral("未分類")) : name; }

// One style object is created on the first call and shared by the buttons made here.
std::shared_ptr<const ButtonStyle> hoverStyle()
{
    static const auto style = std::make_shared<HoverButtonStyle>();
    return style;
}

// The visibility test comes first, in board coordinates, so `keep` runs only for frames that touch
// the canvas. The result holds copies in the order modeFrames gives.
QList<BoardNode> onCanvas(BoardModel& board, const std::function<bool(const BoardNode&)>& keep)
{
    const Rect canvas = board.canvasBoardRect();
    QList<BoardNode> out;
    for (const BoardNode& frame : ModeAffordances::modeFrames(board)) {
        if (frame.frame.intersects(canvas) && keep(frame))
            out.append(frame);
    }
    return out;
}

// `at` is the board point of the chip's left edge at mid-height. Half the chip's height of 20 is
// taken off after the conversion, in view points, so the chip stays centred on that line at every
// zoom.
QuickAdd chip(const BoardModel& board, const BoardNode& frame, Point at, const char* text, const char* hoverName,
              const char* band)
{
    QuickAdd out;
    out.kind = QuickAdd::Kind::chip;
    out.frame = frame.id;
    out.band = QString::fromLatin1(band);
    // The band is part of the identity because one swimlane can show a lane chip and a step chip
    // together, and sync tells buttons apart by identity.
    out.identity = frame.id.toString(QUuid::WithoutBraces) + u'/' + out.band;
    out.text = UIText::l(QString::fromUtf8(text));
    out.hoverName = UIText::l(QString::fromUtf8(hoverName));
    out.at = view(board, at) - QPointF(0, 10);
    return out;
}

Button* makeButton(const QuickAdd& add, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setButtonStyle(hoverStyle());
    // A press must not take the keyboard focus from the canvas or from an editor that is open on
    // it.
    button->setFocusPolicy(Qt::NoFocus);
    switch (add.kind) {
    case QuickAdd::Kind::cell:
    // The radius of 9 is half the 18 point shape, which makes these two kinds round. They carry no
    // caption, so their meaning rests on the hover name.
    case QuickAdd::Kind::point:
        button->setSymbol(QStringLiteral("plus"));
        button->setLabelFont(Theme::font(9, QFont::DemiBold));
        button->setShapeSize({18, 18});
        button->setLabelFill(Theme::card(), 9);
        button->setLabelOutline(Theme::line(), 9);
        break;
    case QuickAdd::Kind::firstItem:
        button->setSymbol(QStringLiteral("plus"));
        button->setText(add.text);
        button->setLabelFont(Theme::font(11.5));
        button->setHorizontalPadding(10);
        button->setShapeHeight(26);
        button->setLabelFill(Theme::card(), 13);
        button->setLabelOutline(Theme::line(), 13);
        break;
    case QuickAdd::Kind::chip:
        button->setSymbol(QStringLiteral("plus"));
        button->setText(add.text);
        button->setLabelFont(Theme::font(10.5));
        button->setHorizontalPadding(7);
        button->setShapeHeight(20);
        button->setLabelFill(Theme::card(), 10);
        button->setLabelOutline(Theme::line(), 10);
        break;
    }
    button->setLabelColor(Theme::text2());
    button->setObjectName(QStringLiteral("modeAdd.") + add.identity);
    HoverName::install(button, add.hoverName);
    // Installed whatever the opacity, since sync looks for this effect to set the strength, also
    // on a button it reuses. The button owns the effect.
    button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
    return button;
}

} // namespace

// Changes on the board and in the interaction lead to a repaint and a sync, which derives the
// wanted buttons anew and matches the existing widgets to them. Most go through syncLater; a
// viewport change syncs directly. The two closing calls bring the layer in line with a board that
// is already in use.
ModeAffordances::ModeAffordances(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = context.board;
    const auto redraw = [this] {
        changed();
        syncLater();
    };
    for (auto signal : {&BoardModel::boardChanged, &BoardModel::statesChanged, &BoardModel::selectionChanged,
                        &BoardModel::canvasSizeChanged})
        QObject::connect(&board, signal, this, redraw);
    // Buttons sit at view points, so a pan or zoom moves them at once.
    QObject::connect(&board, &BoardModel::viewportChanged, this, [this] {
        changed();
        sync();
    });
    // The interaction is looked up once, so it must already be set on the board when this layer is
    // built for these signals to be heard.
    if (CanvasInteraction* interaction = board.interaction()) {
        for (auto signal : {&CanvasInteraction::modeDropChanged, &CanvasInteraction::phaseChanged,
                            &CanvasInteraction::editingHeaderChanged, &CanvasInteraction::editingEdgeLabelChanged,
                            &CanvasInteraction::hoveredIDChanged, &CanvasInteraction::hoveredPortChanged,
                            &CanvasInteraction::laneHoverChanged, &CanvasInteraction::timeHoverChanged,
                            &CanvasInteraction::modeReachChanged})
            QObject::connect(interaction, signal, this, redraw);
        // A change of the edited node also has to move the draft connections to the new node's
        // state; the plain redraw would leave them on the old one.
        QObject::connect(interaction, &CanvasInteraction::editingIDChanged, this, [this, redraw] {
            watchEdited();
            redraw();
        });
    }
    watchEdited();
    sync();
}

// The buttons and editors are children of the canvas view, not of this layer, so they would
// outlive it unless deleted here. Where the view has already destroyed one, the guarded pointer is
// null and the delete does nothing.
ModeAffordances::~ModeAffordances()
{
    for (const QPointer<Button>& button : std::as_const(m_buttons))
        delete button.data();
    delete m_header.data();
    delete m_edgeLabel.data();
    delete m_typeChips.data();
}

// Follows the draft, row and type of the node being edited. The old connections go first, before
// the early returns, so that ending an edit leaves none behind and repeated calls don't stack them
// up.
void ModeAffordances::watchEdited()
{
    for (const QMetaObject::Connection& c : std::as_const(m_editedWatch))
        QObject::disconnect(c);
    m_editedWatch.clear();
    const CanvasInteraction* interaction = m_context.board.interaction();
    if (!interaction || !interaction->editingID())
        return;
    NodeState* state = m_context.board.state(*interaction->editingID());
    if (!state)
        return;
    // A keystroke in the draft gets to the type chips this way: the later sync runs syncEditors,
    // which passes the draft's type part to them.
    for (auto signal : {&NodeState::draftChanged, &NodeState::editingRowChanged, &NodeState::editingTypeChanged})
        m_editedWatch.append(QObject::connect(state, signal, this, [this] {
            changed();
            syncLater();
        }));
}

// Returns copies of the nodes held by the states, in the order of the ids. An id without a state
// is skipped.
QList<BoardNode> ModeAffordances::modeFrames(BoardModel& board)
{
    QList<BoardNode> out;
    for (const QUuid& id : board.modeFrameIDs()) {
        if (const NodeState* state = board.state(id))
            out.append(state->node());
    }
    return out;
}

QList<BoardNode> ModeAffordances::swimlanesToShow(BoardModel& board)
{
    return onCanvas(board, [](const BoardNode& f) { return mode(f) == BoardMode::swimlane; });
}

QList<BoardNode> ModeAffordances::timelinesToShow(BoardModel& board)
{
    return onCanvas(board, [](const BoardNode& f) { return mode(f) == BoardMode::timeline; });
}

QList<BoardNode> ModeAffordances::emptyModes(BoardModel& board)
{
    const Board& b = board.board();
    // firstItemLabel decides which frames qualify: one for which it gives no label gets no
    // first-item button.
    return onCanvas(board, [&b](const BoardNode& f) { return mode(f) && firstItemLabel(b, f).has_value(); });
}

QList<BoardNode> ModeAffordances::touchedAxisModes(BoardModel& board)
{
    return onCanvas(board, [&board](const BoardNode& f) {
        const std::optional<BoardMode> m = mode(f);
        return (m == BoardMode::swimlane || m == BoardMode::timeline) && engaged(board, f);
    });
}

// A frame counts as engaged when the interaction's reach is on it, or when it or a direct child is
// selected. A selected grandchild doesn't engage it.
bool ModeAffordances::engaged(const BoardModel& board, const BoardNode& frame)
{
    const CanvasInteraction* interaction = board.interaction();
    if (interaction && interaction->modeReach() == frame.id)
        return true;
    const Board& b = board.board();
    for (const QUuid& id : board.selection()) {
        if (id == frame.id)
            return true;
        const BoardNode* node = b.node(id);
        if (node && node->parent == frame.id)
            return true;
    }
    return false;
}

// Works out where the pill and an optional marker go for a pending drop. Offsets are added after
// the conversion to view points, so the gaps look the same at every zoom. When the frame, cell,
// time point, node or edge named by the drop can't be found, there is no hint.
std::optional<DropHint> ModeAffordances::dropHint(const BoardModel& board, const ModeDrop& drop)
{
    const Board& b = board.board();
    const double s = board.viewport().scale;
    const QString label = modeDropLabel(b, drop);
    DropHint hint;
    hint.pill.text = label;
    if (const auto* lane = std::get_if<ModeDrop::Lane>(&drop.value)) {
        const BoardNode* frame = b.node(lane->frame);
        if (!frame)
            return std::nullopt;
        for (const LaneCellRect& cell : laneCellRects(b, *frame)) {
            if (cell.cell == lane->cell) {
                const QRectF r = view(board, cell.rect);
                // The pill is 20 high, so starting 26 above the cell leaves a gap of 6.
                hint.pill.at = QPointF(r.left(), r.top() - 26);
                return hint;
            }
        }
        return std::nullopt;
    }
    if (const auto* point = std::get_if<ModeDrop::TimePoint>(&drop.value)) {
        const BoardNode* frame = b.node(point->frame);
        if (!frame)
            return std::nullopt;
        for (const TimePointColumn& column : timelineColumns(b, *frame)) {
            if (column.label == point->when) {
                const QRectF r = view(board, column.rect);
                // With time running down, the header occupies the row's left side, so the pill
                // starts after it: 100 board units, or 50 view points at scale 0.5.
                hint.pill.at = timelineIsVertical(*frame) ? QPointF(r.left() + downHeader * s, r.top() - 24)
                                                          : QPointF(r.left(), r.top() - 26);
                return hint;
            }
        }
        return std::nullopt;
    }
    if (const auto* parent = std::get_if<ModeDrop::TreeParent>(&drop.value)) {
        const BoardNode* node = b.node(parent->parent);
        if (!node)
            return std::nullopt;
        const QRectF r = view(board, node->frame);
        // The ring lies 4 outside the node. The pill starts 30 above the node and is 20 high,
        // which leaves 6 between its bottom and the ring.
        hint.marker = OverlayMarker{OverlayMarker::Kind::ring, r.adjusted(-4, -4, 4, 4)};
        hint.pill.at = QPointF(r.left(), r.top() - 30);
        return hint;
    }
    // The three other alternatives have returned by now, so the value is taken to be a flow
    // insert. A new alternative needs its own branch above this line, because std::get throws on a
    // mismatch.
    const auto& insert = std::get<ModeDrop::FlowInsert>(drop.value);
    const auto edge = std::find_if(b.edges.cbegin(), b.edges.cend(), [&](const BoardEdge& e) { return e.id == insert.edge; });
    if (edge == b.edges.cend())
        return std::nullopt;
    const BoardNode* from = b.node(edge->from);
    const BoardNode* to = b.node(edge->to);
    if (!from || !to)
        return std::nullopt;
    const QRectF a = view(board, from->frame);
    const QRectF c = view(board, to->frame);
    // The route is built between rectangles already in view coordinates, so its midpoint can be
    // used as it is; converting it again would apply offset and scale twice.
    const Point m = EdgeRoute::between(Rect(a.x(), a.y(), a.width(), a.height()), Rect(c.x(), c.y(), c.width(), c.height()),
                                       0, 0)
                        .point(0.5);
    hint.marker = OverlayMarker{OverlayMarker::Kind::plus, QRectF(m.x - 7, m.y - 7, 14, 14)};
    hint.pill.at = QPointF(m.x + 12, m.y - 30);
    return hint;
}

// Gives the caption beside the plus of the hovered port. It needs a hovered node and port, a side
// on which the interaction offers a plus, and a quick-add handle for that same side; if one is
// missing, there is no pill.
std::optional<OverlayPill> ModeAffordances::quickAddLabel(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->hoveredID() || !interaction->hoveredPort())
        return std::nullopt;
    const QUuid id = *interaction->hoveredID();
    const EdgeSide side = *interaction->hoveredPort();
    if (!interaction->plusSides(id).contains(side))
        return std::nullopt;
    const NodeState* state = board.state(id);
    if (!state)
        return std::nullopt;
    for (const QuickAddHandle& handle : quickAddSides(board.board(), id)) {
        if (handle.side != side)
            continue;
        const QPointF p = view(board, interaction->plusPoint(side, state->displayFrame()));
        // On the right side the pill stands beside the plus, raised by half its height of 20 to be
        // centred on it. For other sides it hangs 15 below and begins 12 to the left.
        return OverlayPill{handle.label, true, p + (side == EdgeSide::right ? QPointF(15, -10) : QPointF(-12, 15))};
    }
    return std::nullopt;
}

// The shared gate for the buttons and the port label: the interaction must be idle, no header may
// be open for editing, and the scale must reach the minimum.
bool ModeAffordances::showsQuickAdds(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    return interaction && interaction->isIdle() && !interaction->editingHeader() &&
           board.viewport().scale >= minimumScale;
}

// Yields at most one button, for the hovered cell of this frame. It sits after the items already
// in that cell, or near the cell's top left corner when there are none.
QList<QuickAdd> ModeAffordances::cellButtons(const BoardModel& board, const BoardNode& frame)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->laneHover() || interaction->laneHover()->frame != frame.id)
        return {};
    const LaneCell hovered = interaction->laneHover()->cell;
    const Board& b = board.board();
    const bool down = modeDirection(frame) == ModeDirection::down;
    for (const LaneCellRect& entry : laneCellRects(b, frame)) {
        if (entry.cell != hovered)
            continue;
        // The farthest item edge in the direction in which the cell fills: the right edge when the
        // mode runs down, the bottom edge otherwise. Unset means that the cell is empty, which
        // differs from an edge at 0.
        std::optional<double> far;
        for (const BoardNode& child : b.children(frame.id)) {
            // A missing property reads as an empty name, so children without a lane or step are
            // counted in the unfiled cell.
            if (child.stringProp(u"lane").value_or(QString()) != hovered.lane ||
                child.stringProp(u"step").value_or(QString()) != hovered.step)
                continue;
            const Rect r = shownFrame(board, child);
            const double edge = down ? r.maxX() : r.maxY();
            far = far ? std::max(*far, edge) : edge;
        }
        const Rect& rect = entry.rect;
        // Dividing by the scale keeps these distances constant on screen. At scale 0.5 the 13
        // become 26 board units, so after an item ending at 300 the button is centred at 326. The
        // button is 18 wide, which leaves 4 view points between them.
        const double in = boardPoints(board, 12);
        const double past = boardPoints(board, 13);
        const Point at = down ? Point{far ? *far + past : rect.minX() + in, rect.minY() + in}
                              : Point{rect.minX() + in, far ? *far + past : rect.minY() + in};
        QuickAdd out;
        out.kind = QuickAdd::Kind::cell;
        out.frame = frame.id;
        out.cell = hovered;
        // The key carries no frame id. It stays unique among the wanted buttons because the
        // interaction has one lane hover at a time, and a button reused for another frame gets a
        // new click action in sync.
        out.identity = cellKey(hovered);
        out.at = view(board, at);
        out.opacity = engaged(board, frame) ? 1 : 0.45;
        out.hoverName = UIText::l(QStringLiteral("「%@」×「%@」に足す"), {orUnfiled(hovered.lane), orUnfiled(hovered.step)});
        return {out};
    }
    return {};
}

// The timeline's counterpart of cellButtons: one button for the hovered time point, after its last
// item, or just past the header when it has none.
QList<QuickAdd> ModeAffordances::pointButtons(const BoardModel& board, const BoardNode& frame)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->timeHover() || interaction->timeHover()->frame != frame.id)
        return {};
    const QString hovered = interaction->timeHover()->label;
    const Board& b = board.board();
    const bool vertical = timelineIsVertical(frame);
    for (const TimePointColumn& column : timelineColumns(b, frame)) {
        if (column.label != hovered)
            continue;
        std::optional<double> far;
        for (const BoardNode& child : b.children(frame.id)) {
            // An item without a time belongs to the point with the empty label, whose hover name
            // uses a general word instead.
            if (child.stringProp(u"when").value_or(QString()) != hovered)
                continue;
            const Rect r = shownFrame(board, child);
            const double edge = vertical ? r.maxX() : r.maxY();
            far = far ? std::max(*far, edge) : edge;
        }
        const Rect& rect = column.rect;
        const double in = boardPoints(board, 12);
        const double past = boardPoints(board, 13);
        const double header = boardPoints(board, 14);
        // The header size is in board units and is added as it is, while the 14 is a screen
        // distance. In an empty row at scale 0.5 the button is centred 100 + 28 = 128 units from
        // the row's left edge.
        const Point at = vertical ? Point{far ? *far + past : rect.minX() + downHeader + header, rect.minY() + in}
                                  : Point{rect.minX() + in, far ? *far + past : rect.minY() + rightHeader + header};
        QuickAdd out;
        out.kind = QuickAdd::Kind::point;
        out.frame = frame.id;
        out.label = hovered;
        out.identity = frame.id.toString(QUuid::WithoutBraces) + u'@' + hovered;
        out.at = view(board, at);
        // Faint only when the point is empty and the frame isn't engaged. A cell button differs:
        // there engagement alone decides.
        out.opacity = !far && !engaged(board, frame) ? 0.45 : 1;
        out.hoverName = UIText::l(QStringLiteral("「%@」に出来事を足す"),
                                  {hovered.isEmpty() ? UIText::l(QStringLiteral("時点")) : hovered});
        return {out};
    }
    return {};
}

QList<QuickAdd> ModeAffordances::firstItemButton(const BoardModel& board, const BoardNode& frame)
{
    const std::optional<BoardMode> m = mode(frame);
    const std::optional<QString> text = firstItemLabel(board.board(), frame);
    if (!m || !text)
        return {};
    QuickAdd out;
    out.kind = QuickAdd::Kind::firstItem;
    out.frame = frame.id;
    out.identity = frame.id.toString(QUuid::WithoutBraces) + QStringLiteral("/first");
    out.text = *text;
    out.hoverName = UIText::l(QStringLiteral("%@の%@を置く"), {label(*m), *text});
    // This is the button's centre; place() takes off half the size, so the button sits in the
    // middle of the displayed frame.
    out.at = view(board, shownFrame(board, frame)).center();
    return {out};
}

// Offers chips that extend the axes. A timeline gets one after its last point, below it or to its
// right depending on the direction. A swimlane gets one after the last column and one under the
// last row. Where there is no band to follow, no chip is made.
QList<QuickAdd> ModeAffordances::headerAddButtons(const BoardModel& board, const BoardNode& frame)
{
    const Board& b = board.board();
    const double padding = frame.layoutPadding();
    const Rect inner = frame.frame.insetBy(padding, padding);
    const std::optional<BoardMode> m = mode(frame);
    if (m == BoardMode::timeline) {
        const QList<TimePointColumn> columns = timelineColumns(b, frame);
        if (columns.isEmpty())
            return {};
        const Rect& last = columns.last().rect;
        const Point at = timelineIsVertical(frame) ? Point{inner.minX(), last.maxY() + 8}
                                                   : Point{last.maxX() + 8, inner.minY() + 10};
        return {chip(board, frame, at, "時点", "時点を足す（その時点に出来事を置く）", "points")};
    }
    if (m != BoardMode::swimlane)
        return {};
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(frame, b.children(frame.id));
    const LayoutEngine::BandHeaders headers = LayoutEngine::bandHeaders(frame);
    // Lanes are the columns in a vertical grid and the rows otherwise. Swapping them here lets the
    // placing below think in columns and rows alone.
    const QList<LayoutEngine::LanesGrid::Band>& columns = grid.vertical ? grid.lanes : grid.steps;
    const QList<LayoutEngine::LanesGrid::Band>& rows = grid.vertical ? grid.steps : grid.lanes;
    const double header = grid.vertical ? headers.lane : headers.step;
    // Turns the position back into a meaning: the column chip adds a lane when the grid is
    // vertical and a step when it isn't, and the row chip does the opposite.
    const auto forBand = [&](bool lanes, Point at) {
        return lanes ? chip(board, frame, at, "レーン", "レーンを足す", "lanes")
                     : chip(board, frame, at, "工程", "工程を足す", "steps");
    };
    QList<QuickAdd> out;
    if (!columns.isEmpty()) {
        const LayoutEngine::LanesGrid::Band& last = columns.last();
        out.append(forBand(grid.vertical, Point{last.start + last.length + 8, inner.minY() + header / 2 - 4}));
    }
    if (!rows.isEmpty()) {
        const LayoutEngine::LanesGrid::Band& last = rows.last();
        out.append(forBand(!grid.vertical, Point{inner.minX(), last.start + last.length + 8}));
    }
    return out;
}

// Collects the buttons for the current state without touching widgets. One frame can appear in
// several groups: an engaged swimlane without items can show its first-item button and its chips.
// Their identities must therefore differ, which the endings "/first", "/lanes" and "/steps"
// provide.
QList<QuickAdd> ModeAffordances::quickAdds(BoardModel& board)
{
    if (!showsQuickAdds(board))
        return {};
    QList<QuickAdd> out;
    for (const BoardNode& frame : swimlanesToShow(board))
        out += cellButtons(board, frame);
    for (const BoardNode& frame : timelinesToShow(board))
        out += pointButtons(board, frame);
    for (const BoardNode& frame : emptyModes(board))
        out += firstItemButton(board, frame);
    for (const BoardNode& frame : touchedAxisModes(board))
        out += headerAddButtons(board, frame);
    return out;
}

// Needs nothing but the board and the button's own data, so the click handlers can call it with
// the copy they captured.
void ModeAffordances::activate(BoardModel& board, const QuickAdd& button)
{
    switch (button.kind) {
    case QuickAdd::Kind::cell: addLaneItem(board, button.frame, button.cell); break;
    case QuickAdd::Kind::point: addTimelineItem(board, button.frame, button.label); break;
    case QuickAdd::Kind::firstItem: addFirstItem(board, button.frame); break;
    case QuickAdd::Kind::chip:
        // "points" is the timeline's chip. The swimlane's "lanes" and "steps" are passed on as the
        // band to extend, so these strings must match the ones headerAddButtons sets.
        if (button.band == u"points")
            addTimePoint(board, button.frame);
        else
            addLaneBand(board, button.band, button.frame);
        break;
    }
}

// The separator is the control character U+001F. Without one, lane "ab" with step "c" and lane "a"
// with step "bc" would share a key.
QString ModeAffordances::cellKey(const LaneCell& cell) { return cell.lane + QChar(0x1F) + cell.step; }

// Measures with the same font, text cap and width limit as paintPill, so that the box fits what is
// drawn. A text 60.2 wide gives a pill of 75 by 20.
QSizeF ModeAffordances::pillSize(const QString& text)
{
    const QFontMetricsF metrics(pillFont());
    const double width = std::min(metrics.horizontalAdvance(Marks::capped(text, 512)), pillMaxWidth);
    return QSizeF(std::ceil(width) + 2 * pillPadding, pillHeight);
}

// Changes the painter's brush, pen and font without restoring them; paint() encloses the calls in
// its own save and restore.
void ModeAffordances::paintPill(QPainter& painter, const OverlayPill& pill, bool dark)
{
    if (!finite(pill.at))
        return;
    const QRectF box(pill.at, pillSize(pill.text));
    QPainterPath capsule;
    // Half a point is taken off on each side so that the outline, 1 wide and centred on the path,
    // stays inside the box. The corner radius shrinks by the same half.
    capsule.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), pillHeight / 2 - 0.5, pillHeight / 2 - 0.5);
    painter.setBrush(Theme::resolve(pill.strong ? Theme::card() : Theme::card().withOpacity(0.85), dark));
    painter.setPen(QPen(Theme::resolve(pill.strong ? Theme::ink().withOpacity(0.35) : Theme::line(), dark), 1));
    painter.drawPath(capsule);
    painter.setFont(pillFont());
    painter.setPen(Theme::resolve(pill.strong ? Theme::text() : Theme::text3(), dark));
    const QFontMetricsF metrics(pillFont());
    // The text is cut to 512 characters before it is measured, which bounds the work for a very
    // long label, and then elided to the width pillSize allows.
    const QString shown = metrics.elidedText(Marks::capped(pill.text, 512), Qt::ElideRight, pillMaxWidth);
    painter.drawText(box.adjusted(pillPadding, 0, -pillPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void ModeAffordances::paintMarker(QPainter& painter, const OverlayMarker& marker, const QRectF& view, bool dark)
{
    painter.save();
    if (marker.kind == OverlayMarker::Kind::ring) {
        // A brush set earlier would fill the ring and cover the node it surrounds.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::resolve(Theme::ink().withOpacity(0.9), dark), 2));
        painter.drawRoundedRect(Marks::bounded(marker.rect, view), 8, 8);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::ink(), dark));
        painter.drawEllipse(marker.rect);
        SymbolIcon::paint(painter, marker.rect, QStringLiteral("plus"), Theme::resolve(Theme::canvas(), dark), 8, QFont::Bold);
    }
    painter.restore();
}

// Paints the hints only; the buttons and editors are child widgets of the view and draw
// themselves. The drop hint, the port label and the keyboard hint are decided separately, so more
// than one can show in a frame.
void ModeAffordances::paint(QPainter& painter)
{
    BoardModel& board = m_context.board;
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction)
        return;
    const bool dark = Appearance::isDark(&m_context.view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (interaction->modeDrop()) {
        if (const std::optional<DropHint> hint = dropHint(board, *interaction->modeDrop())) {
            if (hint->marker)
                paintMarker(painter, *hint->marker, QRectF(m_context.view.rect()), dark);
            paintPill(painter, hint->pill, dark);
        }
    }
    if (showsQuickAdds(board)) {
        if (const std::optional<OverlayPill> pill = quickAddLabel(board))
            paintPill(painter, *pill, dark);
    }
    if (const std::optional<OverlayPill> hint = keyboardHint(board))
        paintPill(painter, *hint, dark);
    painter.restore();
}

// Goes through m_shown because the hash has no stable order; the result follows the order in which
// quickAdds derived the buttons.
QList<Button*> ModeAffordances::buttons() const
{
    QList<Button*> out;
    for (const QuickAdd& add : m_shown) {
        if (Button* b = button(add.identity))
            out.append(b);
    }
    return out;
}

Button* ModeAffordances::button(const QString& identity) const
{
    const auto found = m_buttons.constFind(identity);
    return found == m_buttons.cend() ? nullptr : found->data();
}

// Matches the widgets to the freshly derived list: a button whose identity is still wanted is
// kept, a missing one is made, and the leftovers are deleted. Keeping widgets avoids rebuilding
// them on each pan or zoom step.
void ModeAffordances::sync()
{
    syncDone();
    BoardModel& board = m_context.board;
    const QList<QuickAdd> wanted = quickAdds(board);
    QHash<QString, QPointer<Button>> kept;
    // Click handlers hold this guarded pointer instead of a reference, so a click after the
    // board's end does nothing.
    const QPointer<BoardModel> model(&board);
    for (const QuickAdd& add : wanted) {
        // Taking the entry out of the hash is what marks it as used: whatever remains in m_buttons
        // after the loop is no longer wanted.
        QPointer<Button> existing = m_buttons.take(add.identity);
        // A button whose caption or name changed is made afresh.
        const auto before = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                         [&](const QuickAdd& s) { return s.identity == add.identity; });
        // m_shown still holds the previous derivation here, which is what makes this comparison
        // possible. It must not be replaced before the loop has ended.
        if (existing && (before == m_shown.cend() || before->text != add.text || before->hoverName != add.hoverName ||
                         before->kind != add.kind)) {
            delete existing.data();
            existing = nullptr;
        }
        if (!existing) {
            existing = makeButton(add, &m_context.view);
            // The button is its own receiver, so the connection ends with it. The QuickAdd is
            // captured by value because the list it comes from is replaced on the next sync.
            QObject::connect(existing, &QAbstractButton::clicked, existing, [model, add] {
                if (model)
                    activate(*model, add);
            });
        } else {
            // The action follows the latest derivation.
            QObject::disconnect(existing, &QAbstractButton::clicked, nullptr, nullptr);
            // Without the disconnect before it, a reused button would run its earlier actions
            // along with this one. The fresh copy matters when the identity stays the same but the
            // frame behind it changes.
            QObject::connect(existing, &QAbstractButton::clicked, existing, [model, add] {
                if (model)
                    activate(*model, add);
            });
        }
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(existing->graphicsEffect()))
            effect->setOpacity(add.opacity);
        kept.insert(add.identity, existing);
    }
    // These were not taken in the loop, so their frame, cell or point no longer asks for a button.
    for (const QPointer<Button>& gone : std::as_const(m_buttons))
        delete gone.data();
    m_buttons = kept;
    m_shown = wanted;
    // Both members must be up to date first: place() walks m_shown and looks up the widgets in
    // m_buttons. The editors come afterwards so that the type chips can be raised above the
    // buttons.
    place();
    syncEditors();
}

HeaderEditor* ModeAffordances::headerEditor() const { return m_header; }
EntityTypeChips* ModeAffordances::typeChips() const { return m_typeChips; }

// Picks the key line for a mode, in a longer form while text is being edited. The Japanese text
// doubles as the localization key, so a change of wording here must be matched in the
// translations.
QString ModeAffordances::hintText(BoardMode mode, bool editing)
{
    const char* key = "";
    switch (mode) {
    case BoardMode::flowchart: key = editing ? "Tab・↩ 次の処理 · ⇧↩ 改行" : "Tab 次の処理"; break;
    case BoardMode::swimlane: key = editing ? "Tab 次の工程 · ↩ 同じ升に · ⇧↩ 改行" : "Tab 次の工程"; break;
    case BoardMode::tree: key = editing ? "Tab 子 · ↩ 兄弟 · ⇧↩ 改行" : "Tab 子"; break;
    case BoardMode::timeline: key = editing ? "Tab 次の時点 · ↩ 同じ時点に · ⇧↩ 改行" : "Tab 次の時点"; break;
    case BoardMode::er:
        key = editing ? "↩ 次の列 · ↑↓ 行を移る · ⌥↑↓ 列を動かす · 空の行で ⌫ 消す"
                      : "二度押しで書く · 鍵の欄で主キー・外部キー";
        break;
    }
    QString text = UIText::shownKeys(localizedText(key));
#if !defined(Q_OS_MACOS)
    // The key that deletes an empty row is Backspace here, and is named so.
    text.replace(QStringLiteral("⌫"), QStringLiteral("Backspace"));
#endif
    return text;
}

// Names the entity that needs type chips: the node being edited must be an entity with a row open
// and that row's type part active. The keyboard hint and syncEditors both ask here, so they can't
// disagree.
std::optional<QUuid> ModeAffordances::typeChipsFor(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->editingID())
        return std::nullopt;
    const NodeState* state = board.state(*interaction->editingID());
    if (!state || state->node().kind != NodeKind::entity || !state->editingType() || !state->editingRow())
        return std::nullopt;
    return state->node().id;
}

// Gives way to the type chips, since both go right under the node: the hint 4 below its bottom
// edge, the chips 6 below.
std::optional<OverlayPill> ModeAffordances::keyboardHint(const BoardModel& board)
{
    const CanvasInteraction* interaction = board.interaction();
    if (!interaction || !interaction->editingID() || typeChipsFor(board))
        return std::nullopt;
    const NodeState* state = board.state(*interaction->editingID());
    if (!state)
        return std::nullopt;
    const BoardNode& node = state->node();
    std::optional<BoardMode> hinted;
    // An entity gets the ER keys wherever it stands. Another node needs an enclosing mode frame,
    // and modeHandlesKeys has to agree, or no hint is shown.
    if (node.kind == NodeKind::entity) {
        hinted = BoardMode::er;
    } else if (const BoardNode* frame = modeFrame(board.board(), node.id)) {
        if (modeHandlesKeys(board.board(), node.id))
            hinted = mode(*frame);
    }
    if (!hinted)
        return std::nullopt;
    const QRectF r = view(board, state->displayFrame());
    return OverlayPill{hintText(*hinted, true), false, QPointF(r.left(), r.bottom() + 4)};
}
EdgeLabelEditor* ModeAffordances::edgeLabelEditor() const { return m_edgeLabel; }

namespace {

// Whether the band a header editor names is still on the board: an edit from elsewhere (an
// agent's, an undo) may have renamed it or taken its frame away, and a rename of a band that
// is not there would add one.
bool headerExists(const Board& board, const HeaderHit& hit)
{
    const BoardNode* frame = board.node(hit.frame);
    if (!frame)
        return false;
    if (hit.key == u"when") {
        // A "when" key names a time point and is looked up among the timeline's labels. Other keys
        // belong to a swimlane, where "lanes" selects the lanes and anything else the steps.
        const QList<TimePointColumn> columns = timelineColumns(board, *frame);
        return std::any_of(columns.cbegin(), columns.cend(), [&](const TimePointColumn& c) { return c.label == hit.name; });
    }
    if (mode(*frame) != BoardMode::swimlane)
        return false;
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(*frame, board.children(frame->id));
    const QList<LayoutEngine::LanesGrid::Band>& bands = hit.key == u"lanes" ? grid.lanes : grid.steps;
    return std::any_of(bands.cbegin(), bands.cend(), [&](const LayoutEngine::LanesGrid::Band& b) { return b.name == hit.name; });
}

} // namespace

// Brings the header editor, the edge label editor and the type chips in line with the interaction.
// The steps are alike for each: drop a target that no longer exists, retire a widget that belongs
// to another target, create one if needed, then place it.
void ModeAffordances::syncEditors()
{
    BoardModel& board = m_context.board;
    CanvasInteraction* interaction = board.interaction();
    std::optional<HeaderHit> header = interaction ? interaction->editingHeader() : std::nullopt;
    if (header && !headerExists(board.board(), *header)) {
        // Nothing left to rename: the editor goes without saving.
        if (m_header && HeaderEditor::identity(m_header->hit()) == HeaderEditor::identity(*header))
            m_header->cancel();
        else
            interaction->setEditingHeader(std::nullopt);
        // Clearing the local copy makes the next block retire an editor that is still open and
        // keeps a new one from being made for the lost band.
        header.reset();
    }
    if (m_header && (!header || HeaderEditor::identity(*header) != HeaderEditor::identity(m_header->hit()))) {
        // Another header took its place: what was typed is kept, as when focus moves on. The
        // field cleared from outside (Escape on the canvas) saves nothing.
        if (header)
            m_header->commit();
        else
            m_header->cancel();
        // The member is cleared before the widget is hidden, so code that runs because of the
        // hiding finds no current editor. deleteLater puts off the destruction, which lets a call
        // still running inside the editor finish.
        HeaderEditor* old = m_header;
        m_header = nullptr;
        old->hide();
        old->deleteLater();
    }
    if (header && !m_header) {
        m_header = new HeaderEditor(board, *header, &m_context.view);
        m_header->show();
        m_header->raise();
        // The focus goes to the editor after it is shown, so typing lands there without a click.
        m_header->setFocus(Qt::OtherFocusReason);
    } else if (m_header) {
        // The editor was already open, so it just follows its header after a pan, zoom or layout
        // change.
        m_header->place();
    }

    std::optional<QUuid> edgeID = interaction ? interaction->editingEdgeLabel() : std::nullopt;
    std::optional<QPointF> at;
    QString initial;
    if (edgeID) {
        const auto& edges = board.board().edges;
        const auto edge = std::find_if(edges.cbegin(), edges.cend(), [&](const BoardEdge& e) { return e.id == *edgeID; });
        if (edge != edges.cend()) {
            // An edge can exist without a route. Then `at` stays unset and the request is dropped
            // below, just as for an edge that is gone.
            if (const std::optional<EdgeRoute> route = interaction->route(*edge)) {
                const Point middle = route->point(0.5);
                // The route's point is passed to placeAt without going through view(), unlike the
                // board points elsewhere here.
                at = QPointF(middle.x, middle.y);
                // Read on each sync but used only to fill a new editor, so a label changed
                // elsewhere doesn't overwrite what is being typed.
                initial = edge->label.value_or(QString());
            }
        }
        if (!at)
            edgeID.reset();
    }
    // The same rule as for headers: moving on to another edge saves what was typed, while ending
    // the edit from outside discards it.
    if (m_edgeLabel && (!edgeID || *edgeID != m_edgeLabel->edgeID())) {
        if (edgeID)
            m_edgeLabel->commit();
        else
            m_edgeLabel->cancel();
        EdgeLabelEditor* old = m_edgeLabel;
        m_edgeLabel = nullptr;
        old->hide();
        old->deleteLater();
    }
    if (edgeID && !m_edgeLabel) {
        m_edgeLabel = new EdgeLabelEditor(board, *edgeID, initial, &m_context.view);
        m_edgeLabel->show();
        m_edgeLabel->raise();
        m_edgeLabel->setFocus(Qt::OtherFocusReason);
    }
    // Runs for a new editor as well as an open one, so the field stays on the middle of the edge
    // as the edge or the viewport moves.
    if (m_edgeLabel && at)
        m_edgeLabel->placeAt(*at);

    const std::optional<QUuid> entity = typeChipsFor(board);
    // The chips hold no text of their own, so there is nothing to commit before they are deleted.
    if (m_typeChips && (!entity || *entity != m_typeChips->id())) {
        delete m_typeChips.data();
        m_typeChips = nullptr;
    }
    if (entity) {
        const NodeState* state = board.state(*entity);
        if (!m_typeChips) {
            m_typeChips = new EntityTypeChips(board, *entity, &m_context.view);
            m_typeChips->show();
        }
        // Only the type part of the row's draft is passed on. This comes before the move because
        // setTyped may rebuild the row and change the widget's size.
        m_typeChips->setTyped(EntityColumn::split(state->draft().value_or(QString())).second);
        const QRectF r = view(board, state->displayFrame());
        // The finite test has to come first, since clamping doesn't remove a NaN. The clamp then
        // keeps a node far outside the view within what an int can hold.
        if (finite(r.bottomLeft()))
            m_typeChips->move(QPoint(int(std::lround(std::clamp(r.left(), -1e5, 1e5))),
                                     int(std::lround(std::clamp(r.bottom() + 6, -1e5, 1e5)))));
        // place() has just raised the buttons, so the chips are raised again to stay above them.
        m_typeChips->raise();
    }
}

// Sets the geometry of the shown buttons from their view points. For a chip the point is the top
// left corner, for the other kinds the centre: an 18 by 18 button at (200, 120) gets its corner at
// (191, 111).
void ModeAffordances::place()
{
    for (const QuickAdd& add : std::as_const(m_shown)) {
        Button* b = button(add.identity);
        if (!b)
            continue;
        if (!finite(add.at)) {
            // Hidden but kept, so a later call with a usable point can show the same widget again.
            b->hide();
            continue;
        }
        const QSize size = b->sizeHint();
        const QPointF topLeft = add.kind == QuickAdd::Kind::chip ? add.at : add.at - QPointF(size.width() / 2.0, size.height() / 2.0);
        b->setGeometry(QRect(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))), size));
        // A child made while its parent is already visible starts hidden, so new buttons need this
        // too. As each is raised in turn, a later one lies on top where two overlap.
        b->show();
        b->raise();
    }
}

} // namespace wexly
