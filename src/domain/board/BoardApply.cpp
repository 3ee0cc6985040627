// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/Activity.h"
#include "board/Board.h"
#include "board/BoardCommand.h"
#include "board/BoardError.h"
#include "comments/BoardCommentPoints.h"
#include "core/Expected.h"
#include "core/Overloaded.h"
#include "database/DatabaseError.h"
#include "layout/BoardMode.h"
#include "layout/BoardRefit.h"
#include "layout/BoardRelayout.h"
#include "layout/LayoutEngine.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Applies a batch of editing commands to a board in place, all or nothing, and returns an Activity
// with the values before and after of what the batch touched. EditSession runs the commands one by
// one: list changes go through a Journal, which can undo them in reverse, and NodeLookup is told
// of the same changes so that its positions keep matching the lists. The commands also collect
// touched ids, from which Board::apply afterwards works out the frames to lay out and the contents
// of the Activity. The version and the time stamps change only after the last check that can
// refuse. Lookups pass from one batch to the next through BoardEditCache.
const QString databaseExists = QStringLiteral("DBのIDが既にあります");
const QString databaseMissing = QStringLiteral("DBが見つかりません");
const QString databasePinned = QStringLiteral("このDBの表示は固定されています。先に固定を解除してください");
const QString databaseReferenceMissing = QStringLiteral("DBの参照先が見つかりません");

// Refusals the closed set of board errors has no case for; they travel as messages.
const QString versionExhausted = QStringLiteral("ボードの版をこれ以上上げられません");
const QString nonFiniteFrame = QStringLiteral("位置または大きさが有限の数ではありません");

// Changes of one list, recorded so that a refused batch can be taken back in place. The
// board is edited directly instead of on a full copy, so a batch costs what it touches.
template <typename T>
class Journal {
public:
    // Keeps a reference to the board's own list, so the list must outlive the journal. Adding or
    // removing elements behind the journal's back during the batch would shift the positions that
    // rollback relies on.
    explicit Journal(QList<T>& list) : m_list(list) {}

    const QList<T>& list() const { return m_list; }

    // The element at a position, to be changed in place.
    T& edit(qsizetype i)
    {
        // Read through `at`, which does not detach the list. The old value is copied twice, into
        // the originals and into the step, before the caller gets a reference it can write
        // through.
        const T& old = m_list.at(i);
        remember(old.id, old);
        m_steps.append({Step::replaced, i, old});
        return m_list[i];
    }
    void append(T value)
    {
        // An empty original means that the id did not exist before the batch. The check keeps an
        // earlier entry: an element removed and appended again in one batch still has its value
        // from before the batch.
        if (!m_originals.contains(value.id))
            m_originals.insert(value.id, std::nullopt);
        m_steps.append({Step::appended, m_list.size(), {}});
        m_list.append(std::move(value));
    }
    void removeAt(qsizetype i)
    {
        // `old` refers into the list, so both copies have to be made before the element is
        // removed.
        const T& old = m_list.at(i);
        remember(old.id, old);
        m_steps.append({Step::removed, i, old});
        m_list.removeAt(i);
    }

    // Undoes the steps from last to first, so that each recorded position is met by the list as it
    // was right after that step. With [A, B, C], bringing B to the front records "removed at 1"
    // and "appended", leaving [A, C, B]; going back drops the last element and inserts B at 1,
    // which gives [A, B, C] again.
    void rollback()
    {
        for (qsizetype s = m_steps.size() - 1; s >= 0; --s) {
            Step& step = m_steps[s];
            switch (step.kind) {
            case Step::replaced:
                m_list[step.position] = std::move(step.value);
                break;
            case Step::appended:
                m_list.removeLast();
                break;
            case Step::removed:
                m_list.insert(step.position, std::move(step.value));
                break;
            }
        }
        m_steps.clear();
        m_originals.clear();
    }

    // The value an id had before the batch, given its value now (null when absent now).
    std::optional<T> before(const QUuid& id, const T* now) const
    {
        // A recorded entry wins over `now`, even when it is empty (the id was created in this
        // batch). Without an entry the journal has seen no change, so the present value is also
        // the old one.
        if (const auto it = m_originals.constFind(id); it != m_originals.cend())
            return *it;
        return now ? std::optional<T>(*now) : std::nullopt;
    }
    bool changed(const QUuid& id) const { return m_originals.contains(id); }

private:
    // One undoable change. `value` is the old element for replaced and removed; for appended it
    // stays empty, since undoing needs no more than dropping the last element.
    struct Step {
        enum Kind { replaced, appended, removed } kind;
        qsizetype position;
        T value;
    };

    void remember(const QUuid& id, const T& value)
    {
        if (!m_originals.contains(id))
            m_originals.insert(id, value);
    }

    QList<T>& m_list;
    QList<Step> m_steps;
    QHash<QUuid, std::optional<T>> m_originals; // the first change of an id wins
};

// Scans from the front and returns the first match, or nothing. Used for databases, which have no
// index, and for nodes and edges whenever the kept positions cannot answer.
template <typename T>
std::optional<qsizetype> firstPosition(const QList<T>& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace

// What one batch leaves for the next: the index of the node list, which ids are repeated,
// and where the database nodes are; the same for the edge list. Each part is kept only
// while its list is the one it describes.
struct BoardEditCache {
    // Being an implicitly shared copy, it points at the same buffer as the board's list until
    // someone writes to the board's list, which then detaches to another buffer. Comparing size
    // and buffer address is therefore enough to tell whether the index still fits, without looking
    // at the elements. Holding the copy also keeps that address from being reused.
    QList<BoardNode> nodes; // shares the board's list; any other change of the list parts them
    Board::Index index;
    // False when an id occurs more than once. The index then holds the later position, while
    // lookups promise the first one, so `find` has to scan instead.
    bool unique = true;
    QList<QUuid> databaseNodes;
    bool edgesIndexed = false;
    QList<BoardEdge> edges; // shares the board's edge list, as `nodes` does
    QHash<QUuid, qsizetype> edgePosition;
    QHash<QUuid, QList<qsizetype>> edgesAt;
    bool edgesUnique = true;
};

namespace {

// Node lookups of one batch: through the kept index while it matches the list (built on
// first use otherwise), so that a batch costs what it touches rather than the board's size.
class NodeLookup {
public:
    // Takes over the lookups of the previous batch if they still describe the board. Nodes and
    // edges are tested separately, so a change to the edges alone does not cost the node index.
    explicit NodeLookup(Board& board) : m_board(board)
    {
        std::shared_ptr<BoardEditCache>& kept = board.editMemo.cache;
        // Copies of a board share the cache pointer. A use count of 1 shows that no other board
        // holds this cache, so its tables can be moved out without emptying them for someone else.
        if (kept && kept.use_count() == 1 && kept->nodes.size() == board.nodes.size() &&
            kept->nodes.constData() == board.nodes.constData()) {
            m_index = std::move(kept->index);
            m_indexed = true;
            m_unique = kept->unique;
            m_databaseNodes = std::move(kept->databaseNodes);
        }
        if (kept && kept.use_count() == 1 && kept->edgesIndexed && kept->edges.size() == board.edges.size() &&
            kept->edges.constData() == board.edges.constData()) {
            m_edgePosition = std::move(kept->edgePosition);
            m_edgesAt = std::move(kept->edgesAt);
            m_edgesUnique = kept->edgesUnique;
            m_edgesKnown = true;
        }
        // Let go of the shared lists, so that the batch edits them in place.
        kept.reset();
    }

    // The first node with the id.
    std::optional<qsizetype> find(const QUuid& id)
    {
        // After a removal the batch scans; the index is built again only for layout.
        if (m_stale || !build())
            return firstPosition(m_board.nodes, id);
        // Reached only when the ids are unique, so the later position stored by the index is also
        // the first one.
        const auto it = m_index.position.constFind(id);
        if (it == m_index.position.cend())
            return std::nullopt;
        // Positions stay right through in-place edits and appends. A removal or reorder calls
        // `invalidate`, after which this line is not reached until `index` has built the table
        // again.
        return *it;
    }

    // The index of the lists as they are now, built when it is not known.
    const Board::Index& index()
    {
        // Unlike `find`, this builds the index again even after a removal and clears the stale
        // mark, so later lookups in the batch are fast again. The reference returned is to the
        // member itself: appends and parent changes show through it, and `invalidate` empties it.
        build();
        m_stale = false;
        indexEdges();
        // The edge ends are kept up to date in `m_edgesAt`, not in the index, so they are copied
        // in here for callers that read them from the index.
        m_index.edgesAt = m_edgesAt;
        return m_index;
    }

    // The first edge with the id.
    std::optional<qsizetype> findEdge(const QUuid& id)
    {
        // After a removal the batch scans, as for nodes.
        if (m_edgesStale || !indexEdges())
            return firstPosition(m_board.edges, id);
        const auto it = m_edgePosition.constFind(id);
        if (it == m_edgePosition.cend())
            return std::nullopt;
        return *it;
    }

    // Positions of the edges at a node, ascending; nothing while positions are stale.
    std::optional<QList<qsizetype>> edgesAt(const QUuid& node)
    {
        // An empty optional tells the caller to scan the edges itself; an empty list means that
        // the node has no edges.
        if (m_edgesStale)
            return std::nullopt;
        indexEdges();
        return m_edgesAt.value(node);
    }

    // Has to be called after the edge is in the list, because its position is taken from the list
    // size. Does nothing while the lookups are unknown or stale, as the next build reads the whole
    // list anyway.
    void edgeAppended(const BoardEdge& edge)
    {
        if (!m_edgesKnown || m_edgesStale)
            return;
        const qsizetype at = m_board.edges.size() - 1;
        // The position of an earlier edge with the same id is kept, since lookups answer with the
        // first match.
        if (m_edgePosition.contains(edge.id))
            m_edgesUnique = false;
        else
            m_edgePosition.insert(edge.id, at);
        // The new position is the highest so far, so appending keeps the lists ascending. An edge
        // from a node to itself is listed once.
        m_edgesAt[edge.from].append(at);
        if (edge.to != edge.from)
            m_edgesAt[edge.to].append(at);
    }

    // Moves one edge position from the lists of its old ends to those of its new ends. It works
    // for an edge that stays at its place in the list; nothing is done when both ends are
    // unchanged.
    void edgeEndsChanged(qsizetype at, const BoardEdge& old, const BoardEdge& now)
    {
        if (!m_edgesKnown || m_edgesStale || (old.from == now.from && old.to == now.to))
            return;
        for (const QUuid& end : {old.from, old.to}) {
            const auto it = m_edgesAt.find(end);
            if (it != m_edgesAt.end()) {
                it->removeAll(at);
                // Nodes without edges have no entry, just as in a freshly built table.
                if (it->isEmpty())
                    m_edgesAt.erase(it);
            }
        }
        for (const QUuid& end : {now.from, now.to}) {
            QList<qsizetype>& list = m_edgesAt[end];
            // Inserts in ascending order: position 4 goes into [1, 6] as [1, 4, 6]. The test for
            // an equal element keeps a self-edge, whose two ends are the same node, from being
            // listed twice.
            const auto place = std::lower_bound(list.begin(), list.end(), at);
            if (place == list.end() || *place != at)
                list.insert(place, at);
        }
    }

    // After an edge removal the edge positions are stale.
    void edgesRemoved() { m_edgesStale = true; }

    // Forgets the edge lookups altogether, so the next use builds them from the list. This differs
    // from `edgesRemoved`, which makes `findEdge` scan instead of rebuilding after each removal.
    void invalidateEdges()
    {
        m_edgesKnown = false;
        m_edgesStale = false;
        m_edgePosition.clear();
        m_edgesAt.clear();
    }

    // Ids of the database nodes in list order, when known.
    std::optional<QList<QUuid>> databaseNodes() const
    {
        if (!m_indexed)
            return std::nullopt;
        // Ids are gathered in the order they were indexed or added and then sorted by position, so
        // that checks run in the same order as a scan of the list would give.
        QList<std::pair<qsizetype, QUuid>> ordered;
        for (const QUuid& id : m_databaseNodes)
            ordered.append({m_index.position.value(id), id});
        std::sort(ordered.begin(), ordered.end());
        QList<QUuid> ids;
        for (const auto& entry : std::as_const(ordered))
            ids.append(entry.second);
        return ids;
    }

    // Has to follow the append, since the position is the last one of the list. As the node is now
    // last, putting it at the end of its parent's children keeps them in list order.
    void appended(const BoardNode& node)
    {
        if (!m_indexed)
            return;
        // Tested before the insert, which overwrites the position of an equal id.
        if (m_index.position.contains(node.id))
            m_unique = false;
        m_index.position.insert(node.id, m_board.nodes.size() - 1);
        if (node.parent)
            m_index.childIDs[*node.parent].append(node.id);
        if (node.kind == NodeKind::database)
            m_databaseNodes.append(node.id);
    }

    // Keeps the child lists in step when a node changes its parent without moving in the node
    // list. `position` is the node's own place there and decides its rank among its new siblings.
    void parentChanged(const QUuid& id, qsizetype position, const std::optional<QUuid>& from,
                       const std::optional<QUuid>& to)
    {
        if (!m_indexed || from == to)
            return;
        if (from) {
            const auto it = m_index.childIDs.find(*from);
            if (it != m_index.childIDs.end()) {
                it->removeOne(id);
                // A parent without children has no entry in the index, so the emptied list goes
                // too.
                if (it->isEmpty())
                    m_index.childIDs.erase(it);
            }
        }
        if (to) {
            // Children are listed in list order.
            QList<QUuid>& siblings = m_index.childIDs[*to];
            // Starts from "at the end" and stops at the first sibling that lies later. For
            // siblings at positions 2 and 7, a node at 5 goes between them, at 1.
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
        // Drops the index rather than repairing it, since removing one node shifts each position
        // after it. The stale mark then makes `find` scan, so that deleting many nodes does not
        // rebuild the index for each of them.
        m_index = {};
        m_indexed = false;
        m_databaseNodes.clear();
        m_stale = true;
    }

    bool known() const { return m_indexed; }

    // Hands the lookups over to the board for the next batch. It belongs after the last write to
    // the nodes and edges: a later write would detach the board's list from the copy kept here,
    // and the next batch would find no match.
    void keep()
    {
        // After a removal or reorder with no layout following, there is no index to keep. The
        // board is then left without a cache and the next batch builds its own.
        if (!m_indexed)
            return;
        auto cache = std::make_shared<BoardEditCache>();
        cache->nodes = m_board.nodes;
        cache->index = std::move(m_index);
        cache->unique = m_unique;
        cache->databaseNodes = std::move(m_databaseNodes);
        m_indexed = false;
        // Stale edge positions are not handed on; the node part is kept without them.
        if (m_edgesKnown && !m_edgesStale) {
            cache->edgesIndexed = true;
            cache->edges = m_board.edges;
            cache->edgePosition = std::move(m_edgePosition);
            cache->edgesAt = std::move(m_edgesAt);
            cache->edgesUnique = m_edgesUnique;
            m_edgesKnown = false;
        }
        m_board.editMemo.cache = std::move(cache);
    }

private:
    // Builds the index when it is not known; whether it answers first-match lookups.
    bool build()
    {
        if (!m_indexed) {
            m_index = m_board.makeIndex();
            m_indexed = true;
            // Repeated ids share one entry, so fewer entries than nodes means a duplicate: 5 nodes
            // with 4 entries give false.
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
        // Builds only the edge part, so a batch that touches nothing but edges after a node
        // removal does not need the node index.
        if (!m_edgesKnown || m_edgesStale) {
            Board::Index ends;
            m_board.indexEdges(ends);
            takeEdgeEnds(std::move(ends.edgesAt));
        }
        return m_edgesUnique;
    }

    // Edge ends of the list as it is now, and the edge positions by id from the list.
    void takeEdgeEnds(QHash<QUuid, QList<qsizetype>> ends)
    {
        // Resets all edge state together: ends, first position by id, uniqueness and both flags. A
        // caller therefore gets either the old lookups or a complete new set.
        m_edgesAt = std::move(ends);
        m_edgePosition.clear();
        m_edgePosition.reserve(m_board.edges.size());
        m_edgesUnique = true;
        for (qsizetype i = 0; i < m_board.edges.size(); ++i) {
            if (m_edgePosition.contains(m_board.edges[i].id))
                m_edgesUnique = false;
            else
                m_edgePosition.insert(m_board.edges[i].id, i);
        }
        m_edgesKnown = true;
        m_edgesStale = false;
    }

    Board& m_board;
    Board::Index m_index;
    bool m_indexed = false;
    bool m_stale = false;
    bool m_unique = true;
    QList<QUuid> m_databaseNodes;
    // Edges: id to first position, and positions by end node.
    QHash<QUuid, qsizetype> m_edgePosition;
    QHash<QUuid, QList<qsizetype>> m_edgesAt;
    bool m_edgesKnown = false;
    bool m_edgesStale = false;
    bool m_edgesUnique = true;
};

using Refusal = std::optional<BoardError>;

// One batch on the board itself, with the journals that can take it back.
class EditSession {
public:
    // Constructing `lookup` releases the cached copies of the lists, which has to happen before
    // the first edit: a list still shared would be copied whole on its first write.
    explicit EditSession(Board& board)
        : m_board(board), lookup(board), nodes(board.nodes), edges(board.edges), databases(board.databases)
    {
    }

    // Dispatches on the command's type. An empty result means that the command was carried out; a
    // refusal may leave the command half done, and the caller has to call `rollback`.
    Refusal run(const BoardCommand& command, const Author& author)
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

    // Lookups are dropped first because they describe the lists as edited. The journals cover
    // different lists, so the order among them does not matter. The session is of no further use
    // afterwards, as its touched sets are not cleared.
    void rollback()
    {
        lookup.invalidate();
        lookup.invalidateEdges();
        nodes.rollback();
        edges.rollback();
        databases.rollback();
    }

    std::optional<qsizetype> findNode(const QUuid& id) { return lookup.find(id); }
    std::optional<qsizetype> findEdge(const QUuid& id) { return lookup.findEdge(id); }

    Board& m_board;
    NodeLookup lookup;
    Journal<BoardNode> nodes;
    Journal<BoardEdge> edges;
    Journal<BoardDatabase> databases;
    QSet<QUuid> touchedNodes;
    QSet<QUuid> touchedEdges;
    QSet<QUuid> touchedDatabases;

private:
    Refusal createDatabase(const BoardCommand::CreateDatabase& c)
    {
        // The refusals come before the append, so a database with a known id or an invalid content
        // does not enter the list.
        if (firstPosition(m_board.databases, c.database.id))
            return BoardError::database(databaseExists);
        if (const auto valid = c.database.validate(); !valid)
            return BoardError::database(valid.error());
        databases.append(c.database);
        touchedDatabases.insert(c.database.id);
        return std::nullopt;
    }

    Refusal editDatabase(const BoardCommand::EditDatabase& c, const Author& author)
    {
        const std::optional<qsizetype> at = firstPosition(m_board.databases, c.id);
        if (!at)
            return BoardError::database(databaseMissing);
        // A database counts as pinned as soon as one node showing it is pinned, be it itself or
        // through an ancestor. Other nodes showing the same database do not lift this.
        for (const BoardNode& node : std::as_const(m_board.nodes)) {
            if (node.databaseID() == c.id && m_board.isPinned(node.id))
                return BoardError::database(databasePinned);
        }
        // `edit` records the old database before the edits run on the element itself, so whatever
        // they have changed by the time one is refused is taken back with the batch.
        if (const auto applied = databases.edit(*at).apply(c.edits, author); !applied)
            return BoardError::database(applied.error());
        touchedDatabases.insert(c.id);
        return std::nullopt;
    }

    // The parent has to be on the board already, so within one batch a frame must be created
    // before its children. Whether a database node refers to an existing database is checked after
    // all commands, so those two may come in either order.
    Refusal create(const BoardCommand::Create& c)
    {
        if (findNode(c.node.id))
            return BoardError::duplicateNode(c.node.id);
        if (c.node.parent) {
            const std::optional<qsizetype> parent = findNode(*c.node.parent);
            if (!parent)
                return BoardError::nodeNotFound(*c.node.parent);
            if (m_board.nodes.at(*parent).kind != NodeKind::frame)
                return BoardError::notAFrame(*c.node.parent);
        }
        // The node is stored as measured, not as given. `appended` reads the stored node from the
        // end of the list and therefore comes second.
        nodes.append(measuredForCreate(c.node));
        lookup.appended(m_board.nodes.last());
        touchedNodes.insert(c.node.id);
        return std::nullopt;
    }

    // Whether `candidate` is nested under `ancestor` the way descendants are collected: its
    // chain of parents reaches `ancestor` through frames only.
    const BoardNode* nodeWith(const QUuid& id)
    {
        // The pointer leads into the board's list and holds until that list is next changed.
        const std::optional<qsizetype> at = findNode(id);
        return at ? &m_board.nodes.at(*at) : nullptr;
    }

    // Climbs from the candidate and compares each parent id with `ancestor` before asking for its
    // kind. For C in G in F, with F as ancestor, G is passed as a frame and F is found. A missing
    // parent or one that is no frame ends the climb with false, and `seen` ends it when parent
    // links form a loop.
    bool isNestedIn(const QUuid& candidate, const QUuid& ancestor)
    {
        QSet<QUuid> seen{candidate};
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

    // Changes the node in the order props, frame, refit, parent. A bad parent is noticed only
    // after the first three have been written, which is fine because `edit` has recorded the old
    // node and the refusal rolls the batch back.
    Refusal update(const BoardCommand::Update& c)
    {
        const std::optional<qsizetype> at = findNode(c.id);
        if (!at)
            return BoardError::nodeNotFound(c.id);
        BoardNode& node = nodes.edit(*at);
        // Captures text, props and size before anything is written, since the refit below compares
        // against them.
        const RefitBefore before{node.text(), node.props, {node.frame.width(), node.frame.height()}};

        if (c.props) {
            for (const auto& [key, value] : *c.props) {
                // A null value is the request to remove the key; keys that are not mentioned keep
                // their value.
                if (value.isNull())
                    node.props.remove(key);
                else
                    node.props.insert(key, value);
            }
        }
        if (c.frame) {
            const Size minimum = Board::minimumSize(node.kind);
            // The origin is taken as given, the size by its absolute value and no smaller than the
            // minimum: with a minimum width of 80, -120 becomes 120 and 30 becomes 80. A width
            // that is not a number passes through `std::max` unchanged and is left to the finite
            // check at the end of the batch.
            node.frame = Rect(c.frame->origin, {std::max(std::abs(c.frame->size.width), minimum.width),
                                                std::max(std::abs(c.frame->size.height), minimum.height)});
        }
        refitAfterUpdate(node, c.props, c.frame, before);

        // Two levels of optional: an absent outer value leaves the parent alone, a present but
        // empty one moves the node to the top level, and a full one names the new parent.
        if (c.parent) {
            const std::optional<QUuid> previous = node.parent;
            if (!*c.parent) {
                node.parent.reset();
                lookup.parentChanged(c.id, *at, previous, std::nullopt);
            } else {
                const QUuid parentID = **c.parent;
                const std::optional<qsizetype> parent = findNode(parentID);
                if (!parent)
                    return BoardError::nodeNotFound(parentID);
                // The parent must be a frame, must not be the node itself and must not lie inside
                // it; otherwise the parent links would form a loop. Putting F into its own
                // descendant G is refused here.
                if (m_board.nodes.at(*parent).kind != NodeKind::frame || parentID == c.id || isNestedIn(parentID, c.id))
                    return BoardError::notAFrame(parentID);
                node.parent = parentID;
                lookup.parentChanged(c.id, *at, previous, parentID);
            }
        }
        touchedNodes.insert(c.id);
        return std::nullopt;
    }

    // What deleting a frame takes with it: nested nodes, breadth-first, through frames only.
    QList<QUuid> nestedInFrame(const QUuid& frameID)
    {
        // Without a known index the board's own walk is used, so that a delete does not build an
        // index which its first removal would throw away.
        if (!lookup.known()) {
            QList<QUuid> ids;
            for (const BoardNode& nested : m_board.descendants(frameID))
                ids.append(nested.id);
            return ids;
        }
        const Board::Index& index = lookup.index();
        QList<QUuid> ids;
        QSet<QUuid> seen{frameID};
        QList<QUuid> work = index.childIDs.value(frameID);
        // Goes by index because `work` grows during the loop. `id` is a copy for the same reason:
        // appending may move the list's storage.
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

    // First collects the whole set, then removes it, since the nesting can no longer be read once
    // parents are gone. Each id is listed once, so naming a frame together with one of its
    // children works.
    Refusal remove(const BoardCommand::Delete& c)
    {
        QList<QUuid> removal;
        QSet<QUuid> listed;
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
        const QSet<QUuid> named(c.ids.cbegin(), c.ids.cend());
        QSet<QUuid> removed;
        // An id the command names itself must be found, or the batch is refused. One that came in
        // through nesting is skipped when it is absent.
        for (const QUuid& id : std::as_const(removal)) {
            if (const std::optional<qsizetype> at = findNode(id)) {
                nodes.removeAt(*at);
                lookup.invalidate();
                touchedNodes.insert(id);
                removed.insert(id);
            } else if (named.contains(id)) {
                return BoardError::nodeNotFound(id);
            }
        }
        if (removed.isEmpty())
            return std::nullopt;
        // Edges at a removed node go with it. Running from the back keeps the positions still to
        // be visited unchanged by a removal, and the id is noted before `removeAt` because `edge`
        // refers into the list.
        for (qsizetype i = m_board.edges.size() - 1; i >= 0; --i) {
            const BoardEdge& edge = m_board.edges.at(i);
            if (removed.contains(edge.from) || removed.contains(edge.to)) {
                touchedEdges.insert(edge.id);
                edges.removeAt(i);
                lookup.edgesRemoved();
            }
        }
        return std::nullopt;
    }

    // Both ends must be on the board, and an edge from a node to itself is allowed only for a
    // relationship.
    Refusal checkEnds(const BoardEdge& edge)
    {
        if (edge.from == edge.to && !edge.isRelationship())
            return BoardError::invalidEdge();
        if (!findNode(edge.from) || !findNode(edge.to))
            return BoardError::invalidEdge();
        return std::nullopt;
    }

    // Adding a connection that exists already succeeds without doing anything: the given edge is
    // not stored and nothing is touched, so a later command in the batch will not find its id. An
    // id already in use is refused before that comparison.
    Refusal connect(const BoardCommand::Connect& c)
    {
        const BoardEdge& edge = c.edge;
        if (Refusal ends = checkEnds(edge))
            return ends;
        if (findEdge(edge.id))
            return BoardError::duplicateNode(edge.id);
        // Same ends in the same direction and the same kind make two edges equal. Relationships
        // also compare the starting column, so two of them between the same nodes can stand side
        // by side when they start from different columns.
        const auto same = [&](const BoardEdge& existing) {
            return existing.from == edge.from && existing.to == edge.to && existing.kind == edge.kind &&
                   (!edge.isRelationship() || existing.fromColumn == edge.fromColumn);
        };
        // Looking at the edges of the starting node is enough, as an equal edge has to start
        // there. The scan below takes over while positions are stale.
        if (const std::optional<QList<qsizetype>> at = lookup.edgesAt(edge.from)) {
            for (const qsizetype p : *at) {
                if (same(m_board.edges.at(p)))
                    return std::nullopt;
            }
        } else {
            for (const BoardEdge& existing : m_board.edges) {
                if (same(existing))
                    return std::nullopt;
            }
        }
        edges.append(edge);
        lookup.edgeAppended(edge);
        touchedEdges.insert(edge.id);
        touchedNodes.insert(edge.from);
        touchedNodes.insert(edge.to);
        return std::nullopt;
    }

    Refusal updateEdge(const BoardCommand::UpdateEdge& c)
    {
        const std::optional<qsizetype> at = findEdge(c.edge.id);
        if (!at)
            return BoardError::edgeNotFound(c.edge.id);
        if (Refusal ends = checkEnds(c.edge))
            return ends;
        // A copy, since the next line overwrites the element and the lookup needs the old ends to
        // take the position out of their lists.
        const BoardEdge old = m_board.edges.at(*at);
        edges.edit(*at) = c.edge;
        lookup.edgeEndsChanged(*at, old, c.edge);
        touchedEdges.insert(c.edge.id);
        touchedNodes.insert(c.edge.from);
        touchedNodes.insert(c.edge.to);
        return std::nullopt;
    }

    Refusal disconnect(const BoardCommand::Disconnect& c)
    {
        for (const QUuid& id : c.ids) {
            const std::optional<qsizetype> at = findEdge(id);
            if (!at)
                return BoardError::edgeNotFound(id);
            // Copied because the ends are needed after the removal. With unique edge ids, naming
            // an id twice makes the second turn fail, and the batch with it.
            const BoardEdge edge = m_board.edges.at(*at);
            edges.removeAt(*at);
            lookup.edgesRemoved();
            touchedEdges.insert(id);
            if (findNode(edge.from))
                touchedNodes.insert(edge.from);
            if (findNode(edge.to))
                touchedNodes.insert(edge.to);
        }
        return std::nullopt;
    }

    // Changes only the frame's props. The children move later, when the layout passes pick up the
    // frame as a touched node.
    Refusal arrange(const BoardCommand::Arrange& c)
    {
        const std::optional<qsizetype> at = findNode(c.frameID);
        if (!at)
            return BoardError::nodeNotFound(c.frameID);
        if (m_board.nodes.at(*at).kind != NodeKind::frame)
            return BoardError::notAFrame(c.frameID);
        BoardNode& frame = nodes.edit(*at);
        frame.props.insert(QStringLiteral("layout"), toString(c.layout));
        if (const std::optional<BoardMode> mode = boardMode(c.layout))
            frame.props.insert(QStringLiteral("mode"), toString(*mode));
        else
            frame.props.remove(u"mode");
        // Lane and step sizes do not carry over to the newly chosen layout, even when it equals
        // the previous one.
        frame.props.remove(u"laneSizes");
        frame.props.remove(u"stepSizes");
        touchedNodes.insert(c.frameID);
        return std::nullopt;
    }

    // Later in the list is further to the front, so the node is moved to the end. Each node behind
    // its old place moves down by one, which is why the positions are invalidated.
    Refusal bringToFront(const BoardCommand::BringToFront& c)
    {
        const std::optional<qsizetype> at = findNode(c.id);
        if (!at)
            return BoardError::nodeNotFound(c.id);
        BoardNode node = m_board.nodes.at(*at);
        nodes.removeAt(*at);
        nodes.append(std::move(node));
        lookup.invalidate();
        touchedNodes.insert(c.id);
        return std::nullopt;
    }

    Refusal pin(const BoardCommand::Pin& c)
    {
        for (const QUuid& id : c.ids) {
            const std::optional<qsizetype> at = findNode(id);
            if (!at)
                return BoardError::nodeNotFound(id);
            // Sets the flag on the named node alone; nested nodes are neither written nor touched,
            // since pinned status is inherited when it is queried.
            nodes.edit(*at).pinned = c.pinned;
            touchedNodes.insert(id);
        }
        return std::nullopt;
    }
};

// Frame lookups for the layout passes: the node with an id now, and before the batch.
class LayoutLookup {
public:
    LayoutLookup(const Board& board, const Board::Index& index, const Journal<BoardNode>& journal)
        : m_board(board), m_index(index), m_journal(journal)
    {
    }

    // Relies on the index still fitting the list. This holds during layout, where nodes are edited
    // in place and none is added or removed. The pointer should be fetched anew after an edit.
    const BoardNode* newNode(const QUuid& id) const
    {
        const auto it = m_index.position.constFind(id);
        return it == m_index.position.cend() ? nullptr : &m_board.nodes[*it];
    }
    std::optional<BoardNode> oldNode(const QUuid& id) const { return m_journal.before(id, newNode(id)); }

    // Every ancestor of a node through the current parent links, nearest first.
    void addNewAncestors(std::optional<QUuid> parent, QSet<QUuid>& into) const
    {
        // A set of its own guards against looping parent links. `into` cannot serve for that, as
        // it may already hold ancestors from other walks whose own parents still have to be
        // visited.
        QSet<QUuid> walked;
        while (parent && !walked.contains(*parent)) {
            walked.insert(*parent);
            // The id goes in before its node is looked up, so it may name no node at all;
            // `relayout` returns an empty set for such an id.
            into.insert(*parent);
            const BoardNode* up = newNode(*parent);
            parent = up ? up->parent : std::nullopt;
        }
    }
    // The same from the old parent, preferring the current link of each ancestor.
    void addOldAncestors(std::optional<QUuid> parent, QSet<QUuid>& into) const
    {
        QSet<QUuid> walked;
        while (parent && !walked.contains(*parent)) {
            walked.insert(*parent);
            into.insert(*parent);
            if (const BoardNode* up = newNode(*parent)) {
                parent = up->parent;
            } else {
                // The ancestor was deleted in this batch, so its link comes from the journal. If G
                // in F is deleted together with its child C, the walk from C finds G gone, reads
                // G's old parent and still reaches F, which has to be laid out again.
                const std::optional<BoardNode> old = m_journal.before(*parent, nullptr);
                parent = old ? old->parent : std::nullopt;
            }
        }
    }

private:
    const Board& m_board;
    const Board::Index& m_index;
    const Journal<BoardNode>& m_journal;
};

// Sorts ids by nesting depth, one way or the other. Ids of equal depth come in the order of the
// set, which is not fixed, so callers must not depend on it.
QList<QUuid> byDepth(const Board& board, const QSet<QUuid>& ids, const Board::Index& index, bool deepestFirst)
{
    QList<std::pair<int, QUuid>> keyed;
    keyed.reserve(ids.size());
    for (const QUuid& id : ids)
        keyed.append({board.depth(id, index), id});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return deepestFirst ? a.first > b.first : a.first < b.first;
    });
    QList<QUuid> out;
    out.reserve(keyed.size());
    for (const auto& entry : std::as_const(keyed))
        out.append(entry.second);
    return out;
}

// Lays out one frame after recording the frame and everything nested in it, which is all
// that a frame layout may change, so that a refusal later in the batch can take it back.
QSet<QUuid> relayout(Board& board, EditSession& session, const QUuid& frame, const Board::Index& index, bool givenWidth)
{
    const auto at = index.position.constFind(frame);
    if (at == index.position.cend())
        return {};
    // Called for its recording alone; the reference it returns is not needed. Frames laid out in
    // several passes are recorded each time, and the journal's original stays the value from
    // before the batch.
    session.nodes.edit(*at);
    for (const QUuid& nested : board.descendantIDs(frame, index)) {
        if (const auto p = index.position.constFind(nested); p != index.position.cend())
            session.nodes.edit(*p);
    }
    // The qualified name picks the layout function declared in the namespace instead of calling
    // this one again.
    return wexly::relayout(board, frame, index, givenWidth, false);
}

// The three layout passes after the commands: deepest first, widths handed down, growing
// ancestors. Adds every node a layout moved to the touched nodes.
void layOutFrames(Board& board, EditSession& session, const Board::Index& index)
{
    const LayoutLookup lookup(board, index, session.nodes);
    QSet<QUuid> frames;
    // A touched node affects itself if it is a frame, the frames around it now and the frames
    // around it before the batch. A node moved from A to B therefore has both A and B laid out.
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        if (const BoardNode* now = lookup.newNode(id)) {
            if (now->kind == NodeKind::frame)
                frames.insert(id);
            lookup.addNewAncestors(now->parent, frames);
        }
        if (const std::optional<BoardNode> old = lookup.oldNode(id))
            lookup.addOldAncestors(old->parent, frames);
    }
    if (frames.isEmpty())
        return;

    // Inner frames first, so that an outer frame is laid out around sizes that are already
    // settled. `byDepth` returns a separate list, which lets the loop body add to the touched
    // nodes.
    for (const QUuid& frame : byDepth(board, frames, index, true))
        session.touchedNodes.unite(relayout(board, session, frame, index, false));

    // An outer frame may set the width of frames inside it that the batch did not touch, so all
    // nested frames join for this pass.
    QSet<QUuid> handedDown = frames;
    for (const QUuid& frame : std::as_const(frames)) {
        for (const QUuid& nested : board.descendantIDs(frame, index)) {
            const BoardNode* node = lookup.newNode(nested);
            if (node && node->kind == NodeKind::frame)
                handedDown.insert(nested);
        }
    }
    QList<QUuid> widthChanged;
    // From the outside in, the reverse of the first pass: a parent has its final width before the
    // frames that take their width from it are laid out.
    for (const QUuid& frame : byDepth(board, handedDown, index, false)) {
        const BoardNode* node = lookup.newNode(frame);
        if (!node || !node->parent)
            continue;
        const BoardNode* parent = lookup.newNode(*node->parent);
        if (!parent || !LayoutEngine::widthSetByParent(*node, *parent))
            continue;
        const QSet<QUuid> moved = relayout(board, session, frame, index, true);
        if (!moved.isEmpty()) {
            session.touchedNodes.unite(moved);
            widthChanged.append(frame);
        }
    }
    if (widthChanged.isEmpty())
        return;
    // A frame whose width was handed down may have changed its height too, so the frames around it
    // are laid out once more, inner ones first, this time keeping the given widths.
    QSet<QUuid> ancestors;
    for (const QUuid& frame : std::as_const(widthChanged)) {
        const BoardNode* node = lookup.newNode(frame);
        lookup.addNewAncestors(node ? node->parent : std::nullopt, ancestors);
    }
    for (const QUuid& frame : byDepth(board, ancestors, index, true))
        session.touchedNodes.unite(relayout(board, session, frame, index, true));
}

// Whether any touched node sits in a frame or is one, now or before the batch: only then
// do frames need laying out, and only then is the whole-board index built.
bool needsLayout(const Board& board, const EditSession& session, const QHash<QUuid, qsizetype>& positions)
{
    for (const QUuid& id : session.touchedNodes) {
        const auto at = positions.constFind(id);
        const BoardNode* now = at == positions.cend() ? nullptr : &board.nodes[*at];
        if (now && (now->kind == NodeKind::frame || now->parent))
            return true;
        // The old parent counts as well: a node taken out of a frame or deleted from it leaves
        // that frame to be laid out, though the node itself has no parent now or is gone.
        const std::optional<BoardNode> old = session.nodes.before(id, now);
        if (old && old->parent)
            return true;
    }
    return false;
}

} // namespace

// Runs in a fixed order: commands, database check, editor marks, layout, finite check, then
// version, stamps and the Activity. Inside this method `nodes` and `edges` are the board's lists,
// while `session.nodes` and `session.edges` are their journals. The board is already being changed
// while commands run, so each refusal after the session starts has to go through `refuse`.
Expected<Activity, BoardError> Board::apply(const QList<BoardCommand>& commands, const Author& author,
                                            const std::optional<QString>& summary,
                                            std::optional<qint64> expectedVersion)
{
    // Both version checks come before the session is created, so a refusal here leaves the board
    // and its kept lookups as they are.
    if (expectedVersion && *expectedVersion != version)
        return unexpected(BoardError::staleVersion(*expectedVersion, version));
    // Raising the version past the largest value would be a signed overflow, so such a board takes
    // no further edits.
    if (version == std::numeric_limits<qint64>::max())
        return unexpected(BoardError::database(versionExhausted));

    EditSession session(*this);
    const auto refuse = [&](BoardError error) -> Expected<Activity, BoardError> {
        session.rollback();
        return unexpected(std::move(error));
    };

    for (const BoardCommand& command : commands) {
        if (Refusal refusal = session.run(command, author))
            return refuse(std::move(*refusal));
    }

    // Every database node must show a database that exists, in settings that fit it.
    const auto checkView = [&](const BoardNode& node) -> Refusal {
        const std::optional<QUuid> databaseID = node.databaseID();
        const BoardDatabase* shown = databaseID ? database(*databaseID) : nullptr;
        if (!shown)
            return BoardError::database(databaseReferenceMissing);
        if (const auto valid = shown->validateView(node.props); !valid)
            return BoardError::database(valid.error());
        // The node itself may be unchanged, but what it shows is not. Marking it as touched puts
        // it into the Activity and gives it a new time stamp.
        if (session.touchedDatabases.contains(shown->id))
            session.touchedNodes.insert(node.id);
        return std::nullopt;
    };
    // Checks database nodes the batch did not name too, because editing a database can make the
    // settings of another node invalid. Without a known index, as after a removal, the whole list
    // is scanned.
    if (const std::optional<QList<QUuid>> shown = session.lookup.databaseNodes()) {
        for (const QUuid& id : *shown) {
            if (const std::optional<qsizetype> at = session.findNode(id)) {
                if (Refusal refusal = checkView(nodes.at(*at)))
                    return refuse(std::move(*refusal));
            }
        }
    } else {
        for (const BoardNode& node : std::as_const(nodes)) {
            if (node.kind != NodeKind::database)
                continue;
            if (Refusal refusal = checkView(node))
                return refuse(std::move(*refusal));
        }
    }

    // A person's edit of an agent's node marks the person as its editor.
    if (!author.isAgent()) {
        for (const BoardCommand& command : commands) {
            const auto* update = std::get_if<BoardCommand::Update>(&command.value);
            // Only changed props count as editing the content; an update that merely moves,
            // resizes or reparents the node leaves its editor alone.
            if (!update || !update->props)
                continue;
            // Looked up again, since a later command of the batch may have moved or deleted the
            // node.
            const std::optional<qsizetype> at = session.findNode(update->id);
            if (at && nodes.at(*at).author.isAgent())
                session.nodes.edit(*at).editedBy = author;
        }
    }

    // Positions of the touched nodes that are still on the board. A deleted node stays in the
    // touched set but has no entry here.
    QHash<QUuid, qsizetype> positions;
    const auto locateTouched = [&] {
        positions.clear();
        for (const QUuid& id : std::as_const(session.touchedNodes)) {
            if (const std::optional<qsizetype> at = session.findNode(id))
                positions.insert(id, *at);
        }
    };
    locateTouched();
    if (needsLayout(*this, session, positions)) {
        layOutFrames(*this, session, session.lookup.index());
        // Layout adds the nodes it moved to the touched set, so they need positions too.
        locateTouched();
    }
    // The last check that can refuse. It comes after the layout so that it sees the final frames,
    // including those the layout computed.
    for (const qsizetype at : std::as_const(positions)) {
        if (!nodes.at(at).frame.isFinite())
            return refuse(BoardError::database(nonFiniteFrame));
    }

    // Has to be filled before the stamps below. A node can be touched without being in the
    // journal, such as the end of a new edge, and its present value is then taken as the old one;
    // after stamping, that value would carry the new time.
    QHash<QUuid, std::optional<BoardNode>> nodesBefore;
    nodesBefore.reserve(session.touchedNodes.size());
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        const auto at = positions.constFind(id);
        nodesBefore.insert(id, session.nodes.before(id, at == positions.cend() ? nullptr : &nodes.at(*at)));
    }

    // From here on nothing may refuse: the version and the stamps are written past the journals,
    // so `rollback` would not take them back.
    ++version;
    if (!comments.isEmpty())
        wexly::settleCommentPoints(*this);

    const Date stamp = Date::now();
    for (const qsizetype at : std::as_const(positions))
        nodes[at].updatedAt = stamp;

    Activity activity;
    activity.author = author;
    if (summary) {
        activity.summary = *summary;
    } else {
        QStringList parts;
        parts.reserve(commands.size());
        for (const BoardCommand& command : commands)
            parts.append(command.summary());
        // Without a given summary the commands' own are joined in order, so two commands yield
        // "A、B".
        activity.summary = parts.join(u'、');
    }
    activity.date = Date::now();
    activity.version = version;
    activity.nodesBefore = std::move(nodesBefore);
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        const auto at = positions.constFind(id);
        const BoardNode* now = at == positions.cend() ? nullptr : &nodes.at(*at);
        // An empty value stands for "not there": a created node has an empty before, a deleted one
        // an empty after. Edges and databases below follow the same rule, and an edge both added
        // and removed in the batch is empty on both sides.
        activity.nodesAfter.insert(id, now ? std::optional<BoardNode>(*now) : std::nullopt);
    }
    for (const QUuid& id : std::as_const(session.touchedEdges)) {
        const std::optional<qsizetype> at = session.findEdge(id);
        const BoardEdge* now = at ? &edges.at(*at) : nullptr;
        activity.edgesBefore.insert(id, session.edges.before(id, now));
        activity.edgesAfter.insert(id, now ? std::optional<BoardEdge>(*now) : std::nullopt);
    }
    for (const QUuid& id : std::as_const(session.touchedDatabases)) {
        const BoardDatabase* now = database(id);
        activity.databasesBefore.insert(id, session.databases.before(id, now));
        activity.databasesAfter.insert(id, now ? std::optional<BoardDatabase>(*now) : std::nullopt);
    }
    // Placed after the stamping, the last write to the node list, so that the kept copy shares its
    // buffer with the board when the next batch compares them.
    session.lookup.keep();
    return activity;
}

} // namespace wexly
