// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/LayoutCore.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layout_core_tests {

using namespace wexly;
using namespace wexly::LayoutCore;

namespace {

Item box(double w, double h, double x = 0, double y = 0, bool label = false)
{
    return {Rect(x, y, w, h), label, std::nullopt};
}

void expectRects(const Placement& p, const std::vector<Rect>& expected)
{
    ASSERT_EQ(p.rects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(p.placed[i]);
        EXPECT_DOUBLE_EQ(p.rects[i].minX(), expected[i].minX());
        EXPECT_DOUBLE_EQ(p.rects[i].minY(), expected[i].minY());
        EXPECT_DOUBLE_EQ(p.rects[i].width(), expected[i].width());
        EXPECT_DOUBLE_EQ(p.rects[i].height(), expected[i].height());
    }
}

} // namespace

TEST(LayoutCoreTree, ParentCentredOverChildrenAndChildrenUnderWideParent)
{
    struct Case {
        double parentWidth;
        double parentX;
        double firstChildX;
        double contentWidth;
    };
    // Three 100-wide children with gap 16 span 332.
    for (const Case& c : {Case{80, 126, 0, 332}, Case{500, 0, 84, 500}}) {
        SCOPED_TRACE(c.parentWidth);
        // Children listed right to left: reading order sorts them.
        const std::vector<Item> items = {box(c.parentWidth, 40), box(100, 30, 300), box(100, 30, 200),
                                         box(100, 30, 100)};
        const Placement p = tree(items, {{0, 1}, {0, 2}, {0, 3}}, {0, 0}, 16);
        expectRects(p, {Rect(c.parentX, 0, c.parentWidth, 40), Rect(c.firstChildX + 232, 80, 100, 30),
                        Rect(c.firstChildX + 116, 80, 100, 30), Rect(c.firstChildX, 80, 100, 30)});
        EXPECT_DOUBLE_EQ(p.contentSize.width, c.contentWidth);
        EXPECT_DOUBLE_EQ(p.contentSize.height, 40 + 40 + 30);
    }
}

TEST(LayoutCoreTree, RootsInOneRowLabelledLevelAndFirstParentWins)
{
    // No edges: one row 2 x gap apart; a labelled frame lowers the whole level by 28.
    Placement p = tree({box(50, 20), box(60, 30, 0, 0, true), box(70, 10)}, {}, {10, 10}, 16);
    expectRects(p, {Rect(10, 38, 50, 20), Rect(92, 38, 60, 30), Rect(184, 38, 70, 10)});
    EXPECT_EQ(p.contentSize, (Size{244, 58}));

    // The second hierarchy edge into node 2 is ignored: node 2 stays under node 0.
    p = tree({box(100, 20), box(100, 20, 500), box(100, 20)}, {{0, 2}, {1, 2}}, {0, 0}, 16);
    EXPECT_DOUBLE_EQ(p.rects[2].minY(), 60);
    EXPECT_DOUBLE_EQ(p.rects[2].minX(), 0);
    EXPECT_DOUBLE_EQ(p.rects[1].minY(), 0);
    EXPECT_DOUBLE_EQ(p.rects[1].minX(), 132);
}

TEST(LayoutCoreTree, CyclesStartTheirOwnTreeAndAllParentedPlacesNothing)
{
    // R alone; A -> B -> A: A (first in order) starts a tree of its own with B under it.
    Placement p = tree({box(40, 20), box(40, 20), box(40, 20)}, {{1, 2}, {2, 1}}, {0, 0}, 10);
    expectRects(p, {Rect(0, 0, 40, 20), Rect(60, 0, 40, 20), Rect(60, 60, 40, 20)});

    p = tree({box(40, 20), box(40, 20)}, {{0, 1}, {1, 0}}, {0, 0}, 10);
    EXPECT_FALSE(p.placed[0]);
    EXPECT_FALSE(p.placed[1]);
    EXPECT_EQ(p.contentSize, (Size{0, 0}));
}

TEST(LayoutCoreTree, SidewaysTreeStacksChildrenInOneColumn)
{
    const Placement p = treeAcross({box(80, 40), box(100, 30, 0, 100), box(100, 30, 0, 200)}, {{0, 1}, {0, 2}},
                                   {0, 0}, 16);
    // Children share the column 40 right of the root, gap apart; root centred on them.
    expectRects(p, {Rect(0, 18, 80, 40), Rect(120, 0, 100, 30), Rect(120, 46, 100, 30)});
    EXPECT_EQ(p.contentSize, (Size{220, 76}));
}

TEST(LayoutCoreGraph, DiamondLayersAreCentredOnTheLongest)
{
    // A -> B, A -> C, B -> D, C -> D, left to right.
    const std::vector<Item> items = {box(100, 50), box(100, 50, 0, 100), box(120, 50, 0, 200), box(100, 50, 0, 300)};
    const Placement p = layeredGraph(items, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0, 0}, 16, false);
    expectRects(p, {Rect(0, 33, 100, 50), Rect(172, 0, 100, 50), Rect(172, 66, 120, 50), Rect(364, 33, 100, 50)});
    EXPECT_EQ(p.contentSize, (Size{464, 116}));
}

TEST(LayoutCoreGraph, CyclesRepeatsIsolatedAndLabels)
{
    // A -> B -> C -> A: C -> A is the back edge; layers {A}, {B}, {C}. Repeats are ignored;
    // D has no edge and joins one layer after the last.
    const std::vector<Item> items = {box(10, 10), box(10, 10), box(10, 10), box(10, 10)};
    Placement p = layeredGraph(items, {{0, 1}, {0, 1}, {1, 2}, {2, 0}, {3, 3}}, {0, 0}, 5, false);
    expectRects(p, {Rect(0, 0, 10, 10), Rect(82, 0, 10, 10), Rect(164, 0, 10, 10), Rect(246, 0, 10, 10)});

    // No edges, left to right: one column, gap apart, each labelled frame 28 lower.
    p = layeredGraph({box(10, 10), box(10, 10, 0, 0, true)}, {}, {0, 0}, 5, false);
    expectRects(p, {Rect(0, 0, 10, 10), Rect(0, 43, 10, 10)});
    EXPECT_EQ(p.contentSize, (Size{10, 53}));

    // Top to bottom, a layer with a labelled frame is pushed down by 28, and so is the next.
    p = layeredGraph({box(10, 10, 0, 0, true), box(10, 10)}, {{0, 1}}, {0, 0}, 5, true);
    expectRects(p, {Rect(0, 28, 10, 10), Rect(0, 110, 10, 10)});
    EXPECT_EQ(p.contentSize, (Size{10, 120}));
}

TEST(LayoutCoreGraph, SweepsReduceCrossings)
{
    // X and Y lead to Q and P, given in the other order: the downward sweep puts P under Q.
    const std::vector<Item> items = {box(10, 10), box(10, 10, 0, 50), box(10, 10, 100), box(10, 10, 100, 50)};
    const Placement p = layeredGraph(items, {{0, 3}, {1, 2}}, {0, 0}, 10, false);
    EXPECT_LT(p.rects[0].minY(), p.rects[1].minY());
    EXPECT_LT(p.rects[3].minY(), p.rects[2].minY());
}

// Orders worked by hand: 10 x 10 boxes given top to bottom (so reading order is the given
// order), gap 10, left to right: layers 82 apart, each centred on the longest.
TEST(LayoutCoreGraph, OneSweepDownAndOneUpAndNoMore)
{
    struct Case {
        const char* name;
        int count;
        std::vector<IndexEdge> edges;
        std::vector<Point> origins;
        Size content;
    };
    const Case cases[] = {
        // Layers {0, 1, 2} and {3, 4, 5}. Down: 3 has predecessors 2 and 1, (2 + 1) / 2 = 1.5;
        // 4 has 0 and 2, 1; 5 has 1, 1: 4 before 5 by reading order, then 3. Up: 0 → {4} = 0,
        // 1 → {5, 3} = 1.5, 2 → {3, 4} = 1: 0, 2, 1. The edges 2 → 3 and 1 → 5 cross; another
        // sweep down would put 3 between 4 and 5 and end it, but none is made.
        {"a crossing is left",
         6,
         {{2, 3}, {1, 5}, {1, 3}, {0, 4}, {2, 4}},
         {{0, 0}, {0, 40}, {0, 20}, {82, 40}, {82, 0}, {82, 20}},
         {92, 50}},
        // Layers {0, 1}, {2}, {3, 4}; 1 → 3 skips a layer and counts with 1's index in its own
        // layer. Down: 3 has 2 (index 0) and 1 (index 1), 0.5; 4 has 2, 0: 4 before 3. Up: 0 → {2}
        // = 0, 1 → {3} = 1: 0, 1. The middle layer is centred on the longer ones: y 10.
        {"a long edge counts its far end",
         5,
         {{2, 3}, {0, 2}, {2, 4}, {1, 3}},
         {{0, 0}, {0, 20}, {82, 10}, {164, 20}, {164, 0}},
         {174, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Item> items;
        std::vector<Rect> expected;
        for (int i = 0; i < c.count; ++i) {
            items.push_back(box(10, 10, 0, 100 * i));
            expected.push_back(Rect(c.origins[size_t(i)], {10, 10}));
        }
        const Placement p = layeredGraph(items, c.edges, {0, 0}, 10, false);
        expectRects(p, expected);
        EXPECT_EQ(p.contentSize, c.content);
    }
}

TEST(LayoutCoreLongChains, TenThousandNodesNeedNoDeepRecursion)
{
    const int n = 10000;
    std::vector<Item> items(n, box(20, 10));
    std::vector<IndexEdge> chain;
    for (int i = 0; i + 1 < n; ++i)
        chain.push_back({i, i + 1});

    const Placement t = tree(items, chain, {0, 0}, 16);
    ASSERT_TRUE(t.placed[n - 1]);
    EXPECT_DOUBLE_EQ(t.rects[n - 1].minY(), double(n - 1) * 50);
    EXPECT_DOUBLE_EQ(t.contentSize.height, double(n) * 50 - 40);

    const Placement g = layeredGraph(items, chain, {0, 0}, 16, false);
    EXPECT_DOUBLE_EQ(g.rects[n - 1].minX(), double(n - 1) * 92);

    // Closing the chain into a cycle makes the last edge the back edge.
    chain.push_back({n - 1, 0});
    const Placement c = layeredGraph(items, chain, {0, 0}, 16, false);
    EXPECT_DOUBLE_EQ(c.rects[n - 1].minX(), double(n - 1) * 92);
}

} // namespace layout_core_tests
