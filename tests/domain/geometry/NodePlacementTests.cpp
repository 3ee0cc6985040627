// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/NodePlacement.h"

#include "BoardBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace node_placement_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// An "order" that is not a finite number counts as no order, so sorting stays well defined.
TEST(NodePlacement, NonFiniteOrderCountsAsAbsent)
{
    BoardBuilder b;
    b.add(1, NodeKind::note, Rect(0, 0, 10, 10));
    for (const char* props : {R"({"order": "nan"})", R"({"order": "inf"})", R"({"order": "-inf"})"}) {
        const BoardNode& odd = b.add(2, NodeKind::note, Rect(100, 0, 10, 10), std::nullopt, props);
        EXPECT_TRUE(NodePlacement::readingOrder(b.board.nodes[0], odd)) << props;
        EXPECT_FALSE(NodePlacement::readingOrder(odd, b.board.nodes[0])) << props;
        b.board.nodes.removeLast();
    }

    // Many nodes with NaN orders among ordered ones sort into the order of the others.
    BoardBuilder many;
    for (int i = 0; i < 64; ++i)
        many.add(i + 1, NodeKind::note, Rect(i * 20, 0, 10, 10), std::nullopt,
                 i % 2 ? R"({"order": "nan"})" : "{}");
    QList<BoardNode> nodes = many.board.nodes;
    std::reverse(nodes.begin(), nodes.end());
    std::sort(nodes.begin(), nodes.end(), [](const BoardNode& x, const BoardNode& y) { return NodePlacement::readingOrder(x, y); });
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].id, plainUid(i + 1));
}

// Testing every spot against every obstacle, as a crowded board's search must still answer.
Point everyObstacle(Size size, Point p, const QList<const BoardNode*>& avoiding, bool labelAbove, double step)
{
    auto isFree = [&](Point q) {
        const Rect c = labelAbove ? Rect(q.x, q.y - NodePlacement::labelHeight, size.width,
                                         size.height + NodePlacement::labelHeight)
                                  : Rect(q.x, q.y, size.width, size.height);
        return std::none_of(avoiding.cbegin(), avoiding.cend(), [&](const BoardNode* n) {
            Rect r = n->frame.standardized();
            if (NodePlacement::hasLabel(*n))
                r = Rect(r.minX(), r.minY() - NodePlacement::labelHeight, r.width(),
                         r.height() + NodePlacement::labelHeight);
            return r.insetBy(-12, -12).intersects(c);
        });
    };
    if (isFree(p))
        return p;
    for (int j = 1; j <= 40; ++j) {
        const double u = step * j;
        for (const Point q : {Point{p.x + u, p.y}, Point{p.x, p.y + u}, Point{p.x + u, p.y + u}, Point{p.x - u, p.y},
                              Point{p.x, p.y - u}})
            if (isFree(q))
                return q;
    }
    return {p.x + 41 * step, p.y};
}

// Crowded boards: nodes on the spots' own lattice (edges that only touch), labelled frames,
// a frame around everything, flat, mirrored and non-finite frames, nodes far away.
TEST(NodePlacement, AFreeSpotOnACrowdedBoardIsTheOneEveryObstacleAllows)
{
    std::mt19937 random(42);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    int searched = 0; // rounds whose answer is neither the given spot nor the last resort
    for (int round = 0; round < 300; ++round) {
        BoardBuilder b;
        std::uniform_int_distribution<int> count(60, 400), cell(-45, 45), kind(0, 19);
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            const double x = cell(random) * 32.0 + (kind(random) < 4 ? 0.5 : 0);
            const double y = cell(random) * 32.0;
            Rect frame(x, y, 8 + 32.0 * (kind(random) % 5), 8 + 32.0 * (kind(random) % 4));
            switch (i == 0 && round % 7 == 0 ? 0 : 1 + kind(random)) {
            case 0: frame = Rect(-5000, -5000, 10000, 10000); break;
            case 1: frame = Rect(x, y, 0, 40); break;
            case 2: frame = Rect(x, y, -120, -60); break;
            case 3: frame = Rect(x, y, round % 3 ? inf : nan, 40); break;
            case 4: frame = Rect(x * 40, y * 40, 100, 100); break;
            default: break;
            }
            const bool labelled = kind(random) < 6;
            b.add(i + 1, labelled ? NodeKind::frame : NodeKind::note, frame, std::nullopt,
                  labelled ? R"({"title":"枠"})" : "{}");
        }
        QList<const BoardNode*> avoiding;
        for (const BoardNode& node : b.board.nodes)
            avoiding.append(&node);
        const std::vector<double> steps{32, 7.5, -16, 0};
        const double step = steps[size_t(round) % steps.size()];
        const Size size{double(40 + 32 * (round % 4)), double(30 + 16 * (round % 5))};
        const Point near{cell(random) * 16.0, cell(random) * 16.0};
        const bool label = round % 2 == 0;
        const Point expected = everyObstacle(size, near, avoiding, label, step);
        EXPECT_EQ(NodePlacement::freeSpot(size, near, avoiding, label, step), expected) << "round " << round;
        NodePlacement::SpotObstacles kept;
        for (const BoardNode& node : b.board.nodes)
            kept.add(node);
        EXPECT_EQ(NodePlacement::freeSpot(size, near, kept, label, step), expected) << "round " << round;
        searched += expected != near && expected != Point{near.x + 41 * step, near.y};
    }
    EXPECT_GT(searched, 100);
}

// Nodes placed one after another, each where the search sends it, until the spots run out and
// they pile up at the last resort: the kept obstacles answer as the whole board does at every
// step, whatever sizes come and whichever of two piled nodes holds the other.
TEST(NodePlacement, KeptObstaclesAnswerAsTheGrowingBoardDoes)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 6), far(-300, 300);
    BoardBuilder b;
    b.add(1, NodeKind::frame, Rect(-2000, -2000, 30000, 400), std::nullopt, R"({"title":"帯"})");
    b.add(2, NodeKind::note, Rect(std::numeric_limits<double>::infinity(), 0, 10, 10));
    NodePlacement::SpotObstacles kept;
    int piled = 0;
    for (int i = 0; i < 700; ++i) {
        while (kept.count() < b.board.nodes.size())
            kept.add(b.board.nodes[kept.count()]);
        const Size size{side(random) * 40.0, side(random) * 24.0};
        const Point near = i % 5 == 4 ? Point{far(random) * 100.0, far(random) * 100.0} : Point{0, 600};
        const bool label = i % 3 == 0;
        QList<const BoardNode*> avoiding;
        for (const BoardNode& node : b.board.nodes)
            avoiding.append(&node);
        const Point expected = everyObstacle(size, near, avoiding, label, 32);
        ASSERT_EQ(NodePlacement::freeSpot(size, near, kept, label, 32), expected) << "placement " << i;
        piled += expected == Point{near.x + 41 * 32, near.y};
        b.add(i + 10, label ? NodeKind::frame : NodeKind::note, Rect(expected, size), std::nullopt,
              label ? R"({"title":"枠"})" : "{}");
    }
    EXPECT_GT(piled, 100);
}

} // namespace
} // namespace node_placement_tests
