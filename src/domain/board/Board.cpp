// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/RenderOrder.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>

#include <algorithm>

namespace wexly {

// Answers questions about a board's nodes, edges and databases: lookup, ancestry, drawing order
// and bounds, plus hashing. Parent links are plain ids that may dangle or form loops, so each walk
// along them has a step limit or a set of visited nodes. Several queries come in two versions, one
// that searches the board and one that uses an Index from makeIndex(). An Index is a snapshot of
// positions and ids, so it must be rebuilt when the nodes or edges it describes change.
size_t qHash(const Viewport& viewport, size_t seed) noexcept
{
    // Negative zero equals zero in a comparison but has other bits, so both are hashed as 0.0.
    const auto zeroed = [](double v) { return v == 0 ? 0.0 : v; };
    return qHashMulti(seed, zeroed(viewport.offsetX), zeroed(viewport.offsetY), zeroed(viewport.scale));
}

// The lists are hashed in order, so the same nodes in another order generally give another hash.
size_t qHash(const Board& board, size_t seed) noexcept
{
    seed = qHashMulti(seed, board.id, board.name, int(board.kind));
    seed = qHashRange(board.nodes.cbegin(), board.nodes.cend(), seed);
    seed = qHashRange(board.edges.cbegin(), board.edges.cend(), seed);
    seed = qHashRange(board.databases.cbegin(), board.databases.cend(), seed);
    seed = qHashRange(board.comments.cbegin(), board.comments.cend(), seed);
    return qHashMulti(seed, board.version, board.viewport, board.createdAt);
}

Size Board::minimumSize(NodeKind kind)
{
    switch (kind) {
    case NodeKind::text:
        return {8, 14};
    case NodeKind::shape:
        return {2, 2};
    case NodeKind::database:
        return {540, 280};
    default:
        return {40, 32};
    }
}

// The pointer leads into the node list and must not be kept across a change to it.
const BoardNode* Board::node(const QUuid& id) const
{
    const qsizetype i = nodes.position(id);
    return i < 0 ? nullptr : &nodes.at(i);
}

std::optional<qsizetype> Board::index(const QUuid& id) const
{
    const qsizetype i = nodes.position(id);
    return i < 0 ? std::nullopt : std::optional<qsizetype>(i);
}

const BoardDatabase* Board::database(const QUuid& id) const
{
    for (const BoardDatabase& db : databases) {
        if (db.id == id)
            return &db;
    }
    return nullptr;
}

// An unknown id is nobody else's. A last edit by a human makes the node someone else's even if
// this session placed it; otherwise the author decides, and without a session every existing node
// counts as someone else's.
bool Board::isOthers(const QUuid& id, const std::optional<QUuid>& session) const
{
    const BoardNode* found = node(id);
    if (!found)
        return false;
    // A node this session placed stays its own when another session edited it last.
    if (found->editedBy && !found->editedBy->isAgent())
        return true;
    const Author::Agent* agent = found->author.asAgent();
    return !agent || !session || agent->sessionID != *session;
}

QList<BoardNode> Board::children(const QUuid& of) const
{
    QList<BoardNode> result;
    for (const BoardNode& n : nodes) {
        if (n.parent == of)
            result.append(n);
    }
    return result;
}

// Walks breadth first and copies the nodes found. Only frames are opened, so a node whose parent
// is not a frame is left out unless that parent is the starting node itself.
QList<BoardNode> Board::descendants(const QUuid& of) const
{
    // Child positions per parent id, gathered in one pass instead of a scan per level.
    IdMap<QList<qsizetype>> childPositions;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parent)
            childPositions[*nodes[i].parent].append(i);
    }
    QList<BoardNode> result;
    // Marks positions rather than ids, so two nodes sharing an id are both returned, each once,
    // while expanded keeps their children from being queued twice.
    QList<bool> seen(nodes.size(), false);
    // The starting node never counts as its own descendant, even inside a loop.
    IdSet expanded{of};
    QList<qsizetype> work = childPositions.value(of);
    // The list grows during the loop, so the size is read anew each time and an index is used
    // instead of an iterator.
    for (qsizetype next = 0; next < work.size(); ++next) {
        const qsizetype p = work[next];
        if (seen[p] || nodes[p].id == of)
            continue;
        seen[p] = true;
        const BoardNode& n = nodes[p];
        result.append(n);
        if (n.kind == NodeKind::frame && !expanded.contains(n.id)) {
            expanded.insert(n.id);
            work.append(childPositions.value(n.id));
        }
    }
    return result;
}

// Counts parent links, up to maximumDepth, which also ends a loop. A link to a node that does not
// exist still counts: a node whose parent is missing has depth 1, and an unknown id has depth 0.
int Board::depth(const QUuid& of) const
{
    const BoardNode* n = node(of);
    int count = 0;
    std::optional<QUuid> parent = n ? n->parent : std::nullopt;
    while (parent && count < maximumDepth) {
        ++count;
        const BoardNode* p = node(*parent);
        if (!p)
            break;
        parent = p->parent;
    }
    return count;
}

bool Board::isPinned(const QUuid& id) const
{
    const BoardNode* n = node(id);
    // Starts with the node itself, so at most pinnedAncestorLimit ancestors are looked at after
    // it. A pin further up is not noticed, and a loop without a pin ends at the limit.
    for (int examined = 0; n && examined <= pinnedAncestorLimit; ++examined) {
        if (n->pinned)
            return true;
        if (!n->parent)
            return false;
        n = node(*n->parent);
    }
    return false;
}

Board::Index Board::makeIndex() const
{
    Index index;
    index.position.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const BoardNode& n = nodes[i];
        index.position.insert(n.id, i);
        if (n.parent)
            index.childIDs[*n.parent].append(n.id);
    }
    indexEdges(index);
    return index;
}

// Rebuilds the edge table alone, so an existing index can be brought up to date after an edge
// change if the nodes have stayed put.
void Board::indexEdges(Index& index) const
{
    index.edgesAt.clear();
    index.edgesAt.reserve(std::min(nodes.size(), 2 * edges.size())); // growing rehashes every entry
    constexpr qsizetype ahead = 8;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        // Asks for the table slots of the edge eight places ahead, so that they may be in the
        // cache when its turn comes. This affects speed only; the last eight edges have nothing
        // left to fetch.
        if (i + ahead < edges.size()) {
            index.edgesAt.prefetch(edges[i + ahead].from);
            index.edgesAt.prefetch(edges[i + ahead].to);
        }
        const BoardEdge& e = edges[i];
        index.edgesAt[e.from].append(i);
        // An edge from a node to itself is listed once, not twice, under that node.
        if (e.to != e.from)
            index.edgesAt[e.to].append(i);
    }
}

QList<BoardNode> Board::children(const QUuid& of, const Index& index) const
{
    QList<BoardNode> result;
    for (const BoardNode* child : childNodes(of, index))
        result.append(*child);
    return result;
}

// Pointers lead into this board's nodes and end with the next change to that list. Children
// without a known position are skipped, so the result can be shorter than the reserved size.
QList<const BoardNode*> Board::childNodes(const QUuid& of, const Index& index) const
{
    QList<const BoardNode*> result;
    const auto it = index.childIDs.constFind(of);
    if (it == index.childIDs.cend())
        return result;
    result.reserve(it->size());
    for (const QUuid& child : *it) {
        const auto position = index.position.constFind(child);
        if (position != index.position.cend())
            result.append(&nodes[*position]);
    }
    return result;
}

// Unlike descendants(), this opens nodes of every kind, not just frames, and returns each id once.
// The starting id is marked as seen at the outset, so a loop back to it adds nothing.
QList<QUuid> Board::descendantIDs(const QUuid& of, const Index& index) const
{
    QList<QUuid> result;
    IdSet seen{of};
    QList<QUuid> work = index.childIDs.value(of);
    for (qsizetype next = 0; next < work.size(); ++next) {
        const QUuid id = work[next];
        if (seen.contains(id))
            continue;
        seen.insert(id);
        result.append(id);
        const auto it = index.childIDs.constFind(id);
        if (it != index.childIDs.cend())
            work.append(*it);
    }
    return result;
}

// Gives the same count as depth() without an index, dangling parents included, but with table
// lookups instead of searches.
int Board::depth(const QUuid& of, const Index& index) const
{
    const auto start = index.position.constFind(of);
    if (start == index.position.cend())
        return 0;
    int count = 0;
    std::optional<QUuid> parent = nodes[*start].parent;
    while (parent && count < maximumDepth) {
        ++count;
        const auto p = index.position.constFind(*parent);
        if (p == index.position.cend())
            break;
        parent = nodes[*p].parent;
    }
    return count;
}

namespace {

// Frames first by depth; `parentOf` answers a node's parent by id (first occurrence), or
// nothing when no node has that id.
template <typename ParentOf>
QList<qsizetype> orderedPositions(const NodeList& nodes, const ParentOf& parentOf)
{
    constexpr int maximumDepth = Board::maximumDepth;
    // Remembers depths by id, so frames that share an id all get the depth of the one met first.
    IdMap<int> depths;
    const auto depthOf = [&](const BoardNode& frame) {
        if (const auto known = depths.constFind(frame.id); known != depths.cend())
            return *known;
        int count = 0;
        std::optional<QUuid> parent = frame.parent;
        while (parent && count < maximumDepth) {
            ++count;
            // Two levels of optional: an empty outer one means that no node has this id and ends
            // the walk, an empty inner one means the node exists but has no parent.
            const std::optional<std::optional<QUuid>> p = parentOf(*parent);
            if (!p)
                break;
            parent = *p;
        }
        depths.insert(frame.id, count);
        return count;
    };

    struct Entry {
        int depth;
        qsizetype position;
    };
    QList<Entry> frames;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].kind == NodeKind::frame)
            frames.append({depthOf(nodes[i]), i});
    }
    // std::sort does not keep the order of equal elements, so frames of equal depth are separated
    // by position. With a note at 0, an inner frame at 1 and its outer frame at 2, the result is
    // 2, 1, 0.
    std::sort(frames.begin(), frames.end(), [](const Entry& a, const Entry& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.position < b.position;
    });

    QList<qsizetype> result;
    result.reserve(nodes.size());
    for (const Entry& e : frames)
        result.append(e.position);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].kind != NodeKind::frame)
            result.append(i);
    }
    return result;
}

} // namespace

// Builds its own parent table in one pass; the overload below serves callers that already hold a
// position table.
QList<qsizetype> renderOrderPositions(const Board& board)
{
    const NodeList& nodes = board.nodes;
    // Parent table with the first occurrence of each id.
    IdMap<std::optional<QUuid>> parents;
    parents.reserve(nodes.size());
    for (const BoardNode& n : nodes)
        if (!parents.contains(n.id))
            parents.insert(n.id, n.parent);
    return orderedPositions(nodes, [&](const QUuid& id) -> std::optional<std::optional<QUuid>> {
        const auto p = parents.constFind(id);
        if (p == parents.cend())
            return std::nullopt;
        return *p;
    });
}

// The positions must belong to this board's current nodes, since they are used as list indexes
// without a further check.
QList<qsizetype> renderOrderPositions(const Board& board, const IdMap<qsizetype>& firstPositions)
{
    const NodeList& nodes = board.nodes;
    return orderedPositions(nodes, [&](const QUuid& id) -> std::optional<std::optional<QUuid>> {
        const auto p = firstPositions.constFind(id);
        if (p == firstPositions.cend())
            return std::nullopt;
        return nodes.at(*p).parent;
    });
}

QList<BoardNode> Board::nodesInRenderOrder() const
{
    QList<BoardNode> result;
    result.reserve(nodes.size());
    for (const qsizetype p : renderOrderPositions(*this))
        result.append(nodes[p]);
    return result;
}

std::optional<Rect> Board::contentBounds() const
{
    std::optional<Rect> bounds;
    // The first frame becomes the starting rectangle, since uniting with a default one could pull
    // in an area that no node covers. A board without nodes gives nothing.
    for (const BoardNode& n : nodes)
        bounds = bounds ? bounds->united(n.frame) : n.frame;
    return bounds;
}

std::optional<Rect> Board::bounds(const QList<QUuid>& ids) const
{
    // A set keeps this to one pass over the nodes. Repeated ids change nothing, unknown ones are
    // ignored, and if none match the result is empty.
    const IdSet wanted(ids.cbegin(), ids.cend());
    std::optional<Rect> bounds;
    for (const BoardNode& n : nodes) {
        if (wanted.contains(n.id))
            bounds = bounds ? bounds->united(n.frame) : n.frame;
    }
    return bounds;
}

} // namespace wexly
