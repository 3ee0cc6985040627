// SPDX-License-Identifier: GPL-3.0-or-later
// The hover's buckets of edge routes: a route listed along the cells its polyline crosses
// answers every point within reach of the line, and not the far corners of its box.
#include "models/board/CanvasHitIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_hit_index_tests {

using namespace wexly;

namespace {

bool lists(const CanvasHitIndex& index, Point p, qsizetype item)
{
    const QList<qsizetype> near = index.near(p);
    return std::find(near.cbegin(), near.cend(), item) != near.cend();
}

} // namespace

TEST(CanvasHitIndexTest, APathIsListedAlongItsLineWithinReach)
{
    struct Case {
        const char* name;
        QList<Point> points;
    };
    const QList<Case> cases{
        {"a long diagonal", {{0, 0}, {5000, 3000}}},
        {"an elbow", {{-300, 40}, {-300, 2600}, {4100, 2600}}},
        {"a steep short line", {{10, 10}, {13, 900}}},
        {"a point", {{77, 77}}},
    };
    const double reach = 9;
    for (const Case& c : cases) {
        CanvasHitIndex index(128);
        index.addPath(7, c.points, reach);
        // Every point on the line and just within reach of it finds the item.
        for (qsizetype i = 1; i < std::max<qsizetype>(c.points.size(), 2); ++i) {
            const Point a = c.points.at(i - 1), b = c.points.at(std::min(i, c.points.size() - 1));
            const Point d = b - a;
            const double length = std::max(std::hypot(d.x, d.y), 1e-9);
            const Point across{-d.y / length, d.x / length};
            for (int k = 0; k <= 200; ++k) {
                const Point on = a + d * (k / 200.0);
                for (double side : {0.0, reach - 0.5, -(reach - 0.5)})
                    ASSERT_TRUE(lists(index, on + across * side, 7)) << c.name << " at " << k << " side " << side;
            }
        }
    }
    // A long diagonal's box holds cells far from the line, where nothing is listed.
    CanvasHitIndex index(128);
    index.addPath(3, {{0, 0}, {5000, 3000}}, reach);
    EXPECT_FALSE(lists(index, {4800, 200}, 3));
    EXPECT_FALSE(lists(index, {200, 2800}, 3));
}

TEST(CanvasHitIndexTest, APathBeyondTheGridIsAlwaysLookedAt)
{
    CanvasHitIndex index(128);
    index.addPath(1, {{0, 0}, {1e15, 0}}, 9);
    index.addPath(2, {{0, 0}, {std::nan(""), 4}}, 9);
    EXPECT_TRUE(lists(index, {-5e5, 7e5}, 1));
    EXPECT_TRUE(lists(index, {-5e5, 7e5}, 2));
}

} // namespace canvas_hit_index_tests
