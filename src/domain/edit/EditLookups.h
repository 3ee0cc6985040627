// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lookups one batch keeps of the node and edge lists, and what it hands on to the next.

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditJournal.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <algorithm>
#include <memory>
#include <optional>

namespace wexly {

// What one batch leaves for the next: the index of the node list, which ids are repeated,
// and where the database nodes are; the same for the edge list. Each part is kept only
// while its list is the one it describes.
struct BoardEditCache {
    NodeList nodes; // shares the board's list; any other change of the list parts them
    Board::Index index;
    bool unique = true;
    QList<QUuid> databaseNodes;
    bool edgesIndexed = false;
    QList<BoardEdge> edges; // shares the board's edge list, as `nodes` does
    IdMap<qsizetype> edgePosition;
    IdTable<PositionList> edgesAt;
    bool edgesUnique = true;
    // Edge positions by id (and whether edge ids repeat) not made yet: the batch that needs
    // them makes them from `edges`. Most batches look up no edge by id.
    bool edgePositionsPending = false;
    // Every pin lay where its node puts it when the batch ended; `comments` shares the list
    // it was, so that any later change of the threads parts them.
    bool pinsSettled = false;
    QList<BoardComment> comments;
};

namespace edit {

// Lookups exact for one part of a board: the nodes in the trees of frames around some given
// nodes (see localLookups), with their children and the edges at them, and every database
// node of the board, in list order.
struct LocalLookups {
    Board::Index index;
    QList<QUuid> databaseNodes;
    // Where the database nodes outside the part are: every batch checks what they show.
    IdTable<qsizetype> outside;
};

// The lookups for the nodes with the given ids and everything a layout of the frames around
// them reads: each id's outermost frame with all it holds. None when the part holds more than
// `limit` nodes, or when the board is one the part cannot describe exactly (an id repeated,
// a parent that is no frame, a loop of parents); the whole board is indexed then.
std::optional<LocalLookups> localLookups(const Board& board, const QList<QUuid>& ids, qsizetype limit);

// The node index the last batch kept for this very node list, when its ids are unique
// (positions and children are then as a fresh index has them; its edge ends may be older),
// or else a fresh one built into `built`.
inline const Board::Index* keptNodeIndex(const Board& board)
{
    const std::shared_ptr<BoardEditCache>& kept = board.editMemo.cache;
    if (kept && kept->unique && kept->nodes.isSharedWith(board.nodes))
        return &kept->index;
    return nullptr;
}
inline const Board::Index& currentNodeIndex(const Board& board, Board::Index& built)
{
    if (const Board::Index* kept = keptNodeIndex(board))
        return *kept;
    built = board.makeIndex();
    return built;
}

// Hands an index just built from the board, whose nodes have since kept their places, ids,
// parents and kinds and whose edges are unchanged, to the next batch, so that it does not
// index the board again.
inline void keepNodeIndex(Board& board, Board::Index index)
{
    auto cache = std::make_shared<BoardEditCache>();
    cache->unique = index.position.size() == board.nodes.size();
    for (const BoardNode& node : std::as_const(board.nodes)) {
        if (node.kind == NodeKind::database)
            cache->databaseNodes.append(node.id);
    }
    // The edge ends were indexed with the nodes; positions by id are made when first asked.
    cache->edgePositionsPending = true;
    cache->edgesAt = index.edgesAt;
    cache->edges = board.edges;
    cache->edgesIndexed = true;
    cache->index = std::move(index);
    cache->nodes = board.nodes;
    board.editMemo.cache = std::move(cache);
}

// Indexes the whole board for the batches after, unless its lookups are kept already.
inline void keepLookups(Board& board)
{
    if (!keptNodeIndex(board))
        keepNodeIndex(board, board.makeIndex());
}

// While it lives, the kept index lets go of the node list, so that values written in place
// (not ids, parents, kinds or order, which the index holds) copy no node; it then holds the
// list again, and the next batch keeps its index.
class KeptNodesLetGo {
public:
    explicit KeptNodesLetGo(Board& board) : m_board(board)
    {
        BoardEditCache* kept = board.editMemo.cache.get();
        if (kept && board.editMemo.cache.use_count() == 1 && kept->nodes.isSharedWith(board.nodes)) {
            m_kept = kept;
            kept->nodes = {};
        }
    }
    ~KeptNodesLetGo()
    {
        if (m_kept)
            m_kept->nodes = m_board.nodes;
    }
    KeptNodesLetGo(const KeptNodesLetGo&) = delete;
    KeptNodesLetGo& operator=(const KeptNodesLetGo&) = delete;

private:
    Board& m_board;
    BoardEditCache* m_kept = nullptr;
};

// Node lookups of one batch: through the kept index while it matches the list (built on
// first use otherwise), so that a batch costs what it touches rather than the board's size.
class NodeLookup {
public:
    explicit NodeLookup(Board& board) : m_board(board)
    {
        std::shared_ptr<BoardEditCache>& kept = board.editMemo.cache;
        if (kept && kept.use_count() == 1 && kept->nodes.isSharedWith(board.nodes)) {
            m_index = std::move(kept->index);
            m_indexed = true;
            m_unique = kept->unique;
            m_databaseNodes = std::move(kept->databaseNodes);
            m_pinsSettled = kept->pinsSettled && kept->comments.constData() == board.comments.constData() &&
                            kept->comments.size() == board.comments.size();
        }
        if (kept && kept.use_count() == 1 && kept->edgesIndexed && kept->edges.size() == board.edges.size() &&
            kept->edges.constData() == board.edges.constData()) {
            m_edgePosition = std::move(kept->edgePosition);
            m_edgesAt = std::move(kept->edgesAt);
            m_edgesUnique = kept->edgesUnique;
            m_edgePositionsPending = kept->edgePositionsPending;
            m_edgesKnown = true;
        }
        // Let go of the shared lists, so that the batch edits them in place.
        kept.reset();
    }

    // Starts from lookups exact for the part of the board the batch touches, when none were
    // kept: ids outside it are found by a scan, and any change of ids, order or parents
    // drops them for the whole board's. They are not handed on.
    void useLocal(LocalLookups local)
    {
        if (m_indexed || m_stale)
            return;
        m_index = std::move(local.index);
        m_databaseNodes = std::move(local.databaseNodes);
        m_outside = std::move(local.outside);
        m_indexed = true;
        m_unique = true;
        m_local = true;
    }

    // The first node with the id.
    std::optional<qsizetype> find(const QUuid& id)
    {
        // After a removal the index could not follow, the batch scans; it is built again only for layout.
        if (m_stale || !build())
            return firstPosition(m_board.nodes, id);
        const auto it = m_index.position.constFind(id);
        if (it != m_index.position.cend())
            return *it;
        if (!m_local)
            return std::nullopt;
        if (const auto outside = m_outside.constFind(id); outside != m_outside.cend())
            return *outside;
        return firstPosition(m_board.nodes, id);
    }

    // The index of the lists as they are now, built when it is not known.
    const Board::Index& index()
    {
        // Local lookups hold the edge ends of their part already.
        if (m_local)
            return m_index;
        build();
        m_stale = false;
        indexEdges();
        m_index.edgesAt = m_edgesAt;
        return m_index;
    }

    // The first edge with the id.
    std::optional<qsizetype> findEdge(const QUuid& id)
    {
        // After a removal the lookups could not follow, the batch scans, as for nodes.
        if (m_edgesStale)
            return firstPosition(m_board.edges, id);
        indexEdges();
        settleEdgePositions(m_board.edges.size());
        if (!m_edgesUnique)
            return firstPosition(m_board.edges, id);
        const auto it = m_edgePosition.constFind(id);
        if (it == m_edgePosition.cend())
            return std::nullopt;
        return *it;
    }

    // Positions of the edges at a node, ascending; nothing while positions are stale.
    std::optional<PositionList> edgesAt(const QUuid& node)
    {
        if (m_edgesStale)
            return std::nullopt;
        indexEdges();
        return m_edgesAt.value(node);
    }

    void edgeAppended(const BoardEdge& edge)
    {
        if (!m_edgesKnown || m_edgesStale)
            return;
        const qsizetype at = m_board.edges.size() - 1;
        settleEdgePositions(at); // the edges before this one
        if (m_edgePosition.contains(edge.id))
            m_edgesUnique = false;
        else
            m_edgePosition.insert(edge.id, at);
        m_edgesAt[edge.from].append(at);
        if (edge.to != edge.from)
            m_edgesAt[edge.to].append(at);
    }

    void edgeEndsChanged(qsizetype at, const BoardEdge& old, const BoardEdge& now)
    {
        if (!m_edgesKnown || m_edgesStale || (old.from == now.from && old.to == now.to))
            return;
        for (const QUuid& end : {old.from, old.to}) {
            const auto it = m_edgesAt.find(end);
            if (it != m_edgesAt.end()) {
                it->removeAll(at);
                if (it->isEmpty())
                    m_edgesAt.erase(it);
            }
        }
        for (const QUuid& end : {now.from, now.to}) {
            PositionList& list = m_edgesAt[end];
            const auto place = std::lower_bound(list.begin(), list.end(), at);
            if (place == list.end() || *place != at)
                list.insert(place, at);
        }
    }

    // The edges `gone`, which were at the positions (ascending, each once), are no longer in
    // the list: the edge lookups follow, or go stale when ids repeat.
    void edgesRemovedAt(const QList<qsizetype>& ascending, const QList<BoardEdge>& gone)
    {
        if (!m_edgesKnown || m_edgesStale || ascending.isEmpty())
            return;
        if (!m_edgesUnique) {
            m_edgesStale = true;
            return;
        }
        const qsizetype first = ascending.first();
        const auto shifted = [&](qsizetype old) {
            return old - (std::lower_bound(ascending.begin(), ascending.end(), old) - ascending.begin());
        };
        // The ends of every edge that left or moved: only their lists hold such positions.
        IdSet ends;
        for (const BoardEdge& edge : gone) {
            ends.insert(edge.from);
            ends.insert(edge.to);
            if (!m_edgePositionsPending)
                m_edgePosition.remove(edge.id);
        }
        for (qsizetype i = first; i < m_board.edges.size(); ++i) {
            const BoardEdge& edge = m_board.edges.at(i);
            ends.insert(edge.from);
            ends.insert(edge.to);
            if (!m_edgePositionsPending)
                m_edgePosition.insert(edge.id, i);
        }
        for (const IdKey& node : std::as_const(ends)) {
            const auto it = m_edgesAt.find(node);
            if (it == m_edgesAt.end())
                continue;
            PositionList kept;
            kept.reserve(it->size());
            for (const qsizetype p : std::as_const(*it)) {
                if (p < first)
                    kept.append(p);
                else if (!std::binary_search(ascending.begin(), ascending.end(), p))
                    kept.append(shifted(p));
            }
            if (kept.isEmpty())
                m_edgesAt.erase(it);
            else
                *it = std::move(kept);
        }
    }

    // The nodes `gone`, which were at the positions (ascending, each once), are no longer in
    // the list: the node index follows, or goes stale when ids repeat.
    void nodesRemovedAt(const QList<qsizetype>& ascending, const QList<BoardNode>& gone)
    {
        if (!m_indexed || m_stale || !m_unique || m_local || ascending.isEmpty()) {
            invalidate();
            return;
        }
        for (const BoardNode& node : gone) {
            m_index.position.erase(m_index.position.find(node.id));
            if (node.parent) {
                const auto it = m_index.childIDs.find(*node.parent);
                if (it != m_index.childIDs.end()) {
                    it->removeOne(node.id);
                    if (it->isEmpty())
                        m_index.childIDs.erase(it);
                }
            }
            if (node.kind == NodeKind::database)
                m_databaseNodes.removeOne(node.id);
        }
        for (qsizetype i = ascending.first(); i < m_board.nodes.size(); ++i)
            m_index.position.insert(std::as_const(m_board.nodes)[i].id, i);
    }

    void invalidateEdges()
    {
        m_edgesKnown = false;
        m_edgesStale = false;
        m_edgePositionsPending = false;
        m_edgePosition.clear();
        m_edgesAt.clear();
    }

    // Ids of the database nodes in list order, when known.
    std::optional<QList<QUuid>> databaseNodes() const
    {
        if (!m_indexed)
            return std::nullopt;
        if (m_local)
            return m_databaseNodes; // listed in list order

        QList<std::pair<qsizetype, QUuid>> ordered;
        for (const QUuid& id : m_databaseNodes)
            ordered.append({m_index.position.value(id), id});
        std::sort(ordered.begin(), ordered.end());
        QList<QUuid> ids;
        for (const auto& entry : std::as_const(ordered))
            ids.append(entry.second);
        return ids;
    }

    void appended(const BoardNode& node)
    {
        if (m_local) {
            invalidate();
            return;
        }
        if (!m_indexed)
            return;
        if (m_index.position.contains(node.id))
            m_unique = false;
        m_index.position.insert(node.id, m_board.nodes.size() - 1);
        if (node.parent)
            m_index.childIDs[*node.parent].append(node.id);
        if (node.kind == NodeKind::database)
            m_databaseNodes.append(node.id);
    }

    void parentChanged(const QUuid& id, qsizetype position, const std::optional<QUuid>& from,
                       const std::optional<QUuid>& to)
    {
        if (m_local && from != to) {
            invalidate();
            return;
        }
        if (!m_indexed || from == to)
            return;
        if (from) {
            const auto it = m_index.childIDs.find(*from);
            if (it != m_index.childIDs.end()) {
                it->removeOne(id);
                if (it->isEmpty())
                    m_index.childIDs.erase(it);
            }
        }
        if (to) {
            // Children are listed in list order.
            QList<QUuid>& siblings = m_index.childIDs[*to];
            qsizetype at = siblings.size();
            for (qsizetype i = 0; i < siblings.size(); ++i) {
                if (m_index.position.value(siblings[i]) > position) {
                    at = i;
                    break;
                }
            }
            siblings.insert(at, id);
        }
    }

    // After a removal or a reorder the positions are stale.
    void invalidate()
    {
        m_index = {};
        m_indexed = false;
        m_local = false;
        m_outside.clear();
        m_databaseNodes.clear();
        m_stale = true;
    }

    bool known() const { return m_indexed && !m_local; }

    // The index when it holds the list as it is now and its ids are unique (each position is
    // then the first with its id); none otherwise.
    const Board::Index* currentUniqueIndex() const
    {
        return m_indexed && !m_stale && m_unique && !m_local ? &m_index : nullptr;
    }
    // Whether the pins lay where their nodes put them when the batch began, on these very nodes
    // and threads: only the pins on nodes the batch touched can have moved.
    bool pinsSettled() const { return m_pinsSettled; }

    void keep()
    {
        if (!m_indexed || m_local)
            return;
        auto cache = std::make_shared<BoardEditCache>();
        cache->nodes = m_board.nodes;
        cache->index = std::move(m_index);
        cache->unique = m_unique;
        cache->databaseNodes = std::move(m_databaseNodes);
        // A batch ends with every pin settled.
        cache->pinsSettled = true;
        cache->comments = m_board.comments;
        m_indexed = false;
        if (m_edgesKnown && !m_edgesStale) {
            cache->edgesIndexed = true;
            cache->edges = m_board.edges;
            cache->edgePosition = std::move(m_edgePosition);
            cache->edgesAt = std::move(m_edgesAt);
            cache->edgesUnique = m_edgesUnique;
            cache->edgePositionsPending = m_edgePositionsPending;
            m_edgesKnown = false;
        }
        m_board.editMemo.cache = std::move(cache);
    }

private:
    // Builds the index when it is not known; whether it answers first-match lookups.
    bool build()
    {
        if (!m_indexed) {
            if (m_edgesKnown && !m_edgesStale) {
                // The kept edge ends still hold: only the nodes are indexed again.
                m_index = {};
                m_index.position.reserve(m_board.nodes.size());
                for (qsizetype i = 0; i < m_board.nodes.size(); ++i) {
                    const BoardNode& n = std::as_const(m_board.nodes)[i];
                    m_index.position.insert(n.id, i);
                    if (n.parent)
                        m_index.childIDs[*n.parent].append(n.id);
                }
                m_index.edgesAt = m_edgesAt;
            } else {
                m_index = m_board.makeIndex();
            }
            m_indexed = true;
            m_unique = m_index.position.size() == m_board.nodes.size();
            m_databaseNodes.clear();
            for (const BoardNode& node : std::as_const(m_board.nodes)) {
                if (node.kind == NodeKind::database)
                    m_databaseNodes.append(node.id);
            }
            // The new index holds the edge ends as they are now.
            if (!m_edgesKnown || m_edgesStale)
                takeEdgeEnds(m_index.edgesAt);
        }
        return m_unique;
    }

    // Builds the edge lookups when they are not known or stale; whether ids are unique.
    bool indexEdges()
    {
        if (!m_edgesKnown || m_edgesStale) {
            Board::Index ends;
            m_board.indexEdges(ends);
            takeEdgeEnds(std::move(ends.edgesAt));
        }
        return m_edgesUnique;
    }

    // Edge ends of the list as it is now, and the edge positions by id from the list.
    void takeEdgeEnds(IdTable<PositionList> ends)
    {
        m_edgesAt = std::move(ends);
        m_edgePosition.clear();
        m_edgePosition.reserve(m_board.edges.size());
        m_edgesUnique = true;
        for (qsizetype i = 0; i < m_board.edges.size(); ++i) {
            if (m_edgePosition.contains(m_board.edges.at(i).id))
                m_edgesUnique = false;
            else
                m_edgePosition.insert(m_board.edges.at(i).id, i);
        }
        m_edgesKnown = true;
        m_edgesStale = false;
        m_edgePositionsPending = false;
    }

    // Makes the pending edge positions from the first `count` edges, which are the list the
    // kept lookups describe.
    void settleEdgePositions(qsizetype count)
    {
        if (!m_edgePositionsPending)
            return;
        m_edgePositionsPending = false;
        m_edgePosition.clear();
        m_edgePosition.reserve(count);
        m_edgesUnique = true;
        for (qsizetype i = 0; i < count; ++i) {
            if (m_edgePosition.contains(m_board.edges.at(i).id))
                m_edgesUnique = false;
            else
                m_edgePosition.insert(m_board.edges.at(i).id, i);
        }
    }

    Board& m_board;
    Board::Index m_index;
    bool m_indexed = false;
    bool m_stale = false;
    bool m_unique = true;
    bool m_pinsSettled = false;
    bool m_local = false; // the index describes a part of the board only
    IdTable<qsizetype> m_outside;
    QList<QUuid> m_databaseNodes;
    // Edges: id to first position, and positions by end node.
    IdMap<qsizetype> m_edgePosition;
    IdTable<PositionList> m_edgesAt;
    bool m_edgesKnown = false;
    bool m_edgesStale = false;
    bool m_edgesUnique = true;
    bool m_edgePositionsPending = false;
};

} // namespace edit
} // namespace wexly
