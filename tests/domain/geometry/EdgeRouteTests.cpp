// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/geometry/EdgeRoute.h"

#include "domain/board/EdgeStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace edge_route_tests {

using namespace wexly;
using Side = EdgeRoute::Side;

namespace {

// Needs at least three points: with two the waypoints are empty, and an elbow without waypoints
// takes its corners from the controls, which are not set here.
EdgeRoute elbowThrough(QList<Point> points)
{
    EdgeRoute r;
    r.elbow = true;
    r.start = points.first();
    r.end = points.last();
    r.waypoints = points.mid(1, points.size() - 2);
    return r;
}

} // namespace

TEST(EdgeRoute, SidesBetweenRectangles)
{
    struct Case {
        Rect a, b;
        Side start, end;
    };
    // For rectangles that are apart, the wider gap picks the axis: in the third row 50 across
    // against 150 down gives bottom to top. For overlapping ones the distance between centres is
    // weighed against the summed sizes: 50 / 200 = 0.25 across loses to 60 / 200 = 0.3 down. Ties
    // go horizontal, including the zero-sized pair, where the sums are zero.
    const Case cases[] = {
        {{0, 0, 100, 50}, {300, 0, 100, 50}, Side::right, Side::left},
        {{300, 0, 100, 50}, {0, 0, 100, 50}, Side::left, Side::right},
        {{0, 0, 100, 50}, {150, 200, 100, 50}, Side::bottom, Side::top},
        {{150, 200, 100, 50}, {0, 0, 100, 50}, Side::top, Side::bottom},
        {{0, 0, 100, 100}, {140, 140, 100, 100}, Side::right, Side::left}, // equal gaps: horizontal
        {{0, 0, 100, 100}, {50, 60, 100, 100}, Side::bottom, Side::top},   // overlapping: 0.25 < 0.3
        {{0, 0, 100, 100}, {0, 0, 100, 100}, Side::right, Side::left},
        {{5, 5, 0, 0}, {5, 5, 0, 0}, Side::right, Side::left},
        {{0, 0, 100, 100}, {100, 0, 100, 100}, Side::right, Side::left}, // touching: overlap rule
    };
    for (const Case& c : cases) {
        const auto [s, e] = EdgeRoute::sides(c.a, c.b);
        EXPECT_EQ(s, c.start) << c.a.origin.x << "," << c.b.origin.x;
        EXPECT_EQ(e, c.end);
    }
}

TEST(EdgeRoute, AnchorsMoveOutByGapAndAlongByOffset)
{
    // An anchor starts at the middle of its side. The gap moves it outward and the offset along
    // the side, positive being right or down whichever side it is: on the right side 25 + 10 = 35.
    const Rect r(0, 0, 100, 50);
    EXPECT_EQ(EdgeRoute::anchor(Side::top, r, 4, 10), (Point{60, -4}));
    EXPECT_EQ(EdgeRoute::anchor(Side::right, r, 4, 10), (Point{104, 35}));
    EXPECT_EQ(EdgeRoute::anchor(Side::bottom, r, 4, -10), (Point{40, 54}));
    EXPECT_EQ(EdgeRoute::anchor(Side::left, r, 4, -10), (Point{-4, 15}));
}

TEST(EdgeRoute, CurveArmsAreClamped)
{
    // The arm is 0.45 of the distance, held between 12 and 140: 4.5 is raised to 12, a distance of
    // 100 gives 45, and 180 is cut to 140.
    EXPECT_DOUBLE_EQ(EdgeRoute::bend({0, 0}, {10, 0}), 12);
    EXPECT_DOUBLE_EQ(EdgeRoute::bend({0, 0}, {60, 80}), 45);
    EXPECT_DOUBLE_EQ(EdgeRoute::bend({0, 0}, {400, 0}), 140);
}

TEST(EdgeRoute, OrthogonalRoutes)
{
    // Bottom to top with the end above the start: a stub of 24 below the start.
    EdgeRoute u = EdgeRoute::orthogonal({50, 100}, Side::bottom, {200, 0}, Side::top, std::nullopt);
    EXPECT_TRUE(u.elbow);
    EXPECT_EQ(u.control1, (Point{50, 124}));
    EXPECT_EQ(u.control2, (Point{200, 124}));
    // Bottom to top with the end below: halfway.
    EdgeRoute z = EdgeRoute::orthogonal({50, 100}, Side::bottom, {200, 300}, Side::top, std::nullopt);
    // (100 + 300) / 2 = 200; both controls of a Z route share this height.
    EXPECT_EQ(z.control1, (Point{50, 200}));
    // Left to right with the end further left: halfway in x.
    EdgeRoute h = EdgeRoute::orthogonal({100, 10}, Side::left, {0, 90}, Side::right, std::nullopt);
    EXPECT_EQ(h.control1, (Point{50, 10}));
    EXPECT_EQ(h.control2, (Point{50, 90}));
    // A given bend is used for Z routes and ignored for L routes.
    EXPECT_EQ(EdgeRoute::orthogonal({50, 100}, Side::bottom, {200, 300}, Side::top, 7.0).control1, (Point{50, 7}));
    EdgeRoute l = EdgeRoute::orthogonal({100, 10}, Side::right, {200, 90}, Side::top, 7.0);
    // An L route has one corner, where the horizontal line out of the start meets the vertical
    // line into the end. Both controls sit on it, which leaves a bend nothing to move.
    EXPECT_EQ(l.control1, (Point{200, 10}));
    EXPECT_EQ(l.control1, l.control2);
    EdgeRoute l2 = EdgeRoute::orthogonal({100, 10}, Side::bottom, {200, 90}, Side::left, std::nullopt);
    EXPECT_EQ(l2.control1, (Point{100, 90}));
    EXPECT_EQ(l2.endSide, Side::left);
}

TEST(EdgeRoute, BendPositionOnlyForZRoutes)
{
    const Rect a(0, 0, 100, 50), b(0, 200, 100, 50);
    // Halfway between the facing sides, 50 and 200. Swapping the rectangles together with their
    // sides gives the same line.
    EXPECT_EQ(EdgeRoute::bendPosition(a, b, Side::bottom, Side::top), 125.0);
    EXPECT_EQ(EdgeRoute::bendPosition(b, a, Side::top, Side::bottom), 125.0);
    // Both ends leave upward, so the line runs a stub of 24 above the higher top, which is at 0.
    EXPECT_EQ(EdgeRoute::bendPosition(a, b, Side::top, Side::top), -24.0);
    EXPECT_EQ(EdgeRoute::bendPosition(a, b, Side::right, Side::top), std::nullopt);
}

TEST(EdgeRoute, BetweenIsACurveOutOfBothSides)
{
    const EdgeRoute r = EdgeRoute::between({0, 0, 100, 50}, {300, 0, 100, 50}, 2, 6);
    EXPECT_FALSE(r.elbow);
    EXPECT_EQ(r.start, (Point{102, 25}));
    EXPECT_EQ(r.end, (Point{294, 25}));
    // The gaps leave 294 - 102 = 192 between the anchors, and 0.45 × 192 = 86.4 lies within the
    // arm's limits.
    const double arm = 0.45 * 192;
    EXPECT_EQ(r.control1, (Point{102 + arm, 25}));
    EXPECT_EQ(r.control2, (Point{294 - arm, 25}));
    EXPECT_EQ(r.endSide, Side::left);
}

TEST(EdgeRoute, ToPointEndsFreeWithControlBackFromThePoint)
{
    const EdgeRoute r = EdgeRoute::toPoint({0, 0, 100, 50}, {400, 25}, 0);
    EXPECT_EQ(r.startSide, Side::right);
    EXPECT_EQ(r.endSide, std::nullopt);
    EXPECT_EQ(r.start, (Point{100, 25}));
    EXPECT_EQ(r.control1, (Point{235, 25})); // arm 0.45 × 300
    // The free end has no side to leave from, so its control lies 0.35 of the arm back toward the
    // start: 400 - 47.25 = 352.75.
    EXPECT_EQ(r.control2, (Point{400 - 0.35 * 135, 25}));
    EXPECT_EQ(r.end, (Point{400, 25}));
}

TEST(EdgeRoute, ElbowPointsAlongArcLength)
{
    // Segments of 100, 0 and 100: the middle lands on the first corner.
    const EdgeRoute r = elbowThrough({{0, 0}, {100, 0}, {100, 0}, {100, 100}});
    // Half of the total length of 200 is used up exactly at the corner, next to the segment of
    // length 0, which must not cause a division by zero.
    EXPECT_EQ(r.point(0.5), (Point{100, 0}));
    EXPECT_EQ(r.point(0.25), (Point{50, 0}));
    // An elbow clamps its parameter to 0..1, unlike a curve.
    EXPECT_EQ(r.point(1.5), r.point(1));
    EXPECT_EQ(r.point(1), (Point{100, 100}));
    EXPECT_EQ(r.point(-1), (Point{0, 0}));
    // The total length is 0 here, so there is no fraction of it to take; the shared point is still
    // the answer.
    const EdgeRoute still = elbowThrough({{3, 4}, {3, 4}, {3, 4}});
    for (double t : {0.0, 0.3, 1.0})
        EXPECT_EQ(still.point(t), (Point{3, 4}));
    // Without waypoints the controls are the corners.
    EdgeRoute c = EdgeRoute::orthogonal({0, 0}, Side::bottom, {100, 100}, Side::top, std::nullopt);
    EXPECT_EQ(c.elbowPoints(), (QList<Point>{{0, 0}, {0, 50}, {100, 50}, {100, 100}}));
    // The legs are 50, 100 and 50 long, so half the length ends in the middle of the crossing leg.
    EXPECT_EQ(c.midpoint(), (Point{50, 50}));
}

TEST(EdgeRoute, CurveIsNotClampedAndSamplesSpanTheEnds)
{
    const EdgeRoute r = EdgeRoute::between({0, 0, 100, 50}, {150, 200, 100, 50}, 0, 0);
    const QList<Point> samples = r.sampled(24);
    // The argument counts steps, not points: 24 steps have 25 ends.
    ASSERT_EQ(samples.size(), 25);
    EXPECT_EQ(samples.first(), r.start);
    EXPECT_EQ(samples.last(), r.end);
    // Past 1 the cubic runs on beyond its end instead of stopping there.
    EXPECT_NE(r.point(1.5), r.end);
}

TEST(EdgeRoute, RouteStylesBetweenRectangles)
{
    const Rect a(-10, -10, 10, 20), b(100, -10, 10, 20);
    // Straight: controls at thirds, so the cubic traces the segment.
    const EdgeRoute r = EdgeRoute::route(a, Rect(100, -10, 10, 20), EdgeRouteStyle::straight, std::nullopt,
                                         std::nullopt, 0, 0, 0, 0, std::nullopt);
    EXPECT_EQ(r.start, (Point{0, 0}));
    EXPECT_EQ(r.end, (Point{100, 0}));
    EXPECT_EQ(r.control1, (Point{100.0 / 3, 0}));
    EXPECT_NEAR(r.point(0.25).x, 25, 1e-9);
    EXPECT_DOUBLE_EQ(r.endAngle(), 0);
    // Both angles point outward, into the node at that end. The line runs to the right, so at its
    // start the angle looks back to the left.
    EXPECT_DOUBLE_EQ(r.startAngle(), std::numbers::pi);

    // Given sides, gaps and offsets; the orthogonal style takes the bend.
    const EdgeRoute o = EdgeRoute::route(a, b, EdgeRouteStyle::orthogonal, Side::bottom, Side::bottom, 2, 3, 4, -4,
                                         40.0);
    EXPECT_TRUE(o.elbow);
    // The bottom middle of `a` is (-5, 10); offset 4 and gap 2 move it to (-1, 12). For `b`, (105,
    // 10) with offset -4 and gap 3 becomes (101, 13).
    EXPECT_EQ(o.start, (Point{-1, 12}));
    EXPECT_EQ(o.end, (Point{101, 13}));
    EXPECT_EQ(o.control1, (Point{-1, 40}));
    EXPECT_EQ(o.startSide, Side::bottom);
    EXPECT_EQ(o.endSide, Side::bottom);

    // Only the end side is given, so the start side is still chosen from the rectangles. The bend
    // of 5 does not turn the curve into an elbow.
    const EdgeRoute c = EdgeRoute::route(a, b, EdgeRouteStyle::curve, std::nullopt, Side::top, 0, 0, 0, 0, 5.0);
    EXPECT_FALSE(c.elbow);
    EXPECT_EQ(c.startSide, Side::right);
    EXPECT_EQ(c.endSide, Side::top);
    EXPECT_EQ(c.control2.x, c.end.x); // the arm leaves the top side upward
    EXPECT_LT(c.control2.y, c.end.y);
}

TEST(EdgeRoute, DistanceFromAStraightSegment)
{
    const EdgeRoute longer = EdgeRoute::route({-10, -10, 10, 20}, {240, -10, 10, 20}, EdgeRouteStyle::straight,
                                              std::nullopt, std::nullopt, 0, 0, 0, 0, std::nullopt);
    EXPECT_NEAR(longer.distance({120, 5}), 5, 1e-9);
    // This point lies before the start at (0, 0), so the distance is to that end, 3-4-5, and not
    // to the line extended.
    EXPECT_NEAR(longer.distance({-3, -4}), 5, 1e-9);
}

TEST(EdgeRoute, ElbowAnglesSkipCornersNearTheEnds)
{
    // The last corner lies within 0.5 of the end: the angle comes from the corner before it.
    const EdgeRoute r = elbowThrough({{0, 0}, {0, 100}, {99.8, 100}, {100, 100}});
    EXPECT_DOUBLE_EQ(r.endAngle(), 0);
    // Taken from the first corner (0, 100) toward the start (0, 0), which is upward because y
    // grows downward.
    EXPECT_DOUBLE_EQ(r.startAngle(), -std::numbers::pi / 2);
    // All points together: the controls stand in.
    EdgeRoute flat;
    flat.elbow = true;
    flat.control1 = {-10, 0};
    flat.control2 = {-10, 0};
    // The waypoint coincides with both ends, so no corner gives a direction; from a control at x
    // -10 toward the end the angle is 0.
    flat.waypoints = {{0, 0}};
    EXPECT_DOUBLE_EQ(flat.endAngle(), 0);
    EXPECT_DOUBLE_EQ(flat.startAngle(), 0);
}

TEST(EdgeRoute, ElbowDistanceCutsCornersAlongChords)
{
    const EdgeRoute r = elbowThrough({{0, 0}, {100, 0}, {100, 30}});
    // On a straight leg the chords lie on the route itself, so the distance is exact there.
    EXPECT_NEAR(r.distance({50, 3}), 3, 1e-9);
    // The corner is not a sample: the nearest chord passes inside it.
    EXPECT_GT(r.distance({100, 0}), 0);
    // Only bounds are checked, since the exact value depends on where the samples fall around the
    // corner.
    EXPECT_LT(r.distance({100, 0}), 6);
}

TEST(EdgeRoute, EqualRoutesHashAlike)
{
    const EdgeRoute a = EdgeRoute::between({0, 0, 10, 10}, {50, 0, 10, 10}, 0, 0);
    EdgeRoute b = a;
    EXPECT_EQ(a, b);
    // Equal routes must hash alike under the same seed. The reverse is not asked of unequal ones,
    // as hashes may collide.
    EXPECT_EQ(qHash(a, 3), qHash(b, 3));
    // Waypoints take part in equality even though this route is a curve and not an elbow.
    b.waypoints = {{1, 1}};
    EXPECT_NE(a, b);
}

} // namespace edge_route_tests
