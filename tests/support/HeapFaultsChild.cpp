// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the page faults of filling and giving back a fresh 40 MiB block, three times, after
// the heap settings are in place. A program of its own, built without the sanitizers even in
// the instrumented tree: their allocator stands in for the C library's, whose reuse of large
// blocks is what the settings are about.
#include "services/platform/HeapSettings.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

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

} // namespace

int main()
{
    wexly::keepLargeBlocksInHeap();
    constexpr std::size_t size = 40u << 20; // 10,240 pages
    if (faultsOfOneBlock(size) < 0)
        return 1;
    for (int round = 0; round < 3; ++round)
        std::printf("%ld\n", faultsOfOneBlock(size));
    return 0;
}
