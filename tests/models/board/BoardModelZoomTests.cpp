// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_zoom_tests {

using namespace wexly;
using namespace wexly::view_test;

namespace {

// The board is empty, so the zoom steps depend on the canvas, the insets and the viewport alone.
std::unique_ptr<BoardModel> zoomModel(CanvasViewport viewport, EdgeInsets insets = {})
{
    auto model = openModel(makeBoard({}));
    model->setCanvasSize({800, 600});
    model->setContentInsets(insets);
    model->setViewport(viewport);
    return model;
}

} // namespace

TEST(BoardModelZoomTests, CanvasCenterIsTheMiddleOfTheVisibleArea)
{
    // The centre is in screen points. With insets, 500 × 500 remain from (200, 40), so the middle
    // is (200 + 250, 40 + 250).
    EXPECT_EQ(zoomModel({})->canvasCenter(), (Point{400, 300}));
    // top, leading, bottom, trailing
    EXPECT_EQ(zoomModel({}, {40, 200, 60, 100})->canvasCenter(), (Point{450, 290}));
}

TEST(BoardModelZoomTests, StepsClampAndKeepTheCentrePointInPlace)
{
    enum class Step { in, out, reset };
    struct Case {
        double scale;
        Step step;
        double expected;
    };
    // A step multiplies or divides by 1.25 and is then clamped: 3.5 × 1.25 = 4.375 becomes 4, and
    // 0.06 / 1.25 = 0.048 becomes 0.05.
    const Case cases[] = {
        {1, Step::in, 1.25},  {1, Step::out, 0.8},    {3.5, Step::in, 4},     {4, Step::in, 4},
        {0.05, Step::out, 0.05}, {0.06, Step::out, 0.05}, {2, Step::reset, 1}, {1, Step::reset, 1},
    };
    for (const Case& c : cases) {
        // The uneven insets and offset make a zoom around the plain canvas middle or the board's
        // origin miss the checks below.
        const CanvasViewport before({120, -30}, c.scale);
        auto model = zoomModel(before, {40, 200, 60, 100});
        const Point center = model->canvasCenter();
        // Taken before the step, as this is the board point that must still lie under the centre
        // afterwards.
        const Point boardPoint = before.toBoard(center);
        switch (c.step) {
        case Step::in: model->zoomIn(); break;
        case Step::out: model->zoomOut(); break;
        case Step::reset: model->resetZoom(); break;
        }
        const CanvasViewport after = model->viewport();
        EXPECT_DOUBLE_EQ(after.scale, c.expected) << c.scale;
        if (c.expected == c.scale) {
            // At a limit (or already at 1) nothing drifts.
            EXPECT_EQ(after, before) << c.scale;
        } else {
            const Point screen = after.toScreen(boardPoint);
            EXPECT_NEAR(screen.x, center.x, 1e-9);
            EXPECT_NEAR(screen.y, center.y, 1e-9);
        }
    }
}

} // namespace board_model_zoom_tests
