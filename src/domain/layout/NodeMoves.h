// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Moving a node on a board together with everything nested in it, as the layouts do when
// they move a child frame.

#include "board/Board.h"
#include "core/IdHash.h"

#include <QtCore/QSet>

namespace wexly {

// The node at an id through the index; null when the index has no position for it.
BoardNode* nodeAt(Board& board, const Board::Index& index, const QUuid& id);

// Offsets every descendant of the node (and the node itself when `includingSelf`) by
// (dx, dy), adding each moved id to `touched`. The walk is bounded by the descendants'
// own visited set, so loops in parent links end.
void shiftWithContents(Board& board, const Board::Index& index, const QUuid& id, double dx, double dy,
                       bool includingSelf, IdSet& touched);

} // namespace wexly
