// SPDX-License-Identifier: GPL-3.0-or-later
// The selection overlay painted offscreen: outlines, the bounds of a multiple selection,
// handles and side bars, ports and quick-add buttons, guides on half points, the insertion
// marker and the connection's target.
#include "ui/canvas/MarksTestSupport.h"

#include "ui/canvas/SelectionOverlay.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace selection_overlay_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Side = EdgeRoute::Side;

namespace {

const SelectionOverlay::Colors colors{Qt::black, Qt::white, QColor(240, 240, 240)};

QImage painted(const BoardModel& board, QSize size = {400, 300})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    SelectionOverlay::paintMarks(painter, board, colors);
    painter.end();
    return image;
}

bool dark(const QImage& image, int x, int y) { return test::distance(test::pixel(image, x, y), Qt::white) > 60; }

bool blank(const QImage& image, int x, int y) { return test::pixel(image, x, y) == QColor(Qt::white); }

std::unique_ptr<BoardModel> shown(QList<BoardNode> nodes, double scale = 1)
{
    auto model = makeBoard(std::move(nodes), {400, 300});
    model->rebuildStates();
    model->setViewport(CanvasViewport({0, 0}, scale));
    return model;
}

} // namespace

TEST(SelectionOverlayTest, HandlesOnTheCornersAndSideBarsOnAPreset)
{
    auto model = shown({node(1, NodeKind::note, {}, {100, 100, 200, 100})});
    model->select(QList<QUuid>{id(1)});
    QImage image = painted(*model);
    // The outline 1.5 out and a square of 8 filled with the canvas colour centred on each
    // corner of the grown rectangle.
    EXPECT_TRUE(dark(image, 98, 150)) << "the outline";
    EXPECT_TRUE(dark(image, 94, 98)) << "the handle's outer edge";
    EXPECT_TRUE(blank(image, 98, 98)) << "the handle's canvas-coloured middle";
    EXPECT_TRUE(blank(image, 92, 92));
    EXPECT_TRUE(dark(image, 305, 201));
    EXPECT_TRUE(blank(image, 200, 150)) << "the inside is left alone";

    // A preset card: two 6 × 16 bars at the middle of its sides, no corner squares.
    auto card = shown({withProps(node(1, NodeKind::frame, {}, {100, 100, 200, 100}), JSONObject{{"preset", "card"}})});
    card->select(QList<QUuid>{id(1)});
    image = painted(*card);
    EXPECT_TRUE(dark(image, 96, 150)) << "the left bar";
    EXPECT_TRUE(dark(image, 304, 150)) << "the right bar";
    EXPECT_TRUE(blank(image, 95, 95)) << "no corner square";
    EXPECT_TRUE(blank(image, 96, 160)) << "a bar is 16 tall";

    // During a move the handles go; during a resize they stay.
    model->interaction()->setPhase({Phase::Translating{}});
    EXPECT_TRUE(blank(painted(*model), 94, 98));
    model->interaction()->setPhase({Phase::Resizing{}});
    EXPECT_TRUE(dark(painted(*model), 94, 98));
}

TEST(SelectionOverlayTest, AMultipleSelectionHasDashedBoundsWhileIdle)
{
    auto model = shown({node(1, NodeKind::note, {}, {50, 50, 100, 80}), node(2, NodeKind::note, {}, {200, 100, 100, 80})});
    model->select(QList<QUuid>{id(1), id(2)});
    const QImage image = painted(*model);
    // The bounds (50, 50)–(300, 180), 6 out, dashed: 3 on and 3 off along the top.
    int on = 0, off = 0;
    for (int x = 60; x < 280; ++x)
        (blank(image, x, 44) ? off : on) += 1;
    EXPECT_GT(on, 60);
    EXPECT_GT(off, 60);
    EXPECT_TRUE(dark(image, 48, 90)) << "each node keeps its own outline";
    model->interaction()->setPhase({Phase::Brushing{}});
    const QImage moving = painted(*model);
    for (int x = 60; x < 280; ++x)
        EXPECT_TRUE(blank(moving, x, 44)) << x;
}

TEST(SelectionOverlayTest, PortsOfTheHoveredNodeAndButtonsActiveOrNot)
{
    auto model = shown({node(1, NodeKind::note, {}, {100, 100, 200, 100})});
    CanvasInteraction& i = *model->interaction();
    i.setHoveredID(id(1));
    QImage image = painted(*model);
    // Inactive dots: 8 across, filled with the canvas colour and ringed.
    EXPECT_TRUE(dark(image, 296, 150)) << "the ring of the right port";
    EXPECT_TRUE(blank(image, 300, 150)) << "its canvas-coloured middle";
    i.setHoveredPort(Side::right);
    image = painted(*model);
    EXPECT_TRUE(dark(image, 300, 150)) << "the active port is filled";
    EXPECT_FALSE(blank(image, 150, 99)) << "the hover outline";

    // A node under 28 points shows none.
    auto small = shown({node(1, NodeKind::note, {}, {100, 100, 200, 27})});
    small->interaction()->setHoveredID(id(1));
    EXPECT_TRUE(blank(painted(*small), 304, 113));

    // Quick-add buttons of a flowchart item: discs of 9 in the card colour, 10 and ink when active.
    auto flow = shown({withProps(node(10, NodeKind::frame, {}, {0, 0, 400, 300}), JSONObject{{"mode", "flowchart"}}),
                       node(1, NodeKind::shape, 10, {100, 100, 100, 60})});
    flow->select(QList<QUuid>{id(1)});
    CanvasInteraction& f = *flow->interaction();
    const QList<Side> plus = f.plusSides(id(1));
    ASSERT_FALSE(plus.isEmpty());
    const Point at = f.plusPoint(plus.first(), flow->state(id(1))->displayFrame());
    image = painted(*flow);
    EXPECT_EQ(test::pixel(image, int(at.x) + 3, int(at.y) + 3), colors.card) << "an inactive disc";
    f.setHoveredID(id(1));
    f.setHoveredPort(plus.first());
    image = painted(*flow);
    EXPECT_TRUE(dark(image, int(at.x) + 3, int(at.y) + 3)) << "the active disc in ink";
    EXPECT_GT(test::pixel(image, int(at.x) + 3, int(std::round(at.y))).lightness(),
              test::pixel(image, int(at.x) + 3, int(at.y) + 3).lightness() + 80)
        << "its cross in the canvas colour";
}

TEST(SelectionOverlayTest, GuidesFallOnHalfPointsAtEveryZoom)
{
    for (double scale : {0.5, 1.0, 2.0}) {
        auto model = shown({}, scale);
        model->setViewport(CanvasViewport({10.3, 7.6}, scale));
        Snapping::Result snap;
        snap.lines = {{Snapping::Axis::x, 101.3, 0, 200, {}}, {Snapping::Axis::y, 50.7, 0, 300, {}}};
        model->interaction()->setSnap(snap);
        const QImage image = painted(*model);
        const int x = int(std::floor(10.3 + scale * 101.3));
        const int y = int(std::floor(7.6 + scale * 50.7));
        const int row = y + 20;
        EXPECT_TRUE(dark(image, x, row)) << scale;
        EXPECT_TRUE(blank(image, x - 1, row)) << "one pixel wide" << scale;
        EXPECT_TRUE(blank(image, x + 1, row)) << scale;
        const int column = x + 20;
        EXPECT_TRUE(dark(image, column, y)) << scale;
        EXPECT_TRUE(blank(image, column, y - 1)) << scale;
        EXPECT_TRUE(blank(image, column, y + 1)) << scale;
    }
}

TEST(SelectionOverlayTest, TheInsertionMarkerAndTheConnectionTarget)
{
    auto model = shown({node(1, NodeKind::note, {}, {20, 20, 80, 60}), node(2, NodeKind::note, {}, {250, 20, 100, 80})});
    CanvasInteraction& i = *model->interaction();
    i.setInsertionLine(Rect(100, 150, 120, 40));
    QImage image = painted(*model);
    EXPECT_NE(test::pixel(image, 160, 170), QColor(Qt::white)) << "a light fill";
    EXPECT_FALSE(dark(image, 160, 170));
    int on = 0;
    for (int x = 110; x < 210; ++x)
        on += dark(image, x, 150);
    EXPECT_GT(on, 30);
    EXPECT_LT(on, 90) << "dashed";

    // A connection onto note 2: its outline 3 out, the entering side's port active, the others faint.
    i.setInsertionLine(std::nullopt);
    i.setPhase({Phase::Connecting{id(1), {300, 60}, id(2)}});
    image = painted(*model);
    EXPECT_TRUE(dark(image, 270, 17)) << "the target outline";
    EXPECT_TRUE(dark(image, 250, 60)) << "the active port on the left side, filled";
    EXPECT_TRUE(blank(image, 350, 60)) << "a faint port keeps its canvas-coloured middle";
    EXPECT_TRUE(dark(image, 100, 50)) << "the anchor dot at the source's right side";

    // Without a target only the anchor dot.
    i.setPhase({Phase::Connecting{id(1), {200, 250}, std::nullopt}});
    image = painted(*model);
    EXPECT_TRUE(blank(image, 270, 17));
    EXPECT_TRUE(dark(image, 60, 80)) << "the anchor dot faces the pointer";
}

} // namespace selection_overlay_tests
