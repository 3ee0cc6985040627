// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourGesture.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_gesture_tests {

using namespace wexly;
using Gesture = TourBeat::Gesture;

namespace {

// The result of make is dereferenced unchecked, so callers must pass at least one rectangle with
// finite numbers. The beat's own target list stays empty, because the geometry comes in through
// rects, and the pointer starts from {0, 0}.
TourGesture gesture(Gesture kind, QList<Rect> rects, bool reduced = false, QList<Point> route = {}, double scale = 1)
{
    TourBeat beat;
    beat.gesture = kind;
    return *TourGesture::make(beat, rects, std::move(route), {0, 0}, scale, reduced);
}

void expectNear(Point a, Point b) 
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

const Rect box{100, 100, 100, 80};

} // namespace

// The durations show the limits. A sweep takes its height on screen divided by 320, held between
// 0.7 and 1.4 s: 800 tall at scale 0.5 is 400 on screen, so 1.25 s. A count rests 0.35 s and adds
// 0.55 s for each further target: 3 * 0.55 + 0.35 = 2.0 for four.
TEST(TourGestureTest, Durations)
{
    const struct {
        const char* name;
        TourGesture g;
        double duration;
    } cases[] = {
        {"point", gesture(Gesture::point, {box}), 0},
        {"trace without an edge over one target", gesture(Gesture::trace, {box}), 0.6},
        {"count of one", gesture(Gesture::count, {box}), 0.35},
        {"count of four", gesture(Gesture::count, {box, box, box, box}), 2.0},
        {"sweep 160 tall", gesture(Gesture::sweep, {{0, 0, 50, 160}}), 0.7},
        {"sweep 640 tall", gesture(Gesture::sweep, {{0, 0, 50, 640}}), 1.4},
        {"sweep 400 tall at half scale", gesture(Gesture::sweep, {{0, 0, 50, 800}}, false, {}, 0.5), 1.25},
        {"long trace", gesture(Gesture::trace, {box}, false, {{0, 0}, {2000, 0}}), 1.3},
        {"reduced count", gesture(Gesture::count, {box, box, box, box}, true), 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.g.duration(), c.duration, 1e-9) << c.name;
        // The total adds the 0.45 s glide to the start, so a count of four ends at 2.45 s. Reduced
        // motion has no glide.
        EXPECT_NEAR(c.g.total(), c.duration + (c.g.reduced ? 0 : 0.45), 1e-9) << c.name;
    }
}

TEST(TourGestureTest, NoRectangleNoGesture)
{
    TourBeat beat;
    EXPECT_FALSE(TourGesture::make(beat, {}, {}, {0, 0}, 1, false));
    EXPECT_FALSE(TourGesture::make(beat, {Rect{std::nan(""), 0, 1, 1}}, {}, {0, 0}, 1, false));
    // A scale near zero is raised to 0.05.
    EXPECT_DOUBLE_EQ(TourGesture::make(beat, {box}, {}, {0, 0}, 0.001, false)->scale, 0.05);
}

TEST(TourGestureTest, TraceFollowsItsRouteOrTheCurveBetweenTwoTargets)
{
    // One target and no edge: the pointer glides to the anchor and stays.
    const TourGesture lone = gesture(Gesture::trace, {box});
    EXPECT_TRUE(lone.route.isEmpty());
    expectNear(lone.cursor(0.45), TourGesture::anchor(box));
    expectNear(lone.cursor(2), TourGesture::anchor(box));

    const Rect right{400, 120, 100, 80};
    const TourGesture curved = gesture(Gesture::trace, {box, right});
    // The curve is sampled at 49 points, which makes 48 segments. It joins the facing edges at mid
    // height: box ends at x 200 with its middle at y 140, and the other target begins at x 400
    // with its middle at y 160.
    ASSERT_EQ(curved.route.size(), 49);
    expectNear(curved.route.first(), {200, 140});
    expectNear(curved.route.last(), {400, 160});
    expectNear(curved.cursor(10), curved.route.last());

    // The repeated {100, 0} makes a segment of length zero, which must not disturb the walk.
    // Fractions go by distance: the route is 200 long, so 0.75 means 150, which is 50 down the
    // second leg.
    const TourGesture straight = gesture(Gesture::trace, {box}, false, {{0, 0}, {100, 0}, {100, 0}, {100, 100}});
    expectNear(straight.start(), {0, 0});
    expectNear(TourGesture::along(straight.route, 0.25, {}), {50, 0});
    expectNear(TourGesture::along(straight.route, 0.75, {}), {100, 50});
    EXPECT_EQ(straight.routePoints(0.25), (QList<Point>{{0, 0}, {50, 0}}));
    EXPECT_EQ(straight.routePoints(1).last(), (Point{100, 100}));
    EXPECT_DOUBLE_EQ(TourGesture::length(straight.route), 200);
}

TEST(TourGestureTest, CountRestsOnEachItemThenGlides)
{
    const Rect a{0, 0, 100, 100}, b{200, 0, 100, 100};
    const TourGesture count = gesture(Gesture::count, {a, b});
    expectNear(count.cursor(0), {0, 0});
    expectNear(count.cursor(0.45 + 0.2), TourGesture::anchor(a));
    expectNear(count.cursor(0.45 + 0.55), TourGesture::anchor(b));
    // A step of 0.55 s is a rest of 0.35 s and a glide of 0.2 s, so 0.4 s into the gesture falls
    // within the glide.
    const Point mid = count.cursor(0.45 + 0.4);
    EXPECT_GT(mid.x, TourGesture::anchor(a).x);
    EXPECT_LT(mid.x, TourGesture::anchor(b).x);
    // Reduced motion jumps to the final place at once: the first target for a count.
    expectNear(gesture(Gesture::count, {a, b}, true).cursor(0), TourGesture::anchor(a));
}

TEST(TourGestureTest, AnchorsAndSweep)
{
    // A node narrower than 12 / 0.38 points aims 12 points in from its right edge.
    expectNear(TourGesture::anchor({10, 10, 30, 200}), {28, 38});
    // Here 0.38 * 100 = 38 exceeds 12, so the anchor lies at 110 - 38 = 72.
    expectNear(TourGesture::anchor({10, 10, 100, 50}), {72, 30});
    const TourGesture sweep = gesture(Gesture::sweep, {{0, 0, 100, 400}}, false, {}, 2);
    expectNear(sweep.sweepPoint(0), {82, 5});
    expectNear(sweep.sweepPoint(1), {82, 395});
}

TEST(TourGestureTest, MarksFadeInAndOut)
{
    // A point's mark starts to show when the glide ends at 0.45 s and takes 0.25 s, so it is half
    // there at 0.45 + 0.125 = 0.575. With reduced motion it starts at 0 and takes 0.2 s.
    const TourGesture point = gesture(Gesture::point, {box});
    EXPECT_EQ(point.pointStrength(0.44), 0);
    EXPECT_NEAR(point.pointStrength(0.575), 0.5, 1e-9);
    EXPECT_EQ(point.pointStrength(0.71), 1);
    const TourGesture reduced = gesture(Gesture::point, {box}, true);
    EXPECT_NEAR(reduced.pointStrength(0.1), 0.5, 1e-9);
    EXPECT_EQ(reduced.pointStrength(0.2), 1);
    EXPECT_EQ(TourGesture::previousAlpha(0), 1);
    EXPECT_NEAR(TourGesture::previousAlpha(0.175), 0.5, 1e-9);
    EXPECT_EQ(TourGesture::previousAlpha(0.35), 0);
    // The pointer sways after the gesture and rests 4 s later.
    EXPECT_EQ(point.bob(0.45), 0);
    EXPECT_NE(point.bob(1.2), 0);
    EXPECT_LE(std::abs(point.bob(1.2)), 1);
    EXPECT_EQ(point.bob(4.45), 0);
    EXPECT_EQ(reduced.bob(1.2), 0);
}

} // namespace tour_gesture_tests
