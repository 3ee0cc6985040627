// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace wexly {

// Called once at process start, before any thread: blocks under 64 MB come from the heap and
// stay there for reuse when freed, instead of being mapped afresh from the system. The node
// list of a large board is such a block, and it is copied whenever an edit or a load repair
// changes a list that a kept copy still shares; mapped afresh, every page of each copy
// faulted on first touch, which on a 100k-node board cost more than the copy itself. Freed
// memory past 64 MB at the heap's end still goes back to the system. Threads share two heaps.
void keepLargeBlocksInHeap();

// Gives the free pages inside the heaps back to the system, once after work that freed far
// more than it kept (a large board's load: its file, parse and written-back texts). Without
// it the heaps keep them as long as they stay under the trim threshold, in the middle of
// arenas that later small blocks hold open.
void releaseFreeHeap();

// Runs `work` on `threads` threads of its own at once, each allocating from the heap the main
// thread allocates from, and returns when every run has returned. For work whose results the
// main thread keeps and whose garbage is larger than they are (a board's load): in the other
// heap, the results were spread over the pages the garbage left, which only the threads that
// happen to share that heap fill again, and a 100k-node board's open peaked 22 MB higher
// whenever its load's thread was given it. A thread whose first block is not from the main
// heap is kept waiting, so that the next one started is not handed its heap, and a few such
// misses later the work runs on whatever threads it has.
void runOnMainHeap(int threads, const std::function<void()>& work);

} // namespace wexly
