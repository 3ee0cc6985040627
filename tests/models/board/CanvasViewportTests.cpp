// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/CanvasViewport.h"

#include "board/Board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace wexly;

TEST(CanvasViewportTests, StoredViewOpensWithinTheZoomRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Viewport stored;
        CanvasViewport expected;
    };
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
    const Case cases[] = {
        {{{100, 50}, 1}, 2, {400, 300}, 2},
        {{{-20, 80}, 2}, 0.5, {0, 0}, 0.5},
        {{{0, 0}, 3}, 9, {250, 125}, 4},
        {{{10, 10}, 0.1}, 0.001, {640, 480}, 0.05},
    };
    for (const Case& c : cases) {
        CanvasViewport viewport = c.start;
        const Point under = viewport.toBoard(c.anchor);
        viewport.zoomTo(c.to, c.anchor);
        EXPECT_DOUBLE_EQ(viewport.scale, c.scale);
        const Point after = viewport.toScreen(under);
        EXPECT_NEAR(after.x, c.anchor.x, 1e-9);
        EXPECT_NEAR(after.y, c.anchor.y, 1e-9);
    }

    CanvasViewport viewport({30, 40}, 3);
    const Point under = viewport.toBoard({200, 100});
    viewport.zoomBy(2, {200, 100});
    EXPECT_DOUBLE_EQ(viewport.scale, 4);
    EXPECT_NEAR(viewport.toScreen(under).x, 200, 1e-9);
    EXPECT_NEAR(viewport.toScreen(under).y, 100, 1e-9);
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
        viewport.fit(c.rect, c.area, c.padding);
        EXPECT_DOUBLE_EQ(viewport.scale, c.expected.scale);
        EXPECT_NEAR(viewport.offset.width, c.expected.offset.width, 1e-9);
        EXPECT_NEAR(viewport.offset.height, c.expected.offset.height, 1e-9);
    }
}
