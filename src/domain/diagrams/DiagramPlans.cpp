// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diagrams/DiagramPlans.h"

#include "domain/core/EnumNames.h"
#include "domain/diagrams/DiagramSupport.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/presets/Preset.h"

#include <algorithm>
#include <cmath>

namespace wexly {

using namespace diagram_support;

namespace {

Size defaultSize(NodeKind kind) { return ComponentRegistry::definition(kind).defaultSize; }

// Creation and update time are the same instant, taken from the context. The node exists only in
// memory until a create command carries it.
BoardNode newNode(const PlanContext& ctx, const QUuid& id, NodeKind kind, const Rect& frame,
                  const std::optional<QUuid>& parent, JSONObject props)
{
    BoardNode node;
    node.id = id;
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = std::move(props);
    node.author = ctx.author;
    node.createdAt = ctx.now;
    node.updatedAt = ctx.now;
    return node;
}

// One new node, selected and opened for editing once accepted.
DiagramPlan growthPlan(QList<BoardCommand> commands, const QUuid& item, QString summary)
{
    DiagramPlan plan;
    plan.commands = std::move(commands);
    plan.summary = std::move(summary);
    plan.select = item;
    plan.edit = item;
    plan.result = item;
    return plan;
}

// For changes to what is already on the board: the plan is animated and leaves select, edit and
// result unset, unlike growthPlan.
DiagramPlan changePlan(QList<BoardCommand> commands, QString summary)
{
    DiagramPlan plan;
    plan.commands = std::move(commands);
    plan.summary = std::move(summary);
    plan.animated = true;
    return plan;
}

QString placedSummary(BoardMode mode) { return label(mode) + localizedText("を置く"); }

// Spaces and tabs only: a line break typed into a header is kept.
QString trimBlanks(const QString& text)
{
    // Narrows the half-open range from..to at both ends. For a space, a tab, A and a space, from
    // ends at 2 and to at 3, leaving A; blank-only text ends with both equal and gives an empty
    // string.
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// "base n" with n from `start`, raised while a name in the list already has it.
QString freeNumberedName(const QString& base, qsizetype start, const QStringList& taken)
{
    // With 時点 1 and 時点 3 taken and a start of 3, the first candidate is in use and 時点 4 is
    // returned. The loop ends because the list is finite.
    qsizetype n = start;
    QString candidate = base + QString::number(n);
    while (taken.contains(candidate))
        candidate = base + QString::number(++n);
    return candidate;
}

// A missing node and a frame of another mode both give null, so callers need a single check before
// they use the frame.
const BoardNode* frameInMode(const Board& board, const QUuid& id, BoardMode wanted)
{
    const BoardNode* frame = board.node(id);
    return frame && mode(*frame) == wanted ? frame : nullptr;
}

bool finiteRect(const Rect& r) { return r.isFinite(); }

} // namespace

// Each call draws a fresh id, so a result should be used for one edge only. The edge joins the
// board when a connect command carries it.
BoardEdge diagramEdge(const PlanContext& ctx, const QUuid& from, const QUuid& to, EdgeKind kind,
                      std::optional<QString> label)
{
    BoardEdge edge;
    edge.id = ctx.freshID();
    edge.from = from;
    edge.to = to;
    edge.kind = kind;
    edge.label = std::move(label);
    edge.author = ctx.author;
    return edge;
}

// Changes one property of an item. Inside a mode frame the item also moves to the place that
// belongs to its new value, along with its contents; elsewhere only the property changes.
std::optional<DiagramPlan> setModeField(const Board& board, const PlanContext& ctx, const QString& field,
                                        const QUuid& id, const QString& value)
{
    Q_UNUSED(ctx);
    const BoardNode* node = board.node(id);
    if (!node)
        return std::nullopt;
    const QString summary = field == u"lane"   ? localizedText("レーンを変える")
                            : field == u"step" ? localizedText("工程を変える")
                                               : localizedText("属性を変える");
    const JSONObject props{{field, value}};
    const BoardNode* frame = modeFrame(board, id);
    if (!frame)
        return changePlan({BoardCommand::update(id, props)}, summary);
    // The board still holds the old value, so the field being changed is taken from the argument
    // and the other axis from the node. Setting lane to B on an item whose step is S asks for the
    // spot at B and S.
    const std::optional<QString> lane = field == u"lane" ? std::optional(value) : node->stringProp(u"lane");
    const bool timeline = mode(*frame) == BoardMode::timeline;
    // A timeline places items by when, a swimlane by step, so the column is read from a different
    // property in each.
    const std::optional<QString> column = field == u"step" || field == u"when" ? std::optional(value)
                                          : timeline ? node->stringProp(u"when")
                                                     : node->stringProp(u"step");
    // The standardized frame gives a width and height that are not negative, and the move below is
    // measured from its top left corner.
    const Rect from = node->frame.standardized();
    const Point spot = bandSpot(board, *frame, lane, column, from.size, LayoutEngine::hasLabel(*node), {id});
    if (!finitePoint(spot))
        return std::nullopt;
    QList<BoardCommand> commands{BoardCommand::update(id, props, Rect(spot, from.size))};
    // The contents are shifted by the same distance as the item. Going from (100, 50) to (300, 50)
    // gives dx 200 and dy 0; with no move at all, no shift commands are added.
    const double dx = spot.x - from.minX(), dy = spot.y - from.minY();
    if (dx != 0 || dy != 0)
        commands.append(shiftingContents(board, id, dx, dy));
    return changePlan(std::move(commands), summary);
}

namespace {

// Shared end of both addMode versions: the caller supplies the lanes, steps or points, and title,
// mode and layout are derived from the mode here. The frame is selected but not opened for
// editing.
DiagramPlan placedFrame(const Board& board, const PlanContext& ctx, BoardMode m, const Rect& rect, JSONObject props)
{
    props.insert(QStringLiteral("title"), label(m));
    props.insert(QStringLiteral("mode"), toString(m));
    props.insert(QStringLiteral("layout"), toString(layout(m)));
    const QUuid id = ctx.freshID();
    // The new frame is nested in the free frame that contains its rectangle, if there is one.
    BoardNode frame = newNode(ctx, id, NodeKind::frame, rect, containingFreeFrame(board, rect, {}), std::move(props));
    DiagramPlan plan;
    plan.commands = {BoardCommand::create(std::move(frame))};
    plan.summary = placedSummary(m);
    plan.select = id;
    plan.result = id;
    return plan;
}

} // namespace

// Places a diagram of fixed size around a point. Modes without a frame are handed to addDiagram
// with the same rectangle.
std::optional<DiagramPlan> addMode(const Board& board, const PlanContext& ctx, BoardMode m, Point at)
{
    if (!finitePoint(at))
        return std::nullopt;
    // Centres the 320 by 160 rectangle on the point: (500, 300) gives a top left corner of (340,
    // 220).
    const Rect rect(at.x - 160, at.y - 80, 320, 160);
    if (!rect.isFinite())
        return std::nullopt;
    if (!isFrameMode(m))
        return addDiagram(board, ctx, m, rect);
    JSONObject props;
    if (m == BoardMode::swimlane) {
        // Names are stored as one string with a bar between them, which is why the rename
        // functions refuse a bar within a name.
        props.insert(QStringLiteral("lanes"), localizedText("担当 A") + u'|' + localizedText("担当 B"));
        props.insert(QStringLiteral("steps"), QStringList{localizedText("工程 1"), localizedText("工程 2"),
                                                          localizedText("工程 3")}
                                                  .join(u'|'));
    } else {
        props.insert(QStringLiteral("points"), QStringList{localizedText("時点 1"), localizedText("時点 2"),
                                                           localizedText("時点 3")}
                                                   .join(u'|'));
    }
    return placedFrame(board, ctx, m, rect, std::move(props));
}

// Places a diagram in a drawn rectangle, whose size decides how many lanes, steps or points there
// are and which way they run.
std::optional<DiagramPlan> addMode(const Board& board, const PlanContext& ctx, BoardMode m, const Rect& in)
{
    if (!finiteRect(in))
        return std::nullopt;
    if (!isFrameMode(m))
        return addDiagram(board, ctx, m, in);
    const auto skeleton = ModeSkeleton::fitting(m, in.standardized().size);
    JSONObject props;
    // The direction is stored only when it differs from the mode's default; a frame without the
    // property follows the default.
    if (skeleton.direction != defaultDirection(m))
        props.insert(QStringLiteral("direction"), toString(skeleton.direction));
    // A count of 3 with the base for steps gives 工程 1|工程 2|工程 3. The base is localized before the
    // number is added, so its trailing space must be part of the text.
    auto numbered = [](const char* base, int count) {
        QStringList names;
        for (int n = 1; n <= count; ++n)
            names.append(localizedText(base) + QString::number(n));
        return names.join(u'|');
    };
    if (m == BoardMode::swimlane) {
        QStringList lanes;
        // Lanes are lettered from A, so k = 1 gives 担当 B; the cap of 25 keeps the letter within A
        // to Z.
        for (int k = 0; k < skeleton.lanes; ++k)
            lanes.append(localizedText("担当 ") + QChar(u'A' + std::min(k, 25)));
        props.insert(QStringLiteral("lanes"), lanes.join(u'|'));
        props.insert(QStringLiteral("steps"), numbered("工程 ", skeleton.count));
    } else {
        props.insert(QStringLiteral("points"), numbered("時点 ", skeleton.count));
    }
    return placedFrame(board, ctx, m, in, std::move(props));
}

// Builds a starter tree or flowchart out of loose shapes and edges, with no frame of its own. The
// rectangle gives the top left corner and, through its size, the number of shapes and their
// direction.
std::optional<DiagramPlan> addDiagram(const Board& board, const PlanContext& ctx, BoardMode m, const Rect& in)
{
    // Entity diagrams are placed by the entity operations.
    if (m == BoardMode::er || !finiteRect(in))
        return std::nullopt;
    const auto skeleton = ModeSkeleton::fitting(m, in.standardized().size);
    // At least two shapes are needed, because the flowchart branch opens the second one for
    // editing.
    const int n = std::max(skeleton.count, 2);
    const Size s = defaultSize(NodeKind::shape);
    const double W = s.width, H = s.height;
    // Looked up once, so that all the shapes share the same parent.
    const auto parent = containingFreeFrame(board, in, {});
    const double x = in.minX(), y = in.minY();
    auto shape = [&](const QUuid& id, Point at, const char* style, const QString& text) {
        return newNode(ctx, id, NodeKind::shape, Rect(at, s), parent,
                       {{QStringLiteral("shape"), QString::fromLatin1(style)}, {QStringLiteral("text"), text}});
    };
    QList<BoardNode> nodes;
    QList<BoardEdge> edges;
    QUuid opened;
    if (m == BoardMode::tree) {
        const QUuid root = ctx.freshID();
        nodes.append(shape(root, {x, y}, "rounded", QString()));
        // Children start 48 beyond the root and stand 24 apart. For shapes of 100 by 60 running
        // down, the first child is at (x, y + 108) and the second at (x + 124, y + 108).
        for (int i = 0; i < n; ++i) {
            const Point at = skeleton.direction == ModeDirection::down ? Point{x + (W + 24) * i, y + H + 48}
                                                                       : Point{x + W + 48, y + (H + 24) * i};
            const QUuid child = ctx.freshID();
            nodes.append(shape(child, at, "rounded", QString()));
            edges.append(diagramEdge(ctx, root, child, EdgeKind::hierarchy));
        }
        opened = root;
    } else {
        // The steps follow each other with a gap of 48. Shapes 100 wide running right start at x,
        // x + 148 and x + 296.
        for (int i = 0; i < n; ++i) {
            const Point at = skeleton.direction == ModeDirection::right ? Point{x + (W + 48) * i, y}
                                                                        : Point{x, y + (H + 48) * i};
            const QUuid id = ctx.freshID();
            nodes.append(i == 0 ? shape(id, at, "ellipse", localizedText("開始")) : shape(id, at, "rounded", QString()));
            // Each step is joined to the one before it; the first has none, so n steps give n - 1
            // edges.
            if (i > 0)
                edges.append(diagramEdge(ctx, nodes[i - 1].id, id, EdgeKind::flow));
        }
        // The first step already reads 開始, so editing begins at the second, which is still empty.
        opened = nodes[1].id;
    }
    QList<BoardCommand> commands;
    // Nodes are created before the edges that refer to them. The loop moves them out of the list,
    // so their ids must not be read from it afterwards.
    for (auto& node : nodes)
        commands.append(BoardCommand::create(std::move(node)));
    for (auto& edge : edges)
        commands.append(BoardCommand::connect(std::move(edge)));
    return growthPlan(std::move(commands), opened, placedSummary(m));
}

// Adds a card or a note to a swimlane cell. The frame's present children decide which of the two,
// and the place is either right beside a given item or the spot found for the cell.
std::optional<DiagramPlan> addLaneItem(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                       const LaneCell& cell, const std::optional<QUuid>& after)
{
    const BoardNode* frame = frameInMode(board, frameID, BoardMode::swimlane);
    if (!frame)
        return std::nullopt;
    // An id that is no longer on the board is treated as if none had been given.
    const BoardNode* afterNode = after ? board.node(*after) : nullptr;
    const Size noteSize = defaultSize(NodeKind::note);
    Point spot;
    if (afterNode) {
        const Rect& a = afterNode->frame;
        // The new item goes 16 to the right of the given one in a frame that runs down, and 16
        // below it otherwise.
        spot = modeDirection(*frame) == ModeDirection::down ? Point{a.maxX() + 16, a.minY()}
                                                            : Point{a.minX(), a.maxY() + 16};
    } else {
        spot = bandSpot(board, *frame, cell.lane, cell.step, noteSize, false, {});
    }
    if (!finitePoint(spot))
        return std::nullopt;
    const Preset& card = Preset::card();
    const QList<BoardNode> children = board.children(frameID);
    // Presets are used only if every child is one. The empty case is tested apart, since all_of
    // holds for an empty list and a new swimlane would start with cards instead of notes.
    const bool cards = !children.isEmpty() && std::all_of(children.cbegin(), children.cend(), [&](const BoardNode& c) {
        return c.stringProp(u"preset") == card.name;
    });
    const QString summary = localizedText("カードを足す");
    const QUuid id = ctx.freshID();
    if (!cards) {
        // A note placed after another note takes its size, so the cell looks even; after any other
        // kind it keeps the default size.
        const Size size = afterNode && afterNode->kind == NodeKind::note ? afterNode->frame.standardized().size : noteSize;
        JSONObject props{{QStringLiteral("lane"), cell.lane},
                         {QStringLiteral("step"), cell.step},
                         {QStringLiteral("text"), QString()}};
        // The colour is carried over whatever kind the neighbour is, provided it has one.
        if (afterNode) {
            if (const auto colour = afterNode->props.value(u"color"))
                props.insert(QStringLiteral("color"), *colour);
        }
        return growthPlan({BoardCommand::create(newNode(ctx, id, NodeKind::note, Rect(spot, size), frameID, props))},
                          id, summary);
    }
    const auto& style = card.frame;
    JSONObject props{{QStringLiteral("preset"), card.name},
                     {QStringLiteral("layout"), toString(style.layout)},
                     {QStringLiteral("gap"), style.gap},
                     {QStringLiteral("padding"), style.padding},
                     {QStringLiteral("align"), toString(style.align)},
                     {QStringLiteral("sizing"), QStringLiteral("hug")},
                     {QStringLiteral("minWidth"), style.minWidth},
                     {QStringLiteral("maxWidth"), style.maxWidth}};
    // Written only when the surface is off; its absence means that the card has one.
    if (!style.surface)
        props.insert(QStringLiteral("surface"), false);
    props.insert(QStringLiteral("lane"), cell.lane);
    props.insert(QStringLiteral("step"), cell.step);
    // The card hugs its content, so this size is only an estimate to place the parts with.
    const Size size = Preset::estimatedSize(card, {}, std::nullopt);
    Point cursor{spot.x + style.padding, spot.y + style.padding};
    // The parts start inside the padding and get the width left between both sides: a card 240
    // wide with padding 12 leaves 216. The card's own id ties them to it.
    const QList<BoardNode> parts = Preset::expandParts(
        card.parts, {}, cursor,
        Preset::PartPlacement{id, size.width - 2 * style.padding, style.layout != FrameLayout::row, ctx.author});
    // A small board of its own holds the card and its parts, because slotNode searches a board and
    // the real one does not have them yet. The card comes first, so it is created before the parts
    // that belong to it.
    Board scratch;
    scratch.nodes.append(newNode(ctx, id, NodeKind::frame, Rect(spot, size), frameID, props));
    // The placement passes on the author but no time, so both times are set here to match the
    // card's.
    for (BoardNode part : parts) {
        part.createdAt = ctx.now;
        part.updatedAt = ctx.now;
        scratch.nodes.append(std::move(part));
    }
    DiagramPlan plan;
    for (const auto& node : scratch.nodes)
        plan.commands.append(BoardCommand::create(node));
    plan.summary = summary;
    plan.select = id;
    plan.result = id;
    const auto cardSlots = card.slots_();
    // Editing opens in the card's first slot; a card without slots is selected only.
    if (!cardSlots.isEmpty())
        plan.edit = slotNode(scratch, cardSlots.first().role, id);
    return plan;
}

// Adds an empty note at a time point. The frame's list of points is left as it is, so the caller
// should pass a label that the frame knows.
std::optional<DiagramPlan> addTimelineItem(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                           const QString& when)
{
    const BoardNode* frame = frameInMode(board, frameID, BoardMode::timeline);
    if (!frame)
        return std::nullopt;
    const Size size = defaultSize(NodeKind::note);
    const Point spot = bandSpot(board, *frame, std::nullopt, when, size, false, {});
    if (!finitePoint(spot))
        return std::nullopt;
    const QUuid id = ctx.freshID();
    const JSONObject props{{QStringLiteral("text"), QString()}, {QStringLiteral("when"), when}};
    return growthPlan({BoardCommand::create(newNode(ctx, id, NodeKind::note, Rect(spot, size), frameID, props))}, id,
                      localizedText("その時点に足す"));
}

// Appends a time point under a free name and changes nothing but the frame's points property.
std::optional<DiagramPlan> addTimePoint(const Board& board, const PlanContext& ctx, const QUuid& frameID)
{
    Q_UNUSED(ctx);
    const BoardNode* frame = frameInMode(board, frameID, BoardMode::timeline);
    if (!frame)
        return std::nullopt;
    QStringList labels;
    // The list is rebuilt from the columns on show, not from the stored points, and unnamed
    // columns are skipped, since an empty entry would be no usable name.
    for (const auto& column : timelineColumns(board, *frame)) {
        if (!column.label.isEmpty())
            labels.append(column.label);
    }
    // With 時点 1 and 時点 2 present, numbering starts at 3; if that name is taken, the next free
    // number is used.
    labels.append(freeNumberedName(localizedText("時点 "), labels.size() + 1, labels));
    return changePlan({BoardCommand::update(frameID, JSONObject{{QStringLiteral("points"), labels.join(u'|')}})},
                      localizedText("時点を足す"));
}

// Renames the header that was hit. Lane and step headers go on to renameLaneBand; a time point is
// renamed here, both in the frame's list and on the items that carry it.
std::optional<DiagramPlan> renameHeader(const Board& board, const PlanContext& ctx, const HeaderHit& hit,
                                        const QString& name)
{
    const QString trimmed = trimBlanks(name);
    // Empty and unchanged names are no rename, and a bar would split the name in two when the
    // stored list is read.
    if (trimmed.isEmpty() || trimmed == hit.name || trimmed.contains(u'|'))
        return std::nullopt;
    if (hit.key != u"when")
        return renameLaneBand(board, ctx, hit.key, hit.frame, hit.name, trimmed);
    QList<BoardCommand> commands;
    // Items refer to their point by its text, so each child with the old name has to change
    // together with the list, or it would lose its column.
    for (const auto& child : board.children(hit.frame)) {
        if (child.stringProp(u"when") == hit.name)
            commands.append(BoardCommand::update(child.id, JSONObject{{QStringLiteral("when"), trimmed}}));
    }
    if (const BoardNode* frame = board.node(hit.frame)) {
        QStringList points = frame->names(u"points");
        const qsizetype at = points.indexOf(hit.name);
        // A point known only from its items is not in the list; then just the items are updated.
        if (at >= 0) {
            points[at] = trimmed;
            commands.append(
                BoardCommand::update(hit.frame, JSONObject{{QStringLiteral("points"), points.join(u'|')}}));
        }
    }
    // Neither the list nor any item carries the old name, so there is nothing to rename.
    if (commands.isEmpty())
        return std::nullopt;
    return changePlan(std::move(commands), localizedText("時点の名前を変える"));
}

// Renames a lane or step in the frame's list and on the direct children that use it. The key is
// the name of the frame's list, lanes or steps.
std::optional<DiagramPlan> renameLaneBand(const Board& board, const PlanContext& ctx, const QString& key,
                                          const QUuid& frameID, const QString& oldName, const QString& newName)
{
    Q_UNUSED(ctx);
    const QString name = newName.trimmed();
    const BoardNode* frame = frameInMode(board, frameID, BoardMode::swimlane);
    if (!frame || name.isEmpty() || name == oldName || name.contains(u'|'))
        return std::nullopt;
    QStringList names = frame->names(key);
    const qsizetype at = names.indexOf(oldName);
    // The new name keeps the position of the old one, and so the order of the bands. A band that
    // only the items name is not listed yet, so it is added at the end.
    if (at >= 0)
        names[at] = name;
    else
        names.append(name);
    // The frame's list and the items use different property names: lanes goes with lane, and any
    // other key with step.
    const QString itemProp = key == u"lanes" ? QStringLiteral("lane") : QStringLiteral("step");
    QList<BoardCommand> commands{BoardCommand::update(frameID, JSONObject{{key, names.join(u'|')}})};
    for (const auto& child : board.children(frameID)) {
        if (child.stringProp(itemProp) == oldName)
            commands.append(BoardCommand::update(child.id, JSONObject{{itemProp, name}}));
    }
    return changePlan(std::move(commands), localizedText("名前を変える"));
}

// Puts the first item into an empty mode frame. A frame that already has a child, or has no mode,
// gives no plan.
std::optional<DiagramPlan> addFirstItem(const Board& board, const PlanContext& ctx, const QUuid& frameID)
{
    const BoardNode* frame = board.node(frameID);
    if (!frame || hasChild(board, frameID))
        return std::nullopt;
    const auto m = mode(*frame);
    if (!m)
        return std::nullopt;
    const double padding = frame->layoutPadding();
    const Point corner{frame->frame.minX() + padding, frame->frame.minY() + padding};
    NodeKind kind = NodeKind::shape;
    Rect rect;
    JSONObject props;
    switch (*m) {
    case BoardMode::swimlane: {
        const auto cells = laneCellRects(board, *frame);
        // The first cell is used, or an empty lane and step when the frame shows no cells.
        // addLaneItem words its summary for a further card, so it is replaced afterwards.
        auto plan = addLaneItem(board, ctx, frameID, cells.isEmpty() ? LaneCell{} : cells.first().cell, std::nullopt);
        if (plan)
            plan->summary = localizedText("最初の項目を置く");
        return plan;
    }
    case BoardMode::timeline: {
        const QStringList points = frame->names(u"points");
        // The first listed point is used; a frame without points falls back to the name that a new
        // timeline starts with.
        const QString when = points.isEmpty() ? localizedText("時点 1") : points.first();
        const Size size = defaultSize(NodeKind::note);
        rect = Rect(bandSpot(board, *frame, std::nullopt, when, size, false, {}), size);
        kind = NodeKind::note;
        props = {{QStringLiteral("text"), QString()}, {QStringLiteral("when"), when}};
        break;
    }
    case BoardMode::flowchart:
    case BoardMode::tree:
        // These modes have no bands to look up, so the shape goes to the top left corner inside
        // the padding.
        rect = Rect(corner, defaultSize(NodeKind::shape));
        props = {{QStringLiteral("shape"), QStringLiteral("rounded")}, {QStringLiteral("text"), QString()}};
        break;
    case BoardMode::er:
        return std::nullopt;
    }
    // This also catches a spot that is not finite, because the timeline case builds its rectangle
    // without a check.
    if (!rect.isFinite())
        return std::nullopt;
    const QUuid id = ctx.freshID();
    return growthPlan({BoardCommand::create(newNode(ctx, id, kind, rect, frameID, props))}, id,
                      localizedText("最初の項目を置く"));
}

// Adds an item where the frame was double-clicked: in the cell or column at the point for banded
// modes, centred on the point for flowcharts and trees.
std::optional<DiagramPlan> addByDoubleClick(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                            Point at)
{
    const BoardNode* frame = board.node(frameID);
    if (!frame || !finitePoint(at))
        return std::nullopt;
    const auto m = mode(*frame);
    if (!m)
        return std::nullopt;
    // An empty frame gets its first item wherever it was clicked. Swimlanes are left out, because
    // there the click already picks a cell.
    if (*m != BoardMode::swimlane && !hasChild(board, frameID) && firstItemLabel(board, *frame))
        return addFirstItem(board, ctx, frameID);
    switch (*m) {
    case BoardMode::swimlane: {
        const auto cell = laneCell(board, *frame, at, {});
        return cell ? addLaneItem(board, ctx, frameID, *cell, std::nullopt) : std::nullopt;
    }
    case BoardMode::timeline: {
        const auto columns = timelineColumns(board, *frame);
        if (columns.isEmpty())
            return std::nullopt;
        const bool vertical = timelineIsVertical(*frame);
        // Only the coordinate along the timeline matters; how far the click is from the column
        // across it plays no part.
        const double v = vertical ? at.y : at.x;
        const TimePointColumn* chosen = nullptr;
        for (const auto& column : columns) {
            const double lo = vertical ? column.rect.minY() : column.rect.minX();
            const double hi = vertical ? column.rect.maxY() : column.rect.maxX();
            // Both bounds count as inside, so a click exactly on a shared border goes to the
            // earlier column.
            if (v >= lo && v <= hi) {
                chosen = &column;
                break;
            }
        }
        // A click between columns goes to the nearest middle. With columns 0 to 100 and 120 to
        // 220, a click at 115 is 65 from the first middle and 55 from the second, so the second is
        // chosen. The list is not empty, so a column is always found.
        if (!chosen) {
            double best = 0;
            for (const auto& column : columns) {
                const double d = std::abs((vertical ? column.rect.midY() : column.rect.midX()) - v);
                if (!chosen || d < best) {
                    chosen = &column;
                    best = d;
                }
            }
        }
        return addTimelineItem(board, ctx, frameID, chosen->label);
    }
    case BoardMode::er:
        // Entity tables are added by the entity operations.
        return std::nullopt;
    case BoardMode::flowchart:
    case BoardMode::tree:
        break;
    }
    const Size s = defaultSize(NodeKind::shape);
    // Half the size is taken off on both axes, so the shape's middle lies under the pointer.
    const Rect rect(at.x - s.width / 2, at.y - s.height / 2, s.width, s.height);
    if (!rect.isFinite())
        return std::nullopt;
    const QUuid id = ctx.freshID();
    const JSONObject props{{QStringLiteral("shape"), QStringLiteral("rounded")}, {QStringLiteral("text"), QString()}};
    return growthPlan({BoardCommand::create(newNode(ctx, id, NodeKind::shape, rect, frameID, props))}, id,
                      localizedText("図形を置く"));
}

// Adds the next step of a flowchart and an edge to it. The side may be chosen by the caller;
// without one, the step goes in the diagram's own direction.
std::optional<DiagramPlan> addFlowStep(const Board& board, const PlanContext& ctx, const QUuid& itemID,
                                       std::optional<EdgeSide> side)
{
    const BoardNode* item = board.node(itemID);
    if (!item || diagramMode(board, itemID) != BoardMode::flowchart)
        return std::nullopt;
    ShapeStyle style = ShapeStyle::rounded;
    Size size = defaultSize(NodeKind::shape);
    JSONObject props;
    if (item->kind == NodeKind::shape) {
        style = item->shapeStyle();
        // An ellipse marks the start or end of a flow, so it is not repeated: the next step is
        // rounded and of default size. Other shapes pass on both style and size.
        if (style == ShapeStyle::ellipse)
            style = ShapeStyle::rounded;
        else
            size = item->frame.standardized().size;
    }
    props.insert(QStringLiteral("shape"), toString(style));
    props.insert(QStringLiteral("text"), QString());
    if (item->kind == NodeKind::shape) {
        if (const auto colour = item->props.value(u"color"))
            props.insert(QStringLiteral("color"), *colour);
    }
    const EdgeSide at = side.value_or(forward(diagramDirection(board, itemID, BoardMode::flowchart)));
    // The gap of 48 equals the one between steps in addDiagram, so added steps line up with a
    // fresh chart.
    const Rect rect = adjacentRect(board, *item, at, size, 48);
    if (!rect.isFinite())
        return std::nullopt;
    std::optional<QString> branch;
    // A decision labels its first two branches: はい when no edge leaves it yet, いいえ when there is
    // one. Further branches, and those of other shapes, stay without a label.
    if (item->kind == NodeKind::shape && item->shapeStyle() == ShapeStyle::diamond) {
        const auto out = outgoingFlowCount(board, itemID);
        if (out == 0)
            branch = localizedText("はい");
        else if (out == 1)
            branch = localizedText("いいえ");
    }
    const QUuid id = ctx.freshID();
    // The step shares the item's parent and is created before the edge that ends at it.
    return growthPlan({BoardCommand::create(newNode(ctx, id, NodeKind::shape, rect, item->parent, props)),
                       BoardCommand::connect(diagramEdge(ctx, itemID, id, EdgeKind::flow, branch))},
                      id, localizedText("次の処理を足す"));
}

// Adds a child or a sibling to a tree node. The anchor is the node the new edge starts from: the
// item itself for a child, its parent for a sibling.
std::optional<DiagramPlan> addTreeNode(const Board& board, const PlanContext& ctx, const QUuid& itemID, bool asChild)
{
    const BoardNode* item = board.node(itemID);
    if (!item)
        return std::nullopt;
    const auto m = diagramMode(board, itemID);
    // A flowchart item may also be given a child, and its first hierarchy edge then makes it a
    // tree member. A sibling needs an existing tree.
    if (!(m == BoardMode::tree || (asChild && m == BoardMode::flowchart)))
        return std::nullopt;
    const auto parentEdge = std::find_if(board.edges.cbegin(), board.edges.cend(), [&](const BoardEdge& e) {
        return e.kind == EdgeKind::hierarchy && e.to == itemID;
    });
    // A root has no parent to share, so a request for a sibling adds a child instead.
    const QUuid anchor = asChild || parentEdge == board.edges.cend() ? itemID : parentEdge->from;
    Size size = defaultSize(NodeKind::shape);
    JSONObject props;
    // A shape passes on its size, style and colour. Other kinds pass on only their kind and take
    // the default shape size.
    if (item->kind == NodeKind::shape) {
        size = item->frame.standardized().size;
        props.insert(QStringLiteral("shape"), toString(item->shapeStyle()));
        props.insert(QStringLiteral("text"), QString());
        if (const auto colour = item->props.value(u"color"))
            props.insert(QStringLiteral("color"), *colour);
    } else {
        props.insert(QStringLiteral("text"), QString());
    }
    // The direction is read at the anchor, so a sibling follows the tree as seen from its parent.
    const ModeDirection direction = diagramDirection(board, anchor, BoardMode::tree);
    Rect rect;
    if (anchor == itemID) {
        QList<BoardNode> children;
        for (const auto& e : board.edges) {
            if (e.kind == EdgeKind::hierarchy && e.from == anchor) {
                if (const BoardNode* child = board.node(e.to))
                    children.append(*child);
            }
        }
        std::stable_sort(children.begin(), children.end(), LayoutEngine::readingOrder);
        // The first child goes 48 ahead of its parent. Later ones go 24 beside the last child in
        // reading order, not the last one connected, so they continue the row even after the
        // children have been moved.
        rect = children.isEmpty() ? adjacentRect(board, *item, forward(direction), size, 48)
                                  : adjacentRect(board, children.last(), across(direction), size, 24);
    } else {
        // A sibling goes beside the selected item itself, which need not be the last child.
        rect = adjacentRect(board, *item, across(direction), size, 24);
    }
    if (!rect.isFinite())
        return std::nullopt;
    const QUuid id = ctx.freshID();
    return growthPlan({BoardCommand::create(newNode(ctx, id, item->kind, rect, item->parent, props)),
                       BoardCommand::connect(diagramEdge(ctx, anchor, id, EdgeKind::hierarchy))},
                      id, anchor == itemID ? localizedText("子を足す") : localizedText("兄弟を足す"));
}

// Adds an item next to an existing timeline item, at the same point or at the next one. Going past
// the last point also extends the frame's list.
std::optional<DiagramPlan> addTimelineItemFrom(const Board& board, const PlanContext& ctx, const QUuid& itemID,
                                               bool nextPoint)
{
    const BoardNode* item = board.node(itemID);
    const BoardNode* frame = modeFrame(board, itemID);
    if (!item || !frame || mode(*frame) != BoardMode::timeline)
        return std::nullopt;
    QStringList labels;
    for (const auto& column : timelineColumns(board, *frame))
        labels.append(column.label);
    const QString current = item->stringProp(u"when").value_or(QString());
    QString target = current;
    if (nextPoint) {
        const qsizetype at = labels.indexOf(current);
        // An item in the last column, or one whose label has no column, gets a new point. With 時点
        // 1 and 時点 2 on show and the item at 時点 2, the target is 時点 3.
        target = at >= 0 && at + 1 < labels.size() ? labels[at + 1]
                                                   : freeNumberedName(localizedText("時点 "), labels.size() + 1, labels);
    }
    JSONObject props{{QStringLiteral("text"), QString()}, {QStringLiteral("when"), target}};
    if (const auto colour = item->props.value(u"color"))
        props.insert(QStringLiteral("color"), *colour);
    // Shapes and texts are continued in kind; whatever else the item is, a note follows.
    NodeKind kind = NodeKind::note;
    if (item->kind == NodeKind::shape) {
        kind = NodeKind::shape;
        props.insert(QStringLiteral("shape"), toString(item->shapeStyle()));
    } else if (item->kind == NodeKind::text) {
        kind = NodeKind::text;
    }
    const Rect own = item->frame.standardized();
    QStringList points = frame->names(u"points");
    // Compared with the stored list, not with the columns on show: a label that only items carry
    // is added to the list as well.
    const bool newPoint = !points.contains(target);
    if (newPoint)
        points.append(target);
    const QString joinedPoints = points.join(u'|');
    Point origin;
    if (nextPoint && newPoint) {
        // Looked up with the new point in place: on the board as it is, a name the frame does
        // not list falls back to the first column, where the relayout would then file the item.
        Board widened = board;
        for (auto& n : widened.nodes) {
            if (n.id == frame->id) {
                n.props.insert(QStringLiteral("points"), joinedPoints);
                break;
            }
        }
        // The frame is fetched again from the copy, since the original pointer leads to the frame
        // without the new point.
        origin = bandSpot(widened, *widened.node(frame->id), std::nullopt, target, own.size, false, {});
    } else if (nextPoint) {
        origin = bandSpot(board, *frame, std::nullopt, target, own.size, false, {});
    } else
        origin = modeDirection(*frame) == ModeDirection::down ? Point{own.maxX() + 16, own.minY()}
                                                              : Point{own.minX(), own.maxY() + 16};
    if (!finitePoint(origin))
        return std::nullopt;
    const QUuid id = ctx.freshID();
    QList<BoardCommand> commands{
        BoardCommand::create(newNode(ctx, id, kind, Rect(origin, own.size), frame->id, props))};
    // The same joined text is used here as for the lookup above, so the stored list matches the
    // one the position was worked out from.
    if (newPoint)
        commands.append(BoardCommand::update(frame->id, JSONObject{{QStringLiteral("points"), joinedPoints}}));
    return growthPlan(std::move(commands), id,
                      nextPoint ? localizedText("次の時点に足す") : localizedText("同じ時点に足す"));
}

// Goes on to the next stage of the diagram: the next step, lane column or time point, or a child
// in a tree.
std::optional<DiagramPlan> modeTab(const Board& board, const PlanContext& ctx, const QUuid& itemID)
{
    if (!isInDiagram(board, itemID))
        return std::nullopt;
    // An item without a mode is treated like an entity item, which has no plan here.
    switch (diagramMode(board, itemID).value_or(BoardMode::er)) {
    case BoardMode::flowchart:
        return addFlowStep(board, ctx, itemID, std::nullopt);
    case BoardMode::swimlane: {
        const BoardNode* frame = modeFrame(board, itemID);
        const auto cell = laneCell(board, itemID);
        if (!frame || !cell)
            return std::nullopt;
        const QStringList steps = laneBands(board, *frame).steps;
        const qsizetype at = steps.indexOf(cell->step);
        // In the last step, or one that is not listed, the new item stays in the same cell. With
        // steps 工程 1 to 工程 3, an item in 工程 2 leads to 工程 3, and one in 工程 3 to 工程 3 again.
        const QString step = at >= 0 && at + 1 < steps.size() ? steps[at + 1] : cell->step;
        return addLaneItem(board, ctx, frame->id, LaneCell{cell->lane, step}, std::nullopt);
    }
    case BoardMode::tree:
        return addTreeNode(board, ctx, itemID, true);
    case BoardMode::timeline:
        return addTimelineItemFrom(board, ctx, itemID, true);
    case BoardMode::er:
        break;
    }
    return std::nullopt;
}

// Stays at the same stage where modeTab goes on: the same cell, a sibling or the same time point.
// In a flowchart both add the next step.
std::optional<DiagramPlan> modeReturn(const Board& board, const PlanContext& ctx, const QUuid& itemID)
{
    if (!isInDiagram(board, itemID))
        return std::nullopt;
    switch (diagramMode(board, itemID).value_or(BoardMode::er)) {
    case BoardMode::flowchart:
        return addFlowStep(board, ctx, itemID, std::nullopt);
    case BoardMode::swimlane: {
        const BoardNode* frame = modeFrame(board, itemID);
        const auto cell = laneCell(board, itemID);
        if (!frame || !cell)
            return std::nullopt;
        // The item is passed along, so the new one lands right beside it instead of at the cell's
        // next spot.
        return addLaneItem(board, ctx, frame->id, *cell, itemID);
    }
    case BoardMode::tree:
        return addTreeNode(board, ctx, itemID, false);
    case BoardMode::timeline:
        return addTimelineItemFrom(board, ctx, itemID, false);
    case BoardMode::er:
        break;
    }
    return std::nullopt;
}

// Carries out a click on one of the item's add handles. The side is compared with the diagram's
// forward direction: forward acts like modeTab and other sides like modeReturn, except in a
// flowchart, which uses the side itself.
std::optional<DiagramPlan> quickAdd(const Board& board, const PlanContext& ctx, const QUuid& itemID, EdgeSide side)
{
    const auto m = diagramMode(board, itemID);
    if (!m)
        return std::nullopt;
    const auto handles = quickAddSides(board, itemID);
    // A side without a handle gives no plan, so what can be added stays in step with the handles
    // on show.
    if (std::none_of(handles.cbegin(), handles.cend(), [&](const QuickAddHandle& h) { return h.side == side; }))
        return std::nullopt;
    const bool isForward = side == forward(diagramDirection(board, itemID, *m));
    switch (*m) {
    case BoardMode::flowchart:
        return addFlowStep(board, ctx, itemID, side);
    case BoardMode::swimlane: {
        if (!isForward)
            return modeReturn(board, ctx, itemID);
        auto plan = modeTab(board, ctx, itemID);
        // The edge is kept apart from the commands in followingEdge. It needs the id of the new
        // item, which is known only once modeTab has made the plan.
        if (plan && plan->result)
            plan->followingEdge = diagramEdge(ctx, itemID, *plan->result, EdgeKind::flow);
        return plan;
    }
    case BoardMode::tree:
        return addTreeNode(board, ctx, itemID, isForward);
    case BoardMode::timeline:
        return addTimelineItemFrom(board, ctx, itemID, isForward);
    case BoardMode::er:
        break;
    }
    return std::nullopt;
}

// Adds a lane, or for any other key a step, at the end of a swimlane.
std::optional<DiagramPlan> addLaneBand(const Board& board, const PlanContext& ctx, const QString& key,
                                       const QUuid& frameID)
{
    Q_UNUSED(ctx);
    const BoardNode* frame = frameInMode(board, frameID, BoardMode::swimlane);
    if (!frame)
        return std::nullopt;
    const bool lanes = key == u"lanes";
    const QString itemProp = lanes ? QStringLiteral("lane") : QStringLiteral("step");
    QStringList names = frame->names(key);
    // Names that only items use are written into the list first, so that the new band comes after
    // them and cannot take their name. With A listed and an item in lane B, the list becomes A, B
    // and レーン 3.
    for (const auto& child : board.children(frameID)) {
        const auto name = child.stringProp(itemProp);
        if (name && !name->isEmpty() && !names.contains(*name))
            names.append(*name);
    }
    names.append(freeNumberedName(lanes ? localizedText("レーン") + u' ' : localizedText("工程") + u' ',
                                  names.size() + 1, names));
    return changePlan({BoardCommand::update(frameID, JSONObject{{key, names.join(u'|')}})},
                      lanes ? localizedText("レーンを足す") : localizedText("工程を足す"));
}

} // namespace wexly
