// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/IdHash.h"
#include "domain/core/IdTable.h"

namespace wexly {

struct Board;

// Moves the pin of every thread on a node to where its anchor now lies in that node's frame.
// A thread whose node is gone keeps its target and its last point; threads on free points
// are not touched. Comment threads are changed in place, outside commands and undo.
void settleCommentPoints(Board& board);
// The same, with the targeted nodes found through positions by id that hold the first node
// of each id, so that a board with a few threads is not scanned whole.
void settleCommentPoints(Board& board, const IdTable<qsizetype>& positions);
// The same for the threads on the nodes with these ids only, on a board whose other pins
// already lie where their nodes put them.
void settleCommentPoints(Board& board, const IdTable<qsizetype>& positions, const IdSet& changed);

} // namespace wexly
