// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentTestSupport.h"
#include "TextTestSupport.h"

#include "domain/board/BoardNode.h"
#include "domain/content/NoteMetrics.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace note_metrics_tests {

using namespace wexly;

namespace {

using test::propsOf;

// Checks how high notes and shapes become for their text, how far text is inset, and which
// rectangle a connection attaches to. Each test gets its fixture's fixed measurer, so the expected
// heights are exact sums of line heights and margins. Two tests also read back the wrap widths
// recorded during the height calls, which shows the margin being taken off before the text is
// wrapped. That record grows with each wrapping call in a test, so the order of the calls matters
// there.
class NoteMetricsTest : public test::FixedTextTest {};

TEST_F(NoteMetricsTest, NotesMeasureInsideTheirMargin)
{
    EXPECT_EQ(NoteMetrics::height(QString(), 100, JSONObject()), 46); // one 18-point line + 28
    // The margin would leave 40 - 28 = 12, but wrapping never goes below 20. "abc" is 22.5 wide,
    // so it takes two lines: 36 + 28 = 64.
    EXPECT_EQ(NoteMetrics::height(QStringLiteral("abc"), 40, JSONObject()), 64); // two lines at 20
    // The first entry, 100 - 28 = 72, comes from the empty note: it is measured too and still gets
    // the height of one line.
    EXPECT_EQ(measurer->widths(), (QList<double>{72, 20}));
    // A style measures with its own font.
    EXPECT_EQ(NoteMetrics::height(QStringLiteral("a"), 100, propsOf(R"({"style": {"size": 30}})")), 64);
}

TEST_F(NoteMetricsTest, FittedNotes)
{
    const QString longText(400, u'x');
    // One line needs only 18 + 28 = 46, so a fitted note has a least height of 96 even when the
    // caller's minimum is 0.
    EXPECT_EQ(NoteMetrics::fitted(QStringLiteral("one line"), {200, 50}, 0, JSONObject()), (Size{200, 96}));
    EXPECT_EQ(NoteMetrics::fitted(longText, {200, 50}, 0, propsOf(R"({"fontSize": 16})")), (Size{200, 320}));
    // Same text and width as above but a different height: the result depends on the size props,
    // not on the frame alone.
    EXPECT_EQ(NoteMetrics::fitted(longText, {200, 50}, 0, propsOf(R"({"size": "display"})")), (Size{200, 384}));
    // The frame's height of 500 is not kept. A fitted note can shrink, here down to the caller's
    // minimum of 120.
    EXPECT_EQ(NoteMetrics::fitted(QStringLiteral("x"), {200, 500}, 120, JSONObject()), (Size{200, 120}));
    // A caller minimum above the cap wins.
    EXPECT_EQ(NoteMetrics::fitted(longText, {200, 50}, 900, JSONObject()), (Size{200, 900}));
}

TEST_F(NoteMetricsTest, Insets)
{
    struct Case {
        ShapeStyle style;
        double expected;
    };
    // For a 200 by 100 frame the diamond's and ellipse's insets follow the shorter side: 22 and 16
    // for 100.
    for (const Case& c : {Case{ShapeStyle::diamond, 22}, Case{ShapeStyle::ellipse, 16}, Case{ShapeStyle::rect, 12},
                          Case{ShapeStyle::rounded, 12}})
        EXPECT_EQ(ShapeMetrics::inset(c.style, {200, 100}), c.expected);
    // A rectangle's inset is a fifth of the shorter side, at most 12: 40 / 5 = 8 here, while 100 /
    // 5 = 20 was held to 12 above. The diamond has no such ceiling, as the next check shows.
    EXPECT_EQ(ShapeMetrics::inset(ShapeStyle::rect, {40, 300}), 8);
    EXPECT_EQ(ShapeMetrics::inset(ShapeStyle::diamond, {1000, 1000}), 220);

    // The diamond's text is measured 156 wide.
    ShapeMetrics::fittedHeight(QStringLiteral("a"), ShapeStyle::diamond, 200, 100, JSONObject());
    // The width is 200 - 2 * 22. The call above is made only for this record, and first() reads
    // its opening measurement whatever passes follow.
    EXPECT_EQ(measurer->widths().first(), 156);
}

TEST_F(NoteMetricsTest, ShapesOnlyGrow)
{
    // The empty line needs 18 + 2 * 8 = 34, which is below 40, so the given height stays.
    EXPECT_EQ(ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 100, 40, JSONObject()), 40);
    EXPECT_EQ(ShapeMetrics::fittedHeight(QStringLiteral("ab"), ShapeStyle::rect, 100, 300, JSONObject()), 300);
    // Two lines of text (36) in a rect 100 wide, the inset following the height: from 10 the
    // passes give 40, 52, 57 and 59, and the fourth pass ends the fit.
    EXPECT_EQ(ShapeMetrics::fittedHeight(QString(20, u'a'), ShapeStyle::rect, 100, 10, JSONObject()), 59);
    // From 59 the next pass gives 60 (inset 11.8), one pass more 60 fits.
    EXPECT_EQ(ShapeMetrics::fittedHeight(QString(20, u'a'), ShapeStyle::rect, 100, 59, JSONObject()), 60);
}

TEST_F(NoteMetricsTest, IconTilesAndCaptions)
{
    const JSONObject icon = propsOf(R"({"icon": "star"})");
    EXPECT_FALSE(ShapeMetrics::hasCaption(QString(), icon));
    EXPECT_TRUE(ShapeMetrics::hasCaption(QString(), propsOf(R"({"subtitle": "s"})")));
    EXPECT_FALSE(ShapeMetrics::hasCaption(QString(), propsOf(R"({"subtitle": ""})")));

    // With a caption the tile is 64 by default. A given tile is limited by the width (200 becomes
    // 120), may be a numeric string, and falls back to 64 when unreadable.
    EXPECT_EQ(ShapeMetrics::tileSide({120, 200}, QStringLiteral("t"), icon), 64);
    EXPECT_EQ(ShapeMetrics::tileSide({120, 200}, QStringLiteral("t"), propsOf(R"({"tile": 200})")), 120);
    EXPECT_EQ(ShapeMetrics::tileSide({120, 200}, QStringLiteral("t"), propsOf(R"({"tile": "40"})")), 40);
    EXPECT_EQ(ShapeMetrics::tileSide({120, 200}, QStringLiteral("t"), propsOf(R"({"tile": "x"})")), 64);
    // Without a caption the tile takes the shorter side of the frame.
    EXPECT_EQ(ShapeMetrics::tileSide({120, 80}, QString(), icon), 80);

    // Caption: 13-point semibold (16 high); subtitle: 10.5-point mono (13 high), 2 below.
    EXPECT_EQ(ShapeMetrics::captionHeight(QStringLiteral("t"), 120, icon), 16);
    // 16 for the caption, 2 between and 13 for the subtitle make 31.
    EXPECT_EQ(ShapeMetrics::captionHeight(QStringLiteral("t"), 120, propsOf(R"({"subtitle": "s"})")), 31);
    EXPECT_EQ(ShapeMetrics::captionHeight(QStringLiteral("t"), 120, propsOf(R"({"size": 1})")), 18);
    EXPECT_EQ(ShapeMetrics::captionHeight(QStringLiteral("t"), 120, propsOf(R"({"fontSize": 30})")), 36);

    EXPECT_EQ(ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 120, 77, icon), 77);
    EXPECT_EQ(ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 120, 77,
                                         propsOf(R"({"icon": "star", "subtitle": "s"})")),
              64 + 8 + 13);
    // Unlike a plain shape, an icon with a caption does shrink: 300 becomes 88. Without a caption,
    // as with 77 above, the height is left alone.
    EXPECT_EQ(ShapeMetrics::fittedHeight(QStringLiteral("t"), ShapeStyle::rect, 120, 300, icon), 64 + 8 + 16);
}

TEST_F(NoteMetricsTest, ConnectionRectangles)
{
    BoardNode node;
    node.kind = NodeKind::shape;
    node.frame = Rect(0, 0, 120, 100);
    node.props = propsOf(R"({"icon": "star", "text": "Caption"})");

    // Drawn at twice the size: the tile is 128 wide, centred.
    const Rect drawn(10, 20, 240, 200);
    // x is 10 + (240 - 128) / 2 = 66. The bottom side gets a taller rectangle than the left side,
    // which uses the tile alone, so a connection from below clears the caption.
    EXPECT_EQ(ShapeMetrics::connectionRect(node, drawn, EdgeSide::bottom), Rect(66, 20, 128, 208));
    EXPECT_EQ(ShapeMetrics::connectionRect(node, drawn, EdgeSide::left), Rect(66, 20, 128, 128));

    // Each case from here on lacks one condition (a caption, an icon, being a shape), and each
    // then gets the drawn rectangle back unchanged.
    node.props = propsOf(R"({"icon": "star"})");
    EXPECT_EQ(ShapeMetrics::connectionRect(node, drawn, EdgeSide::bottom), drawn);
    node.props = propsOf(R"({"text": "Caption"})");
    EXPECT_EQ(ShapeMetrics::connectionRect(node, drawn, EdgeSide::top), drawn);
    node.kind = NodeKind::note;
    node.props = propsOf(R"({"icon": "star", "text": "Caption"})");
    EXPECT_EQ(ShapeMetrics::connectionRect(node, drawn, EdgeSide::top), drawn);
}

} // namespace

} // namespace note_metrics_tests
