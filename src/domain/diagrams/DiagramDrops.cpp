// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diagrams/DiagramDrops.h"

#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramSupport.h"
#include "domain/geometry/EdgeRoute.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace wexly {

using namespace diagram_support;

namespace {

// The board's nodes by id (the first of a repeated id) and its flow and hierarchy edges
// by end, in board order: one pass, so that walks over large diagrams stay linear.
class EdgeIndex {
public:
    // Reads the whole board once and stores list positions, not copies. The index is therefore
    // valid only while the board outlives it and its node and edge lists stay unchanged.
    explicit EdgeIndex(const Board& board) : board_(board)
    {
        nodes_.reserve(board.nodes.size());
        for (qsizetype i = 0; i < board.nodes.size(); ++i)
        {
            // The check keeps the first node of a repeated id; a plain insert would overwrite it
            // with the last.
            if (!nodes_.contains(board.nodes[i].id))
                nodes_.insert(board.nodes[i].id, i);
        }
        for (qsizetype i = 0; i < board.edges.size(); ++i) {
            const auto& e = board.edges[i];
            // Edges of any kind other than flow and hierarchy are left out, so they affect neither
            // the modes nor the repairs.
            if (e.kind == EdgeKind::flow) {
                flowFrom_[e.from].append(i);
                flowTo_[e.to].append(i);
            } else if (e.kind == EdgeKind::hierarchy) {
                treeFrom_[e.from].append(i);
                treeTo_[e.to].append(i);
            }
        }
    }

    const BoardNode* node(const QUuid& id) const
    {
        // An edge may name an id that no node carries, so callers have to handle null.
        const auto it = nodes_.constFind(id);
        return it == nodes_.cend() ? nullptr : &board_.nodes[*it];
    }
    const BoardEdge& edge(qsizetype at) const { return board_.edges[at]; }
    const QList<qsizetype>& from(const QUuid& id, EdgeKind kind) const
    {
        return lookup(kind == EdgeKind::flow ? flowFrom_ : treeFrom_, id);
    }
    const QList<qsizetype>& to(const QUuid& id, EdgeKind kind) const
    {
        return lookup(kind == EdgeKind::flow ? flowTo_ : treeTo_, id);
    }
    // One hierarchy edge at either end is enough; the node's kind and its frame are not looked at
    // here.
    bool isTreeMember(const QUuid& id) const { return treeFrom_.contains(id) || treeTo_.contains(id); }

    // As diagramMode, with the lookups of the index.
    std::optional<BoardMode> modeOf(const QUuid& id) const
    {
        const BoardNode* n = node(id);
        if (!n)
            return std::nullopt;
        // A parent frame with a frame mode decides first, before the item's own kind and edges. A
        // shape with flow edges inside a swimlane is thus a swimlane item.
        if (n->parent) {
            if (const BoardNode* parent = node(*n->parent)) {
                const auto m = mode(*parent);
                if (m && isFrameMode(*m))
                    return m;
            }
        }
        // Nodes that carry a preset or a role count as parts of a component, not as diagram items,
        // even when edges touch them.
        if (hasString(*n, u"preset") || hasString(*n, u"role"))
            return std::nullopt;
        if (n->kind != NodeKind::note && n->kind != NodeKind::text && n->kind != NodeKind::shape)
            return std::nullopt;
        // Tree is tested before flowchart, so an item with both kinds of edge is a tree item.
        if (isTreeMember(id))
            return BoardMode::tree;
        // A shape counts as a flowchart item even with no edges; a note or text needs at least one
        // flow edge.
        if (n->kind == NodeKind::shape || flowFrom_.contains(id) || flowTo_.contains(id))
            return BoardMode::flowchart;
        return std::nullopt;
    }

private:
    static const QList<qsizetype>& lookup(const IdMap<QList<qsizetype>>& map, const QUuid& id)
    {
        // The shared empty list gives ids without edges something to refer to, since the lookup
        // returns a reference and must not insert into the map.
        static const QList<qsizetype> none;
        const auto it = map.constFind(id);
        return it == map.cend() ? none : *it;
    }

    const Board& board_;
    IdMap<qsizetype> nodes_;
    IdMap<QList<qsizetype>> flowFrom_, flowTo_, treeFrom_, treeTo_;
};

using PairSet = QSet<std::pair<IdKey, IdKey>>;

// The remaining flow neighbours of a removed node, walking on through removed ones.
QList<QUuid> reach(const EdgeIndex& index, const QUuid& start, bool forward, const IdSet& removed)
{
    // The start is marked as seen, so a loop that leads back to it is not reported as a neighbour,
    // and each node is listed once however many paths reach it.
    IdSet seen{start};
    QList<QUuid> queue{start};
    QList<QUuid> result;
    for (qsizetype head = 0; head < queue.size(); ++head) {
        const QUuid at = queue[head];
        const auto& edges = forward ? index.from(at, EdgeKind::flow) : index.to(at, EdgeKind::flow);
        for (const qsizetype e : edges) {
            const QUuid n = forward ? index.edge(e).to : index.edge(e).from;
            if (seen.contains(n))
                continue;
            seen.insert(n);
            // Only removed nodes are walked through; the walk stops at the first remaining node on
            // each path. With A→B→C→D and B and C removed, going forward from B passes C and
            // yields D.
            if (removed.contains(n))
                queue.append(n);
            else
                result.append(n);
        }
    }
    return result;
}

// Tells whether an edge from a to b exists on the board or has already been planned in this run.
// Direction counts: b→a does not join a to b.
bool joined(const EdgeIndex& index, const PairSet& recorded, const QUuid& a, const QUuid& b, EdgeKind kind)
{
    // Planned edges are not in the index, which shows the board before the commands. When B and C
    // leave A→B→C→D, both lead to the pair A, D, and this check keeps the second from adding a
    // duplicate.
    if (recorded.contains({a, b}))
        return true;
    const auto& edges = index.from(a, kind);
    return std::any_of(edges.cbegin(), edges.cend(), [&](qsizetype e) { return index.edge(e).to == b; });
}

// Works out new edges for each removed node by its mode: a flowchart item joins its predecessors
// to its successors, a tree item hands its children to the nearest remaining ancestor. Items of
// other modes add nothing.
QList<BoardCommand> repairs(const EdgeIndex& index, const PlanContext& ctx, const QList<QUuid>& ids)
{
    const IdSet removed(ids.cbegin(), ids.cend());
    PairSet recorded;
    QList<BoardCommand> out;
    for (const QUuid& id : ids) {
        const auto m = index.modeOf(id);
        if (m == BoardMode::flowchart) {
            const QList<QUuid> predecessors = reach(index, id, false, removed);
            // Nothing leads into this item, so its successors simply become starts of their own.
            if (predecessors.isEmpty())
                continue;
            const QList<QUuid> successors = reach(index, id, true, removed);
            for (const QUuid& p : predecessors) {
                // The new edge takes over the label of the predecessor's first flow edge into a
                // removed node, so a branch text such as はい survives when the step behind it goes.
                std::optional<QString> label;
                for (const qsizetype e : index.from(p, EdgeKind::flow)) {
                    if (removed.contains(index.edge(e).to)) {
                        label = index.edge(e).label;
                        break;
                    }
                }
                for (const QUuid& s : successors) {
                    // A two-node loop p→id→p would otherwise leave p connected to itself.
                    if (p == s || joined(index, recorded, p, s, EdgeKind::flow))
                        continue;
                    out.append(BoardCommand::connect(diagramEdge(ctx, p, s, EdgeKind::flow, label)));
                    recorded.insert({p, s});
                }
            }
        } else if (m == BoardMode::tree) {
            const auto& up = index.to(id, EdgeKind::hierarchy);
            if (up.isEmpty())
                continue;
            // If several hierarchy edges lead in, the first in board order decides the parent.
            QUuid parent = index.edge(up.first()).from;
            // Through removed ancestors; a loop made only of removed nodes repairs nothing.
            IdSet passed{id};
            bool found = true;
            // With R→A→B→C and A and B removed, B climbs past A to R and yields R→C. The walk
            // gives up at a removed root, or when it meets a node it has already passed.
            while (removed.contains(parent)) {
                const auto& next = index.to(parent, EdgeKind::hierarchy);
                if (next.isEmpty() || passed.contains(parent)) {
                    found = false;
                    break;
                }
                passed.insert(parent);
                parent = index.edge(next.first()).from;
            }
            if (!found)
                continue;
            for (const qsizetype e : index.from(id, EdgeKind::hierarchy)) {
                const QUuid child = index.edge(e).to;
                // A removed child needs no edge; its own children are handled on its turn in the
                // outer loop.
                if (removed.contains(child) || joined(index, recorded, parent, child, EdgeKind::hierarchy))
                    continue;
                out.append(BoardCommand::connect(diagramEdge(ctx, parent, child, EdgeKind::hierarchy)));
                recorded.insert({parent, child});
            }
        }
    }
    return out;
}

QString nodeName(const Board& board, const QUuid& id)
{
    const QString name = board.displayName(id);
    // Keeps the quotation marks in the drop hints from standing empty.
    return name.isEmpty() ? localizedText("（無題）") : name;
}

// Returns a pointer into the board's edge list, or null when the edge is gone; it holds only while
// that list is unchanged.
const BoardEdge* edgeByID(const Board& board, const QUuid& id)
{
    const auto it = std::find_if(board.edges.cbegin(), board.edges.cend(), [&](const BoardEdge& e) { return e.id == id; });
    return it == board.edges.cend() ? nullptr : &*it;
}

} // namespace

std::optional<QUuid> ModeDrop::frame() const
{
    if (const auto* lane = std::get_if<Lane>(&value))
        return lane->frame;
    if (const auto* point = std::get_if<TimePoint>(&value))
        return point->frame;
    // Tree and flow targets name a node or an edge, not a frame.
    return std::nullopt;
}

// Holds for the same two alternatives that frame() gives a frame for, so a caller that gets true
// can rely on a frame id.
bool ModeDrop::previewsArrangement() const
{
    return std::holds_alternative<Lane>(value) || std::holds_alternative<TimePoint>(value);
}

std::optional<ModeDrop> diagramDrop(const Board& board, Point at, const IdSet& moving, double scale)
{
    // Zero or several dragged items give no target, and a NaN or infinite point or scale is turned
    // away before it reaches the distance comparisons.
    if (moving.size() != 1 || !finitePoint(at) || !std::isfinite(scale))
        return std::nullopt;
    const QUuid item = *moving.cbegin();
    if (modeFrame(board, item))
        return std::nullopt;
    const EdgeIndex index(board);
    // Tree members are settled in this branch and never fall through to flow insertion, even when
    // no parent lies under the pointer.
    if (index.isTreeMember(item)) {
        // Gathers the item and everything below it. Dropping it onto one of its own descendants
        // would close a loop, so these are ruled out as parents; the set also ends the walk if the
        // edges already loop.
        IdSet collected{item};
        QList<QUuid> stack{item};
        while (!stack.isEmpty()) {
            const QUuid id = stack.takeLast();
            for (const qsizetype e : index.from(id, EdgeKind::hierarchy)) {
                const QUuid child = index.edge(e).to;
                if (!collected.contains(child)) {
                    collected.insert(child);
                    stack.append(child);
                }
            }
        }
        // Goes through the nodes backwards, so where frames overlap the one latest in the board's
        // list wins.
        for (auto it = board.nodes.crbegin(); it != board.nodes.crend(); ++it) {
            if (!collected.contains(it->id) && it->kind != NodeKind::frame && index.isTreeMember(it->id) &&
                it->frame.contains(at))
                return ModeDrop::treeParent(it->id);
        }
        return std::nullopt;
    }
    if (index.modeOf(item) != BoardMode::flowchart)
        return std::nullopt;
    // Ten screen points in board points.
    const double tolerance = 10 / (scale <= 0.01 ? 0.01 : scale);
    const BoardEdge* best = nullptr;
    double bestDistance = 0;
    for (const auto& e : board.edges) {
        // The item cannot be inserted into an edge that it already starts or ends.
        if (e.kind != EdgeKind::flow || e.from == item || e.to == item)
            continue;
        const BoardNode* from = index.node(e.from);
        const BoardNode* to = index.node(e.to);
        if (!from || !to)
            continue;
        const double d = EdgeRoute::between(from->frame, to->frame, 0, 0).distance(at);
        // At scale 0.5 the tolerance is 20 board points; scales of 0.01 or less, zero included,
        // allow 1000. The strict comparison lets the earlier edge win a tie.
        if (d <= tolerance && (!best || d < bestDistance)) {
            best = &e;
            bestDistance = d;
        }
    }
    return best ? std::optional(ModeDrop::flowInsert(best->id)) : std::nullopt;
}

// Tests the alternatives one after another and reads the last with std::get. A new kind of target
// needs its own branch before that line, or std::get throws.
QString modeDropLabel(const Board& board, const ModeDrop& drop)
{
    if (const auto* lane = std::get_if<ModeDrop::Lane>(&drop.value)) {
        const QString unsorted = localizedText("未分類");
        return localizedText("「%1」×「%2」へ")
            .arg(lane->cell.lane.isEmpty() ? unsorted : lane->cell.lane,
                 lane->cell.step.isEmpty() ? unsorted : lane->cell.step);
    }
    if (const auto* point = std::get_if<ModeDrop::TimePoint>(&drop.value))
        return localizedText("「%1」へ").arg(point->when.isEmpty() ? localizedText("時点") : point->when);
    if (const auto* parent = std::get_if<ModeDrop::TreeParent>(&drop.value))
        return localizedText("「%1」の子にする").arg(nodeName(board, parent->parent));
    const auto& insert = std::get<ModeDrop::FlowInsert>(drop.value);
    // Both names go into one arg call, so a name that itself contains %2 is not filled in again.
    if (const BoardEdge* edge = edgeByID(board, insert.edge))
        return localizedText("「%1」と「%2」の間に入れる").arg(nodeName(board, edge->from), nodeName(board, edge->to));
    return localizedText("流れの間に入れる");
}

// Turns a target into commands without touching the board. Lane and time targets rewrite only
// properties, tree targets replace parent edges, and a flow target splits an edge around the first
// moving item.
QList<BoardCommand> modeDropCommands(const Board& board, const PlanContext& ctx, const ModeDrop& drop,
                                     const QList<QUuid>& moving)
{
    QList<BoardCommand> out;
    if (moving.isEmpty())
        return out;
    if (const auto* lane = std::get_if<ModeDrop::Lane>(&drop.value)) {
        for (const QUuid& id : moving) {
            out.append(BoardCommand::update(
                id, JSONObject{{QStringLiteral("lane"), lane->cell.lane}, {QStringLiteral("step"), lane->cell.step}}));
        }
        return out;
    }
    if (const auto* point = std::get_if<ModeDrop::TimePoint>(&drop.value)) {
        for (const QUuid& id : moving)
            out.append(BoardCommand::update(id, JSONObject{{QStringLiteral("when"), point->when}}));
        return out;
    }
    if (const auto* parent = std::get_if<ModeDrop::TreeParent>(&drop.value)) {
        for (const QUuid& id : moving) {
            QList<QUuid> incoming;
            bool onlyFromTarget = false;
            for (const auto& e : board.edges) {
                if (e.kind == EdgeKind::hierarchy && e.to == id) {
                    incoming.append(e.id);
                    onlyFromTarget = e.from == parent->parent;
                }
            }
            // The item already hangs from the target alone, so no command is needed. With several
            // parents all their edges are dropped and one new edge remains.
            if (incoming.size() == 1 && onlyFromTarget)
                continue;
            if (!incoming.isEmpty())
                out.append(BoardCommand::disconnect(incoming));
            out.append(BoardCommand::connect(diagramEdge(ctx, parent->parent, id, EdgeKind::hierarchy)));
        }
        return out;
    }
    const auto& insert = std::get<ModeDrop::FlowInsert>(drop.value);
    const BoardEdge* found = edgeByID(board, insert.edge);
    if (!found)
        return out;
    const BoardEdge split = *found;
    const QUuid item = moving.first();
    // For X taken from A→X→B and dropped on C→D, this first joins A→B and cuts both edges of X;
    // the lines below then replace C→D with C→X and X→D. Keeping the split edge out of the detach
    // avoids disconnecting it twice.
    out.append(flowDetach(board, ctx, item, {split.id}));
    out.append(BoardCommand::disconnect({split.id}));
    // The label stays on the first half, next to the node it branches from; the second half has
    // none.
    out.append(BoardCommand::connect(diagramEdge(ctx, split.from, item, EdgeKind::flow, split.label)));
    out.append(BoardCommand::connect(diagramEdge(ctx, item, split.to, EdgeKind::flow)));
    return out;
}

QList<BoardCommand> flowDetach(const Board& board, const PlanContext& ctx, const QUuid& id, const IdSet& keeping)
{
    QList<QUuid> touching;
    for (const auto& e : board.edges) {
        if (e.kind == EdgeKind::flow && (e.from == id || e.to == id) && !keeping.contains(e.id))
            touching.append(e.id);
    }
    // An item with no flow edges to cut needs no repair either, so a loose shape can be inserted
    // at no extra cost.
    if (touching.isEmpty())
        return {};
    // The repair commands are worked out while the board still holds the edges that are about to
    // be cut, since they are the only record of the neighbours.
    QList<BoardCommand> out = modeDeletionRepairs(board, ctx, {id});
    out.append(BoardCommand::disconnect(touching));
    return out;
}

QList<BoardCommand> modeDeletionRepairs(const Board& board, const PlanContext& ctx, const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return {};
    // The index is built anew for each call and lasts just as long as it, so ids should be passed
    // together: a separate call per node would not know which neighbours are also leaving.
    return repairs(EdgeIndex(board), ctx, ids);
}

} // namespace wexly
