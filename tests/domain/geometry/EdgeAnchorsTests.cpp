// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/EdgeAnchors.h"

#include "domain/board/BoardEdge.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/EdgeRoute.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edge_anchors_tests {

using namespace wexly;
using Side = EdgeRoute::Side;

namespace {

QUuid nodeID(int n) { return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

// Ids start at 1000 to stay apart from the small node numbers. The id depends on n alone, so tests
// call edge() again with the same n to look up a result.
BoardEdge edge(int n, int from, int to, EdgeKind kind = EdgeKind::flow)
{
    BoardEdge e;
    e.id = QUuid(uint(1000 + n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    e.from = nodeID(from);
    e.to = nodeID(to);
    e.kind = kind;
    return e;
}

// Nodes by number; every edge leaves the hub (node 0) from `side` and enters its target on top.
struct Fixture {
    IdMap<Rect> rects;
    Side side = Side::top;

    // Passes compute() two lookups, one for a node's rectangle and one for an edge's sides. Either
    // may answer with nothing, which is how tests present an end that cannot be placed.
    IdMap<EdgeAnchors::Offsets> run(const QList<BoardEdge>& edges) const
    {
        return EdgeAnchors::compute(
            edges,
            [&](const QUuid& id) -> std::optional<Rect> {
                if (rects.contains(id))
                    return rects.value(id);
                return std::nullopt;
            },
            [&](const BoardEdge& e) -> std::optional<std::pair<Side, Side>> {
                // The label serves as a switch here: it lets a single edge in a run report no
                // sides.
                if (e.label == QStringLiteral("no sides"))
                    return std::nullopt;
                // A self-loop on the hub gets `side` at both ends, so its two ends share that side
                // and have to be spread like those of two edges.
                return std::pair{e.from == nodeID(0) ? side : Side::top, e.to == nodeID(0) ? side : Side::top};
            });
    }
};

} // namespace

TEST(EdgeAnchors, SpacingOnOneSide)
{
    struct Case {
        Rect hub;
        Side side;
        int ends;
        QList<double> offsets;
    };
    // Offsets are centred on zero, the first being -(ends - 1) / 2 times the spacing. The numbers
    // fit a spacing of (side length - 12) / ends, held between 6 and 18: (72 - 12) / 4 = 15 starts
    // at -1.5 × 15 = -22.5. Ten ends on 40 would get 2.8, so 6 is used and the outer ends, at ±27,
    // pass the corners at ±20.
    const Case cases[] = {
        {{0, 0, 100, 40}, Side::top, 2, {-9, 9}},               // 44 capped to 18
        {{0, 0, 72, 40}, Side::bottom, 4, {-22.5, -7.5, 7.5, 22.5}}, // 15
        {{0, 0, 100, 30}, Side::left, 3, {-6, 0, 6}},           // below 6: raised
        {{0, 0, 40, 40}, Side::top, 10, {-27, -21, -15, -9, -3, 3, 9, 15, 21, 27}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.side = c.side;
        f.rects[nodeID(0)] = c.hub;
        QList<BoardEdge> edges;
        // Targets listed from far to near so that the order comes from their positions.
        for (int i = 0; i < c.ends; ++i) {
            // Both coordinates fall together, so the same targets are in reverse order for a
            // horizontal side (by x) and for a vertical one (by y).
            f.rects[nodeID(i + 1)] = Rect(1000 - 100 * i, 1000 - 100 * i, 20, 20);
            edges.append(edge(i, 0, i + 1));
        }
        const auto result = f.run(edges);
        ASSERT_EQ(result.size(), c.ends);
        for (int i = 0; i < c.ends; ++i) {
            // The target furthest left (or up) gets the most negative offset.
            EXPECT_DOUBLE_EQ(result.value(edges[c.ends - 1 - i].id).start, c.offsets[i]) << c.ends << " " << i;
            // Each target receives one edge, so its end is alone on the top side and stays
            // centred.
            EXPECT_EQ(result.value(edges[i].id).end, 0);
        }
    }
}

TEST(EdgeAnchors, EqualPositionsKeepEdgeOrderAndSelfLoopsStartFirst)
{
    Fixture f;
    f.rects[nodeID(0)] = Rect(0, 0, 100, 40);
    f.rects[nodeID(1)] = Rect(0, -200, 20, 20);
    f.rects[nodeID(2)] = Rect(0, -400, 20, 20); // same centre x as node 1
    // Both targets have centre x 10. Their different heights do not count on a top side, so the
    // order of the list decides.
    const auto result = f.run({edge(0, 0, 1), edge(1, 0, 2)});
    EXPECT_EQ(result.value(edge(0, 0, 1).id).start, -9);
    EXPECT_EQ(result.value(edge(1, 0, 2).id).start, 9);

    const auto loop = f.run({edge(0, 0, 0)});
    EXPECT_EQ(loop.value(edge(0, 0, 0).id), (EdgeAnchors::Offsets{-9, 9}));
}

TEST(EdgeAnchors, OrthogonalMissingAndLoneEndsAreLeftAlone)
{
    Fixture f;
    f.rects[nodeID(0)] = Rect(0, 0, 100, 40);
    f.rects[nodeID(1)] = Rect(-300, -200, 20, 20);
    f.rects[nodeID(2)] = Rect(300, -200, 20, 20);
    f.rects[nodeID(3)] = Rect(0, -200, 20, 20);

    // Each edge from here to `missing` has one reason to be left out. Node 3 lies between nodes 1
    // and 2, so if one of them were counted, the outer ends would move from ±9 to ±18.
    BoardEdge stored = edge(2, 0, 3);
    stored.route = EdgeRouteStyle::orthogonal;
    BoardEdge hierarchy = edge(3, 0, 3, EdgeKind::hierarchy);
    BoardEdge relationship = edge(4, 0, 3);
    relationship.fromEnd = Cardinality::many;
    BoardEdge noSides = edge(5, 0, 3);
    noSides.label = QStringLiteral("no sides");
    // Node 9 has no rectangle in the fixture.
    BoardEdge missing = edge(6, 0, 9);

    const auto result = f.run({edge(0, 0, 1), stored, hierarchy, relationship, noSides, missing, edge(1, 0, 2)});
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result.value(edge(0, 0, 1).id), (EdgeAnchors::Offsets{-9, 0}));
    EXPECT_EQ(result.value(edge(1, 0, 2).id), (EdgeAnchors::Offsets{9, 0}));

    // A single end on a side gets no entry.
    EXPECT_TRUE(f.run({edge(0, 0, 1)}).isEmpty());
}

TEST(EdgeRoute, SidesOfAnEdge)
{
    const Rect a(0, 0, 100, 50);
    const Rect farRight(1000, 49, 100, 50); // top exactly 1 above the source's bottom
    BoardEdge e = edge(0, 0, 1, EdgeKind::hierarchy);
    // The source's bottom is at 50 and the target's top at 49, which still counts as below for a
    // hierarchy edge. At 48 the general rule takes over and the wide horizontal gap gives right to
    // left.
    EXPECT_EQ(EdgeRoute::sides(e, a, farRight), (std::pair{Side::bottom, Side::top}));
    EXPECT_EQ(EdgeRoute::sides(e, a, Rect(1000, 48, 100, 50)), (std::pair{Side::right, Side::left}));
    e.fromSide = Side::left;
    // A stored side replaces the computed one at its own end only; the other end keeps top.
    EXPECT_EQ(EdgeRoute::sides(e, a, farRight), (std::pair{Side::left, Side::top}));
    BoardEdge flow = edge(1, 0, 1);
    flow.toSide = Side::bottom;
    // The same rectangles joined by a flow edge go right to left, so the vertical preference
    // belongs to hierarchy edges. Here toSide then replaces left.
    EXPECT_EQ(EdgeRoute::sides(flow, a, farRight), (std::pair{Side::right, Side::bottom}));
}

} // namespace edge_anchors_tests
