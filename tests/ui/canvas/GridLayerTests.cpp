// SPDX-License-Identifier: GPL-3.0-or-later
// The background: dot spacing per zoom, tile keys and caching, the tile phase, and the
// painted grid, flat colour and slide-show black.
#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/project/ProjectBoards.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/GridLayer.h"
#include "ui/canvas/GridTileCache.h"
#include "ui/design/Theme.h"
#include "ui/stage/StageLayers.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace grid_layer_tests {

using namespace wexly;

namespace {

// Paints one background into an offscreen image and hands it back for pixel checks. The logical
// size given to the layer is the image's own size, so one point is one pixel and test positions
// can be read straight off the image.
QImage paintGrid(GridLayer::Look look, CanvasViewport viewport, bool dark = false, QSize size = {200, 100})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Magenta marks pixels the layer leaves unpainted, so a gap in the background can't pass for
    // canvas colour.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    GridLayer::paint(painter, look, viewport, Size{double(size.width()), double(size.height())}, dark);
    // The painter has to let go of the image before it is converted. The result is ARGB32 without
    // premultiplied alpha, so channels compare directly with a QColor.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The base spacing is 32 times the scale, doubled while too small and halved while too large. At
// 0.05 that is 1.6, then 3.2, 6.4, 12.8 and 25.6; at 3.5 it is 112, halved to 56. Exactly 14 and
// exactly 96 are kept as they are.
TEST(GridLayerTests, SpacingStaysWithinFourteenAndNinetySix)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double scale;
        double spacing;
        const char* key;
    } cases[] = {
        {1, 32, "32-false"},      {0.3, 19.2, "19-false"}, {0.05, 25.6, "26-false"}, {2, 64, "64-false"},
        {3, 96, "96-false"},      {3.5, 56, "56-false"},   {4, 64, "64-false"},      {0.4375, 14, "14-false"},
        // Out of range or not a number: taken clamped, so the loops always end.
        {0, 25.6, "26-false"},    {-3, 25.6, "26-false"},  {1e300, 64, "64-false"},  {nan, 32, "32-false"},
    };
    for (const auto& c : cases) {
        // The last rows show the substitutes: 0 and -3 give the spacing of scale 0.05, 1e300 that
        // of scale 4, and NaN that of scale 1.
        const double b = GridLayer::spacing(c.scale);
        EXPECT_NEAR(b, c.spacing, 1e-9) << c.scale;
        // The key holds the rounded spacing, so 19.2 becomes 19 and 25.6 becomes 26, followed by
        // the dark flag.
        EXPECT_EQ(GridTileCache::key(b, false), QString::fromLatin1(c.key)) << c.scale;
    }
    EXPECT_EQ(GridTileCache::key(32, true), QStringLiteral("32-true"));
}

TEST(GridLayerTests, TilesAreMadeOncePerSizeAndAppearance)
{
    // The cache is static and outlives a test, so counts are compared with this starting value.
    // The size 37 must not have been asked for earlier in the same process, or the first tile
    // would add nothing.
    const qsizetype before = GridTileCache::count();
    const QPixmap light = GridTileCache::tile(37.2, false);
    EXPECT_EQ(light.size(), QSize(37, 37)) << "the tile has the rounded size";
    EXPECT_EQ(GridTileCache::count(), before + 1);
    // 36.8 and 37.2 both round to 37 and so share one key and one pixmap.
    GridTileCache::tile(36.8, false);
    EXPECT_EQ(GridTileCache::count(), before + 1) << "37 again";
    GridTileCache::tile(37, true);
    EXPECT_EQ(GridTileCache::count(), before + 2) << "dark has its own tile";
}

// The origin is the remainder of the offset by the spacing, less one spacing, so tiling from there
// covers the top and left edges. With 32, an offset of -10 gives -10 - 32 = -42 and 5 gives 5 - 32
// = -27.
TEST(GridLayerTests, TilesStartOneSpacingBeforeTheOffsetPhase)
{
    EXPECT_EQ(GridLayer::tileOrigin(Size{-10, 5}, 32), QPointF(-42, -27));
    // 64 is two whole spacings, so the remainder is 0 and the origin -32.
    EXPECT_EQ(GridLayer::tileOrigin(Size{64, 0}, 32), QPointF(-32, -32));
    // An infinite offset has no remainder; it counts as phase 0 rather than letting NaN into the
    // painting.
    EXPECT_EQ(GridLayer::tileOrigin(Size{std::numeric_limits<double>::infinity(), 1e300}, 32).x(), -32);
}

TEST(GridLayerTests, DotsSitAtGridIntersectionsAndMoveWithTheBoard)
{
    for (const bool dark : {false, true}) {
        const QColor canvas = Theme::resolve(Theme::canvas(), dark);
        const QImage still = paintGrid(GridLayer::Look::grid, CanvasViewport(Size{0, 0}, 1), dark);
        // A dot of diameter 2 centred on (32, 32): the four pixels around the point.
        for (const QPoint p : {QPoint(31, 31), QPoint(32, 32), QPoint(63, 31), QPoint(160, 96)})
            EXPECT_GT(test::distance(test::pixel(still, p.x(), p.y()), canvas), 2) << dark << p.x() << "," << p.y();
        // These points lie between dots; (34, 34) is just outside the dot around (32, 32), which
        // catches a dot drawn too large.
        for (const QPoint p : {QPoint(16, 16), QPoint(48, 10), QPoint(34, 34), QPoint(199, 99)})
            EXPECT_LE(test::distance(test::pixel(still, p.x(), p.y()), canvas), 1) << dark << p.x() << "," << p.y();

        // An offset of (10, 5) moves the dot at (32, 32) to (42, 37) and leaves its old place
        // bare.
        const QImage moved = paintGrid(GridLayer::Look::grid, CanvasViewport(Size{10, 5}, 1), dark);
        EXPECT_GT(test::distance(test::pixel(moved, 42, 37), canvas), 2);
        EXPECT_LE(test::distance(test::pixel(moved, 32, 32), canvas), 1);
    }
    // Zoomed to 2 the dots are 64 apart.
    const QColor canvas = Theme::resolve(Theme::canvas(), false);
    const QImage zoomed = paintGrid(GridLayer::Look::grid, CanvasViewport(Size{0, 0}, 2));
    EXPECT_GT(test::distance(test::pixel(zoomed, 64, 64), canvas), 2);
    // At scale 1 this point carries a dot, so it tells a spacing of 64 from one of 32.
    EXPECT_LE(test::distance(test::pixel(zoomed, 32, 32), canvas), 1);
}

TEST(GridLayerTests, FlatAndBlackBackgroundsCoverTheCanvas)
{
    const struct {
        GridLayer::Look look;
        bool dark;
        QColor colour;
    } cases[] = {
        {GridLayer::Look::flat, false, Theme::resolve(Theme::canvas(), false)},
        {GridLayer::Look::flat, true, Theme::resolve(Theme::canvas(), true)},
        {GridLayer::Look::black, false, Qt::black},
    };
    for (const auto& c : cases) {
        const QImage image = paintGrid(c.look, CanvasViewport(Size{0, 0}, 1), c.dark);
        // Two of these points would lie on a dot if the grid were painted, and two are opposite
        // corners. The distance must be exactly 0, so neither dots nor magenta remain.
        for (const QPoint p : {QPoint(0, 0), QPoint(32, 32), QPoint(31, 31), QPoint(199, 99)})
            EXPECT_EQ(test::distance(test::pixel(image, p.x(), p.y()), c.colour), 0)
                << int(c.look) << p.x() << "," << p.y();
    }
}

class GridLayerModelTest : public project_test::ProjectFixture {};

TEST_F(GridLayerModelTest, ExportingShowsTheFlatCanvasColour)
{
    project_test::ProjectHandle& model = loaded();
    // The board model is dereferenced below, so the test stops here without one.
    ASSERT_TRUE(model.boards().boardModel());
    BoardCanvasView view(model, stageLayers());
    auto* grid = dynamic_cast<GridLayer*>(view.layer(BoardCanvasView::Slot::background));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->look(), GridLayer::Look::grid);
    // The look is read right after the switch with no event loop in between, so the layer has to
    // follow the exporting flag at once.
    model.boards().boardModel()->setExporting(true);
    EXPECT_EQ(grid->look(), GridLayer::Look::flat);
    model.boards().boardModel()->setExporting(false);
    EXPECT_EQ(grid->look(), GridLayer::Look::grid);
}

} // namespace grid_layer_tests
