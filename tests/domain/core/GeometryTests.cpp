// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Geometry.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace geometry_tests {

using namespace wexly;

// Fixes the conventions of rectangles: near edges belong to them and far edges don't, and a
// negative size describes the same area as its positive form.
TEST(Geometry, ContainsExcludesFarEdges)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    EXPECT_TRUE(Rect(10, 10, -10, -10).contains(Point{0, 0}));
}

TEST(Geometry, NegativeSizesCompareAsStandardised)
{
    // The corner moves by the negative size: 10 - 4 = 6 and 10 - 6 = 4.
    const Rect negative(10, 10, -4, -6);
    EXPECT_EQ(negative, Rect(6, 4, 4, 6));
    // Equal rectangles must hash alike, or a hash table would miss one stored in the other form.
    EXPECT_EQ(qHash(negative, 1), qHash(Rect(6, 4, 4, 6), 1));
    EXPECT_EQ(negative.width(), 4);
    EXPECT_EQ(negative.minY(), 4);
}

TEST(Geometry, IntersectionAndUnion)
{
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 5, 5))); // touching only
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect(0, 0, 1, 1).united(Rect(4, -2, 1, 1)), Rect(0, -2, 5, 3));
    // The inset applies at both ends: 10 - 2 * 2 = 6 wide, 10 - 2 * 3 = 4 high.
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
}

} // namespace geometry_tests
