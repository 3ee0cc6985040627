// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit/EditLayoutPasses.h"

#include "layout/BoardRelayout.h"
#include "layout/LayoutEngine.h"
#include "core/IdHash.h"

#include <QtCore/QSet>

#include <algorithm>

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
    std::optional<BoardNode> oldNode(const QUuid& id) const { return m_journal.before(id, newNode(id)); }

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

QList<QUuid> byDepth(const Board& board, const IdSet& ids, const Board::Index& index, bool deepestFirst)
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

// Records a frame and everything nested in it, which is all that a frame layout may change,
// so that a refusal later in the batch can take it back. A subtree already recorded in this
// batch is not walked again: frames are laid out deepest first, and an ancestor's walk would
// otherwise cover every nested frame's subtree once more.
class SubtreeRecorder {
public:
    SubtreeRecorder(EditSession& session, const Board::Index& index) : m_session(session), m_index(index) {}

    void record(const QUuid& frame)
    {
        if (m_recorded.contains(frame))
            return;
        QList<QUuid> work{frame};
        m_recorded.insert(frame);
        for (qsizetype next = 0; next < work.size(); ++next) {
            const QUuid id = work[next];
            if (const auto p = m_index.position.constFind(id); p != m_index.position.cend())
                m_session.nodes.edit(*p);
            const auto kids = m_index.childIDs.constFind(id);
            if (kids == m_index.childIDs.cend())
                continue;
            for (const QUuid& kid : *kids) {
                if (!m_recorded.contains(kid)) {
                    m_recorded.insert(kid);
                    work.append(kid);
                }
            }
        }
    }

private:
    EditSession& m_session;
    const Board::Index& m_index;
    IdSet m_recorded; // every node recorded with its whole subtree
};

IdSet relayout(Board& board, SubtreeRecorder& recorder, const QUuid& frame, const Board::Index& index,
                     bool givenWidth)
{
    if (!index.position.contains(frame))
        return {};
    recorder.record(frame);
    return wexly::relayout(board, frame, index, givenWidth, false);
}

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

void layOutFrames(Board& board, EditSession& session, const Board::Index& index)
{
    const LayoutLookup lookup(board, index, session.nodes);
    IdSet frames;
    for (const QUuid& id : std::as_const(session.touchedNodes)) {
        if (const BoardNode* now = lookup.newNode(id)) {
            if (now->kind == NodeKind::frame) {
                frames.insert(id);
                // A touched frame may no longer set the width of a child frame (its layout or
                // alignment changed): such a child takes its own width again, as it would on
                // its next edit, before the frame places it.
                for (const QUuid& child : index.childIDs.value(id)) {
                    const BoardNode* nested = lookup.newNode(child);
                    if (nested && nested->kind == NodeKind::frame)
                        frames.insert(child);
                }
            }
            lookup.addNewAncestors(now->parent, frames);
        }
        if (const std::optional<BoardNode> old = lookup.oldNode(id))
            lookup.addOldAncestors(old->parent, frames);
    }
    if (frames.isEmpty())
        return;

    SubtreeRecorder recorder(session, index);
    for (const QUuid& frame : byDepth(board, frames, index, true))
        session.touchedNodes.unite(relayout(board, recorder, frame, index, false));

    IdSet handedDown = frames;
    handedDown.unite(nestedFrames(lookup, frames, index));
    QList<QUuid> widthChanged;
    for (const QUuid& frame : byDepth(board, handedDown, index, false)) {
        const BoardNode* node = lookup.newNode(frame);
        if (!node || !node->parent)
            continue;
        const BoardNode* parent = lookup.newNode(*node->parent);
        if (!parent || !LayoutEngine::widthSetByParent(*node, *parent))
            continue;
        const IdSet moved = relayout(board, recorder, frame, index, true);
        if (!moved.isEmpty()) {
            session.touchedNodes.unite(moved);
            widthChanged.append(frame);
        }
    }
    if (widthChanged.isEmpty())
        return;
    IdSet ancestors;
    for (const QUuid& frame : std::as_const(widthChanged)) {
        const BoardNode* node = lookup.newNode(frame);
        lookup.addNewAncestors(node ? node->parent : std::nullopt, ancestors);
    }
    for (const QUuid& frame : byDepth(board, ancestors, index, true))
        session.touchedNodes.unite(relayout(board, recorder, frame, index, true));
}

bool needsLayout(const Board& board, const EditSession& session, const IdMap<qsizetype>& positions)
{
    for (const QUuid& id : session.touchedNodes) {
        const auto at = positions.constFind(id);
        const BoardNode* now = at == positions.cend() ? nullptr : &board.nodes[*at];
        if (now && (now->kind == NodeKind::frame || now->parent))
            return true;
        const std::optional<BoardNode> old = session.nodes.before(id, now);
        if (old && old->parent)
            return true;
    }
    return false;
}

} // namespace wexly::edit
