// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"

#include "domain/geometry/ScreenRectIndex.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace screen_rect_index_tests {

using namespace wexly;
using wexly::test::uid;

// Checks how rectangles are filed under grid cells and found again. The tests follow an item's
// path: first the keys and cell count of a single rectangle, then the choice between the grid's
// buckets and the separate large list, then queries that draw on both. Each test builds its own
// index or calls static functions, so none depends on another having run.
TEST(ScreenRectIndexTests, KeysAndCellCounts)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A key is column × 100000 + row, with cells 256 wide, listed column by column. An edge at 300
    // reaches column 1 and row 1, hence 0, 1, 100000, 100001. Negative coordinates round down: −1
    // lies in column −1 and row −1, which gives −100001. A rectangle that is not finite has no
    // keys yet counts as one cell.
    const struct {
        Rect rect;
        QList<qint64> keys;
        qint64 cells;
    } cases[] = {
        {Rect(0, 0, 300, 300), {0, 1, 100000, 100001}, 4},
        {Rect(0, 0, 256, 10), {0, 100000}, 2}, // the right edge on a cell boundary reaches the next column
        {Rect(10, 10, 0, 0), {0}, 1},
        {Rect(-1, -1, 2, 2), {-100001, -100000, -1, 0}, 4},
        {Rect(nan, 0, 10, 10), {}, 1},
        {Rect(0, 0, inf, 10), {}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenRectIndex::keys(c.rect), c.keys) << c.rect.origin.x << "," << c.rect.size.width;
        EXPECT_EQ(ScreenRectIndex::cellCount(c.rect), c.cells) << c.rect.origin.x << "," << c.rect.size.width;
    }
    EXPECT_EQ(ScreenRectIndex::cellCount(Rect(0, 0, 2000, 2000)), 64);
    EXPECT_TRUE(ScreenRectIndex::keys(Rect(0, 0, 1e300, 1e300)).isEmpty()) << "no key list for an absurd box";
}

TEST(ScreenRectIndexTests, LargeItemsLeaveTheGrid)
{
    // The 48 and 49 cell cases pin the limit from both sides.
    const struct {
        Rect rect;
        bool large;
    } cases[] = {
        {Rect(0, 0, 2000, 2000), true},   // 8 × 8 = 64 cells
        {Rect(0, 0, 1500, 2000), false},  // 6 × 8 = 48 cells
        {Rect(0, 0, 1700, 1700), true},   // 7 × 7 = 49 cells
        {Rect(0, 0, 1e300, 1e300), true}, // finite but huge
    };
    for (const auto& c : cases) {
        const ScreenRectIndex index({{uid(1), c.rect}});
        // With one item per index the two checks mirror each other: the item is either in the
        // large list with no bucket at all, or in buckets with the large list empty.
        EXPECT_EQ(index.large().size(), c.large ? 1 : 0) << c.rect.size.width;
        EXPECT_EQ(index.buckets().isEmpty(), c.large) << c.rect.size.width;
    }
}

TEST(ScreenRectIndexTests, RectsNearReturnsEachIdOnceAndNeverExcludedOnes)
{
    const Rect spanning(200, 200, 100, 100); // four cells
    const Rect far(2000, 2000, 10, 10);
    const Rect huge(-5000, -5000, 10000, 10000);
    const Rect broken(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10);
    const ScreenRectIndex index({{uid(1), spanning}, {uid(2), far}, {uid(3), huge}, {uid(4), broken}});

    // Spanning lies in four visited cells but comes back once. Huge has no cell, so it follows the
    // grid's hits.
    EXPECT_EQ(index.rects(Rect(0, 0, 600, 600)), (QList<Rect>{spanning, huge}));
    EXPECT_EQ(index.rects(Rect(0, 0, 600, 600), {uid(3)}), (QList<Rect>{spanning}));
    EXPECT_EQ(index.rects(Rect(1990, 1990, 30, 30), {uid(3)}), (QList<Rect>{far}));
    EXPECT_TRUE(index.rects(Rect(0, 0, 600, 600), {uid(1), uid(3)}).isEmpty());
    // A query box far larger than the grid still finds everything, in cell order.
    EXPECT_EQ(index.rects(Rect(-1e9, -1e9, 2e9, 2e9)), (QList<Rect>{spanning, far, huge}));
    // A query that is not finite finds nothing, not even huge, which needs no cell to be found.
    EXPECT_TRUE(index.rects(Rect(0, std::numeric_limits<double>::infinity(), 10, 10)).isEmpty());
}

} // namespace screen_rect_index_tests
