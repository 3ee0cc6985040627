// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/table/TableMetrics.h"
#include "models/board/BoardModelCharts.h"
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_charts_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// The cells go through TableMetrics::encode, so the node stores rows in the form the model reads
// back. The default frame starts at the origin and is 300 wide, and the placement checks below
// count on that right edge.
BoardNode tableNode(unsigned n, const QList<QStringList>& rows, Rect frame = {0, 0, 300, 120})
{
    return node(n, NodeKind::table, std::nullopt, frame, JSONObject{{"cells", TableMetrics::encode(rows)}});
}

// The frame begins at y 400, below the default table that ends at y 120, so the two don't overlap.
BoardNode chartNode(unsigned n, JSONObject props) { return node(n, NodeKind::chart, std::nullopt, {0, 400, 440, 280}, std::move(props)); }

// The result of find is dereferenced without a check, so the key must be present in the node's
// props. The value comes back in its encoded form: a string keeps its quotes and a number has
// none, which lets a test tell "\"1\"" from "0".
QString prop(const BoardNode& n, const char* key) { return n.props.find(QString::fromLatin1(key))->encodedString(); }

} // namespace

TEST(Charts, AddChartWritesTheTablesDefaultColumnsBesideIt)
{
    // The expected texts are encoded values: label is a bare column number, while values is a
    // string of comma-separated column numbers. In the first case columns 1 to 4 all hold numbers,
    // yet the defaults stop at "1,2,3". In the last case column 0 is numeric too, but it still
    // serves as the label and stays out of the values.
    const struct {
        const char* name;
        QList<QStringList> rows;
        QString kind;
        QString label;
        QString values;
    } cases[] = {
        {"a text column and four numbers: three values", {{"店", "a", "b", "c", "d"}, {"東", "1", "2", "3", "4"}, {"西", "5", "6", "7", "8"}},
         "\"bar\"", "0", "\"1,2,3\""},
        {"months give a line", {{"月", "売上"}, {"1月", "10"}, {"2月", "12"}}, "\"line\"", "0", "\"1\""},
        {"only numbers: column 0 names the points", {{"年", "数", "額"}, {"1", "2", "3"}, {"4", "5", "6"}}, "\"bar\"", "0",
         "\"1,2\""},
    };
    for (const auto& c : cases) {
        // The table is off the origin on purpose, so the expected chart position shows that both
        // coordinates are taken from the table's frame.
        auto model = makeModel(board({tableNode(1, c.rows, Rect(100, 50, 300, 120))}));
        const auto made = addChart(*model, id(1));
        ASSERT_TRUE(made) << c.name;
        const BoardNode& chart = *model->board().node(*made);
        EXPECT_EQ(chart.kind, NodeKind::chart) << c.name;
        // The chart refers to its table by id text, in upper case and without braces.
        EXPECT_EQ(chart.stringProp(u"table"), id(1).toString(QUuid::WithoutBraces).toUpper()) << c.name;
        EXPECT_EQ(prop(chart, "chart"), c.kind) << c.name;
        EXPECT_EQ(prop(chart, "label"), c.label) << c.name;
        EXPECT_EQ(prop(chart, "values"), c.values) << c.name;
        EXPECT_EQ(prop(chart, "aggregate"), "\"sum\"") << c.name;
        // The chart stands 48 points to the right of the table with their tops level: 100 + 300 +
        // 48 = 448, and y stays 50.
        EXPECT_EQ(chart.frame, Rect(448, 50, 440, 280)) << c.name;
        EXPECT_EQ(model->selection(), QList<QUuid>{*made}) << c.name;
        // Creating the chart and filling in its props counts as a single activity, so one undo
        // takes the whole chart away.
        EXPECT_EQ(model->activities().size(), 1) << c.name;
    }
}

TEST(Charts, AddChartAvoidsNodesAndRefusesTablesWithoutNumbers)
{
    const QList<QStringList> numbers{{"a", "b"}, {"x", "1"}};
    // A node where the chart would go: the spot moves on in 32-point steps.
    auto model = makeModel(board({tableNode(1, numbers), node(2, NodeKind::note, std::nullopt, Rect(348, 0, 100, 100))}));
    const auto made = addChart(*model, id(1));
    ASSERT_TRUE(made);
    const Rect placed = model->board().node(*made)->frame;
    // Neither remainder is expected to be negative, so a sum of zero means that both offsets from
    // the first spot (348, 0) are whole multiples of 32.
    EXPECT_EQ(std::fmod(placed.minX() - 348, 32) + std::fmod(placed.minY(), 32), 0);
    EXPECT_NE(placed.origin, (Point{348, 0}));
    // A negative inset grows the frame by 12 on each side, so this asks for a gap around the chart
    // and not merely for no overlap.
    EXPECT_FALSE(placed.insetBy(-12, -12).intersects(Rect(348, 0, 100, 100)));

    // The displayed frame of a table being resized counts.
    auto previewed = makeModel(board({tableNode(1, numbers)}));
    // The stored frame is still 300 wide, which would put the chart at 348. With the preview width
    // it goes to 500 + 48 = 548.
    previewed->state(id(1))->setPreviewFrame(Rect(0, 0, 500, 120));
    EXPECT_EQ(previewed->board().node(*addChart(*previewed, id(1)))->frame.origin, (Point{548, 0}));

    auto words = makeModel(board({tableNode(1, {{"a", "b"}, {"x", "y"}}), node(2, NodeKind::note)}));
    EXPECT_FALSE(addChart(*words, id(1)));
    EXPECT_EQ(words->notice(), QStringLiteral("数の列が無いため、グラフにできません"));
    // The notice is cleared so that the check after the next two calls can tell whether they set
    // one. A table without a number column is explained to the user, while a node that is no table
    // (2) or an id that names nothing (3) is refused silently.
    words->setNotice(std::nullopt);
    EXPECT_FALSE(addChart(*words, id(2)));
    EXPECT_FALSE(addChart(*words, id(3)));
    EXPECT_EQ(words->notice(), std::nullopt);
    EXPECT_EQ(words->board().nodes.size(), 2);
}

TEST(Charts, SettersWriteOnePropEachAsTheirOwnStep)
{
    const QString tableText = id(1).toString(QUuid::WithoutBraces).toUpper();
    auto model = makeModel(board({tableNode(1, {{"a", "b", "c", "d"}, {"x", "1", "2", "3"}}),
                                  chartNode(2, JSONObject{{"table", tableText}, {"values", "1"}, {"extra", true}})}));
    // The same kind is set twice, and the repeat is still recorded: the list of summaries below
    // holds the line text two times.
    setChart(*model, id(2), ChartData::Kind::line);
    setChart(*model, id(2), ChartData::Kind::line);
    setChart(*model, id(2), ChartData::Aggregate::avg);
    // The qint64 overload sets the label column. Column 3 can then still be toggled as a value, as
    // the next call does.
    setChart(*model, id(2), qint64(3));
    // The stored text goes from "1" to "1,3", then "1,2,3", then "1,2".
    toggleChartValue(*model, id(2), 3); // added, kept ascending
    toggleChartValue(*model, id(2), 2);
    toggleChartValue(*model, id(2), 3); // taken out again
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{"グラフを折れ線にする", "グラフを折れ線にする", "まとめ方を平均にする", "見出しの列を変える",
                           "値の列を変える", "値の列を変える", "値の列を変える"}));
    const BoardNode& chart = *model->board().node(id(2));
    EXPECT_EQ(prop(chart, "chart"), "\"line\"");
    EXPECT_EQ(prop(chart, "aggregate"), "\"avg\"");
    EXPECT_EQ(prop(chart, "label"), "3");
    EXPECT_EQ(prop(chart, "values"), "\"1,2\"");
    // A prop that the setters know nothing about must survive all of these edits.
    EXPECT_EQ(chart.boolProp(u"extra"), true);
    // One undo takes back just the last toggle, so "1,2" becomes "1,2,3" again. The node is looked
    // up afresh afterwards and not read through the earlier reference.
    model->undo();
    EXPECT_EQ(prop(*model->board().node(id(2)), "values"), "\"1,2,3\"");

    setChart(*model, id(9), ChartData::Kind::pie); // no such node: dropped
    // Seven steps less the undone one leaves six; the call for the missing node adds none.
    EXPECT_EQ(model->activities().size(), 6);
}

TEST(Charts, ToggleKeepsOneValueAndNeedsTheTable)
{
    const QString tableText = id(1).toString(QUuid::WithoutBraces).toUpper();
    // The charts differ in how they name the table and store their values: 2 has an
    // eight-character id prefix and no values, 3 names a node that isn't on the board, 4 holds an
    // array of numbers, and 5 repeats one column.
    auto model = makeModel(board({tableNode(1, {{"a", "b", "c"}, {"x", "1", "2"}}),
                                  chartNode(2, JSONObject{{"table", tableText.left(8)}}),
                                  chartNode(3, JSONObject{{"table", id(7).toString(QUuid::WithoutBraces)}, {"values", "1"}}),
                                  chartNode(4, JSONObject{{"table", tableText}, {"values", JSONArray{1.0}}}),
                                  chartNode(5, JSONObject{{"table", tableText}, {"values", "1,1"}})}));
    toggleChartValue(*model, id(4), 1); // the only one
    toggleChartValue(*model, id(5), 1); // stored twice, still the only one
    toggleChartValue(*model, id(3), 2); // names no node
    toggleChartValue(*model, id(9), 2);
    // None of the four calls may leave a step behind, since an empty one would cost the user an
    // undo that does nothing.
    EXPECT_TRUE(model->activities().isEmpty());
    // With no values stored, the toggle starts from the defaults. Those are columns 1 and 2, so
    // taking out 1 leaves "2", which is now written to the node.
    toggleChartValue(*model, id(2), 1); // by id prefix; the defaults hold 1 and 2
    EXPECT_EQ(prop(*model->board().node(id(2)), "values"), "\"2\"");
}

} // namespace board_model_charts_tests
