// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditLayoutPasses.h"

#include "domain/layout/BoardRelayout.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/layout/NodeMoves.h"

#include <QtCore/QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <queue>
#include <vector>
#include <tuple>

namespace wexly::edit {

namespace {

class LayoutLookup {
public:
    LayoutLookup(const Board& board, const Board::Index& index, const Journal<BoardNode>& journal)
        : m_board(board), m_index(index), m_journal(journal)
    {
    }

    const BoardNode* newNode(const QUuid& id) const
    {
        const auto it = m_index.position.constFind(id);
        return it == m_index.position.cend() ? nullptr : &m_board.nodes[*it];
    }
    // The node before the batch, given its value now.
    const BoardNode* oldNode(const QUuid& id, const BoardNode* now) const { return m_journal.beforeValue(id, now); }

    // Every ancestor of a node through the current parent links, nearest first.
    void addNewAncestors(std::optional<QUuid> parent, IdSet& into) const
    {
        IdSet walked;
        while (parent && !walked.contains(*parent)) {
            walked.insert(*parent);
            into.insert(*parent);
            const BoardNode* up = newNode(*parent);
            parent = up ? up->parent : std::nullopt;
        }
    }
    // The same from the old parent, preferring the current link of each ancestor.
    void addOldAncestors(std::optional<QUuid> parent, IdSet& into) const
    {
        IdSet walked;
        while (parent && !walked.contains(*parent)) {
            walked.insert(*parent);
            into.insert(*parent);
            if (const BoardNode* up = newNode(*parent)) {
                parent = up->parent;
            } else {
                const BoardNode* old = m_journal.beforeValue(*parent, nullptr);
                parent = old ? old->parent : std::nullopt;
            }
        }
    }

private:
    const Board& m_board;
    const Board::Index& m_index;
    const Journal<BoardNode>& m_journal;
};

std::atomic<bool> everyAncestor{false};

// The children the index lists for a node, read in place.
const QList<QUuid>& childrenOf(const Board::Index& index, const QUuid& id)
{
    static const QList<QUuid> none;
    const auto it = index.childIDs.constFind(id);
    return it == index.childIDs.cend() ? none : *it;
}

// Records each node a layout is about to change, once per batch, so that a refusal later in
// the batch can take it back: the cost follows what the layouts change, not what they contain.
class JournalWrites final : public NodeWrites {
public:
    explicit JournalWrites(EditSession& session) : m_session(session) {}
    void willChange(qsizetype position) override { m_session.nodes.edit(position); }

private:
    EditSession& m_session;
};

// A frame taken from a queue, with its place in the node list (layouts move nodes but
// never reorder them).
struct Queued {
    QUuid id;
    qsizetype at;
};

// Frames waiting for one layout pass, deepest or shallowest first, ties in board order; a
// frame joins a pass at most once. The passes of one batch share `depths`: parents do not
// change while frames are laid out.
class FrameQueue {
public:
    FrameQueue(const Board& board, const Board::Index& index, bool deepestFirst, IdTable<int>& depths)
        : m_board(board), m_index(index), m_deepestFirst(deepestFirst), m_depths(depths)
    {
    }

    void push(const QUuid& frame)
    {
        // A frame already queued is the common case: it needs no lookup.
        if (m_seen.contains(frame))
            return;
        const auto at = m_index.position.constFind(frame);
        if (at == m_index.position.cend())
            return;
        m_seen.insert(frame, true);
        const auto known = m_depths.constFind(frame);
        const int depth = known != m_depths.cend() ? *known : (m_depths[frame] = m_board.depth(frame, m_index));
        m_waiting.push({m_deepestFirst ? -depth : depth, *at, frame});
    }

    std::optional<Queued> pop()
    {
        if (m_waiting.empty())
            return std::nullopt;
        const Queued next{std::get<2>(m_waiting.top()), std::get<1>(m_waiting.top())};
        m_waiting.pop();
        return next;
    }

private:
    const Board& m_board;
    const Board::Index& m_index;
    const bool m_deepestFirst;
    IdTable<int>& m_depths;
    IdTable<bool> m_seen;
    // Smallest first; entries are distinct (a frame joins once), so the order is total.
    using Entry = std::tuple<int, qsizetype, QUuid>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> m_waiting;
};

// Every frame nested in any of the given ones, each walked once.
IdSet nestedFrames(const LayoutLookup& lookup, const IdSet& frames, const Board::Index& index)
{
    IdSet seen = frames, out;
    QList<QUuid> work(frames.cbegin(), frames.cend());
    for (qsizetype next = 0; next < work.size(); ++next) {
        const auto kids = index.childIDs.constFind(work[next]);
        if (kids == index.childIDs.cend())
            continue;
        for (const QUuid& kid : *kids) {
            if (seen.contains(kid))
                continue;
            seen.insert(kid);
            work.append(kid);
            const BoardNode* node = lookup.newNode(kid);
            if (node && node->kind == NodeKind::frame)
                out.insert(kid);
        }
    }
    return out;
}

} // namespace

ScopedEveryAncestorLayout::ScopedEveryAncestorLayout() : m_previous(everyAncestor.exchange(true)) {}
ScopedEveryAncestorLayout::~ScopedEveryAncestorLayout() { everyAncestor.store(m_previous); }

// A frame's layout reads its own node, its children and the edges between what is nested in
// them. So a frame is laid out when it or a child was touched, or when a child's layout
// changed the child; a frame whose rectangle stays leaves its parent as it was. An edge that
// changed, or a node that changed parents, may change the links between the children of any
// frame around it: all of those are laid out.
void layOutFrames(Board& board, EditSession& session, const Board::Index& index)
{
    const bool reachEveryAncestor = everyAncestor.load();
    const LayoutLookup lookup(board, index, session.nodes);
    JournalWrites writes(session);
    const auto isFrame = [&](const QUuid& id) {
        const BoardNode* node = lookup.newNode(id);
        return node && node->kind == NodeKind::frame;
    };
    const auto parentOf = [&](const QUuid& id) {
        const BoardNode* node = lookup.newNode(id);
        return node ? node->parent : std::nullopt;
    };

    IdSet edgeEnds;
    for (const QUuid& id : std::as_const(session.touchedEdges)) {
        const std::optional<qsizetype> at = session.findEdge(id);
        const BoardEdge* now = at ? &board.edges.at(*at) : nullptr;
        for (const std::optional<BoardEdge>& edge : {now ? std::optional<BoardEdge>(*now) : std::nullopt,
                                                    session.edges.before(id, now)}) {
            if (edge) {
                edgeEnds.insert(edge->from);
                edgeEnds.insert(edge->to);
            }
        }
    }

    // 1. Deepest first, each frame at its own width.
    IdTable<int> depths;
    FrameQueue first(board, index, true, depths);
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        const BoardNode* now = lookup.newNode(id);
        const BoardNode* old = lookup.oldNode(id, now);
        if (now && now->kind == NodeKind::frame) {
            first.push(id);
            // A touched frame may no longer set the width of a child frame (its layout or
            // alignment changed): such a child takes its own width again, as it would on its
            // next edit, before the frame places it.
            for (const QUuid& child : childrenOf(index, id)) {
                if (isFrame(child))
                    first.push(child);
            }
        }
        const std::optional<QUuid> parent = now ? now->parent : std::nullopt;
        const std::optional<QUuid> parentBefore = old ? old->parent : std::nullopt;
        if (reachEveryAncestor || (now && old && parent != parentBefore) || edgeEnds.contains(id)) {
            IdSet around;
            lookup.addNewAncestors(parent, around);
            lookup.addOldAncestors(parentBefore, around);
            for (const QUuid& frame : std::as_const(around))
                first.push(frame);
        } else {
            if (parent)
                first.push(*parent);
            if (parentBefore && parentBefore != parent)
                first.push(*parentBefore);
        }
    }
    for (const QUuid& id : std::as_const(session.formerEdgeEnds)) {
        if (session.touchedNodes.contains(id))
            continue;
        const BoardNode* now = lookup.newNode(id);
        const BoardNode* old = lookup.oldNode(id, now);
        IdSet around;
        lookup.addNewAncestors(now ? now->parent : std::nullopt, around);
        lookup.addOldAncestors(old ? old->parent : std::nullopt, around);
        for (const QUuid& frame : std::as_const(around))
            first.push(frame);
    }
    IdSet laidOut;
    FrameQueue second(board, index, false, depths);
    while (const std::optional<Queued> next = first.pop()) {
        const QUuid& frame = next->id;
        IdSet moved = relayout(board, frame, index, false, false, &writes);
        // Whether anything but the frame moved, without walking the set (walking even a small
        // set visits a whole span of buckets, and most layouts move nothing).
        const auto othersMoved = [&] { return moved.size() > (moved.contains(frame) ? 1 : 0); };
        // Layouts that order children by where they lie may order them differently once they
        // are placed (a centred row sorts by top edges): a frame whose children moved is laid
        // out once more, so that it settles in this edit and not on some later one. (The
        // wider reach kept for tests lays out as the edit path did before.)
        if (!reachEveryAncestor && othersMoved())
            moved.unite(relayout(board, frame, index, false, false, &writes));
        if (!moved.isEmpty())
            session.touchedNodes.unite(moved);
        if (reachEveryAncestor)
            laidOut.insert(frame);
        second.push(frame);
        if (othersMoved()) {
            for (const QUuid& id : moved) {
                if (id != frame && isFrame(id))
                    second.push(id);
            }
        }
        // Children whose width the frame sets may have been stretched by it: they take their
        // own height again before the frame places them once more, so that a row shrinks
        // when what held it up shrank. A free frame sets no width.
        if (const BoardNode& node = board.nodes.at(next->at); node.layout() != FrameLayout::free) {
            for (const QUuid& child : childrenOf(index, frame)) {
                const BoardNode* kid = lookup.newNode(child);
                if (kid && LayoutEngine::widthSetByParent(*kid, node))
                    second.push(child);
            }
        }
        if (moved.contains(frame)) {
            if (const std::optional<QUuid> parent = board.nodes.at(next->at).parent)
                first.push(*parent);
        }
    }

    // 2. Shallowest first, the widths parents hand down.
    if (reachEveryAncestor) {
        for (const QUuid& frame : nestedFrames(lookup, laidOut, index))
            second.push(frame);
    }
    QList<QUuid> widthChanged;
    while (const std::optional<Queued> next = second.pop()) {
        const QUuid& frame = next->id;
        const BoardNode* node = &board.nodes.at(next->at);
        if (!node->parent)
            continue;
        const BoardNode* parent = lookup.newNode(*node->parent);
        if (!parent || !LayoutEngine::widthSetByParent(*node, *parent))
            continue;
        const IdSet moved = relayout(board, frame, index, true, false, &writes);
        if (moved.isEmpty())
            continue;
        session.touchedNodes.unite(moved);
        widthChanged.append(frame);
        for (const QUuid& id : moved) {
            if (id != frame && isFrame(id))
                second.push(id);
        }
    }

    // 3. Deepest first, the ancestors of frames whose width changed, at their widths.
    FrameQueue third(board, index, true, depths);
    for (const QUuid& frame : std::as_const(widthChanged)) {
        if (reachEveryAncestor) {
            IdSet around;
            lookup.addNewAncestors(parentOf(frame), around);
            for (const QUuid& ancestor : std::as_const(around))
                third.push(ancestor);
        } else if (const std::optional<QUuid> parent = parentOf(frame)) {
            third.push(*parent);
        }
    }
    while (const std::optional<Queued> next = third.pop()) {
        const IdSet moved = relayout(board, next->id, index, true, false, &writes);
        session.touchedNodes.unite(moved);
        if (moved.contains(next->id)) {
            if (const std::optional<QUuid> parent = board.nodes.at(next->at).parent)
                third.push(*parent);
        }
    }
}

bool needsLayout(const Board& board, EditSession& session, const IdTable<qsizetype>& positions)
{
    for (const QUuid& id : session.touchedNodes) {
        const auto at = positions.constFind(id);
        const BoardNode* now = at == positions.cend() ? nullptr : &board.nodes[*at];
        if (now && (now->kind == NodeKind::frame || now->parent))
            return true;
        const BoardNode* old = session.nodes.beforeValue(id, now);
        if (old && old->parent)
            return true;
    }
    for (const QUuid& id : std::as_const(session.formerEdgeEnds)) {
        const std::optional<qsizetype> at = session.findNode(id);
        const BoardNode* now = at ? &board.nodes[*at] : nullptr;
        const BoardNode* old = session.nodes.beforeValue(id, now);
        if ((now && now->parent) || (old && old->parent))
            return true;
    }
    return false;
}

} // namespace wexly::edit
