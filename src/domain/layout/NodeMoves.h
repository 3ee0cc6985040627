// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Moving a node on a board together with everything nested in it, as the layouts do when
// they move a child frame.

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <QtCore/QSet>

namespace wexly {

// Told of each node a layout is about to change, by its position in the board's list, before
// the change: the edit path records exactly those nodes for taking a batch back.
class NodeWrites {
public:
    virtual ~NodeWrites() = default;
    virtual void willChange(qsizetype position) = 0;
};

// The node at an id through the index; null when the index has no position for it.
BoardNode* nodeAt(Board& board, const Board::Index& index, const QUuid& id);
// The same, for a change about to be made (told to `writes` when given).
BoardNode* changingAt(Board& board, const Board::Index& index, const QUuid& id, NodeWrites* writes);

// Offsets every descendant of the node (and the node itself when `includingSelf`) by
// (dx, dy), adding each moved id to `touched`. The walk is bounded by the descendants'
// own visited set, so loops in parent links end.
void shiftWithContents(Board& board, const Board::Index& index, const QUuid& id, double dx, double dy,
                       bool includingSelf, IdSet& touched, NodeWrites* writes = nullptr);

} // namespace wexly
