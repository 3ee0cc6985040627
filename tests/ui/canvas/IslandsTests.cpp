// SPDX-License-Identifier: GPL-3.0-or-later
// Islands: strength by zoom, which frames qualify, title sizes and fitting.
#include "ui/canvas/MarksTestSupport.h"

#include "ui/canvas/IslandsLayer.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace islands_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;

// Checks the titles laid over frames when the board is zoomed far out, from plain arithmetic to
// pixels. The first tests call IslandsLayer's static functions with bare values or with a board
// model that has no view; the last paints the layer alone through the fixture and reads colours
// back. Zoom governs the result: above the ramp no islands are listed and nothing is painted.
TEST(IslandsStrengthTest, RampsBetweenThe036And026Scales)
{
    // The rows fit (0.36 - scale) / 0.1 held to 0 ... 1: 0.31 gives 0.5 and 0.355 gives 0.05. A
    // scale that is not a number counts as no strength.
    const struct {
        double scale;
        double strength;
    } cases[] = {{4, 0}, {0.36, 0}, {0.355, 0.05}, {0.31, 0.5}, {0.26, 1}, {0.05, 1}, {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(IslandsLayer::strength(c.scale), c.strength, 1e-9) << c.scale;
    // The rows fit a ninth of the width held to 12 ... 26: 180 gives 20, 90 would give 10 and is
    // raised, 300 would give 33.3 and is lowered.
    const struct {
        double width;
        double size;
    } sizes[] = {{61, 12}, {90, 12}, {180, 20}, {234, 26}, {300, 26}};
    for (const auto& c : sizes)
        EXPECT_DOUBLE_EQ(IslandsLayer::titleSize(c.width), c.size) << c.width;
}

TEST(IslandsTest, TitledTopLevelFramesBigEnoughAndInView)
{
    // At scale 0.25, frames 6 and 7 sit exactly on the limits of 60 wide and 30 tall and fail,
    // while 8 passes at 61 × 31. Frame 2 would be big enough at 75 × 50 and drops out for its
    // parent; 9 starts at x = 700, past the 600 left free.
    auto model = makeBoard({
        titled(1, QStringLiteral("設計"), {0, 0, 400, 300}),
        titled(2, QStringLiteral("入れ子"), {10, 10, 300, 200}, 1),
        withProps(titled(3, QStringLiteral("群"), {500, 0, 400, 300}), JSONObject{{"role", "group"}}),
        titled(4, QString(), {1000, 0, 400, 300}),
        withProps(node(5, NodeKind::note, {}, {0, 400, 400, 300}), JSONObject{{"title", "メモ"}}),
        titled(6, QStringLiteral("60 wide"), {0, 800, 240, 400}),   // 60 × 100 on screen
        titled(7, QStringLiteral("30 tall"), {400, 800, 400, 120}),  // 100 × 30
        titled(8, QStringLiteral("61 × 31"), {1000, 800, 244, 124}),
        titled(9, QStringLiteral("under the panel"), {2800, 0, 400, 300}),
    });
    model->setContentInsets({0, 0, 0, 200}); // V: 0 ... 600 wide
    model->setViewport(CanvasViewport({0, 0}, 0.37));
    EXPECT_TRUE(IslandsLayer::islands(*model).isEmpty()) << "ordinary zoom";
    model->setViewport(CanvasViewport({0, 0}, 0.25));
    const QList<IslandsLayer::Island> shown = IslandsLayer::islands(*model);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].id, id(1));
    EXPECT_EQ(shown[0].box, QRectF(0, 0, 100, 75));
    EXPECT_EQ(shown[0].title, QStringLiteral("設計"));
    // 100 / 9 is about 11.1, raised to the minimum of 12.
    EXPECT_DOUBLE_EQ(shown[0].fontSize, 12);
    EXPECT_EQ(shown[1].id, id(8));
}

TEST(IslandsTest, LongTitlesShrinkThenCutToTwoLines)
{
    const QSizeF box(300, 120);
    const IslandsLayer::TitleLayout shortTitle = IslandsLayer::layoutTitle(QStringLiteral("設計"), 26, box);
    EXPECT_EQ(shortTitle.lines, QStringList{QStringLiteral("設計")});
    EXPECT_DOUBLE_EQ(shortTitle.font.pointSizeF() / 0.75, 26); // layout pixels

    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu");
    const IslandsLayer::TitleLayout shrunk = IslandsLayer::layoutTitle(words, 26, box);
    EXPECT_LE(shrunk.lines.size(), 2);
    const double size = shrunk.font.pointSizeF() / 0.75;
    EXPECT_LT(size, 26);
    // Shrinking stops at 0.6 × 26 = 15.6; the 1e-9 absorbs rounding in the conversion from points.
    EXPECT_GE(size, 26 * 0.6 - 1e-9);

    // One word of 1,048,576 letters is far too long for two lines even at the smallest size, so it
    // has to be cut.
    const QString megabyte = QString(1 << 20, QLatin1Char('w'));
    const IslandsLayer::TitleLayout cut = IslandsLayer::layoutTitle(megabyte, 26, box);
    ASSERT_EQ(cut.lines.size(), 2);
    EXPECT_TRUE(cut.lines.last().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(cut.font).horizontalAdvance(cut.lines.last()), box.width() - 16 + 1);
}

class IslandsLayerTest : public CanvasFixture {};

TEST_F(IslandsLayerTest, VeilAndTitleFadeInWithTheZoom)
{
    add({titled(1, QStringLiteral("WWWW"), {0, 0, 1200, 800})});
    board().setViewport(CanvasViewport({20, 20}, 0.25)); // 300 × 200 at (20, 20)
    QImage image = paint(Slot::islands, Qt::black);
    QColor veil = Theme::canvas().light;
    // Full strength gives 0.62 of the canvas colour's own alpha; at strength 0.5 further down it
    // is 0.31.
    veil.setAlphaF(float(veil.alphaF() * 0.62));
    EXPECT_LE(test::distance(test::pixel(image, 40, 40), test::over(veil, Qt::black)), 2);
    EXPECT_EQ(test::pixel(image, 10, 10), QColor(Qt::black));
    int titlePixels = 0;
    // The frame covers 20 ... 320 by 20 ... 220, so this window surrounds its centre at (170,
    // 120). Counting pixels near the text colour keeps the check free of exact glyph shapes.
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 240; ++x)
            titlePixels += test::distance(test::pixel(image, x, y), Theme::text().light) < 40;
    EXPECT_GT(titlePixels, 20);

    board().setViewport(CanvasViewport({20, 20}, 0.31)); // strength 0.5
    image = paint(Slot::islands, Qt::black);
    veil = Theme::canvas().light;
    veil.setAlphaF(float(veil.alphaF() * 0.31));
    EXPECT_LE(test::distance(test::pixel(image, 40, 40), test::over(veil, Qt::black)), 2);
    board().setViewport(CanvasViewport({20, 20}, 0.4));
    EXPECT_EQ(test::pixel(paint(Slot::islands, Qt::black), 40, 40), QColor(Qt::black));
}

} // namespace islands_tests
