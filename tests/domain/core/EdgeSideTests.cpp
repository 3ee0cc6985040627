// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/EdgeSide.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edge_side_tests {

using namespace wexly;

// Pins down the text names and the geometry of the box sides: each listed side must survive a trip
// through its name and back.
TEST(EdgeSide, NamesRoundTripAndOnlyExactNamesRead)
{
    for (EdgeSide side : allEdgeSides)
        EXPECT_EQ(edgeSideFromString(toString(side)), side);
    // Reading is exact: a change of case, a leading blank or an empty string gives nullopt.
    for (const char* bad : {"Top", "TOP", " top", "up", "", "center"})
        EXPECT_EQ(edgeSideFromString(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(EdgeSide, VerticalSidesAndOutwardNormals)
{
    EXPECT_TRUE(isVertical(EdgeSide::top));
    EXPECT_TRUE(isVertical(EdgeSide::bottom));
    EXPECT_FALSE(isVertical(EdgeSide::left));
    // Normals are unit steps out of the box with y growing downward, so top is (0, -1).
    EXPECT_EQ(normal(EdgeSide::top), (Point{0, -1}));
    EXPECT_EQ(normal(EdgeSide::right), (Point{1, 0}));
    EXPECT_EQ(normal(EdgeSide::bottom), (Point{0, 1}));
    EXPECT_EQ(normal(EdgeSide::left), (Point{-1, 0}));
}

} // namespace edge_side_tests
