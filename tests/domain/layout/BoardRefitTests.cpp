// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/BoardRefit.h"

#include "domain/content/BoardText.h"
#include "domain/content/NoteMetrics.h"
#include "domain/content/TextMeasurer.h"
#include "domain/layout/LayoutTestSupport.h"
#include "domain/table/TableSizing.h"

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_refit_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// The text must be valid JSON, because the parse result is dereferenced unchecked. Valid JSON that
// is no object gives an empty object.
JSONObject object(const char* json) { return JSONValue::parse(QByteArrayView(json))->objectValue().value_or(JSONObject()); }

// Applies an update the way the edit path does (merge props, set the frame) and refits.
BoardNode updated(BoardNode node, const char* props, std::optional<Rect> frame = std::nullopt)
{
    // Taken before anything is changed, since the refit compares the old text, props and size with
    // the new ones. The node itself is passed by value, so a test can start several updates from
    // the same one.
    const RefitBefore before{node.text(), node.props, node.frame.size};
    // Stays empty when no props are given, which is how a plain move or resize differs from an
    // edit.
    std::optional<JSONObject> command;
    if (props) {
        command = object(props);
        for (const auto& [key, value] : command->members()) {
            // A null in the command removes the key instead of storing a null.
            if (value.isNull())
                node.props.remove(key);
            else
                node.props.insert(key, value);
        }
    }
    if (frame)
        node.frame = *frame;
    // The command goes along with the merged node, so the refit can still tell which keys were
    // sent, and the frame shows whether a size was asked for.
    refitAfterUpdate(node, command, frame, before);
    return node;
}

// GoogleTest builds a new fixture for each test, so the measurer exists before the test body
// starts and until it has ended. The expected heights are computed through the same metrics code
// as the results, so both must run under one measurer.
class BoardRefitTest : public ::testing::Test {
protected:
    ScopedTextMeasurer fixed{std::make_shared<FixedTextMeasurer>()};
};

} // namespace

TEST_F(BoardRefitTest, FixedWidthTextFollowsItsTextWidthAndStyle)
{
    const QString longer = QStringLiteral("many words that will wrap over several lines at this width");
    const BoardNode text = node(1, NodeKind::text, Rect(0, 0, 100, 18), R"({"text":"abc"})");
    const double fitted = BoardText::fittedHeight(longer, text.props, 100);
    // Guards the premise: if the longer text fitted in 18, the growth checked below would prove
    // nothing.
    ASSERT_GT(fitted, 18);

    EXPECT_EQ(updated(text, ("{\"text\":\"" + longer.toStdString() + "\"}").c_str()).frame, Rect(0, 0, 100, fitted));
    // Sending the same text again is no change, so the height of 99 stays although the text needs
    // less.
    EXPECT_EQ(updated(node(1, NodeKind::text, Rect(0, 0, 100, 99), R"({"text":"abc"})"), R"({"text":"abc"})").frame,
              Rect(0, 0, 100, 99));
    // Moved at the same width: left alone; 10 wider: refitted.
    const BoardNode tall = node(1, NodeKind::text, Rect(0, 0, 100, 99), R"({"text":"abc"})");
    // A difference of 0.4 still counts as the same width, so small deviations during a move do not
    // trigger a refit.
    EXPECT_EQ(updated(tall, nullptr, Rect(50, 50, 100.4, 99)).frame.height(), 99);
    EXPECT_EQ(updated(tall, nullptr, Rect(50, 50, 110, 99)).frame.height(),
              BoardText::fittedHeight(QStringLiteral("abc"), tall.props, 110));
    // A style key refits too, even with the same text.
    EXPECT_LT(updated(tall, R"({"size":"small"})").frame.height(), 99);
    // Empty text and role text are never refitted.
    EXPECT_EQ(updated(node(1, NodeKind::text, Rect(0, 0, 100, 99)), R"({"size":"huge"})").frame.height(), 99);
    // A text with a role keeps its height even when the text grows far beyond it.
    EXPECT_EQ(updated(node(1, NodeKind::text, Rect(0, 0, 100, 99), R"({"role":"title","text":"a"})"),
                      R"({"text":"much longer text than before"})")
                  .frame.height(),
              99);
}

TEST_F(BoardRefitTest, BoxTextGrowsButKeepsATallerGivenHeight)
{
    const BoardNode box = node(1, NodeKind::text, Rect(0, 0, 100, 200), R"({"text":"a b c d e f g h i j k l","sizing":"box"})");
    const double content = BoardText::fittedHeight(box.text(), box.props, 100);
    // For a box the content height is a floor: a given height of 1 is raised to it, while 300 is
    // left as asked.
    EXPECT_EQ(updated(box, nullptr, Rect(0, 0, 100, 1)).frame.height(), content);
    EXPECT_EQ(updated(box, nullptr, Rect(0, 0, 100, 300)).frame.height(), 300);
}

TEST_F(BoardRefitTest, AutoTextTakesItsContentSizeUnlessGivenAFrame)
{
    const BoardNode text = node(1, NodeKind::text, Rect(0, 0, 10, 10), R"({"text":"abc","sizing":"auto"})");
    // A frame sent together with a style change wins over the content size.
    EXPECT_EQ(updated(text, R"({"fontSize":40})", Rect(0, 0, 77, 33)).frame, Rect(0, 0, 77, 33));
    const BoardNode bigger = updated(text, R"({"fontSize":40})");
    // The expected size uses the updated props, since the new font size has to be part of the
    // measurement.
    EXPECT_EQ(bigger.frame.size, BoardText::autoSize(QStringLiteral("abc"), bigger.props));
    // Colour does not affect measurement, so the frame stays at 10 by 10 even though that is not
    // the content size.
    EXPECT_EQ(updated(text, R"({"color":"red"})").frame, text.frame);
}

TEST_F(BoardRefitTest, NotesAtTheirFittedHeightFollowTheText)
{
    // A single run of letters without spaces, so the height can grow only if long words are broken
    // as well.
    const QString grown(400, u'x');
    const JSONObject props;
    const double width = 200;
    const double fitShort = NoteMetrics::fitted(QStringLiteral("a"), {width, 0}, 32, props).height;
    const double fitLong = NoteMetrics::fitted(grown, {width, 0}, 32, props).height;
    // The two heights must differ, or following the text could not be told from standing still.
    ASSERT_GT(fitLong, fitShort);
    const std::string grow = "{\"text\":\"" + grown.toStdString() + "\"}";

    // At its fitted height the note follows the text, also downwards.
    const BoardNode fitted = noteAt(1, width, fitShort, 0, 0, R"({"text":"a"})");
    // Whether a note follows its text is judged by the old text: its height equals the fit for
    // "a", so it takes the new fit.
    EXPECT_EQ(updated(fitted, grow.c_str()).frame.height(), fitLong);
    EXPECT_EQ(updated(noteAt(1, width, fitLong, 0, 0, grow.c_str()), R"({"text":"a"})").frame.height(), fitShort);
    // Taller by hand it keeps its height unless the text needs more.
    const BoardNode tall = noteAt(1, width, fitShort + 100, 0, 0, R"({"text":"a"})");
    // At 100 above the fit the height counts as chosen by hand, and the longer text still has room
    // in it.
    EXPECT_EQ(updated(tall, R"({"text":"ab"})").frame.height(), fitShort + 100);
    // Just one above the fit is no longer fitted, but the text needs more room, so the note grows
    // all the same.
    EXPECT_EQ(updated(noteAt(1, width, fitShort + 1, 0, 0, R"({"text":"a"})"), grow.c_str()).frame.height(), fitLong);
    // A given frame or an unrelated key leaves it alone.
    EXPECT_EQ(updated(fitted, grow.c_str(), Rect(0, 0, width, 50)).frame.height(), 50);
    EXPECT_EQ(updated(fitted, R"({"color":"blue"})").frame.height(), fitShort);
}

TEST_F(BoardRefitTest, ShapesRefitWithTheirOldOutline)
{
    const JSONObject rect = object(R"({"text":"some caption text","shape":"rect"})");
    // This is the fit under the rect outline. The shape must be recognised as fitted with the
    // outline it had before the update. Measured as an ellipse, it could pass for one sized by
    // hand.
    const double atFit = ShapeMetrics::fittedHeight(QStringLiteral("some caption text"), ShapeStyle::rect, 120, 72, rect);
    const BoardNode shape = node(1, NodeKind::shape, Rect(0, 0, 120, atFit), R"({"text":"some caption text","shape":"rect"})");
    const BoardNode ellipse = updated(shape, R"({"shape":"ellipse"})");
    EXPECT_EQ(ellipse.frame.height(), std::max(ShapeMetrics::fittedHeight(ellipse.text(), ShapeStyle::ellipse, 120,
                                                                           72, ellipse.props),
                                               2.0));
    // Not at its fitted height: it only grows.
    const BoardNode big = node(1, NodeKind::shape, Rect(0, 0, 120, 900), R"({"text":"a","shape":"rect"})");
    // At 900 the shape is far above its fit, so new text that needs less leaves it alone.
    EXPECT_EQ(updated(big, R"({"text":"b"})").frame.height(), 900);

    // An icon shape refits for a new subtitle only when it shows a caption.
    const BoardNode icon = node(1, NodeKind::shape, Rect(0, 0, 120, 50), R"({"icon":"star"})");
    const BoardNode captioned = updated(icon, R"({"subtitle":"under the tile"})");
    EXPECT_EQ(captioned.frame.height(),
              ShapeMetrics::fittedHeight(QString(), captioned.shapeStyle(), 120, 50, captioned.props));
    // Confirms the premise for the next line: without a caption there is no text to fit, so
    // changing the tile leaves the height at 50.
    ASSERT_FALSE(ShapeMetrics::hasCaption(QString(), icon.props));
    EXPECT_EQ(updated(icon, R"({"tile":"blue"})").frame.height(), 50);
}

TEST_F(BoardRefitTest, AskCardsRefitOnEveryUpdate)
{
    // A plain move is enough to refit here: the width of 100 is raised to 220 and the height to
    // 100, while the new position is kept.
    EXPECT_EQ(updated(node(1, NodeKind::question, Rect(0, 0, 100, 80)), nullptr, Rect(9, 9, 100, 80)).frame,
              Rect(9, 9, 220, 100));
    // In comment display the card becomes 32 by 32 whatever size was given.
    EXPECT_EQ(updated(node(1, NodeKind::question, Rect(0, 0, 500, 80), R"({"display":"comment"})"), nullptr,
                      Rect(9, 9, 500, 80))
                  .frame,
              Rect(9, 9, 32, 32));
    // An action that is too wide is cut back to 420, even though the edit touched just its title.
    EXPECT_EQ(updated(node(1, NodeKind::action, Rect(0, 0, 900, 80)), R"({"title":"x"})").frame.width(), 420);
}

TEST_F(BoardRefitTest, TablesTakeTheSizeTheirMetricsSay)
{
    const BoardNode table = updated(node(1, NodeKind::table, Rect(0, 0, 100, 100)), R"({"columns":["a","b"]})");
    // Setting columns also fills in the cells, and the size then comes from the metrics, not from
    // the frame's 100 by 100.
    EXPECT_TRUE(table.props.contains(u"cells"));
    EXPECT_EQ(table.frame.size, TableMetrics::size(table.props));

    // Resized: the columns are scaled and the row height fitted, then the metrics decide.
    const BoardNode resized = updated(table, nullptr, Rect(5, 5, 400, 300));
    // The scaling stores one width for each of the two columns.
    EXPECT_EQ(resized.props.find(u"widths")->arrayValue()->size(), 2);
    EXPECT_TRUE(resized.props.contains(u"rowHeight"));
    EXPECT_EQ(resized.frame.origin, (Point{5, 5}));
    EXPECT_EQ(resized.frame.size, TableMetrics::size(resized.props));
    // The metrics have the last word on the size, so the width may miss the requested 400 by up to
    // 1.
    EXPECT_NEAR(resized.frame.width(), 400, 1);
    // Moved only: nothing to rescale.
    const BoardNode moved = updated(table, nullptr, Rect(50, 50, table.frame.width(), table.frame.height()));
    // The size is unchanged, so no widths are stored. Writing them on a mere move would fix
    // columns that nobody resized.
    EXPECT_FALSE(moved.props.contains(u"widths"));
    // A plain frame is not refitted to its text.
    EXPECT_EQ(updated(frameAt(1, Rect(0, 0, 10, 10)), R"({"text":"x"})").frame, Rect(0, 0, 10, 10));
}

} // namespace board_refit_tests
