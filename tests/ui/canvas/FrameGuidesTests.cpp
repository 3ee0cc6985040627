// SPDX-License-Identifier: GPL-3.0-or-later
// Guides of swimlane and timeline frames: which frames get them, their sizes by zoom, and
// the painted axis and rules.
#include "ui/canvas/FrameLayerSupport.h"

#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"
#include "ui/canvas/FrameGuidesLayer.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_guides_tests {

using namespace wexly;
using namespace wexly::frames_test;

namespace {

// Loads small boards of swimlane, timeline and other frames into a guides layer and checks three
// things: its size functions against a table, the list of frames it shows, and the pixels it
// paints. Fixture tests call show() first and makeLayer() second; only then can layer(),
// shownIDs() and painted() be used, since they reach the layer through the holder that makeLayer()
// fills. The painting tests take expected positions from LayoutEngine for the same node, so they
// hold the drawing to the layout instead of to fixed coordinates.
BoardNode moded(unsigned n, const QString& mode, Rect rect, JSONObject more = {})
{
    BoardNode out = frame(n, {}, rect);
    out.props = std::move(more);
    // Set after `more` is moved in, because that assignment replaces the whole of props and would
    // drop a mode set earlier.
    out.props.insert(QStringLiteral("mode"), mode);
    return out;
}

class FrameGuidesTest : public FrameLayerFixture {
protected:
    FrameGuidesLayer& makeLayer()
    {
        auto* layer = new FrameGuidesLayer(*context);
        layerHolder.reset(layer);
        return *layer;
    }
    // The cast is unchecked: it holds because makeLayer() puts a FrameGuidesLayer in the holder,
    // so makeLayer() must have run before.
    FrameGuidesLayer& layer() const { return *static_cast<FrameGuidesLayer*>(layerHolder.get()); }
    QImage painted() const
    {
        QImage image(800, 600, QImage::Format_ARGB32);
        // White is the blank that inked() compares with, so another fill would make every pixel
        // count as ink.
        image.fill(Qt::white);
        QPainter painter(&image);
        layer().paint(painter);
        // Ended by hand so that the image is no longer being painted on when it is saved or
        // returned.
        painter.end();
        // Setting the variable to any value, even an empty one, writes the picture under the
        // running test's name.
        if (qEnvironmentVariableIsSet("WEXLY_DUMP"))
            image.save(QStringLiteral("/tmp/guides-%1.png").arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        return image;
    }
    QList<QUuid> shownIDs() const
    {
        QList<QUuid> out;
        for (const BoardNode& node : layer().shownFrames())
            out.append(node.id);
        return out;
    }
};

bool inked(const QImage& image, int x, int y)
{
    // Pixels within 8 of white count as blank, so a faint trace of smoothing is not taken for a
    // line.
    return test::distance(test::pixel(image, x, y), Qt::white) > 8;
}

// Ink on the screen row y or the one above it (a one-point rule may fall between two rows).
bool inkedRow(const QImage& image, int x, double y)
{
    // For y = 130 this looks at rows 129, 130 and 131; a false result means that all three are
    // blank.
    return inked(image, x, int(std::floor(y))) || inked(image, x, int(std::floor(y)) - 1) ||
           inked(image, x, int(std::floor(y)) + 1);
}

TEST(FrameGuidesSizes, FontsTicksAndOffsetsFollowTheZoomWithFloors)
{
    const struct {
        double scale;
        double swimlane;
        double timeline;
        double tickScreenLength;
    } cases[] = {
        {0.5, 9, 9, 8},
        {1, 11, 10.5, 8},
        {2, 22, 21, 8},
        {0.01, 9, 9, 8}, // 400 board units at the smallest scales
        {0.005, 9, 9, 4},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(FrameGuidesLayer::swimlaneFontSize(c.scale), c.swimlane) << c.scale;
        EXPECT_DOUBLE_EQ(FrameGuidesLayer::timelineFontSize(c.scale), c.timeline) << c.scale;
        // The half length is in board units, so it is doubled and scaled to get screen points. At
        // 0.01 a tick of 8 points needs a half length of 400; at 0.005 it would need 800, but
        // stays at 400 and gives 2 × 400 × 0.005 = 4.
        EXPECT_NEAR(2 * FrameGuidesLayer::tickHalfLength(c.scale) * c.scale, c.tickScreenLength, 1e-9) << c.scale;
    }
}

TEST_F(FrameGuidesTest, OnlyBandFramesMeetingTheShownAreaPlusAMarginGetGuides)
{
    show({moded(1, QStringLiteral("swimlane"), {100, 100, 500, 300}),
          moded(2, QStringLiteral("timeline"), {100, 500, 500, 200}),
          moded(3, QStringLiteral("flowchart"), {700, 100, 300, 300}), frame(4, {}, {700, 450, 300, 100}),
          moded(5, QStringLiteral("swimlane"), {830, 100, 300, 300}),  // 30 beyond the right edge
          moded(6, QStringLiteral("swimlane"), {860, 100, 300, 300})}, // 60 beyond
         1);
    makeLayer();
    EXPECT_EQ(shownIDs(), (QList<QUuid>{id(1), id(2), id(5)}));

    // A dragged band frame's guides move with it; a preview frame wins over the drag.
    state(6).setDragOffset({-100, 0});
    // Frame 6 moves from x = 860 to 760, inside the right edge at 800.
    EXPECT_EQ(shownIDs(), (QList<QUuid>{id(1), id(2), id(5), id(6)}));
    EXPECT_EQ(layer().shownFrames().last().frame, Rect(760, 100, 300, 300));
    // The drag offset is still set and alone would keep the frame at 760, so its leaving the list
    // shows that the preview decides.
    state(6).setPreviewFrame(Rect(2000, 0, 10, 10));
    EXPECT_EQ(shownIDs(), (QList<QUuid>{id(1), id(2), id(5)}));

    // Broken frames are skipped.
    state(1).setPreviewFrame(Rect(1e308, 0, std::numeric_limits<double>::infinity(), 10));
    EXPECT_EQ(shownIDs(), (QList<QUuid>{id(2), id(5)}));
}

TEST_F(FrameGuidesTest, NothingIsPaintedWithoutBandFrames)
{
    show({moded(3, QStringLiteral("flowchart"), {100, 100, 300, 300}), moded(4, QStringLiteral("tree"), {450, 100, 300, 300}),
          frame(5, {}, {100, 450, 300, 100})});
    makeLayer();
    const QImage image = painted();
    // Every third pixel both ways is sampled, and the assertion stops at the first ink rather than
    // reporting each one.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_FALSE(inked(image, x, y)) << x << "," << y;
}

TEST_F(FrameGuidesTest, ATimelineShowsItsAxisTicksAndSeparators)
{
    const JSONObject points{{QStringLiteral("points"), QStringLiteral("春|夏|秋")},
                            {QStringLiteral("stepSizes"), JSONArray{160, 160, 160}}};
    // The view is offset by (10, 20) at scale 1, which is why board positions below gain 10 across
    // and 20 down.
    show({moded(1, QStringLiteral("timeline"), {60, 120, 600, 300}, points)}, 1, {10, 20});
    makeLayer();
    const BoardNode& node = state(1).node();
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(node, {});
    // The checks below read step starts as x positions, which fits only a grid that is not
    // vertical.
    ASSERT_FALSE(grid.vertical);
    ASSERT_EQ(grid.steps.size(), 3);
    const Point origin = LayoutEngine::bandOrigin(node);
    const QImage image = painted();
    // The axis, 10 board units above the band origin, from the origin to the end of the cells.
    const double axisY = (origin.y - 10) + 20;
    const double endX = origin.x + grid.contentSize.width + 10;
    for (double x = origin.x + 10 + 5; x < endX - 5; x += 17)
        EXPECT_TRUE(inkedRow(image, int(x), axisY)) << x;
    // Blank 30 points past the end: the axis stops with the cells.
    EXPECT_FALSE(inkedRow(image, int(endX + 30), axisY));
    // Dashed separators from the second time point on, down through the cells.
    const double y = origin.y + 20 + 40;
    int dashes = 0;
    for (qsizetype i = 0; i < grid.steps.size(); ++i) {
        // A step's start is already a board position, so only the view's offset is added;
        // contentSize above is a length and needs the origin too.
        const double x = grid.steps[i].start + 10;
        int column = 0;
        for (int dy = 0; dy < 14; ++dy)
            column += inked(image, int(std::floor(x)), int(y) + dy) || inked(image, int(std::floor(x)) - 1, int(y) + dy);
        if (i == 0)
            EXPECT_EQ(column, 0) << "the first time point has no separator";
        else
            EXPECT_GT(column, 0) << i;
        // Over 14 rows a solid line would ink all 14 and a missing one none, so only a broken line
        // adds one here. Three steps, less the first, make two.
        dashes += column > 0 && column < 14;
    }
    EXPECT_EQ(dashes, 2) << "separators are dashed";
}

TEST_F(FrameGuidesTest, ASwimlaneShowsItsHeaderRulesAndLaneSeparators)
{
    const JSONObject names{{QStringLiteral("lanes"), QStringLiteral("営業|開発")},
                           {QStringLiteral("steps"), QStringLiteral("受付|対応")},
                           {QStringLiteral("laneSizes"), JSONArray{150, 150}},
                           {QStringLiteral("stepSizes"), JSONArray{200, 200}}};
    show({moded(1, QStringLiteral("swimlane"), {40, 40, 600, 400}, names)});
    makeLayer();
    const BoardNode& node = state(1).node();
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(node, {});
    // Guards the lanes[1] lookup in the loop below.
    ASSERT_EQ(grid.lanes.size(), 2);
    const Point origin = LayoutEngine::bandOrigin(node);
    const double endX = origin.x + grid.contentSize.width;
    const QImage image = painted();
    // The header-row rule at the band origin, and the solid rule between the two lanes.
    for (double x = origin.x + 5; x < endX - 5; x += 13) {
        // This view has no offset to add, so board positions serve directly as screen positions.
        EXPECT_TRUE(inkedRow(image, int(x), origin.y)) << x;
        EXPECT_TRUE(inkedRow(image, int(x), grid.lanes[1].start)) << x;
    }
}

TEST_F(FrameGuidesTest, HugeNamesAndManyBandsPaintOnlyWhatShows)
{
    QStringList lanes(5000, QStringLiteral("担当"));
    lanes.prepend(QString(1 << 20, QChar(u'長')));
    const JSONObject names{{QStringLiteral("lanes"), lanes.join(QLatin1Char('|'))},
                           {QStringLiteral("steps"), QStringLiteral("受付|対応")},
                           {QStringLiteral("stepSizes"), JSONArray{200, 200}}};
    QList<BoardNode> nodes{moded(1, QStringLiteral("swimlane"), {40, 40, 600, 400}, names)};
    // These 2000 timelines all start at y = 5000, far below the canvas, so none may join the shown
    // list.
    for (unsigned i = 0; i < 2000; ++i)
        nodes.append(moded(100 + i, QStringLiteral("timeline"), {double(i) * 700, 5000, 600, 200}));
    show(nodes);
    makeLayer();
    EXPECT_EQ(shownIDs(), QList<QUuid>{id(1)});
    const QImage image = painted();
    // A megabyte lane name is cut before it is laid out; the separators still draw.
    const LayoutEngine::LanesGrid grid = LayoutEngine::lanesGrid(state(1).node(), {});
    // The 5000 short names plus the long one in front: every lane stays in the grid, however few
    // fit on the canvas.
    ASSERT_EQ(grid.lanes.size(), 5001);
    EXPECT_TRUE(inkedRow(image, int(LayoutEngine::bandOrigin(state(1).node()).x + 20), grid.lanes[1].start));
}

} // namespace

} // namespace frame_guides_tests
