// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the page faults of filling and giving back a fresh 40 MiB block, three times, after
// the heap settings are in place; with "threads", those of four threads that live side by side
// each filling and giving back 40 MiB of small blocks, one after another, after the main
// thread did the same; with "main-heap", those of work run on the main heap filling as much
// after the main thread did the same, while two other threads hold the heaps in turn so that
// the next thread started would be given the other heap. A program of its own, built without
// the sanitizers even in the instrumented tree: their allocator stands in for the C library's,
// whose reuse of large blocks is what the settings are about.
#include "services/platform/HeapSettings.h"

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long faultsOfOneBlock(std::size_t size)
{
    const long before = minorFaults();
    auto* block = static_cast<volatile char*>(std::malloc(size));
    if (!block)
        return -1;
    for (std::size_t i = 0; i < size; i += 4096)
        block[i] = char(i);
    std::free(const_cast<char*>(block));
    return minorFaults() - before;
}

// Small blocks as a board's nodes and indexes are, freed again but the last, which holds the
// freed ones inside the heap.
long faultsOfSmallBlocks(std::size_t total)
{
    constexpr std::size_t size = 200;
    const long before = minorFaults();
    std::vector<char*> blocks;
    blocks.reserve(total / size);
    for (std::size_t made = 0; made < total; made += size) {
        auto* block = static_cast<char*>(std::malloc(size));
        if (!block)
            return -1;
        std::memset(block, 1, size);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        std::free(blocks[i]);
    return minorFaults() - before;
}

// The faults of four threads alive together, each in turn making and freeing small blocks.
int threads()
{
    constexpr std::size_t total = 40u << 20;
    if (faultsOfSmallBlocks(total) < 0)
        return 1;
    std::mutex mutex;
    std::condition_variable turns;
    int turn = 0;
    int done = 0;
    long faults = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&, i] {
            std::unique_lock lock(mutex);
            turns.wait(lock, [&] { return turn == i; });
            const long own = faultsOfSmallBlocks(total);
            faults = own < 0 || faults < 0 ? -1 : faults + own;
            ++turn;
            ++done;
            turns.notify_all();
            // Alive until every thread had its turn, so that none takes over another's heap.
            turns.wait(lock, [&] { return done == 4; });
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::printf("%ld\n", faults);
    return faults < 0 ? 1 : 0;
}

// The faults of work run on the main heap after the main thread freed as much.
int mainHeap()
{
    constexpr std::size_t total = 40u << 20;
    if (faultsOfSmallBlocks(total) < 0)
        return 1;
    // The first thread to allocate makes the second heap, the next is given the main one, and
    // the one after would be given the second again.
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool done = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 2; ++i) {
        holders.emplace_back([&] {
            std::unique_lock lock(mutex);
            void* volatile block = std::malloc(64);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return done; });
            std::free(block);
        });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding == i + 1; });
    }
    long faults = -1;
    wexly::runOnMainHeap(1, [&] { faults = faultsOfSmallBlocks(total); });
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    for (std::thread& holder : holders)
        holder.join();
    std::printf("%ld\n", faults);
    return faults < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    wexly::keepLargeBlocksInHeap();
    if (argc > 1 && std::strcmp(argv[1], "threads") == 0)
        return threads();
    if (argc > 1 && std::strcmp(argv[1], "main-heap") == 0)
        return mainHeap();
    constexpr std::size_t size = 40u << 20; // 10,240 pages
    if (faultsOfOneBlock(size) < 0)
        return 1;
    for (int round = 0; round < 3; ++round)
        std::printf("%ld\n", faultsOfOneBlock(size));
    return 0;
}
