// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/RectPairs.h"

#include <gtest/gtest.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace rect_pairs_tests {

using namespace wexly;

namespace {

qint64 pairwise(const QList<Rect>& rects, const std::vector<bool>& marked)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            const bool counted = marked.empty() || marked[size_t(i)] || marked[size_t(j)];
            count += counted && rects[i].isFinite() && rects[j].isFinite() && rects[i].intersects(rects[j]);
        }
    }
    return count;
}

} // namespace

// The sweep counts what checking every pair counts: rectangles on a coarse lattice, so that
// edges coincide and touch, some repeated, some flat or turned inside out, some not finite.
TEST(RectPairs, CountsWhatCheckingEveryPairCounts)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 300; ++round) {
        QList<Rect> rects;
        const int count = 1 + pick(60);
        for (int i = 0; i < count; ++i) {
            if (!rects.isEmpty() && pick(6) == 0) {
                rects.append(rects[pick(int(rects.size()))]);
                continue;
            }
            Rect r(pick(12) * 10.0, pick(12) * 10.0, (pick(8) - 2) * 10.0, (pick(8) - 2) * 10.0);
            if (pick(25) == 0)
                r.size.width = std::numeric_limits<double>::infinity();
            if (pick(25) == 0)
                r.origin.y = std::numeric_limits<double>::quiet_NaN();
            if (pick(25) == 0)
                r = Rect(1e17, 0, 1, 10); // finite, but its far edge rounds onto its near one
            rects.append(r);
        }
        std::vector<bool> marked;
        if (round % 2) {
            for (int i = 0; i < count; ++i)
                marked.push_back(pick(3) == 0);
        }
        ASSERT_EQ(RectPairs::countIntersecting(rects, marked), pairwise(rects, marked)) << "round " << round;
    }
}

TEST(RectPairs, StackedRectanglesAllMeet)
{
    const QList<Rect> stacked(3000, Rect(0, 0, 120, 96));
    EXPECT_EQ(RectPairs::countIntersecting(stacked), 3000 * 2999 / 2);
    std::vector<bool> marked(3000, false);
    marked[0] = true;
    EXPECT_EQ(RectPairs::countIntersecting(stacked, marked), 2999);
}

} // namespace rect_pairs_tests
