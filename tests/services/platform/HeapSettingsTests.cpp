// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace heap_settings_tests {

using namespace wexly;

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Faults taken while a fresh block of the size is filled and given back.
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

// A board-sized block freed and asked for again comes back from the heap with its pages
// already there, instead of faulting on each one anew.
TEST(HeapSettings, LargeBlocksAreReusedWithoutFaults)
{
    keepLargeBlocksInHeap();
    constexpr std::size_t size = 40u << 20; // 10,240 pages
    ASSERT_GE(faultsOfOneBlock(size), 0);
    for (int round = 0; round < 3; ++round)
        EXPECT_LT(faultsOfOneBlock(size), 200) << "round " << round;
}

} // namespace heap_settings_tests
