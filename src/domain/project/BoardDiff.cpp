// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/BoardDiff.h"

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace wexly {

namespace {
// Who edited and when do not count: an edit undone by hand leaves no difference.
bool nodesDiffer(const BoardNode& a, const BoardNode& b)
{
    // Any one of these fields is enough to count a node as changed, and a node with several
    // differences still counts once.
    return a.frame != b.frame || a.props != b.props || a.parent != b.parent || a.pinned != b.pinned || a.kind != b.kind;
}
} // namespace

BoardDiff::BoardDiff(const Board& from, const Board& to)
{
    // The map holds pointers into from.nodes, so it is only good while that board stays
    // unmodified. When an id repeats in the old board, the later node replaces the earlier one.
    IdMap<const BoardNode*> before;
    before.reserve(from.nodes.size());
    for (const BoardNode& node : from.nodes)
        before.insert(node.id, &node);
    IdSet seen;
    seen.reserve(to.nodes.size());
    for (const BoardNode& node : to.nodes) {
        // A repeated id in the new board is judged by its first node only; later copies would
        // otherwise raise the totals again.
        if (seen.contains(node.id))
            continue;
        seen.insert(node.id);
        const BoardNode* old = before.value(node.id);
        if (!old)
            ++added;
        else if (nodesDiffer(*old, node))
            ++changed;
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!seen.contains(it.key()))
            ++removed;
    }
    // Sets make a repeated edge id count once. Going from edges 1 and 2 to edges 2 and 3 gives one
    // added and one removed, on top of the node totals.
    IdSet edgesBefore;
    for (const BoardEdge& edge : from.edges)
        edgesBefore.insert(edge.id);
    IdSet edgesAfter;
    for (const BoardEdge& edge : to.edges)
        edgesAfter.insert(edge.id);
    for (const QUuid& id : edgesAfter)
        added += edgesBefore.contains(id) ? 0 : 1;
    for (const QUuid& id : edgesBefore)
        removed += edgesAfter.contains(id) ? 0 : 1;
}

} // namespace wexly
