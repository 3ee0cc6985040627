// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace wexly {

// Called once at process start, before any thread: blocks under 64 MB come from the heap and
// stay there for reuse when freed, instead of being mapped afresh from the system. The node
// list of a large board is such a block, and it is copied whenever an edit or a load repair
// changes a list that a kept copy still shares; mapped afresh, every page of each copy
// faulted on first touch, which on a 100k-node board cost more than the copy itself. Freed
// memory past 64 MB at the heap's end still goes back to the system.
void keepLargeBlocksInHeap();

} // namespace wexly
