// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib> // names the C library, so the test below can see glibc
#include <mutex>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>

// The first address past the program's data, as the linker names it: the main heap grows up
// from beyond it by the program break, other heaps are mapped elsewhere.
extern char programDataEnd __asm__("_end");
#endif

namespace wexly {

namespace {

// Whether this thread's blocks come from the main heap.
bool allocatesFromMainHeap()
{
#if defined(__GLIBC__)
    // Through a volatile pointer, so that the block is made and not folded away.
    void* volatile block = std::malloc(64);
    const auto* at = static_cast<const char*>(block);
    const bool fromMain = at && at >= &programDataEnd && at < static_cast<const char*>(sbrk(0));
    std::free(block);
    return fromMain;
#else
    return true;
#endif
}

} // namespace

void keepLargeBlocksInHeap()
{
#if defined(__GLIBC__)
    constexpr int limit = 64 << 20;
    // Setting either also stops glibc from moving the mapping threshold by itself.
    mallopt(M_MMAP_THRESHOLD, limit);
    mallopt(M_TRIM_THRESHOLD, limit);
    // Each thread that allocates may get a heap of its own, up to eight a core, and what one
    // frees only that heap reuses: a large board loaded on one thread left its parse's freed
    // blocks there while the canvas's threads grew theirs. Two heaps keep freed memory in use;
    // one made the main thread wait for the canvas's threads' blocks (a 100k-node board's
    // zoom held its turns three times as long).
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void runOnMainHeap(int threads, const std::function<void()>& work)
{
    threads = std::max(threads, 1);
    // A new thread's heap is the next in turn that is not busy, or one that no living thread
    // holds: a missed one is kept alive until the others are taken, and the next in turn is
    // then the main heap.
    constexpr int misses = 8;
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    int taken = 0;
    bool released = false;
    std::vector<std::thread> started;
    std::unique_lock lock(mutex);
    for (int i = 0; taken < threads; ++i) {
        // Past the misses allowed, every thread started runs the work.
        const bool anyway = i - taken >= misses;
        started.emplace_back([&, anyway] {
            const bool take = anyway || allocatesFromMainHeap();
            {
                const std::lock_guard guard(mutex);
                ++answered;
                taken += take ? 1 : 0;
            }
            changed.notify_all();
            if (take) {
                work();
                return;
            }
            std::unique_lock waiting(mutex);
            changed.wait(waiting, [&] { return released; });
        });
        changed.wait(lock, [&] { return answered == i + 1; });
    }
    released = true;
    lock.unlock();
    changed.notify_all();
    for (std::thread& thread : started)
        thread.join();
}

} // namespace wexly
