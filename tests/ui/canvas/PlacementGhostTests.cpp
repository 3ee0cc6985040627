// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/PlacementGhost.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "ui/UiTestSupport.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace placement_ghost_tests {

using namespace wexly;

// Checks PlacementGhost both as a plain function of the interaction and viewport and as a painted
// layer of the canvas view. Each test puts paths into the interaction with beginPlacing and then
// moves the placing pointer. The ghost is derived from that shared state on request, so every
// later step builds on the paths, pointer and tool left by the earlier ones. Without a drag the
// ghost is a card centred on the pointer. Once a press has moved far enough, it becomes the
// dragged rectangle.
class PlacementGhostTest : public canvas_test::CanvasFixture {
protected:
    CanvasInteraction& interaction() const { return *shown().interaction(); }
    std::optional<PlacementGhost::Shown> ghost() const
    {
        return PlacementGhost::shown(interaction(), shown().viewport());
    }
};

TEST_F(PlacementGhostTest, TheCardFollowsThePointerAtTheDefaultSizeWithItsScreenSizedHeader)
{
    interaction().beginPlacing({QStringLiteral("docs/a.md")});
    const struct {
        CanvasViewport viewport;
        Point pointer;
        // The pointer is in board coordinates and the box in screen points. In the second row
        // board (0, 0) lands at screen (100, 50), and the 300 × 180 card halves to 150 × 90, so
        // its corner is at (100 - 75, 50 - 45) = (25, 5).
        QRectF box;
    } rows[] = {
        {CanvasViewport(Size{0, 0}, 1), Point{1000, 500}, QRectF(850, 410, 300, 180)},
        {CanvasViewport(Size{100, 50}, 0.5), Point{0, 0}, QRectF(25, 5, 150, 90)},
    };
    for (const auto& row : rows) {
        shown().setViewport(row.viewport);
        interaction().setPlacingPointer(row.pointer);
        const std::optional<PlacementGhost::Shown> g = ghost();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->box, row.box);
        EXPECT_EQ(g->box.center(), row.box.center());
        EXPECT_EQ(g->header, QRectF(row.box.topLeft(), QSizeF(row.box.width(), 30))) << "30 points at every zoom";
        EXPECT_EQ(g->path, QStringLiteral("docs/a.md"));
        EXPECT_EQ(g->badge, QString());
    }
    // The card shows the first path and the badge counts the rest: three paths give "+2", while
    // the single path above gives an empty badge.
    interaction().beginPlacing({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    interaction().setPlacingPointer(Point{0, 0});
    ASSERT_TRUE(ghost());
    EXPECT_EQ(ghost()->badge, QStringLiteral("+2"));
    EXPECT_EQ(ghost()->path, QStringLiteral("a"));

    interaction().setPlacingPointer(std::nullopt);
    EXPECT_FALSE(ghost()) << "the pointer left the canvas";
    interaction().setPlacingPointer(Point{0, 0});
    EXPECT_TRUE(ghost());
    interaction().setTool(CanvasTool::note);
    EXPECT_FALSE(ghost()) << "another tool";
}

TEST_F(PlacementGhostTest, ADragShowsTheDraggedRectangleOnceItMovedSixPoints)
{
    shown().setViewport(CanvasViewport(Size{0, 0}, 1));
    interaction().beginPlacing({QStringLiteral("a.md"), QStringLiteral("b.md")});
    // The card reads the placing pointer and the rectangle reads the drag, so both are moved
    // together. One value serves for both points because board and screen coincide at scale 1
    // without an offset.
    const auto dragTo = [&](Point to) {
        interaction().setPlacingPointer(to);
        interaction().mouseDragged(to, to, false);
    };
    interaction().setPlacingPointer(Point{200, 200});
    interaction().mouseDown(Point{200, 200}, Point{200, 200}, 1, false, false);
    // 4 across and 3 down is 5 in a straight line, still under 6, so the card stays centred: 204 -
    // 150 = 54 and 203 - 90 = 113.
    dragTo(Point{204, 203});
    ASSERT_TRUE(ghost());
    EXPECT_EQ(ghost()->box, QRectF(54, 113, 300, 180)) << "4 points: still the card at the pointer";
    // Exactly 6 already counts as a drag. The raw 6 × 0 rectangle is raised to the minimum size
    // and keeps its corner at the press.
    dragTo(Point{206, 200});
    ASSERT_TRUE(ghost());
    EXPECT_EQ(ghost()->box, QRectF(200, 200, 160, 90)) << "6 points: the dragged rectangle, at least 160 × 90";
    // The minimum holds for each dimension by itself: the width of 400 stands while the height of
    // 50 is raised to 90.
    dragTo(Point{600, 250});
    ASSERT_TRUE(ghost());
    EXPECT_EQ(ghost()->box, QRectF(200, 200, 400, 90));
    EXPECT_EQ(PlacementGhost::ghostRect(interaction(), shown().viewport()), (Rect{200, 200, 400, 90}));
    // Releasing uses up one path, a.md, and leaves the next one to be placed.
    interaction().mouseUp(Point{600, 250}, Point{600, 250}, false);
    EXPECT_EQ(interaction().placingPaths(), QStringList{QStringLiteral("b.md")}) << "the press reached the canvas";
}

TEST_F(PlacementGhostTest, TheLayerDrawsTheGhostOnlyWhileThePointerIsOverTheCanvas)
{
    makeView({600, 400});
    shown().setViewport(CanvasViewport(Size{0, 0}, 1));
    shown().dismissOrigin();
    view->show();
    interaction().beginPlacing({QStringLiteral("docs/a.md")});
    QCoreApplication::processEvents();
    const QImage before = grab(); // the pointer outside the canvas
    // The card spans (150, 110) to (450, 290) and its header ends at y 140, so the sample at (300,
    // 250) falls on the plain fill.
    interaction().setPlacingPointer(Point{300, 200});
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->presentSlots().contains(BoardCanvasView::Slot::placementGhost));
    const QImage held = grab();
    // Inside the box, away from the header: the translucent card fill over the grid.
    EXPECT_GT(test::distance(test::pixel(held, 300, 250), test::pixel(before, 300, 250)), 2);
    interaction().setPlacingPointer(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_LT(test::distance(test::pixel(grab(), 300, 250), test::pixel(before, 300, 250)), 2);
}

} // namespace placement_ghost_tests
