// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"

#include <cstdlib> // names the C library, so the test below can see glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wexly {

void keepLargeBlocksInHeap()
{
#if defined(__GLIBC__)
    constexpr int limit = 64 << 20;
    // Setting either also stops glibc from moving the mapping threshold by itself.
    mallopt(M_MMAP_THRESHOLD, limit);
    mallopt(M_TRIM_THRESHOLD, limit);
    // Each thread that allocates may get a heap of its own, up to eight a core, and what one
    // frees only that heap reuses: a large board loaded on one thread left its parse's freed
    // blocks there while the canvas's threads grew theirs. Two heaps keep freed memory in use.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace wexly
