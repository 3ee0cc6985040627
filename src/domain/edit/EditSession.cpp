// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditSession.h"

#include "domain/board/BoardMode.h"
#include "domain/core/IdHash.h"
#include "domain/core/Overloaded.h"
#include "domain/layout/BoardRefit.h"
#include "domain/layout/BoardRelayout.h"

#include <algorithm>
#include <cmath>

namespace wexly::edit {

namespace {

// Carries out the commands of a batch on one board: run picks the handler, which finds its targets
// by id and refuses what breaks a rule, and an empty Refusal means the command went through.
// Handlers change the board through nodes, edges and databases, which can take the changes back,
// and then tell lookup what moved, since it holds list positions. The touched sets collect the ids
// a command affected. Some refusals come after part of a command is already written, and that part
// stays until rollback.
const QString databaseExists = QStringLiteral("DBのIDが既にあります");
const QString databaseMissing = QStringLiteral("DBが見つかりません");
const QString databasePinned = QStringLiteral("このDBの表示は固定されています。先に固定を解除してください");

// Start nodes with fewer edges are compared edge by edge.
constexpr qsizetype edgeWaysFrom = 32;

// Each edge goes in twice, so that a single lookup in connectedAlready answers either question:
// joined by this kind at all, or joined from this very column. A relationship from column "a" to T
// gives one way with any column and one with "a"; asking for T from column "b" then finds nothing.
void addWays(QSet<EdgeWay>& ways, const BoardEdge& edge)
{
    ways.insert({edge.to, edge.kind, true, std::nullopt});
    ways.insert({edge.to, edge.kind, false, edge.fromColumn});
}

} // namespace

// Whether there is a column is hashed apart from its text, as a missing column and an empty one
// would otherwise feed in the same value.
size_t qHash(const EdgeWay& way, size_t seed) noexcept
{
    seed = qHash(way.to, seed);
    return qHashMulti(seed, int(way.kind), way.anyColumn, way.column.has_value(), way.column.value_or(QString()));
}

// A change with a null value removes its key, and a null for a key that is not there does nothing.
// Both lists must ascend in the order of codeUnitsBefore; otherwise the pass would miss matching
// keys.
JSONObject mergedProps(const JSONObject& props, const JSONObject& changes)
{
    // Both member lists ascend by key: one pass builds the result, where a member at a time
    // would shift and grow the list once per changed key. A first pass counts it, so the
    // list is sized exactly, as a node read from the file is: a change that clears many keys
    // (a load repair of thousands of nodes) would otherwise leave each node that room unused.
    qsizetype size = props.size();
    {
        auto from = props.begin();
        for (const auto& change : changes) {
            while (from != props.end() && codeUnitsBefore(from->first, change.first))
                ++from;
            const bool replaces = from != props.end() && from->first == change.first;
            if (replaces)
                ++from;
            // A new key adds one, a replaced one nothing, and a cleared one takes one away. With
            // props a and c, and changes that set b and null c, the size goes from 2 to 3 and back
            // to 2, for a and b.
            size += (change.second.isNull() ? 0 : 1) - (replaces ? 1 : 0);
        }
    }
    QList<JSONObject::Member> merged;
    merged.reserve(size);
    auto from = props.begin();
    for (const auto& change : changes) {
        while (from != props.end() && codeUnitsBefore(from->first, change.first))
            merged.append(*from++);
        // The old member is skipped whether the change replaces or clears it, so no key comes out
        // twice.
        if (from != props.end() && from->first == change.first)
            ++from;
        if (!change.second.isNull())
            merged.append(change);
    }
    while (from != props.end())
        merged.append(*from++);
    return JSONObject::fromMembers(std::move(merged));
}

Refusal EditSession::run(const BoardCommand& command, const Author& author)
{
    return std::visit(Overloaded{
                          [&](const BoardCommand::CreateDatabase& c) { return createDatabase(c); },
                          [&](const BoardCommand::EditDatabase& c) { return editDatabase(c, author); },
                          [&](const BoardCommand::Create& c) { return create(c); },
                          [&](const BoardCommand::Update& c) { return update(c); },
                          [&](const BoardCommand::Delete& c) { return remove(c); },
                          [&](const BoardCommand::Connect& c) { return connect(c); },
                          [&](const BoardCommand::UpdateEdge& c) { return updateEdge(c); },
                          [&](const BoardCommand::Disconnect& c) { return disconnect(c); },
                          [&](const BoardCommand::Arrange& c) { return arrange(c); },
                          [&](const BoardCommand::BringToFront& c) { return bringToFront(c); },
                          [&](const BoardCommand::Pin& c) { return pin(c); },
                      },
                      command.value);
}

// The lookups are dropped along with the changes, because their positions and ways describe the
// edited lists. Node lookups scan the list afterwards until an index is asked for again.
void EditSession::rollback()
{
    forgetEdgeWays();
    lookup.invalidate();
    lookup.invalidateEdges();
    nodes.rollback();
    edges.rollback();
    databases.rollback();
}

Refusal EditSession::createDatabase(const BoardCommand::CreateDatabase& c)
{
    if (firstPosition(m_board.databases, c.database.id))
        return BoardError::database(databaseExists);
    if (const auto valid = c.database.validate(); !valid)
        return BoardError::database(valid.error());
    databases.append(c.database);
    touchedDatabases.insert(c.database.id);
    return std::nullopt;
}

Refusal EditSession::editDatabase(const BoardCommand::EditDatabase& c, const Author& author)
{
    const std::optional<qsizetype> at = firstPosition(m_board.databases, c.id);
    if (!at)
        return BoardError::database(databaseMissing);
    // One pinned node showing the database is enough to refuse, wherever it is in the list, so the
    // check comes before any edit.
    for (const BoardNode& node : std::as_const(m_board.nodes)) {
        if (node.databaseID() == c.id && m_board.isPinned(node.id))
            return BoardError::database(databasePinned);
    }
    if (const auto applied = databases.edit(*at).apply(c.edits, author); !applied)
        return BoardError::database(applied.error());
    touchedDatabases.insert(c.id);
    return std::nullopt;
}

Refusal EditSession::create(const BoardCommand::Create& c)
{
    if (findNode(c.node.id))
        return BoardError::duplicateNode(c.node.id);
    // The parent must be on the board before its child. A node naming itself as parent is refused
    // here too, as its own id was just found to be absent.
    if (c.node.parent) {
        const std::optional<qsizetype> parent = findNode(*c.node.parent);
        if (!parent)
            return BoardError::nodeNotFound(*c.node.parent);
        if (m_board.nodes.at(*parent).kind != NodeKind::frame)
            return BoardError::notAFrame(*c.node.parent);
    }
    nodes.append(measuredForCreate(c.node));
    // Has to follow the append: the lookup takes the last place in the list as the new node's
    // position.
    lookup.appended(m_board.nodes.last());
    touchedNodes.insert(c.node.id);
    return std::nullopt;
}

// The first node with the id, or null. The pointer leads into the board's list, so it must not be
// used after that list changes.
const BoardNode* EditSession::nodeWith(const QUuid& id)
{
    const std::optional<qsizetype> at = findNode(id);
    return at ? &m_board.nodes.at(*at) : nullptr;
}

// Climbs from the candidate through its parents; the ids seen end the climb if the parents form a
// loop. With A holding B and B holding C, C is nested in A after two steps, so update refuses to
// move A into C. A node does not count as nested in itself, which is why update compares those ids
// separately.
bool EditSession::isNestedIn(const QUuid& candidate, const QUuid& ancestor)
{
    IdSet seen{candidate};
    const BoardNode* current = nodeWith(candidate);
    while (current && current->parent) {
        const QUuid up = *current->parent;
        if (up == ancestor)
            return true;
        if (seen.contains(up))
            return false;
        seen.insert(up);
        current = nodeWith(up);
        if (current && current->kind != NodeKind::frame)
            return false;
    }
    return false;
}

void updateContent(BoardNode& node, const BoardCommand::Update& c)
{
    // Taken before anything is written, since the refit is given the text, props and size the node
    // had before the update.
    const RefitBefore before{node.text(), node.props, {node.frame.width(), node.frame.height()}};
    if (c.props && !c.props->isEmpty())
        node.props = mergedProps(node.props, *c.props);
    if (c.frame) {
        const Size minimum = Board::minimumSize(node.kind);
        // A negative size counts by its amount, and the minimum is applied after that: where the
        // minimum is 120 by 60, a size of -300 by 20 becomes 300 by 60. The origin is used as
        // given.
        node.frame = Rect(c.frame->origin, {std::max(std::abs(c.frame->size.width), minimum.width),
                                            std::max(std::abs(c.frame->size.height), minimum.height)});
    }
    refitAfterUpdate(node, c.props, c.frame, before);
}

Refusal EditSession::update(const BoardCommand::Update& c)
{
    const std::optional<qsizetype> at = findNode(c.id);
    if (!at)
        return BoardError::nodeNotFound(c.id);
    // The content is written before the parent is checked, so a refused parent leaves the new
    // content in the list until rollback.
    BoardNode& node = nodes.edit(*at);
    updateContent(node, c);

    if (c.parent) {
        const std::optional<QUuid> previous = node.parent;
        // The parent is an optional within an optional: without the outer one the parent stays as
        // it is, and an empty inner one takes the node out of its frame.
        if (!*c.parent) {
            node.parent.reset();
            lookup.parentChanged(c.id, *at, previous, std::nullopt);
        } else {
            const QUuid parentID = **c.parent;
            const std::optional<qsizetype> parent = findNode(parentID);
            if (!parent)
                return BoardError::nodeNotFound(parentID);
            // Refusing the node itself and the frames nested in it keeps the parents free of
            // loops.
            if (m_board.nodes.at(*parent).kind != NodeKind::frame || parentID == c.id || isNestedIn(parentID, c.id))
                return BoardError::notAFrame(parentID);
            node.parent = parentID;
            lookup.parentChanged(c.id, *at, previous, parentID);
        }
    }
    touchedNodes.insert(c.id);
    return std::nullopt;
}

// Ids of what a frame holds at every depth, level by level when the index is used. If no index of
// the whole board is at hand, the board's own walk is used rather than building one.
QList<QUuid> EditSession::nestedInFrame(const QUuid& frameID)
{
    if (!lookup.known()) {
        QList<QUuid> ids;
        for (const BoardNode& nested : m_board.descendants(frameID))
            ids.append(nested.id);
        return ids;
    }
    const Board::Index& index = lookup.index();
    QList<QUuid> ids;
    // Starting with the frame itself keeps it out of its own result if the parents loop.
    IdSet seen{frameID};
    QList<QUuid> work = index.childIDs.value(frameID);
    // The list grows while it is read, so it is walked by position and the size is read again at
    // each step.
    for (qsizetype next = 0; next < work.size(); ++next) {
        const QUuid id = work[next];
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
        const auto at = index.position.constFind(id);
        if (at != index.position.cend() && m_board.nodes.at(*at).kind == NodeKind::frame)
            work.append(index.childIDs.value(id));
    }
    return ids;
}

Refusal EditSession::remove(const BoardCommand::Delete& c)
{
    // Everything to remove is gathered before the node list changes, so the frames' contents can
    // still be read. An id that is both named and nested in a named frame is listed once.
    QList<QUuid> removal;
    IdSet listed;
    const auto list = [&](const QUuid& id) {
        if (!listed.contains(id)) {
            listed.insert(id);
            removal.append(id);
        }
    };
    for (const QUuid& id : c.ids) {
        list(id);
        const BoardNode* node = nodeWith(id);
        if (node && node->kind == NodeKind::frame) {
            for (const QUuid& nested : nestedInFrame(id))
                list(nested);
        }
    }
    const IdSet named(c.ids.cbegin(), c.ids.cend());
    IdSet removed;
    // Each id names its first node; they all go in one pass, as one at a time would take them.
    QList<qsizetype> positions;
    for (const QUuid& id : std::as_const(removal)) {
        if (const std::optional<qsizetype> at = findNode(id)) {
            positions.append(*at);
            touchedNodes.insert(id);
            // An id the command names must exist, while a nested one that is not found is passed
            // over. The refusal comes before any node is removed.
            removed.insert(id);
        } else if (named.contains(id)) {
            return BoardError::nodeNotFound(id);
        }
    }
    if (removed.isEmpty())
        return std::nullopt;
    std::sort(positions.begin(), positions.end());
    // The lookup needs just the id, parent and kind of what left, so props are not copied. They
    // are read now because the positions mean other nodes after the removal.
    QList<BoardNode> gone;
    gone.reserve(positions.size());
    for (const qsizetype at : std::as_const(positions)) {
        const BoardNode& node = m_board.nodes.at(at);
        BoardNode kept;
        kept.id = node.id;
        kept.parent = node.parent;
        kept.kind = node.kind;
        gone.append(std::move(kept));
    }
    nodes.removeAll(positions);
    lookup.nodesRemovedAt(positions, gone);
    QList<qsizetype> ends;
    QList<BoardEdge> goneEdges;
    // The scan gives the positions ascending and each once, even for an edge between two removed
    // nodes, as the lookup requires. If the edges at 2 and 5 go, the one at 6 moves to 4.
    for (qsizetype i = 0; i < m_board.edges.size(); ++i) {
        const BoardEdge& edge = m_board.edges.at(i);
        if (removed.contains(edge.from) || removed.contains(edge.to)) {
            touchedEdges.insert(edge.id);
            ends.append(i);
            goneEdges.append(edge);
        }
    }
    if (!ends.isEmpty()) {
        edges.removeAll(ends);
        lookup.edgesRemovedAt(ends, goneEdges);
        forgetEdgeWays();
    }
    return std::nullopt;
}

Refusal EditSession::checkEnds(const BoardEdge& edge)
{
    // Only a relationship may lead from a node back to itself.
    if (edge.from == edge.to && !edge.isRelationship())
        return BoardError::invalidEdge();
    if (!findNode(edge.from) || !findNode(edge.to))
        return BoardError::invalidEdge();
    return std::nullopt;
}

// Relationships are the same only if their column matches too; other edges are compared by ends
// and kind. Ways already gathered for the start node answer first, then a short list of edges is
// compared directly.
bool EditSession::connectedAlready(const BoardEdge& edge)
{
    const EdgeWay way = edge.isRelationship() ? EdgeWay{edge.to, edge.kind, false, edge.fromColumn}
                                              : EdgeWay{edge.to, edge.kind, true, std::nullopt};
    if (const auto ways = m_edgeWays.constFind(edge.from); ways != m_edgeWays.cend())
        return ways->contains(way);
    const auto same = [&](const BoardEdge& existing) {
        return existing.from == edge.from && existing.to == edge.to && existing.kind == edge.kind &&
               (!edge.isRelationship() || existing.fromColumn == edge.fromColumn);
    };
    const std::optional<PositionList> at = lookup.edgesAt(edge.from);
    // The count takes in edges arriving at the node as well, so the gathering below has to pick
    // out those that start there.
    if (at && at->size() < edgeWaysFrom) {
        for (const qsizetype p : *at) {
            if (same(m_board.edges.at(p)))
                return true;
        }
        return false;
    }
    // Many edges, or positions stale after a removal: the node's ways are gathered once.
    QSet<EdgeWay>& ways = m_edgeWays[edge.from];
    if (at) {
        for (const qsizetype p : *at) {
            if (m_board.edges.at(p).from == edge.from)
                addWays(ways, m_board.edges.at(p));
        }
    } else {
        for (const BoardEdge& existing : m_board.edges) {
            if (existing.from == edge.from)
                addWays(ways, existing);
        }
    }
    return ways.contains(way);
}

Refusal EditSession::connect(const BoardCommand::Connect& c)
{
    const BoardEdge& edge = c.edge;
    if (Refusal ends = checkEnds(edge))
        return ends;
    if (findEdge(edge.id))
        return BoardError::duplicateNode(edge.id);
    // An equal connection counts as success: nothing is appended and nothing is touched.
    if (connectedAlready(edge))
        return std::nullopt;
    edges.append(edge);
    lookup.edgeAppended(edge);
    // Ways already gathered must learn of the new edge, or the next equal one would be added
    // again. Where none are gathered, a later gathering reads it from the list.
    if (const auto ways = m_edgeWays.find(edge.from); ways != m_edgeWays.end())
        addWays(*ways, edge);
    touchedEdges.insert(edge.id);
    touchedNodes.insert(edge.from);
    touchedNodes.insert(edge.to);
    return std::nullopt;
}

Refusal EditSession::updateEdge(const BoardCommand::UpdateEdge& c)
{
    const std::optional<qsizetype> at = findEdge(c.edge.id);
    if (!at)
        return BoardError::edgeNotFound(c.edge.id);
    if (Refusal ends = checkEnds(c.edge))
        return ends;
    // A copy, since the next line overwrites the edge and its old ends are still needed below.
    const BoardEdge old = m_board.edges.at(*at);
    edges.edit(*at) = c.edge;
    lookup.edgeEndsChanged(*at, old, c.edge);
    // A way cannot simply be taken out for the old edge, because another edge may share it, so the
    // ways are gathered anew.
    forgetEdgeWays();
    touchedEdges.insert(c.edge.id);
    touchedNodes.insert(c.edge.from);
    touchedNodes.insert(c.edge.to);
    // Only ends the edge has left altogether count: from A to B changed to A to C gives B, while
    // turning the edge round gives none.
    for (const QUuid& end : {old.from, old.to}) {
        if (end != c.edge.from && end != c.edge.to)
            formerEdgeEnds.insert(end);
    }
    return std::nullopt;
}

Refusal EditSession::disconnect(const BoardCommand::Disconnect& c)
{
    // Each edge is looked up after the one before it is gone, so positions are current. An unknown
    // id refuses the command with the earlier removals already made, until rollback.
    for (const QUuid& id : c.ids) {
        const std::optional<qsizetype> at = findEdge(id);
        if (!at)
            return BoardError::edgeNotFound(id);
        const BoardEdge edge = m_board.edges.at(*at);
        edges.removeAt(*at);
        lookup.edgesRemovedAt({*at}, {edge});
        forgetEdgeWays();
        touchedEdges.insert(id);
        if (findNode(edge.from))
            touchedNodes.insert(edge.from);
        if (findNode(edge.to))
            touchedNodes.insert(edge.to);
    }
    return std::nullopt;
}

Refusal EditSession::arrange(const BoardCommand::Arrange& c)
{
    const std::optional<qsizetype> at = findNode(c.frameID);
    if (!at)
        return BoardError::nodeNotFound(c.frameID);
    if (m_board.nodes.at(*at).kind != NodeKind::frame)
        return BoardError::notAFrame(c.frameID);
    BoardNode& frame = nodes.edit(*at);
    frame.props.insert(QStringLiteral("layout"), toString(c.layout));
    // A layout without a mode must also clear the key, or the mode of the former layout would
    // remain.
    if (const std::optional<BoardMode> mode = boardMode(c.layout))
        frame.props.insert(QStringLiteral("mode"), toString(*mode));
    else
        frame.props.remove(u"mode");
    frame.props.remove(u"laneSizes");
    frame.props.remove(u"stepSizes");
    touchedNodes.insert(c.frameID);
    return std::nullopt;
}

Refusal EditSession::bringToFront(const BoardCommand::BringToFront& c)
{
    const std::optional<qsizetype> at = findNode(c.id);
    if (!at)
        return BoardError::nodeNotFound(c.id);
    BoardNode node = m_board.nodes.at(*at);
    nodes.removeAt(*at);
    nodes.append(std::move(node));
    // Nodes after the old place have all moved up by one, so the node positions are dropped. Edge
    // lookups hold edge positions and node ids, which this leaves alone.
    lookup.invalidate();
    touchedNodes.insert(c.id);
    return std::nullopt;
}

Refusal EditSession::pin(const BoardCommand::Pin& c)
{
    for (const QUuid& id : c.ids) {
        const std::optional<qsizetype> at = findNode(id);
        if (!at)
            return BoardError::nodeNotFound(id);
        nodes.edit(*at).pinned = c.pinned;
        touchedNodes.insert(id);
    }
    return std::nullopt;
}

} // namespace wexly::edit
