// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelConnect.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelSlots.h"
#include "models/board/CanvasInteraction.h"

#include "domain/content/BoardText.h"
#include "domain/diagrams/DiagramPlans.h"
#include "domain/diagrams/DiagramQueries.h"
#include "domain/presets/ComponentRegistry.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A line as the person draws it: every optional attribute left to the board's defaults.
BoardEdge drawnEdge(const BoardModel& model, const QUuid& from, const QUuid& to, std::optional<EdgeSide> fromSide)
{
    BoardEdge edge;
    edge.id = newUuid();
    edge.from = from;
    edge.to = to;
    edge.kind = EdgeKind::flow;
    edge.author = model.humanAuthor();
    edge.fromSide = fromSide;
    return edge;
}

std::optional<QUuid> parentFor(const BoardModel& model, const BoardNode& source, const Rect& rect)
{
    // The source's own parent is kept even when the new rect lies outside it. Only a source
    // without a parent has the frame looked up by position.
    return source.parent ? source.parent : containingFreeFrame(model, rect, {});
}

} // namespace

std::optional<QUuid> applyPlan(BoardModel& model, const DiagramPlan& plan)
{
    // act yields a true value when the commands were not applied, so this leaves before anything
    // is selected or edited.
    if (model.act(plan.commands, plan.summary, plan.animated))
        return std::nullopt;
    // Read before the second act, because a successful one appends its own activity and last()
    // would then name the edge's. If the edge is refused, nothing is merged and the placed items
    // stay.
    const QUuid itemActivity = model.activities().last().id;
    if (plan.followingEdge && !model.act({BoardCommand::connect(*plan.followingEdge)}, QStringLiteral("つなぐ")))
        model.mergeActivities(itemActivity);
    if (plan.select)
        model.select(QList<QUuid>{*plan.select});
    // The interaction may be null; the plan then still counts as applied and its result is
    // returned.
    if (plan.edit && model.interaction())
        model.interaction()->beginEditing(*plan.edit);
    return plan.result;
}

void connect(BoardModel& model, const QUuid& from, const QUuid& to, std::optional<EdgeSide> fromSide)
{
    if (from == to)
        return;
    // Only a line in the same direction counts as a duplicate and is selected instead. An existing
    // line from B to A does not stop one from A to B, and fromSide plays no part in the match.
    for (const BoardEdge& edge : model.board().edges) {
        if (edge.from == from && edge.to == to) {
            model.selectEdge(edge.id);
            return;
        }
    }
    model.act({BoardCommand::connect(drawnEdge(model, from, to, fromSide))}, QStringLiteral("つなぐ"));
}

void setEdgeLabel(BoardModel& model, const QUuid& edgeID, const QString& label)
{
    const auto& edges = model.board().edges;
    const auto found = std::find_if(edges.cbegin(), edges.cend(), [&](const BoardEdge& e) { return e.id == edgeID; });
    if (found == edges.cend())
        return;
    const QString trimmed = label.trimmed();
    // A missing label compares as empty, so blank input on an unlabelled line records no activity;
    // neither does " yes " on a line already labelled "yes".
    if (trimmed == found->label.value_or(QString()))
        return;
    BoardEdge edge = *found;
    // Blank text is stored as no label at all rather than as an empty string.
    edge.label = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    model.act({BoardCommand::updateEdge(edge)}, trimmed.isEmpty()
                                                    ? QStringLiteral("線のラベルを外す")
                                                    : UIText::l(QStringLiteral("線のラベルを「%@」に"), {trimmed}));
}

Rect adjacentRect(const BoardModel& model, const BoardNode& node, EdgeSide side, Size size, double gap)
{
    return wexly::adjacentRect(model.board(), node, side, size, gap);
}

// Tries the most specific rule first: the diagram's own quick add, then entity, then preset, and
// last a plain node modelled on the source. Each branch that succeeds returns the id of what was
// added.
std::optional<QUuid> addNextNode(BoardModel& model, const QUuid& from, EdgeSide side, double gap)
{
    // Stops NaN and infinity before they can reach the new node's frame through adjacentRect.
    if (!std::isfinite(gap))
        return std::nullopt;
    const BoardNode* found = model.board().node(from);
    if (!found)
        return std::nullopt;
    // A copy, so the steps below, and addNextPreset which takes it by reference, do not depend on
    // a pointer into the board.
    const BoardNode source = *found;

    if (const std::optional<BoardMode> mode = diagramMode(model.board(), from)) {
        const QList<QuickAddHandle> handles = quickAddSides(model.board(), from);
        // Only a side the diagram offers goes through its plan. A side it does not offer falls
        // through to the general cases below, whatever the mode.
        const bool offered = std::any_of(handles.cbegin(), handles.cend(), [&](const QuickAddHandle& h) { return h.side == side; });
        if (offered) {
            const PlanContext ctx{model.humanAuthor(), Clock::shared().now(), {}};
            if (const auto plan = quickAdd(model.board(), ctx, from, side))
                return applyPlan(model, *plan);
            // A swimlane item with no next item grows as a plain node.
            if (*mode != BoardMode::swimlane)
                return std::nullopt;
        }
    }
    if (source.kind == NodeKind::entity)
        return addReferencingEntity(model, from, side, gap);
    if (const auto name = source.preset()) {
        // A preset name that is not known falls through, and the source is treated by its kind
        // alone.
        if (const auto preset = Preset::named(*name))
            return addNextPreset(model, *preset, source, side, gap);
    }

    // Starts as a note of the source's size. Shapes and notes keep that size; text and the default
    // case replace it.
    NodeKind kind = NodeKind::note;
    JSONObject props;
    Size size = source.frame.size;
    switch (source.kind) {
    case NodeKind::shape:
        kind = NodeKind::shape;
        props.insert(QStringLiteral("shape"), toString(source.shapeStyle()));
        if (const auto color = source.stringProp(u"color"))
            props.insert(QStringLiteral("color"), *color);
        break;
    case NodeKind::text: {
        kind = NodeKind::text;
        // Copied before the metrics are taken, because the line height below is computed from
        // these props. Keys the source lacks stay unset.
        for (const char* key : {"size", "fontSize", "color"}) {
            if (const JSONValue* value = source.props.find(QString::fromLatin1(key)))
                props.insert(QString::fromLatin1(key), *value);
        }
        props.insert(QStringLiteral("sizing"), QStringLiteral("fixed"));
        const BoardText::Metrics metrics = BoardText::metrics(props, BoardText::Material::text);
        // The new text starts empty, so it gets the height of one line instead of the source's
        // height. A source 80 wide gives 120, one 300 wide stays 300.
        size = Size{std::max(source.frame.width(), 120.0),
                    BoardText::lineHeight(metrics.pointSize, metrics.weight, BoardText::family(props))};
        break;
    }
    case NodeKind::note:
        props.insert(QStringLiteral("color"), source.color());
        break;
    default:
        size = ComponentRegistry::definition(NodeKind::note).defaultSize;
        break;
    }
    props.insert(QStringLiteral("text"), QString());

    const Rect rect = adjacentRect(model, source, side, size, gap);
    BoardNode node;
    node.id = newUuid();
    node.kind = kind;
    node.frame = rect;
    node.parent = parentFor(model, source, rect);
    node.props = props;
    node.author = model.humanAuthor();
    node.createdAt = node.updatedAt = Clock::shared().now();
    // The edge names the new node's id, so create stands before connect. Both go in one act, which
    // makes node and line a single activity.
    const QList<BoardCommand> commands{BoardCommand::create(node),
                                       BoardCommand::connect(drawnEdge(model, from, node.id, std::nullopt))};
    if (model.act(commands, QStringLiteral("隣に置いてつなぐ")))
        return std::nullopt;
    model.select(QList<QUuid>{node.id});
    if (model.interaction())
        model.interaction()->beginEditing(node.id);
    return node.id;
}

std::optional<QUuid> addNextPreset(BoardModel& model, const Preset& preset, const BoardNode& source, EdgeSide side,
                                   double gap)
{
    const double width = source.frame.width();
    // The estimate serves to find a free spot; only the origin of the resulting rect goes on to
    // expand, which lays out the nodes at the source's width.
    const Size size = Preset::estimatedSize(preset, {}, width);
    const Rect rect = adjacentRect(model, source, side, size, gap);
    const QUuid frameID = newUuid();
    QList<BoardNode> nodes = preset.expand({}, rect.origin, model.humanAuthor(), frameID, width);
    if (nodes.isEmpty())
        return std::nullopt;
    // Only the first node is put under the outer parent, chosen by its real frame rather than the
    // estimate. The others keep the parents expand gave them.
    nodes.first().parent = parentFor(model, source, nodes.first().frame);
    QList<BoardCommand> commands;
    for (const BoardNode& node : std::as_const(nodes))
        commands.append(BoardCommand::create(node));
    commands.append(BoardCommand::connect(drawnEdge(model, source.id, frameID, std::nullopt)));
    if (model.act(commands, QStringLiteral("隣に置いてつなぐ")))
        return std::nullopt;
    model.select(QList<QUuid>{frameID});
    const QList<Preset::Slot> parts = preset.slots_();
    if (!parts.isEmpty()) {
        // The slot is looked up in the model, so this has to follow the act that created the
        // nodes. A preset without slots is just left selected.
        if (const auto first = slotNode(model, parts.first().role, frameID); first && model.interaction())
            model.interaction()->beginEditing(*first);
    }
    return frameID;
}

} // namespace wexly
