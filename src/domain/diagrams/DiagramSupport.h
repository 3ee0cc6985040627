// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small helpers shared by the diagram files.

#include "domain/board/Board.h"
#include "domain/board/BoardEdge.h"

#include <algorithm>
#include <cmath>

namespace wexly::diagram_support {

// Stateless predicates and one count for a board. The edge and node questions walk the board's
// lists on each call and keep no index, so asking one for each node costs nodes times edges.
inline bool finitePoint(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Either end of the edge counts, whatever its direction.
inline bool touchedBy(const Board& board, const QUuid& id, EdgeKind a, EdgeKind b)
{
    return std::any_of(board.edges.cbegin(), board.edges.cend(), [&](const BoardEdge& e) {
        return (e.kind == a || e.kind == b) && (e.from == id || e.to == id);
    });
}

// Whether some hierarchy edge ends at the node (it has a tree parent).
inline bool hasTreeParent(const Board& board, const QUuid& id)
{
    return std::any_of(board.edges.cbegin(), board.edges.cend(),
                       [&](const BoardEdge& e) { return e.kind == EdgeKind::hierarchy && e.to == id; });
}

// Counts edges, not distinct targets: two flow edges to the same node count as two.
inline qsizetype outgoingFlowCount(const Board& board, const QUuid& id)
{
    return std::count_if(board.edges.cbegin(), board.edges.cend(),
                         [&](const BoardEdge& e) { return e.kind == EdgeKind::flow && e.from == id; });
}

inline bool hasString(const BoardNode& node, QStringView key) { return node.stringProp(key).has_value(); }

inline bool hasChild(const Board& board, const QUuid& id)
{
    // Only the direct parent is compared, so the scan can stop at the first match.
    return std::any_of(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& n) { return n.parent == id; });
}

} // namespace wexly::diagram_support
