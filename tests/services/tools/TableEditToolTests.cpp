// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"
#include "services/tools/BoardTools.h"
#include "services/tools/FakeToolHost.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_edit_tool_tests {

using namespace wexly;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

const Author agent = Author::agent(uid(0xAAAA), QStringLiteral("AI"));

// The text must be valid JSON, since the result is dereferenced without a fallback.
JSONValue parsed(const QString& text) { return *JSONValue::parse(text); }

// A table of 4 rows and 3 columns, loose on the board unless given a frame.
BoardNode table4x3(std::optional<QUuid> parent = {})
{
    // The id is uid(1), which edit() and cellsOf() look up, so a board should hold one such table
    // at most.
    BoardNode table = makeNode(uid(1), NodeKind::table, parent, {20, 40, 300, 160});
    table.props.insert(QStringLiteral("cells"),
                       parsed(QStringLiteral(R"([["名前","型","意味"],["a","1","x"],["b","2","y"],["c","3","z"]])")));
    table.props.insert(QStringLiteral("title"), JSONValue("項目"));
    return table;
}

// The call on a fresh board holding the table, with ops as given.
BoardTools::Outcome edit(test::FakeToolHost& host, const QString& ops, const QString& extra = QString())
{
    // extra goes in as raw text after the ops array, so it has to begin with a comma, as in
    // ,"base_version":"4". One arg call fills in all three, so a percent sign and digit inside ops
    // would not be replaced again.
    const QString text = QStringLiteral(R"({"id":"%1","ops":%2%3})").arg(uuidString(uid(1)), ops, extra);
    return BoardTools::execute(QStringLiteral("edit_table"), parsed(text), host, agent);
}

TableMetrics::Rows cellsOf(const test::FakeToolHost& host) { return TableMetrics::cells(host.value.node(uid(1))->props); }

} // namespace

TEST(EditTableTool, RefusalsNameTheOperationAndChangeNothing)
{
    // The tail for refusals met while the table still has its first size. Cases in which an
    // earlier operation has changed it spell out their own, as the message gives the size at the
    // failing operation.
    const QString size = QStringLiteral("。表は 4 行 × 3 列（0 から数える）");
    // The failing operation is named by its index in ops. An insert may be at 0 to 4, since 4
    // appends to four rows, but a delete or move only at 0 to 3. A delete without at is refused
    // like one out of range. Count 9 on three columns is treated as deleting them all. Two values
    // written at column 999 would need 1001 columns. An entry that is no object, or an op that is
    // no string, is reported with an empty name.
    const struct {
        const char* ops;
        QString message;
    } cases[] = {
        {R"([])", QStringLiteral("ops が空です")},
        {R"({"op":"write"})", QStringLiteral("ops が空です")},
        {R"([{"op":"insert_rows"},{"op":"insert_rows"},{"op":"delete_rows","at":6}])",
         QStringLiteral("ops[2]（delete_rows）：at は 0〜5。表は 6 行 × 3 列（0 から数える）")},
        {R"([{"op":"delete_rows","at":4}])", QStringLiteral("ops[0]（delete_rows）：at は 0〜3") + size},
        {R"([{"op":"delete_rows"}])", QStringLiteral("ops[0]（delete_rows）：at は 0〜3") + size},
        {R"([{"op":"delete_rows","at":0,"count":4}])",
         QStringLiteral("ops[0]（delete_rows）：すべての行は消せません（一行は残る）") + size},
        {R"([{"op":"delete_columns","at":"0","count":9}])",
         QStringLiteral("ops[0]（delete_columns）：すべての列は消せません（一列は残る）") + size},
        {R"([{"op":"insert_rows","at":5}])", QStringLiteral("ops[0]（insert_rows）：at は 0〜4") + size},
        {R"([{"op":"insert_columns","at":-1}])", QStringLiteral("ops[0]（insert_columns）：at は 0〜3") + size},
        {R"([{"op":"insert_rows","count":1e12}])",
         QStringLiteral("ops[0]（insert_rows）：表は 10000 行・1000 列・1000000 セルまでです") + size},
        {R"([{"op":"write","row":0,"column":999,"values":[["a","b"]]}])",
         QStringLiteral("ops[0]（write）：表は 10000 行・1000 列・1000000 セルまでです") + size},
        {R"([{"op":"move_row","from":0,"to":4}])", QStringLiteral("ops[0]（move_row）：from・to は 0〜3") + size},
        {R"([{"op":"move_column","from":"inf","to":0}])",
         QStringLiteral("ops[0]（move_column）：from・to は 0〜2") + size},
        // Sizes are taken afresh: after a deletion the old last row is outside.
        {R"([{"op":"delete_rows","at":0},{"op":"move_row","from":3,"to":0}])",
         QStringLiteral("ops[1]（move_row）：from・to は 0〜2。表は 3 行 × 3 列（0 から数える）")},
        {R"([{"op":"write","column":0,"values":[["a"]]}])",
         QStringLiteral("ops[0]（write）：row・column が要ります") + size},
        {R"([{"op":"write","row":-1,"column":0,"values":[["a"]]}])",
         QStringLiteral("ops[0]（write）：row・column が要ります") + size},
        {R"([{"op":"write","row":0,"column":0,"values":[]}])", QStringLiteral("ops[0]（write）：values が空です") + size},
        {R"([{"op":"write","row":0,"column":0,"values":"a"}])", QStringLiteral("ops[0]（write）：values が空です") + size},
        {R"([{"op":"fill","row":0,"column":0,"color":"red"}])",
         QStringLiteral("ops[0]（fill）：color は yellow / green / blue / pink / gray") + size},
        {R"([{"op":"fill","row":0,"column":1,"columns":3,"color":"blue"}])",
         QStringLiteral("ops[0]（fill）：row・column（rows・columns）の範囲が表の外です") + size},
        {R"([{"op":"format","row":0,"column":0,"color":"crimson"}])",
         QStringLiteral("ops[0]（format）：color は default / gray / yellow / green / blue / pink / red / orange / "
                        "purple か #RRGGBB") +
             size},
        {R"([{"op":"format","row":0,"column":0,"font":"comic"}])",
         QStringLiteral("ops[0]（format）：font は sans / serif / rounded / mono / hand") + size},
        {R"([{"op":"clear_format","row":4,"column":0}])",
         QStringLiteral("ops[0]（clear_format）：row・column（rows・columns）の範囲が表の外です") + size},
        {R"([{"op":"unmerge","column":0}])",
         QStringLiteral("ops[0]（unmerge）：row・column（rows・columns）の範囲が表の外です") + size},
        {R"([{"op":"merge","row":0,"column":0,"rows":1,"columns":1}])",
         QStringLiteral("ops[0]（merge）：row・column と、2 つ以上のセルになる rows・columns が要ります") + size},
        {R"([{"op":"merge","row":0,"column":0}])",
         QStringLiteral("ops[0]（merge）：row・column と、2 つ以上のセルになる rows・columns が要ります") + size},
        {R"([{"op":"merge","row":2,"column":0,"rows":3}])",
         QStringLiteral("ops[0]（merge）：row・column と、2 つ以上のセルになる rows・columns が要ります") + size},
        {R"([{"op":"rich","row":0,"column":3,"runs":[{"text":"a"}]}])",
         QStringLiteral("ops[0]（rich）：row・column が表の外です") + size},
        {R"([{"op":"rich","row":0,"column":0,"runs":[{"bold":true},"a"]}])",
         QStringLiteral("ops[0]（rich）：runs が空です（[{text, 見た目の項目}]）") + size},
        {R"([{"op":"width","column":0}])", QStringLiteral("ops[0]（width）：column と w が要ります") + size},
        {R"([{"op":"width","column":0,"w":0}])", QStringLiteral("ops[0]（width）：column と w が要ります") + size},
        {R"([{"op":"width","column":3,"w":100}])", QStringLiteral("ops[0]（width）：column と w が要ります") + size},
        {R"([{"op":"height","row":"x"}])", QStringLiteral("ops[0]（height）：row が要ります") + size},
        {R"([{"op":"sort"}])", QStringLiteral("ops[0]（sort）：op が不正です") + size},
        {R"([{"op":"insert_rows"},"write"])", QStringLiteral("ops[1]（）：op が不正です。表は 5 行 × 3 列（0 から数える）")},
        {R"([{"op":7}])", QStringLiteral("ops[0]（）：op が不正です") + size},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host;
        host.value = makeBoard({table4x3()});
        host.value.version = 3;
        // The first growing case has two valid inserts before the operation that fails, so
        // comparing the whole board shows that their work is dropped as well.
        const Board before = host.value;
        const BoardTools::Outcome outcome = edit(host, QString::fromUtf8(c.ops));
        EXPECT_TRUE(outcome.isError) << c.ops;
        EXPECT_EQ(outcome.result, c.message) << c.ops << "\n" << outcome.result.toStdString();
        // These refusals leave neither an action row nor an activity, unlike the stale version
        // further down, which gives an error row.
        EXPECT_TRUE(outcome.actions.isEmpty()) << c.ops;
        EXPECT_FALSE(outcome.activityID) << c.ops;
        EXPECT_EQ(host.value, before) << c.ops;
    }
}

// Growth past the limits is found from the sizes alone, before any operation runs: so thousands
// of operations over a large table are refused at once, and it is named even when an earlier
// operation has another fault.
TEST(EditTableTool, GrowthPastTheLimitsIsRefusedBeforeAnyOperationRuns)
{
    const QString limits = QStringLiteral("表は 10000 行・1000 列・1000000 セルまでです");
    QStringList inserts;
    // Starting from 4 rows, the operations at 0 to 9995 bring the table to 10000, so the one at
    // 9996 is the first refused. At 3 columns that is 30000 cells, so the row limit is what stops
    // it.
    for (int i = 0; i < 10000; ++i)
        inserts.append(QStringLiteral(R"({"op":"insert_rows","at":1})"));
    // Second case: a write at column 500 makes 501 columns, 499 more make 1000, and the next has
    // no room. Third: 4 rows less 2 plus 9998 are 10000, and a write of two rows at 9999 needs
    // 10001. Fourth: 1001 rows and 1000 columns are each within their limit, but 1001000 cells are
    // not. Fifth: the growth is named although the fill has a bad colour. Last: at 9 is outside 4
    // rows, so that error is the one told.
    const struct {
        QString ops;
        QString message;
    } cases[] = {
        {QLatin1Char('[') + inserts.join(u',') + QLatin1Char(']'),
         QStringLiteral("ops[9996]（insert_rows）：") + limits + QStringLiteral("。表は 10000 行 × 3 列（0 から数える）")},
        {QStringLiteral(R"([{"op":"write","row":2,"column":500,"values":[["a"]]},{"op":"insert_columns","count":499},)"
                        R"({"op":"insert_columns","at":0}])"),
         QStringLiteral("ops[2]（insert_columns）：") + limits + QStringLiteral("。表は 4 行 × 1000 列（0 から数える）")},
        {QStringLiteral(R"([{"op":"delete_rows","at":1,"count":2},{"op":"insert_rows","count":9998},)"
                        R"({"op":"write","row":9999,"column":0,"values":[["a"],["b"]]}])"),
         QStringLiteral("ops[2]（write）：") + limits + QStringLiteral("。表は 10000 行 × 3 列（0 から数える）")},
        {QStringLiteral(R"([{"op":"insert_columns","count":997},{"op":"insert_rows","count":997}])"),
         QStringLiteral("ops[1]（insert_rows）：") + limits + QStringLiteral("。表は 4 行 × 1000 列（0 から数える）")},
        {QStringLiteral(R"([{"op":"fill","row":0,"column":0,"color":"red"},{"op":"insert_rows","count":1e12}])"),
         QStringLiteral("ops[1]（insert_rows）：") + limits + QStringLiteral("。表は 4 行 × 3 列（0 から数える）")},
        // A size the walk cannot follow leaves the refusal to the operations in order.
        {QStringLiteral(R"([{"op":"insert_rows","at":9},{"op":"insert_rows","count":1e12}])"),
         QStringLiteral("ops[0]（insert_rows）：at は 0〜4。表は 4 行 × 3 列（0 から数える）")},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host;
        host.value = makeBoard({table4x3()});
        const Board before = host.value;
        const BoardTools::Outcome outcome = edit(host, c.ops);
        EXPECT_TRUE(outcome.isError) << c.message.toStdString();
        EXPECT_EQ(outcome.result, c.message) << outcome.result.toStdString();
        EXPECT_EQ(host.value, before);
    }
}

TEST(EditTableTool, RefusesWhatIsNoTableOrIsPinned)
{
    test::FakeToolHost host;
    // The pin is on the frame and the table inside has none of its own; its refusal shows that a
    // pinned parent covers the table too.
    BoardNode frame = makeFrame(uid(2));
    frame.pinned = true;
    host.value = makeBoard({makeNode(uid(5)), frame, table4x3(uid(2))});
    const Board before = host.value;
    const QString ops = QStringLiteral(R"([{"op":"insert_rows"}])");
    // A node that is no table, an id that is not on the board, the first eight characters of the
    // table's own id and a plain word get the same answer, so a shortened id is not matched.
    for (const QString& id : {uuidString(uid(5)), uuidString(uid(9)), uuidString(uid(1)).left(8), QStringLiteral("x")}) {
        const BoardTools::Outcome outcome = BoardTools::execute(
            QStringLiteral("edit_table"), parsed(QStringLiteral(R"({"id":"%1","ops":%2})").arg(id, ops)), host, agent);
        EXPECT_EQ(outcome.result, QStringLiteral("id が表ではありません")) << id.toStdString();
    }
    EXPECT_EQ(edit(host, ops).result, QStringLiteral("この表は固定されています（人が固定した。触らない）"));
    EXPECT_EQ(host.value, before);

    // A stale version is the board's refusal, with its error row.
    test::FakeToolHost stale;
    stale.value = makeBoard({table4x3()});
    stale.value.version = 5;
    // The version comes as the string "4" and is still compared with the board's 5.
    const BoardTools::Outcome refused = edit(stale, ops, QStringLiteral(R"(,"base_version":"4")"));
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.result, QStringLiteral("ボードが更新されている（版 4 に対して現在 5）"));
    ASSERT_EQ(refused.actions.size(), 1);
    EXPECT_EQ(refused.actions.first().kind, ActionRow::Kind::error);
    EXPECT_EQ(stale.value.version, 5);
}

TEST(EditTableTool, OperationsChainOnTheWorkingTable)
{
    // Without at, rows go to the end; without count, or with 0 or -2, one is added. at may be a
    // string, and 2.5 counts as 2. to is the index the moved line ends up at: row 3 to 1 puts the
    // c row right after the headings. The write reaches columns 1 to 3, so a fourth column
    // appears, and takes three rows from row 4, which makes seven; the entry that is no array uses
    // up a row and leaves it empty.
    const struct {
        const char* ops;
        TableMetrics::Rows cells;
    } cases[] = {
        {R"([{"op":"insert_rows"}])", {{"名前", "型", "意味"}, {"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}, {"", "", ""}}},
        {R"([{"op":"insert_rows","at":"1","count":0}])",
         {{"名前", "型", "意味"}, {"", "", ""}, {"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}}},
        {R"([{"op":"insert_columns","at":0,"count":-2}])",
         {{"", "名前", "型", "意味"}, {"", "a", "1", "x"}, {"", "b", "2", "y"}, {"", "c", "3", "z"}}},
        {R"([{"op":"delete_rows","at":1,"count":2},{"op":"delete_columns","at":2.5}])", {{"名前", "型"}, {"c", "3"}}},
        {R"([{"op":"move_row","from":3,"to":1},{"op":"move_column","from":0,"to":2}])",
         {{"型", "意味", "名前"}, {"3", "z", "c"}, {"1", "x", "a"}, {"2", "y", "b"}}},
        // Writing past the last row grows the table; numbers and nulls become empty cells.
        {R"([{"op":"write","row":4,"column":1,"values":[["d",4,null],"no row",["e"]]}])",
         {{"名前", "型", "意味", ""},
          {"a", "1", "x", ""},
          {"b", "2", "y", ""},
          {"c", "3", "z", ""},
          {"", "d", "", ""},
          {"", "", "", ""},
          {"", "e", "", ""}}},
    };
    for (const auto& c : cases) {
        test::FakeToolHost host;
        host.value = makeBoard({table4x3()});
        const BoardTools::Outcome outcome = edit(host, QString::fromUtf8(c.ops));
        EXPECT_FALSE(outcome.isError) << c.ops << ": " << outcome.result.toStdString();
        EXPECT_EQ(cellsOf(host), c.cells) << c.ops;
    }
}

TEST(EditTableTool, StylesWidthsHeightsAndMerges)
{
    test::FakeToolHost host;
    host.value = makeBoard({table4x3()});
    // One call with six operations, read back piece by piece below. A missing rows counts as 1, so
    // the fill covers cells (1,0) and (1,1) and the merge joins the first two cells of row 2.
    ASSERT_FALSE(edit(host, QStringLiteral(R"([
        {"op":"fill","row":1,"column":0,"columns":2,"color":"blue"},
        {"op":"merge","row":2,"column":0,"columns":2},
        {"op":"format","row":0,"column":0,"color":"#a1B2c3","bold":true,"font":"mono"},
        {"op":"rich","row":3,"column":2,"runs":[{"text":"重"},{"nope":1},{"text":"要","bold":true}]},
        {"op":"width","column":1,"w":10},
        {"op":"height","row":1,"h":"90"}])"))
                     .isError);
    const JSONObject& props = host.value.node(uid(1))->props;
    EXPECT_EQ(TableMetrics::fill(1, 1, props), QStringLiteral("blue"));
    EXPECT_FALSE(TableMetrics::fill(1, 2, props));
    EXPECT_EQ(TableMetrics::merges(props), (QList<TableMetrics::Merge>{{2, 0, 1, 2}}));
    // The run without text is skipped, and the texts of the other two become the plain cell text.
    EXPECT_EQ(TableMetrics::cells(props)[3][2], QStringLiteral("重要"));
    EXPECT_TRUE(props.contains(u"runs"));
    EXPECT_TRUE(props.contains(u"cellStyles"));
    // Below the narrowest column a width is raised to it.
    const QList<double> widths = TableMetrics::columnWidths(props);
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[1], 72);
    // Heights are looked up by row index, and "90" given as a string is read as a number.
    EXPECT_EQ(TableMetrics::storedHeights(props).value(1), 90);

    // Fill without colour, clear_format, unmerge and height without h take it all back:
    // emptied keys are removed from the node, not left behind.
    ASSERT_FALSE(edit(host, QStringLiteral(R"([
        {"op":"fill","row":0,"column":0,"rows":4,"columns":3},
        {"op":"clear_format","row":0,"column":0,"rows":4,"columns":3},
        {"op":"unmerge","row":2,"column":1},
        {"op":"height","row":1}])"))
                     .isError);
    // The node is looked up afresh, since the reference above was taken before the second edit.
    const JSONObject& after = host.value.node(uid(1))->props;
    for (const char* key : {"fills", "merges", "cellStyles", "runs", "heights"})
        EXPECT_FALSE(after.contains(QString::fromLatin1(key)) && !after.find(QString::fromLatin1(key))->isNull()) << key;
    EXPECT_FALSE(TableMetrics::fill(1, 1, after));
    // The unmerge named column 1, the second cell of the merge, so naming a covered cell is enough
    // to undo it.
    EXPECT_TRUE(TableMetrics::merges(after).isEmpty());
    EXPECT_FALSE(TableMetrics::storedHeights(after).value(1));
    // Clearing the format drops the runs but keeps the text they spelled.
    EXPECT_EQ(TableMetrics::cells(after)[3][2], QStringLiteral("重要"));
}

TEST(EditTableTool, OneActivityThatUndoRestores)
{
    test::FakeToolHost host;
    // The table ends at y 140 in a frame 240 high, so it fits at first and the frame has to grow
    // only because of the edit.
    BoardNode frame = makeFrame(uid(2), std::nullopt, {0, 0, 360, 240});
    BoardNode table = makeNode(uid(1), NodeKind::table, uid(2), {20, 40, 200, 100});
    // The agents' form: columns and rows, which any edit turns into cells.
    table.props.insert(QStringLiteral("columns"), parsed(QStringLiteral(R"(["a","b"])")));
    // With the column names as headings this is a table of 2 × 2, and the row given here becomes
    // row 1 of the cells.
    table.props.insert(QStringLiteral("rows"), parsed(QStringLiteral(R"([["1","2"]])")));
    table.props.insert(QStringLiteral("title"), JSONValue("費用"));
    host.value = makeBoard({frame, table});
    host.value.version = 2;
    const Board before = host.value;

    // The write at row 2 takes the table from 2 rows to 3 and, with four values, from 2 columns to
    // 4; six more rows then make the 9 checked below.
    const BoardTools::Outcome outcome =
        edit(host, QStringLiteral(R"([{"op":"write","row":2,"column":0,"values":[["長い長い長い長い長い長い長い長い長い長い長い説明","x","y","z"]]},
                                    {"op":"insert_rows","count":6}])"),
             QStringLiteral(R"(,"summary":"表を広げる","base_version":2)"));
    ASSERT_FALSE(outcome.isError) << outcome.result.toStdString();
    // Both operations land in one activity, so one undo takes back the whole call.
    ASSERT_EQ(host.applied.size(), 1);
    const Activity& activity = host.applied.first();
    EXPECT_EQ(outcome.activityID, activity.id);
    EXPECT_EQ(activity.author, agent);
    EXPECT_EQ(activity.summary, QStringLiteral("表を広げる"));
    // The row always carries the default summary.
    ASSERT_EQ(outcome.actions.size(), 1);
    EXPECT_EQ(outcome.actions.first().kind, ActionRow::Kind::edit);
    // The call's own summary goes to the activity, while this text is built from the table's
    // title.
    EXPECT_EQ(outcome.actions.first().text, QStringLiteral("表「費用」を直す"));
    EXPECT_EQ(outcome.actions.first().nodeIDs, QList<QUuid>{uid(1)});

    const BoardNode* edited = host.value.node(uid(1));
    EXPECT_FALSE(edited->props.contains(u"columns") && !edited->props.find(u"columns")->isNull());
    EXPECT_FALSE(edited->props.contains(u"rows") && !edited->props.find(u"rows")->isNull());
    EXPECT_EQ(TableMetrics::cells(edited->props).size(), 9);
    // Row 1 holds the old data, padded with empty cells to the new width of 4.
    EXPECT_EQ(TableMetrics::cells(edited->props)[1], (QStringList{"1", "2", "", ""}));

    const JSONObject result = parsed(outcome.result).object();
    // The version told is the one the board has after the edit, which a caller can send as its
    // next base_version, since an older one is refused.
    EXPECT_EQ(result.find(u"version")->number(), host.value.version);
    EXPECT_EQ(result.find(u"id")->string(), uuidString(uid(1)));
    ASSERT_TRUE(result.find(u"table") && result.find(u"table")->isObject());
    ASSERT_TRUE(result.find(u"updated") && result.find(u"updated")->isObject());
    EXPECT_TRUE(result.find(u"shape")->isString());
    // The frame grew around the larger table and says so.
    ASSERT_TRUE(result.find(u"notes") && result.find(u"notes")->isArray()) << outcome.result.toStdString();
    // No operation names the frame, yet its growth belongs to the same edit, so the undo below has
    // to bring back its size too.
    EXPECT_GT(host.value.node(uid(2))->frame.size.height, 240);
    EXPECT_FALSE(outcome.result.contains(u'\n'));

    Board undone = host.value;
    // Puts the activity's snapshots back on a copy of the board. Comparing the nodes covers both
    // the table, back in its columns and rows form, and the frame at its old size.
    undone.restore(activity.nodesBefore, activity.edgesBefore, activity.databasesBefore);
    EXPECT_EQ(undone.nodes, before.nodes);
}

} // namespace table_edit_tool_tests
