// SPDX-License-Identifier: GPL-3.0-or-later
// The entities by area: a visit hands every frame that meets the box (whatever way the index
// answers it: cells, the scan along x, everything), and a walk across a band hands every
// frame over it in the order of its edge.
#include "models/board/EntityAreaIndex.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace entity_area_index_tests {

using namespace wexly;

namespace {

bool meets(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && a.maxX() >= b.minX() && a.minY() <= b.maxY() && a.maxY() >= b.minY();
}

// Frames of many sizes over a wide area, a wide and a tall one, one that is not finite and
// one far out.
EntityAreaIndex field(QList<Rect>& frames)
{
    for (int n = 0; n < 900; ++n)
        frames.append(Rect{double(n * 7919 % 20000) - 10000, double(n * 104729 % 5000), 40 + double(n * 31 % 400),
                           32 + double(n * 17 % 150)});
    frames.append(Rect{-12000, 2400, 30000, 10});
    frames.append(Rect{500, -9000, 5, 20000});
    frames.append(Rect{std::nan(""), 0, 10, 10});
    frames.append(Rect{1e15, 1e15, 10, 10});
    EntityAreaIndex index;
    for (const Rect& f : frames)
        index.add(f);
    index.finish();
    return index;
}

} // namespace

TEST(EntityAreaIndexTest, AVisitHandsEveryFrameThatMeetsTheBox)
{
    QList<Rect> frames;
    const EntityAreaIndex index = field(frames);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Rect box;
    } cases[] = {
        {"a small box", {100, 100, 50, 50}},
        {"a long flat segment", {-9000, 1200, 18000, 1}},
        {"a tall thin segment", {3000, -100, 1, 5200}},
        {"a box over most cells", {-10000, 0, 20000, 5000}},
        {"a box at the far frame", {1e15 - 5, 1e15 - 5, 10, 10}},
        {"a box that is not finite", {-inf, -inf, inf, inf}},
        {"a box of nothing", {-50000, -50000, 10, 10}},
    };
    for (const auto& c : cases) {
        QSet<qsizetype> handed;
        index.visit(c.box, [&](qsizetype i) {
            handed.insert(i);
            return true;
        });
        int missed = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            if (!frames[i].isFinite()) {
                EXPECT_FALSE(handed.contains(i)) << c.name;
                continue;
            }
            const bool wanted = !c.box.isFinite() || meets(frames[i], c.box);
            missed += wanted && !handed.contains(i);
        }
        EXPECT_EQ(missed, 0) << c.name;
    }
    // A visit stops when asked to.
    int taken = 0;
    index.visit({-10000, 0, 20000, 5000}, [&](qsizetype) { return ++taken < 3; });
    EXPECT_EQ(taken, 3);
}

TEST(EntityAreaIndexTest, AWalkAcrossABandHandsItsFramesByTheirEdge)
{
    QList<Rect> frames;
    const EntityAreaIndex index = field(frames);
    // A narrow band (few frames over it, sorted on the spot) and wide ones (the walk down the
    // sorted frames).
    const std::pair<double, double> bands[] = {{-20, 20}, {-3000, 3000}, {-20000, 20000}, {40000, 50000}};
    for (const auto& [lo, hi] : bands) {
        for (const bool byTop : {true, false}) {
            QList<qsizetype> handed;
            index.visitAcross(lo, hi, byTop, [&](qsizetype i) {
                handed.append(i);
                return true;
            });
            QSet<qsizetype> seen;
            int outOfOrder = 0;
            for (qsizetype k = 0; k < handed.size(); ++k) {
                seen.insert(handed[k]);
                if (k > 0) {
                    const Rect &was = frames[handed[k - 1]], &now = frames[handed[k]];
                    outOfOrder += byTop ? now.minY() < was.minY() : now.maxY() > was.maxY();
                }
            }
            int missed = 0;
            for (qsizetype i = 0; i < frames.size(); ++i)
                missed += frames[i].isFinite() && frames[i].maxX() >= lo && frames[i].minX() <= hi && !seen.contains(i);
            EXPECT_EQ(outOfOrder, 0) << lo << " " << byTop;
            EXPECT_EQ(missed, 0) << lo << " " << byTop;
        }
    }
}

} // namespace entity_area_index_tests
