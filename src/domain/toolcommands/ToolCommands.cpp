// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/toolcommands/ToolCommands.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/board/EdgeStyle.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NodeStyle.h"
#include "domain/core/Uuid.h"
#include "domain/edit/FreeCanvas.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"

#include <algorithm>
#include <cmath>

namespace wexly::BoardTools {

namespace {

// Beyond this a double holds no exact whole number and a cast may overflow.
constexpr double integerRange = 9.0e15;

// Turns the JSON items of the board tools into lists of BoardCommand, or into a MoveError whose
// text names the problem. The small readers give nothing for a missing or mistyped field, and the
// command builders decide whether that means a default, no change or an error. When a builder
// moves a node, it also adds the commands that shift the node's contents by the same offset.
// Further functions find free spots, check children against slide slots, apply a planned node to a
// working board and word a summary of a change.
const QString* text(const JSONValue& item, QStringView key)
{
    const JSONValue* value = item.find(key);
    return value && value->isString() ? &value->string() : nullptr;
}

// A missing field and an unreadable word look the same in the result. A caller that must report
// the latter looks at the text again, as edgeCommands does for dash and arrow.
template <typename E>
std::optional<E> parsed(const JSONValue& item, QStringView key)
{
    E out{};
    if (const QString* given = text(item, key); given && fromString(*given, out))
        return out;
    return std::nullopt;
}

// With several key columns the first one in column order is taken.
std::optional<QString> primaryKey(const BoardNode& entity)
{
    for (const EntityColumn& column : EntityMetrics::columns(entity.props))
        if (column.key == EntityColumn::Key::pk)
            return column.name;
    return std::nullopt;
}

std::optional<MoveError> columnProblem(const BoardNode& entity, const QString& column)
{
    QStringList names;
    for (const EntityColumn& known : EntityMetrics::columns(entity.props))
        names.append(known.name);
    if (names.contains(column))
        return std::nullopt;
    // The message lists the columns the entity does have, so the sender can choose one of them.
    return MoveError{QStringLiteral("「") + entity.title() + QStringLiteral("」に列 ") + column +
                     QStringLiteral(" がありません（列：") + names.join(QStringLiteral(", ")) + QStringLiteral("）")};
}

} // namespace

std::optional<double> number(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    double result = 0;
    if (value->isNumber()) {
        result = value->number();
    } else if (value->isString()) {
        const QString& given = value->string();
        // Text with space around it is refused: "5" and "1e3" are read, " 5" is not.
        if (given.isEmpty() || given.trimmed() != given)
            return std::nullopt;
        bool ok = false;
        result = given.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<QString> coordinateProblem(const JSONValue& item)
{
    // Fields that are missing or not numeric pass here. The first one too large, in this order, is
    // reported.
    for (const QStringView key : {u"x", u"y", u"w", u"h"}) {
        const std::optional<double> value = number(item.find(key));
        if (value && std::abs(*value) > coordinateLimit)
            return key.toString() + QStringLiteral(" が大きすぎます。x・y・w・h は −10000000〜10000000 の範囲で渡してください");
    }
    return std::nullopt;
}

std::optional<qint64> wholeNumber(const JSONValue* value)
{
    const std::optional<double> given = number(value);
    // The range is tested before the cast, because converting a double outside the 64-bit range is
    // undefined. Fractions are cut toward zero, so -2.7 becomes -2.
    if (!given || std::abs(*given) >= integerRange)
        return std::nullopt;
    return qint64(std::trunc(*given));
}

std::optional<QUuid> fullID(const QString& text)
{
    // Only the 36-character form with hyphens counts as a full id; shortened ids and forms with
    // braces have another length.
    if (text.size() != 36)
        return std::nullopt;
    return uuidFromString(text);
}

Expected<EdgeCommands, MoveError> edgeCommands(const JSONArray& items, const Board& board, const Author& author,
                                               const EndResolver& ids)
{
    EdgeCommands out;
    // An item that is not an object is read as this empty one, finds no ends and leaves through
    // the ordinary from / to error.
    const JSONValue empty{JSONObject{}};
    // One pass over the board for all items: the first node of each id, and the lines by
    // their start in list order.
    const BoardLookup lookup(board);
    IdMap<QList<qsizetype>> edgesFrom;
    for (qsizetype i = 0; i < board.edges.size(); ++i)
        edgesFrom[board.edges[i].from].append(i);
    // The first item with an error ends the whole call. The commands gathered so far are dropped
    // with `out`, so the caller gets all of them or none.
    for (const JSONValue& raw : items) {
        const JSONValue& item = raw.isObject() ? raw : empty;
        const QString* fromText = text(item, u"from");
        const QString* toText = text(item, u"to");
        const std::optional<QUuid> from = fromText ? ids(*fromText) : std::nullopt;
        const std::optional<QUuid> to = toText ? ids(*toText) : std::nullopt;
        if (!from || !to)
            return unexpected(MoveError{QStringLiteral("from / to が不正です（") + (fromText ? *fromText : QString()) +
                                        QStringLiteral(" → ") + (toText ? *toText : QString()) + QStringLiteral("）")});
        // A missing or unreadable kind counts as relation. The kind takes part in matching below,
        // so an item without one never updates a line of another kind.
        const EdgeKind kind = parsed<EdgeKind>(item, u"kind").value_or(EdgeKind::relation);
        const std::optional<EdgeRouteStyle> route = parsed<EdgeRouteStyle>(item, u"route");

        // The flag tells "no color field" from "back to the default": a blank text or "default"
        // sets the flag but leaves `color` empty, which clears the colour of an existing line.
        bool colorGiven = false;
        std::optional<QString> color;
        if (const QString* given = text(item, u"color")) {
            colorGiven = true;
            const QString trimmed = given->trimmed();
            if (!trimmed.isEmpty() && trimmed != u"default") {
                if (!NodeStyle::StyleColor::fromText(trimmed))
                    return unexpected(MoveError{QStringLiteral("線の色が読めません：") + trimmed +
                                                QStringLiteral("（#RRGGBB・rgba()・var(--ink) など）")});
                color = trimmed;
            }
        }
        std::optional<double> width = number(item.find(u"width"));
        // The width is held between 0.5 and 12: 0 becomes 0.5, 3 stays 3 and 20 becomes 12.
        if (width)
            width = *width <= 0.5 ? 0.5 : std::min(*width, 12.0);
        const std::optional<EdgeDash> dash = parsed<EdgeDash>(item, u"dash");
        const std::optional<EdgeArrow> arrow = parsed<EdgeArrow>(item, u"arrow");
        // A dash that was given but not understood is an error here; a missing one just leaves the
        // style alone.
        if (const QString* given = text(item, u"dash"); given && !dash)
            return unexpected(
                MoveError{QStringLiteral("線の描き方が読めません：") + *given + QStringLiteral("（solid・dashed・dotted）")});
        if (const QString* given = text(item, u"arrow"); given && !arrow)
            return unexpected(
                MoveError{QStringLiteral("矢印が読めません：") + *given + QStringLiteral("（none・end・start・both）")});
        const std::optional<EdgeSide> fromSide = parsed<EdgeSide>(item, u"from_side");
        const std::optional<EdgeSide> toSide = parsed<EdgeSide>(item, u"to_side");

        const BoardNode* fromNode = lookup.node(*from);
        const BoardNode* toNode = lookup.node(*to);
        // Both ends must be on the board and be entities. Otherwise the column fields of the item
        // are neither checked nor stored.
        const bool er = fromNode && toNode && fromNode->kind == NodeKind::entity && toNode->kind == NodeKind::entity;
        std::optional<QString> fromColumn, toColumn;
        if (const QString* given = text(item, u"from_column"))
            fromColumn = *given;
        if (const QString* given = text(item, u"to_column"))
            toColumn = *given;
        std::optional<Cardinality> fromEnd = parsed<Cardinality>(item, u"from_end");
        std::optional<Cardinality> toEnd = parsed<Cardinality>(item, u"to_end");
        // This is noted before any defaults are filled in, so it reflects only what the item said.
        const bool endsGiven = fromEnd || toEnd;
        if (er) {
            if (fromColumn)
                if (std::optional<MoveError> problem = columnProblem(*fromNode, *fromColumn))
                    return unexpected(std::move(*problem));
            if (toColumn)
                if (std::optional<MoveError> problem = columnProblem(*toNode, *toColumn))
                    return unexpected(std::move(*problem));
        }

        const BoardEdge* match = nullptr;
        const auto starting = edgesFrom.constFind(*from);
        // A start without lines gives an empty list, so the loop does not run and the item makes a
        // new line.
        for (const qsizetype at : starting == edgesFrom.cend() ? QList<qsizetype>() : *starting) {
            const BoardEdge& edge = board.edges[at];
            if (edge.from != *from || edge.to != *to || edge.kind != kind)
                continue;
            // Two entities may be joined by several lines. A given from_column picks the line on
            // that column; without one, the first line that fits is taken.
            if (er && item.find(u"from_column") && edge.fromColumn != fromColumn)
                continue;
            match = &edge;
            break;
        }

        if (!match) {
            BoardEdge edge;
            edge.id = newUuid();
            edge.from = *from;
            edge.to = *to;
            edge.kind = kind;
            if (const QString* label = text(item, u"label"))
                edge.label = *label;
            edge.author = author;
            edge.route = route;
            edge.fromSide = fromSide;
            edge.toSide = toSide;
            if (er) {
                edge.fromColumn = fromColumn;
                // Without a to_column the line points at the target's primary key, or at no column
                // when the target has none.
                edge.toColumn = toColumn ? toColumn : primaryKey(*toNode);
                // The many-to-one default applies only when the item names neither end. With just
                // one end given, the other stays unset.
                if (!endsGiven) {
                    fromEnd = Cardinality::zeroOrMany;
                    toEnd = Cardinality::one;
                }
            }
            edge.fromEnd = fromEnd;
            edge.toEnd = toEnd;
            edge.color = color;
            edge.width = width;
            edge.dash = dash;
            edge.arrow = arrow;
            out.commands.append(BoardCommand::connect(std::move(edge)));
        } else {
            // Work goes on in a copy, so fields the item does not mention keep their values and
            // the result can be compared with the original.
            BoardEdge edge = *match;
            if (const QString* label = text(item, u"label"))
                edge.label = *label;
            if (route)
                edge.route = route;
            if (fromSide)
                edge.fromSide = fromSide;
            if (toSide)
                edge.toSide = toSide;
            if (dash)
                edge.dash = dash;
            if (arrow)
                edge.arrow = arrow;
            if (colorGiven)
                edge.color = color;
            if (width)
                edge.width = width;
            if (er) {
                // The key itself is tested, not the text read from it, so a from_column that is
                // present but not a string empties the column.
                if (item.find(u"from_column"))
                    edge.fromColumn = fromColumn;
                if (item.find(u"to_column"))
                    edge.toColumn = toColumn ? toColumn : primaryKey(*toNode);
                if (fromEnd)
                    edge.fromEnd = fromEnd;
                if (toEnd)
                    edge.toEnd = toEnd;
            }
            // An item that changes nothing sends no command, yet both ends are still listed as
            // touched below.
            if (!(edge == *match))
                out.commands.append(BoardCommand::updateEdge(std::move(edge)));
        }
        out.touched.append(*from);
        out.touched.append(*to);
    }
    return out;
}

Expected<QList<BoardCommand>, MoveError> moveCommands(const QUuid& id, const QUuid& into,
                                                      std::optional<qint64> index, const Board& board)
{
    const BoardNode* node = board.node(id);
    if (!node)
        return unexpected(MoveError{uuidString(id) + QStringLiteral(" が見つかりません")});
    const BoardNode* target = board.node(into);
    if (!target || target->kind != NodeKind::frame)
        return unexpected(MoveError{QStringLiteral("parent がフレームではありません")});
    if (into == id)
        return unexpected(MoveError{QStringLiteral("自分の中には入れられません")});
    // Placing a node inside one of its own descendants would close a loop in the parent chain, so
    // every level below it is checked.
    for (const BoardNode& inner : board.descendants(id))
        if (inner.id == into)
            return unexpected(MoveError{QStringLiteral("自分の中には入れられません")});
    if (board.isPinned(into))
        return unexpected(MoveError{QStringLiteral("移す先のフレームは固定されています（人が固定した。触らない）")});

    QList<BoardNode> siblings = board.children(into);
    // The node itself is taken out first, so the index counts only the others. Among A, B, C,
    // moving A to index 1 leaves B, C and puts A after B.
    siblings.removeIf([&](const BoardNode& sibling) { return sibling.id == id; });
    std::stable_sort(siblings.begin(), siblings.end(), LayoutEngine::readingOrder);
    const qint64 count = siblings.size();
    // No index means the end, and an index outside the list is moved to the nearest end.
    const qint64 n = std::clamp<qint64>(index.value_or(count), 0, count);
    const Rect old = node->frame;
    Point corner;
    // The order is expressed by position alone: one point right of the left edge of the sibling
    // before, at the same top. At index 0 it is one point left of the first sibling, and in an
    // empty frame the padded corner.
    if (n > 0) {
        corner = {siblings[n - 1].frame.minX() + 1, siblings[n - 1].frame.minY()};
    } else if (count > 0) {
        corner = {siblings.first().frame.minX() - 1, siblings.first().frame.minY()};
    } else {
        const double padding = target->layoutPadding();
        corner = {target->frame.minX() + padding, target->frame.minY() + padding};
    }
    QList<BoardCommand> commands;
    commands.append(BoardCommand::update(id, std::nullopt, Rect(corner, old.size), std::optional<QUuid>(into)));
    // The contents move by the same offset as the node's corner, so they keep their place within
    // it.
    commands.append(shiftingContents(board, id, corner.x - old.origin.x, corner.y - old.origin.y));
    return commands;
}

Expected<QList<BoardCommand>, MoveError> geometryCommands(const BoardNode& node, const JSONValue& item,
                                                          const Board& board, Point origin, const IdSet* parents)
{
    if (const std::optional<QString> problem = coordinateProblem(item))
        return unexpected(MoveError{*problem});
    const std::optional<double> x = number(item.find(u"x"));
    const std::optional<double> y = number(item.find(u"y"));
    // Only sizes above 0 count.
    const double w = std::max(0.0, number(item.find(u"w")).value_or(0));
    const double h = std::max(0.0, number(item.find(u"h")).value_or(0));
    const JSONValue* fitValue = item.find(u"fit");
    const bool fit = fitValue && fitValue->isBool() && fitValue->boolean();
    // Without any usable geometry field there is nothing to do, which is an empty list and not an
    // error.
    if (!x && !y && w <= 0 && h <= 0 && !fit)
        return QList<BoardCommand>{};

    Rect base = node.frame;
    if (fit) {
        if (node.kind != NodeKind::frame || node.hasPreset())
            return unexpected(MoveError{QStringLiteral("fit はフレームにだけ使えます")});
        const std::optional<BoardMode> frameMode = mode(node);
        if (node.layout() != FrameLayout::free || (frameMode && isFrameMode(*frameMode)))
            return unexpected(
                MoveError{QStringLiteral("並べ方・モードのフレームは中身で大きさが決まります（fit は要らない）")});
        // Without a fitting rectangle the frame stays as it is. Otherwise the fitted one becomes
        // the base, and any x, y, w or h in the item still overrides its part.
        if (const std::optional<Rect> fitted = LayoutEngine::fittingRect(node, board.children(node.id), false))
            base = *fitted;
    }
    // For these nodes a given h is ignored and the height of the base is kept.
    const bool fixedHeight = node.kind == NodeKind::question || node.kind == NodeKind::action || node.hasPreset();
    // x and y count from `origin`: with an origin at x = 100, an x of 20 gives 120. An axis that
    // is not given keeps the base position.
    const Rect to(x ? origin.x + *x : base.origin.x, y ? origin.y + *y : base.origin.y, w > 0 ? w : base.size.width,
                  h > 0 && !fixedHeight ? h : base.size.height);
    // The limit was checked on x and y alone, so the sum with the origin is tested again.
    if (!std::isfinite(to.origin.x) || !std::isfinite(to.origin.y))
        return QList<BoardCommand>{};
    const JSONValue* props = item.find(u"props");
    const bool keepingSizing = props && props->isObject() && props->object().contains(u"sizing");
    const std::optional<BoardCommand> resize = resizeCommand(board, node.id, to, keepingSizing);
    if (!resize)
        return QList<BoardCommand>{};
    QList<BoardCommand> commands{*resize};
    // A null `parents` means the caller has no such set, and the shift is always worked out. The
    // offset is taken from `base`, not from the old frame, so a fit that moves the frame's edge
    // leaves the children where they are.
    if (!parents || parents->contains(node.id))
        commands.append(shiftingContents(board, node.id, to.origin.x - base.origin.x, to.origin.y - base.origin.y));
    return commands;
}

QList<BoardCommand> bandCommands(const BoardNode& node, const JSONValue& item,
                                 const std::optional<std::optional<QUuid>>& parent, const Board& board,
                                 const Author& author, const QList<BoardCommand>& before)
{
    // The outer optional says whether a parent was given at all, the inner one whether it is a
    // node or none. If it was not given, the node's current parent counts.
    const std::optional<QUuid> targetID = parent ? *parent : node.parent;
    const BoardNode* target = targetID ? board.node(*targetID) : nullptr;
    if (!target || !isBand(*target))
        return {};
    const bool swimlane = mode(*target) == BoardMode::swimlane;
    const QStringList keys = swimlane ? QStringList{QStringLiteral("lane"), QStringLiteral("step")}
                                      : QStringList{QStringLiteral("when")};
    const JSONValue* propsValue = item.find(u"props");
    const JSONObject props = propsValue && propsValue->isObject() ? propsValue->object() : JSONObject();
    bool given = false;
    for (const QString& key : keys)
        given = given || props.findString(key);
    // Free coordinates and a cell are alternatives. With x or y but no cell name, the node's own
    // cell names are sent as null; with both, nothing is added here.
    if (item.find(u"x") || item.find(u"y")) {
        if (given)
            return {};
        JSONObject removal;
        for (const QString& key : keys)
            removal.insert(key, JSONValue());
        return {BoardCommand::update(node.id, std::move(removal))};
    }
    // A node that moves to another parent gets a spot even when the item names no cell.
    const bool moving = parent && *parent != node.parent;
    if (!given && !moving)
        return {};

    // The item's name goes before the one the node already has, so giving only a new lane keeps
    // the step.
    const auto cellName = [&](QStringView key) -> std::optional<QString> {
        if (const QString* value = props.findString(key))
            return *value;
        return node.stringProp(key);
    };
    const std::optional<QString> lane = swimlane ? cellName(u"lane") : std::nullopt;
    const std::optional<QString> step = cellName(swimlane ? u"step" : u"when");

    QList<BoardCommand> commands;
    // The new names go into this copy as well, so that bandSpot below already knows cells the
    // board does not have yet.
    BoardNode band = *target;
    JSONObject extended;
    const auto extend = [&](const QString& list, const std::optional<QString>& value) {
        if (!value || value->trimmed().isEmpty())
            return;
        QStringList names = band.names(list);
        // A known name needs no change. Adding "c" to "a|b" stores "a|b|c".
        if (names.contains(*value))
            return;
        names.append(*value);
        const JSONValue joined(names.join(u'|'));
        band.props.insert(list, joined);
        extended.insert(list, joined);
    };
    extend(swimlane ? QStringLiteral("steps") : QStringLiteral("points"), step);
    if (swimlane)
        extend(QStringLiteral("lanes"), lane);
    if (!extended.isEmpty())
        commands.append(BoardCommand::update(band.id, extended));

    // The earlier commands are applied to a copy, so the spot is worked out with the size and
    // position the node will have by then.
    Board working = board;
    (void)working.apply(before, author);
    const BoardNode* placed = working.node(node.id);
    const BoardNode card = placed ? *placed : node;
    const Point spot = bandSpot(working, band, lane, step, card.frame.size, LayoutEngine::hasLabel(card),
                                IdSet{IdKey{node.id}});
    commands.append(BoardCommand::update(node.id, std::nullopt, Rect(spot, card.frame.size)));
    // The offset starts from the card after the earlier commands, not from `node`, since shifts
    // among those commands would otherwise count twice.
    commands.append(shiftingContents(working, node.id, spot.x - card.frame.minX(), spot.y - card.frame.minY()));
    return commands;
}

SlotFitting slotFitting(const Board& board, const IdSet& slides, const Author&)
{
    SlotFitting out;
    for (const IdKey& key : slides) {
        const BoardNode* slide = board.node(key.id);
        if (!slide)
            continue;
        const std::optional<QString> html = slideHTML(*slide);
        if (!html)
            continue;
        const SlideSlots places = slideSlots(*html, slide->frame.size);
        const QString* titleText = slide->props.findString(u"title");
        const QString title = titleText && !titleText->isEmpty() ? *titleText : QStringLiteral("フレーム");
        for (const BoardNode& child : board.children(slide->id)) {
            const QString* slot = child.props.findString(u"slot");
            if (!slot)
                continue;
            const auto found = places.rects.constFind(*slot);
            // A child naming a place the slide lacks is reported even when the places have no
            // measured sizes.
            if (found == places.rects.cend()) {
                out.notes.append(QStringLiteral("「") + title + QStringLiteral("」に置き場 ") + *slot +
                                 QStringLiteral("（<wexly-frame ref=\"") + *slot + QStringLiteral("\">）がありません"));
                continue;
            }
            // Without measured rectangles there is nothing to compare the child's size with.
            if (!places.measured)
                continue;
            const bool labelled = child.kind == NodeKind::frame && !child.isGroup() && !child.hasPreset() &&
                                  !child.props.contains(u"role") && child.boolProp(u"label") != false;
            // A labelled frame needs 28 more points of height, and the note shows the height with
            // them included.
            const double room = labelled ? 28 : 0;
            const Rect& rect = *found;
            // One point of excess is tolerated. In a place 300 high, a labelled child of 273 makes
            // 301 and passes, while one of 274 makes 302 and is noted.
            if (child.frame.width() > rect.width() + 1 || room + child.frame.height() > rect.height() + 1) {
                // The value is clamped before the cast, because a double beyond the 64-bit range
                // must not be converted.
                const auto whole = [](double value) { return QString::number(qint64(std::trunc(std::clamp(value, -integerRange, integerRange)))); };
                const QString name = child.title().isEmpty() ? QStringLiteral("フレーム") : child.title();
                out.notes.append(QStringLiteral("「") + name + QStringLiteral("」（") + whole(child.frame.width()) +
                                 QStringLiteral("×") + whole(room + child.frame.height()) + QStringLiteral("）が置き場 ") +
                                 *slot + QStringLiteral("（") + whole(rect.width()) + QStringLiteral("×") +
                                 whole(rect.height()) +
                                 QStringLiteral("）より大きい。中身を減らすか、置き場を広く（split-rev で置き場の側を広く・ほかの文字を減らす）"));
            }
        }
    }
    return out;
}

void applyOneForPlanning(Board& board, const BoardNode& node)
{
    // The node is added before the walk, so the layout of its parent already counts it.
    board.nodes.append(measuredForCreate(node));
    std::optional<QUuid> frame = node.parent;
    // Bounded like every walk up a board's parents.
    for (int depth = 0; frame && depth <= Board::maximumDepth; ++depth) {
        const BoardNode* above = board.node(*frame);
        if (!above)
            break;
        // The next parent is read before the layout changes the board, so `above` is not needed
        // afterwards.
        const std::optional<QUuid> next = above->parent;
        // The index is made anew at each level, because the layout of the level below may have
        // changed the board.
        const Board::Index index = board.makeIndex();
        (void)relayout(board, *frame, index, false, true);
        frame = next;
    }
}

namespace {

// The corner is chosen so that the box is centred: a size of 200 × 100 around (500, 300) starts at
// (400, 250). If the sum is not finite, the origin is used.
Point endStart(Size size, Point visibleCenter)
{
    const Point near{visibleCenter.x - size.width * 0.5, visibleCenter.y - size.height * 0.5};
    return std::isfinite(near.x) && std::isfinite(near.y) ? near : Point{};
}

} // namespace

// The obstacles are passed by reference, so a caller placing several nodes can keep one set
// between calls.
Point placeAtEnd(NodePlacement::SpotObstacles& avoiding, Size size, Point visibleCenter, bool labelAbove)
{
    return NodePlacement::freeSpot(size, endStart(size, visibleCenter), avoiding, labelAbove, 32);
}

Point placeAtEnd(const Board& board, Size size, Point visibleCenter, bool labelAbove)
{
    const Point near = endStart(size, visibleCenter);
    // The pointers look into the board's own node list, which stays unchanged during the call.
    // Every node is included, nested ones too.
    QList<const BoardNode*> avoiding;
    avoiding.reserve(board.nodes.size());
    for (const BoardNode& node : board.nodes)
        avoiding.append(&node);
    return NodePlacement::freeSpot(size, near, avoiding, labelAbove, 32);
}

// This is the same one-point step that moveCommands uses to place a node after a sibling.
Point slotAfter(const BoardNode& node) { return {node.frame.minX() + 1, node.frame.minY()}; }

void offsetCommands(QList<BoardCommand>& commands, const IdMap<Point>& offsets)
{
    if (offsets.isEmpty())
        return;
    // The commands are changed in place. Each creation or framed update of a listed node moves by
    // that node's offset, and all other commands stay as they are, including updates without a
    // frame.
    for (BoardCommand& command : commands) {
        if (auto* create = std::get_if<BoardCommand::Create>(&command.value)) {
            if (const auto it = offsets.constFind(create->node.id); it != offsets.cend()) {
                create->node.frame.origin.x += it->x;
                create->node.frame.origin.y += it->y;
            }
        } else if (auto* update = std::get_if<BoardCommand::Update>(&command.value); update && update->frame) {
            if (const auto it = offsets.constFind(update->id); it != offsets.cend()) {
                update->frame->origin.x += it->x;
                update->frame->origin.y += it->y;
            }
        }
    }
}

QString changeText(const JSONArray& items, const QList<QUuid>& ids, const Board& board)
{
    bool naming = false, arranging = false, placing = false, sizing = false, content = false;
    for (const JSONValue& item : items) {
        if (!item.isObject())
            continue;
        const JSONObject& object = item.object();
        // Only the presence of a key counts, not whether its value can be used. The flags gather
        // over all items, so one item is enough to name an aspect.
        placing = placing || object.contains(u"placement") || object.contains(u"parent") || object.contains(u"index") ||
                  object.contains(u"x") || object.contains(u"y");
        sizing = sizing || object.contains(u"w") || object.contains(u"h") || object.contains(u"fit");
        const JSONValue* props = object.find(u"props");
        if (!props || !props->isObject())
            continue;
        for (const auto& [key, value] : props->object()) {
            Q_UNUSED(value);
            // Any key not listed in these two tests counts as content.
            if (key == u"title" || key == u"text")
                naming = true;
            else if (key == u"layout" || key == u"lanes" || key == u"steps")
                arranging = true;
            else
                content = true;
        }
    }
    // The order is fixed here, whatever the order of the items: a title and an x give 名前・文、位置.
    QStringList aspects;
    if (naming)
        aspects.append(QStringLiteral("名前・文"));
    if (arranging)
        aspects.append(QStringLiteral("並べ方"));
    if (placing)
        aspects.append(QStringLiteral("位置"));
    if (sizing)
        aspects.append(QStringLiteral("大きさ"));
    if (content)
        aspects.append(QStringLiteral("中身"));
    QString text = board.names(ids, 2, QStringLiteral("件"));
    // With no aspect found, the sentence speaks of changing the nodes themselves.
    if (!aspects.isEmpty())
        text += QStringLiteral("の") + aspects.join(QStringLiteral("、"));
    return text + QStringLiteral("を変える");
}

} // namespace wexly::BoardTools
