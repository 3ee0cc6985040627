// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/CanvasViewport.h"

#include "domain/board/Board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace canvas_viewport_tests {

using namespace wexly;

TEST(CanvasViewportTests, StoredViewOpensWithinTheZoomRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Viewport stored;
        CanvasViewport expected;
    };
    // The scale is held between 0.05 and 4, which also takes care of zero, negative and infinite
    // values. NaN cannot be clamped and opens at 1 instead. A non-finite offset becomes 0 without
    // touching the scale, as the last row shows with its 2.
    const Case cases[] = {
        {{12, -30, 1.25}, {{12, -30}, 1.25}},
        {{12, -30, 10}, {{12, -30}, 4}},
        {{12, -30, 0.01}, {{12, -30}, 0.05}},
        {{0, 0, 0}, {{0, 0}, 0.05}},
        {{0, 0, -2}, {{0, 0}, 0.05}},
        {{0, 0, 1e300}, {{0, 0}, 4}},
        {{0, 0, inf}, {{0, 0}, 4}},
        {{0, 0, nan}, {{0, 0}, 1}},
        {{nan, inf, 2}, {{0, 0}, 2}},
    };
    for (const Case& c : cases) {
        const CanvasViewport viewport(c.stored);
        EXPECT_EQ(viewport, c.expected) << c.stored.offsetX << " " << c.stored.offsetY << " " << c.stored.scale;
    }
}

TEST(CanvasViewportTests, ZoomKeepsTheAnchorInPlaceAndClamps)
{
    struct Case {
        CanvasViewport start;
        double to;
        Point anchor;
        double scale;
    };
    // In the first row the anchor (400, 300) lies over board point (400 - 100, 300 - 50) = (300,
    // 250). At scale 2 the offset must become (-200, -200) to keep it there. The last two rows ask
    // for 9 and 0.001 and are clamped, and the anchor must hold for the scale actually reached,
    // not the one requested.
    const Case cases[] = {
        {{{100, 50}, 1}, 2, {400, 300}, 2},
        {{{-20, 80}, 2}, 0.5, {0, 0}, 0.5},
        {{{0, 0}, 3}, 9, {250, 125}, 4},
        {{{10, 10}, 0.1}, 0.001, {640, 480}, 0.05},
    };
    for (const Case& c : cases) {
        CanvasViewport viewport = c.start;
        // Taken before the zoom, because afterwards the anchor's board point would be worked out
        // with the new offset and the check would prove nothing.
        const Point under = viewport.toBoard(c.anchor);
        viewport.zoomTo(c.to, c.anchor);
        EXPECT_DOUBLE_EQ(viewport.scale, c.scale);
        const Point after = viewport.toScreen(under);
        EXPECT_NEAR(after.x, c.anchor.x, 1e-9);
        EXPECT_NEAR(after.y, c.anchor.y, 1e-9);
    }

    CanvasViewport viewport({30, 40}, 3);
    const Point under = viewport.toBoard({200, 100});
    // The factor applies to the current scale: 3 * 2 = 6, clamped to 4.
    viewport.zoomBy(2, {200, 100});
    EXPECT_DOUBLE_EQ(viewport.scale, 4);
    EXPECT_NEAR(viewport.toScreen(under).x, 200, 1e-9);
    EXPECT_NEAR(viewport.toScreen(under).y, 100, 1e-9);
    // 4 * 1e-6 is far below the range and stops at 0.05.
    viewport.zoomBy(1e-6, {0, 0});
    EXPECT_DOUBLE_EQ(viewport.scale, 0.05);
}

TEST(CanvasViewportTests, FitCentresWithinTheFitRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Rect rect;
        Rect area;
        double padding;
        CanvasViewport expected;
    };
    // An unusual offset and scale, so that a fit that should change nothing cannot pass by landing
    // on default values.
    const CanvasViewport start({7, 9}, 0.8);
    const Case cases[] = {
        // (800 − 80) / 1800 = 0.4 beats (600 − 80) / 400 = 1.3.
        {{-100, 0, 1800, 400}, {0, 0, 800, 600}, 40, {{400 - 800 * 0.4, 300 - 200 * 0.4}, 0.4}},
        // Small content is shown at 1.5, not larger.
        {{0, 0, 10, 10}, {100, 50, 800, 600}, 40, {{500 - 5 * 1.5, 350 - 5 * 1.5}, 1.5}},
        // Huge content stops at 0.05.
        {{0, 0, 1e6, 1e6}, {0, 0, 800, 600}, 0, {{400 - 5e5 * 0.05, 300 - 5e5 * 0.05}, 0.05}},
        // A negative size is the same rectangle standardised.
        {{1800, 400, -1800, -400}, {0, 0, 800, 600}, 40, {{400 - 900 * 0.4, 300 - 200 * 0.4}, 0.4}},
        // Nothing to fit, or nowhere to fit it: unchanged.
        {{0, 0, 0, 100}, {0, 0, 800, 600}, 40, start},
        {{0, 0, 100, 100}, {0, 0, 800, 0}, 40, start},
        {{0, 0, inf, 100}, {0, 0, 800, 600}, 40, start},
    };
    for (const Case& c : cases) {
        CanvasViewport viewport = start;
        // The smaller of the two ratios wins, and the offset puts the rectangle's centre on the
        // area's centre. In the first row the centre (800, 200) goes to (400, 300) at 0.4, so the
        // offset is (400 - 320, 300 - 80) = (80, 220).
        viewport.fit(c.rect, c.area, c.padding);
        EXPECT_DOUBLE_EQ(viewport.scale, c.expected.scale);
        EXPECT_NEAR(viewport.offset.width, c.expected.offset.width, 1e-9);
        EXPECT_NEAR(viewport.offset.height, c.expected.offset.height, 1e-9);
    }
}

TEST(CanvasViewportTests, ZoomAtALimitOrToTheSameScaleLeavesTheOffset)
{
    CanvasViewport viewport;
    // A default viewport has no offset and scale 1, so doubling about (100, 50) gives 100 - 100 *
    // 2 = -100 and 50 - 50 * 2 = -50.
    viewport.zoomBy(2, {100, 50});
    EXPECT_EQ(viewport, CanvasViewport({-100, -50}, 2));
    EXPECT_EQ(viewport.toScreen({100, 50}), (Point{100, 50}));

    const CanvasViewport cases[] = {{{33, -7}, 2}, {{33, -7}, 0.05}, {{33, -7}, 4}};
    // Matched by index with the cases above: the same scale, a request below the lower limit, and
    // one above the upper limit.
    const double requests[] = {2, 0.01, 10};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CanvasViewport still = cases[i];
        still.zoomTo(requests[i], {500, 400});
        // An exact comparison: working the offset out again about the anchor could shift it by a
        // rounding error, which would add up over repeated zooming at a limit.
        EXPECT_EQ(still, cases[i]) << requests[i];
    }
}

TEST(CanvasViewportTests, FitNeverMagnifiesBeyondOneAndAHalf)
{
    CanvasViewport viewport;
    // (300 - 48) / 100 = 2.52 is the smaller ratio and is still cut to 1.5. The offset is then
    // (200 - 50 * 1.5, 150 - 50 * 1.5) = (125, 75).
    viewport.fit({0, 0, 100, 100}, Size{400, 300}, 24);
    EXPECT_EQ(viewport, CanvasViewport({125, 75}, 1.5));
    // A canvas narrower than the padding on both sides gets the smallest scale.
    viewport.fit({0, 0, 100, 100}, Size{40, 300}, 24);
    // 40 - 2 * 24 = -8 leaves a negative width, which must not turn into a negative scale.
    EXPECT_DOUBLE_EQ(viewport.scale, 0.05);
}

TEST(CanvasViewportTests, AnOperationWithANonFiniteResultChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CanvasViewport start({12, 34}, 1.5);
    struct Case {
        const char* name;
        std::function<void(CanvasViewport&)> operation;
    };
    // Each operation must be refused as a whole, without leaving a new scale beside an old offset.
    // In the last row the rectangle's right edge and centre both lie beyond the largest double,
    // although each number given is finite.
    const Case cases[] = {
        {"zoom to NaN", [nan](CanvasViewport& v) { v.zoomTo(nan, {10, 10}); }},
        {"zoom by NaN", [nan](CanvasViewport& v) { v.zoomBy(nan, {10, 10}); }},
        {"zoom about an infinite anchor", [inf](CanvasViewport& v) { v.zoomTo(2, {inf, 0}); }},
        {"zoom about a NaN anchor", [nan](CanvasViewport& v) { v.zoomBy(2, {0, nan}); }},
        {"pan by infinity", [inf](CanvasViewport& v) { v.pan({inf, 0}); }},
        {"pan by NaN", [nan](CanvasViewport& v) { v.pan({0, nan}); }},
        {"pan beyond the largest double", [](CanvasViewport& v) { v.pan({1.7e308, 0}); v.pan({1.7e308, 0}); }},
        {"fit with NaN padding", [nan](CanvasViewport& v) { v.fit({0, 0, 10, 10}, Size{400, 300}, nan); }},
        {"fit a huge rectangle", [](CanvasViewport& v) { v.fit({1.7e308, 0, 1.7e308, 10}, Size{400, 300}, 0); }},
    };
    for (const Case& c : cases) {
        CanvasViewport viewport = start;
        c.operation(viewport);
        // Two pans in one operation: the first ends at about 1.7e308, still finite, and is kept.
        // Only the second would overflow, so the result is the state between them and not the
        // start.
        if (std::string(c.name) == "pan beyond the largest double")
            EXPECT_EQ(viewport, CanvasViewport({12 + 1.7e308, 34}, 1.5)) << c.name;
        else
            EXPECT_EQ(viewport, start) << c.name;
        EXPECT_TRUE(viewport.isFinite()) << c.name;
    }
    // An infinite request is only a very large one.
    CanvasViewport viewport = start;
    // Infinity can be clamped to 4 like any large number, unlike NaN, so this request is carried
    // out.
    viewport.zoomTo(inf, {0, 0});
    EXPECT_DOUBLE_EQ(viewport.scale, 4);
}

} // namespace canvas_viewport_tests
