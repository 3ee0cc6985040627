// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodeGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_grid_tests {

using namespace wexly;

// Whatever the rectangles, every one that meets a query area is among its candidates.
TEST(NodeGrid, CandidatesCoverEveryRectangleThatMeetsTheArea)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(-3000, 3000), size(0, 400), big(0, 20000);
    QList<Rect> rects;
    for (int i = 0; i < 600; ++i)
        rects.append(Rect(pos(rng), pos(rng), i % 50 == 0 ? big(rng) : size(rng), size(rng)));
    rects.append(Rect(1e300, 0, 10, 10));
    rects.append(Rect(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10));
    rects.append(Rect(0, 0, std::numeric_limits<double>::infinity(), 10));
    rects.append(Rect(500, 500, -200, -100)); // a negative size counts from the other side
    const NodeGrid grid(rects);
    for (int q = 0; q < 300; ++q) {
        const Rect area = q % 3 == 0 ? Rect(pos(rng), pos(rng), 0, 0) : Rect(pos(rng), pos(rng), size(rng), size(rng));
        const std::vector<int> found = grid.near(area);
        ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
        for (int i = 0; i < int(rects.size()); ++i) {
            const bool meets = area.isEmpty() ? rects[i].contains(area.origin) : rects[i].intersects(area);
            if (meets) {
                EXPECT_TRUE(std::binary_search(found.begin(), found.end(), i)) << q << " " << i;
            }
        }
    }
    // Not finite rectangles are always offered; finite ones far away are not.
    const std::vector<int> far = grid.near(Rect(90000, 90000, 1, 1));
    EXPECT_TRUE(std::binary_search(far.begin(), far.end(), 601));
    EXPECT_FALSE(std::binary_search(far.begin(), far.end(), 0));
    EXPECT_TRUE(NodeGrid(QList<Rect>()).near(Rect(0, 0, 10, 10)).empty());
}

} // namespace node_grid_tests
