// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

struct Board;

// Moves the pin of every thread on a node to where its anchor now lies in that node's frame.
// A thread whose node is gone keeps its target and its last point; threads on free points
// are not touched. Comment threads are changed in place, outside commands and undo.
void settleCommentPoints(Board& board);

} // namespace wexly
