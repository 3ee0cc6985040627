// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTableTestSupport.h"

#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "services/platform/FakeClock.h"
#include "support/AddressSpace.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_tables_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// tableModel gives its table this id, and tableOf, gridOf and tableState look up the same one.
// Passing another id to an operation would leave those helpers reading a node the operation never
// touched.
const QUuid table = id(1);

// Splits at both the comma and the ">", so "1,1>2,2" becomes the parts 1, 1, 2 and 2, read as two
// corners with the row first. The parts are indexed without a check, so text other than "-" has to
// hold four numbers. The corners are passed on as written: one case below uses "1,1>0,2", whose
// first corner is the lower one.
std::optional<CellRange> rangeOf(const char* text)
{
    // Wrapping the text in a QByteArray compares its characters; comparing two char pointers would
    // compare addresses.
    if (QByteArray(text) == "-")
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("[,>]")));
    return CellRange(Cell{parts[0].toLongLong(), parts[1].toLongLong()}, Cell{parts[2].toLongLong(), parts[3].toLongLong()});
}

// Reads a cursor in the same zero-based form: "2,1" is row 2, column 1, and "-" is no cursor. Two
// numbers are required, as in rangeOf.
std::optional<Cell> cellAt(const char* text)
{
    if (QByteArray(text) == "-")
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(','));
    return Cell{parts[0].toLongLong(), parts[1].toLongLong()};
}

// One case for check: the members up to range set up the table, op acts on it, and the rest is
// what must hold afterwards. The cases are filled in by position, so a member added or moved here
// shifts the meaning of the values in all of them.
struct Edit {
    const char* name;
    const char* grid;
    // Props to store beside the cells. gridProps inserts "cells" after these, so a "cells" entry
    // given here would be overwritten by the grid.
    JSONObject extra;
    // True opens the editor at the cursor through the interaction; false just puts the cursor in
    // the table's state, as when cells are selected without typing.
    bool editing;
    const char* cursor;
    const char* range; // "r,c>r,c" or "-"
    // May run several operations in a row, in which case summaries lists the steps of all of them.
    std::function<void(BoardModel&)> op;
    const char* after;
    // Labels of the undo steps expected, oldest first. An empty list demands that the operation
    // records nothing, even where it moves the cursor.
    QStringList summaries;
    const char* cursorAfter;
    const char* rangeAfter;
    // Looks at what the text grid can't show, such as blocks, fills and styles. It has a default
    // and stands last so that cases without such a check can leave it out.
    std::function<void(const JSONObject&)> props = {};
};

// Builds a fresh model, puts the cursor and range in place, runs the operation, and compares
// texts, step labels, cursor and range. Then it undoes whatever was recorded and compares the
// props with those from before.
void check(const Edit& e)
{
    SCOPED_TRACE(e.name);
    const auto model = tableModel(QString::fromUtf8(e.grid), e.extra);
    model->select(QList<QUuid>{table});
    if (e.editing)
        model->interaction()->beginEditing(table, cellAt(e.cursor));
    else
        tableState(*model).setEditingCell(cellAt(e.cursor));
    // Set after the cursor, so the operation sees this range whatever placing the cursor did to
    // it.
    tableState(*model).setCellRange(rangeOf(e.range));
    // A copy, not a reference, because op changes the model's board and the undo check needs the
    // earlier props.
    const Board before = model->board();
    e.op(*model);
    EXPECT_EQ(gridOf(*model), QString::fromUtf8(e.after));
    EXPECT_EQ(summaries(model->activities()), e.summaries);
    EXPECT_EQ(tableState(*model).editingCell(), cellAt(e.cursorAfter));
    EXPECT_EQ(tableState(*model).cellRange(), rangeOf(e.rangeAfter));
    if (e.props)
        e.props(tableOf(*model).props);
    // Skipped when nothing was recorded, as there is nothing to undo. The loop ends because each
    // undo takes an entry off the activities; an undo that left its entry there would hang the
    // test.
    if (!model->activities().isEmpty()) {
        // Each operation is one undo step back to the board it started from.
        while (!model->activities().isEmpty())
            model->undo();
        // Comparing the whole props catches what gridOf would miss, for example a "fills" key left
        // behind after a fill has been undone.
        EXPECT_EQ(tableOf(*model).props, before.node(table)->props);
    }
}

// Takes one colour per cell in the grid's text form, with empty text for no fill: "red,,/,,/,," is
// three rows of three with a fill at 0,0 alone. The rows should match the shape of the grid they
// are stored beside.
JSONValue fillsJSON(const QString& grid)
{
    TableMetrics::Rows rows;
    for (const QString& row : grid.split(QLatin1Char('/')))
        rows.append(row.split(QLatin1Char(',')));
    return TableMetrics::encode(rows);
}

const QString grid3 = QStringLiteral("a,b,c/d,e,f/g,h,i");

} // namespace

// Each case gets a model of its own, so their order doesn't matter. Operations act on the range
// when there is one and otherwise on the cursor's cell. They also move the cursor: in "rows down",
// rows 2 to 4 of six go one down, row 5 hops above them to give 0/1/5/2/3/4, and the cursor and
// range shift by one to stay on the same texts.
TEST(BoardModelTablesTests, RangeEditsRecordOneStepAndPlaceTheCursor)
{
    // A block is given as row, column, row count and column count, so this one covers rows 0 and 1
    // of columns 0 and 1.
    const JSONObject block{{QStringLiteral("merges"), mergesJSON({{0, 0, 2, 2}})}};
    // The fill is at 0,0 and the block starts at 1,1, so the range 0,0>1,1 holds the fill but
    // touches just one corner of the block. Several cases rest on that partial overlap.
    const JSONObject filled{{QStringLiteral("fills"), fillsJSON(QStringLiteral("red,,/,,/,,"))},
                            {QStringLiteral("merges"), mergesJSON({{1, 1, 2, 2}})}};
    // The closure keeps the pointer, not a copy of the text. That works because the keys passed in
    // are string literals, which last as long as the program.
    const auto noKey = [](const char* key) {
        return [key](const JSONObject& props) { EXPECT_FALSE(props.contains(QString::fromLatin1(key))) << key; };
    };
    const auto hasKey = [](const char* key) {
        return [key](const JSONObject& props) { EXPECT_TRUE(props.contains(QString::fromLatin1(key))) << key; };
    };
    // In the first case the range 1,1>2,2 ends on row 2, so the new row goes in at index 3. The
    // cursor follows it to 3,1, keeping its column, and the range is dropped.
    const Edit edits[] = {
        {"a row below a range on the last row, editing", "a,b,c/d,e,f/g,h,i", {}, true, "1,1", "1,1>2,2",
         [](BoardModel& m) { insertTableRow(m, table, true); }, "a,b,c/d,e,f/g,h,i/,,", {QStringLiteral("行を足す")},
         "3,1", "-"},
        {"a row above, cells selected", "a,b,c/d,e,f/g,h,i", {}, false, "1,1", "-",
         [](BoardModel& m) { insertTableRow(m, table, false); }, "a,b,c/,,/d,e,f/g,h,i", {QStringLiteral("行を足す")},
         "1,1", "-"},
        {"a row inside a block grows it", "a,b,c/d,e,f/g,h,i", block, false, "1,2", "-",
         [](BoardModel& m) { insertTableRow(m, table, false); }, "a,b,c/,,/d,e,f/g,h,i", {QStringLiteral("行を足す")},
         "1,2", "-", [](const JSONObject& p) {
             // The new row goes in above row 1, between the two rows the block covers, so the
             // block's row count rises from 2 to 3 while its column count stays 2.
             EXPECT_EQ(TableMetrics::merges(p), (QList<TableMetrics::Merge>{{0, 0, 3, 2}}));
         }},
        {"a column right of the range, editing", "a,b/c,d", {}, true, "0,0", "-",
         [](BoardModel& m) { insertTableColumn(m, table, true); }, "a,,b/c,,d", {QStringLiteral("列を足す")}, "0,1",
         "-"},
        {"clearing keeps fills and blocks", "a,b,c/d,e,f/g,h,i", filled, false, "0,0", "0,0>1,1",
         [](BoardModel& m) { clearTableCells(m, table); }, ",,c/,,f/g,h,i", {QStringLiteral("セルの文字を消す")}, "0,0",
         "0,0>1,1", [](const JSONObject& p) {
             // The range covers the filled cell and a corner of the block. Clearing empties the
             // texts and has to leave both of these in place.
             EXPECT_TRUE(p.contains(u"fills"));
             EXPECT_EQ(TableMetrics::merges(p).size(), 1);
         }},
        {"a fill", "a,b/c,d", {}, false, "1,1", "-", [](BoardModel& m) { fillTableCells(m, table, QStringLiteral("blue")); },
         "a,b/c,d", {QStringLiteral("セルを塗る")}, "1,1", "-",
         [](const JSONObject& p) { EXPECT_EQ(TableMetrics::fill(1, 1, p), std::optional(QStringLiteral("blue"))); }},
        {"taking off the only fill drops the key", "a,b,c/d,e,f/g,h,i", filled, false, "0,0", "-",
         [](BoardModel& m) { fillTableCells(m, table, std::nullopt); }, "a,b,c/d,e,f/g,h,i",
         {QStringLiteral("セルの塗りを外す")}, "0,0", "-", noKey("fills")},
        {"merging replaces a touched block", "a,b,c/d,e,f/g,h,i", filled, true, "0,0", "0,0>1,1",
         [](BoardModel& m) { mergeTableCells(m, table); }, "a,b,c/d,e,f/g,h,i", {QStringLiteral("セルを結合")}, "0,0",
         "-", [](const JSONObject& p) {
             // The old block shares only cell 1,1 with the range, and that is enough to drop it;
             // keeping it would put 1,1 in two blocks at once. The texts of the merged cells all
             // stay stored, as the unchanged grid shows.
             EXPECT_EQ(TableMetrics::merges(p), (QList<TableMetrics::Merge>{{0, 0, 2, 2}}));
         }},
        {"merging one cell records nothing yet moves the cursor", "a,b,c/d,e,f/g,h,i", {}, false, "2,1", "2,1>2,1",
         [](BoardModel& m) { mergeTableCells(m, table); }, "a,b,c/d,e,f/g,h,i", {}, "2,1", "-"},
        {"unmerging a partly touched block drops the last key", "a,b,c/d,e,f/g,h,i", filled, false, "2,0", "2,0>2,1",
         [](BoardModel& m) { unmergeTableCells(m, table); }, "a,b,c/d,e,f/g,h,i", {QStringLiteral("結合を解く")}, "2,0",
         "2,0>2,1", noKey("merges")},
        {"aligning", "a,b/c,d", {}, false, "0,1", "-",
         [](BoardModel& m) { alignTableCells(m, table, QStringLiteral("right"), std::nullopt); }, "a,b/c,d",
         {QStringLiteral("セルの揃えを変える")}, "0,1", "-",
         [](const JSONObject& p) {
             EXPECT_EQ(TableMetrics::cellStyle(0, 1, p).align, std::optional(QStringLiteral("right")));
             // Cell 0,0 lies in the same row and must not pick up the alignment meant for 0,1.
             EXPECT_EQ(TableMetrics::cellStyle(0, 0, p).align, std::nullopt);
         }},
        {"clearing formats keeps fills", "a,b,c/d,e,f/g,h,i", filled, false, "0,0", "-",
         [](BoardModel& m) {
             // The case starts without cell styles, so one is set first to give clearTableFormat
             // something to take off. That is why two steps are expected.
             alignTableCells(m, table, std::nullopt, QStringLiteral("bottom"));
             clearTableFormat(m, table);
         },
         "a,b,c/d,e,f/g,h,i", {QStringLiteral("セルの揃えを変える"), QStringLiteral("書式を消す")}, "0,0", "-",
         [noKey](const JSONObject& p) {
             // Once the last style is gone the key itself goes too, rather than staying with an
             // empty list.
             noKey("cellStyles")(p);
             EXPECT_TRUE(p.contains(u"fills"));
         }},
        {"rows up past the top", "a,b/c,d/e,f", {}, false, "0,0", "0,0>1,1",
         [](BoardModel& m) { moveTableRows(m, table, -1); }, "a,b/c,d/e,f", {}, "0,0", "0,0>1,1"},
        {"rows down past the bottom", "a,b/c,d/e,f", {}, false, "2,1", "-",
         [](BoardModel& m) { moveTableRows(m, table, 1); }, "a,b/c,d/e,f", {}, "2,1", "-"},
        {"rows down", "0/1/2/3/4/5", {}, false, "2,0", "2,0>4,0", [](BoardModel& m) { moveTableRows(m, table, 1); },
         "0/1/5/2/3/4", {QStringLiteral("行を下へ")}, "3,0", "3,0>5,0"},
        {"rows up", "0/1/2/3/4", {}, true, "1,0", "1,0>2,0", [](BoardModel& m) { moveTableRows(m, table, -1); },
         "1/2/0/3/4", {QStringLiteral("行を上へ")}, "0,0", "0,0>1,0"},
        {"a large step moves one line", "0/1/2/3/4", {}, false, "1,0", "-",
         [](BoardModel& m) { moveTableRows(m, table, 3); }, "0/2/1/3/4", {QStringLiteral("行を下へ")}, "2,0", "-"},
        {"a row move tears a block apart", "a,b/c,d/e,f", JSONObject{{QStringLiteral("merges"), mergesJSON({{0, 0, 2, 1}})}},
         false, "1,1", "-", [](BoardModel& m) { moveTableRows(m, table, 1); }, "a,b/e,f/c,d", {QStringLiteral("行を下へ")},
         "2,1", "-", [](const JSONObject& p) { EXPECT_TRUE(TableMetrics::merges(p).isEmpty()); }},
        {"equal rows still shift the selection", "x/x/x", {}, false, "0,0", "-",
         [](BoardModel& m) { moveTableRows(m, table, 1); }, "x/x/x", {}, "1,0", "-"},
        {"columns left and right", "a,b,c", {}, false, "0,1", "-",
         [](BoardModel& m) {
             // Each call starts from the cursor the one before left. From a,b,c with the cursor on
             // b, the calls give b,a,c with the cursor on 0, then a,b,c on 1, then a,c,b on 2. The
             // second cancels the first, yet both stay as steps of their own.
             moveTableColumns(m, table, -1);
             moveTableColumns(m, table, 1);
             moveTableColumns(m, table, 1);
         },
         "a,c,b", {QStringLiteral("列を左へ"), QStringLiteral("列を右へ"), QStringLiteral("列を右へ")}, "0,2", "-"},
        {"removing rows 3 to 4 of 5 discards the draft", "0/1/2/3/4", {}, true, "3,0", "3,0>4,0",
         [](BoardModel& m) {
             // The draft belongs to row 3, which is about to go, so it is thrown away instead of
             // being written first: the removal is the one step expected. The cursor falls back to
             // row 2, the last one left.
             tableState(m).setDraft(QStringLiteral("lost"));
             removeTableRow(m, table);
             EXPECT_EQ(tableState(m).draft(), std::nullopt);
         },
         "0/1/2", {QStringLiteral("行を消す")}, "2,0", "-"},
        {"removing rows drops their heights and blocks", "a,b/c,d/e,f",
         JSONObject{{QStringLiteral("heights"), JSONArray{JSONValue(), 60.0, JSONValue()}},
                    {QStringLiteral("merges"), mergesJSON({{1, 0, 1, 2}})}},
         false, "1,0", "-", [](BoardModel& m) { removeTableRow(m, table); }, "a,b/e,f", {QStringLiteral("行を消す")},
         "1,0", "-", [](const JSONObject& p) {
             EXPECT_TRUE(TableMetrics::merges(p).isEmpty());
             // Of the heights unset, 60, unset, the middle entry goes with its row. Were it kept,
             // the 60 would pass to the row "e,f" that moves up into its place.
             EXPECT_EQ(TableMetrics::storedHeights(p), (QList<std::optional<double>>{std::nullopt, std::nullopt}));
         }},
        {"removing every row does nothing", "a/b", {}, false, "0,0", "0,0>1,0",
         [](BoardModel& m) { removeTableRow(m, table); }, "a/b", {}, "0,0", "0,0>1,0"},
        {"removing the only column does nothing", "a/b", {}, false, "0,0", "-",
         [](BoardModel& m) { removeTableColumn(m, table); }, "a/b", {}, "0,0", "-"},
        {"removing the last columns clamps the cursor", "a,b,c/d,e,f", {}, false, "1,1", "1,1>0,2",
         [](BoardModel& m) { removeTableColumn(m, table); }, "a/d", {QStringLiteral("列を消す")}, "0,0", "-"},
        {"a stale range past the table does nothing", "a,b/c,d", {}, false, "0,0", "0,0>5,1",
         [](BoardModel& m) {
             // The range reaches row 5 of a table with two rows. Each call has to refuse it whole;
             // cutting it down to the rows that exist would insert or clear something and change
             // the grid.
             insertTableRow(m, table, true);
             removeTableRow(m, table);
             clearTableCells(m, table);
             mergeTableCells(m, table);
             moveTableRows(m, table, 1);
         },
         "a,b/c,d", {}, "0,0", "0,0>5,1"},
        {"no cursor, no range: nothing", "a,b/c,d", {}, false, "-", "-",
         [](BoardModel& m) {
             // The table itself is selected, but that is not enough: without a cursor or range
             // these calls have no cells to act on.
             fillTableCells(m, table, QStringLiteral("red"));
             removeTableColumn(m, table);
             moveTableColumns(m, table, 1);
         },
         "a,b/c,d", {}, "-", "-"},
        {"the open editor's text is written first", "a,b/c,d", {}, true, "1,0", "-",
         [](BoardModel& m) {
             // The typed text is written to 1,0 as a step of its own before the fill is recorded,
             // so undoing the fill alone would keep the text.
             tableState(m).setDraft(QStringLiteral("新"));
             fillTableCells(m, table, QStringLiteral("red"));
             EXPECT_EQ(tableState(m).draft(), std::nullopt);
         },
         "a,b/新,d", {QStringLiteral("表を書く"), QStringLiteral("セルを塗る")}, "1,0", "-", hasKey("fills")},
    };
    for (const Edit& e : edits)
        check(e);
}

// editTable hands the table's props to a function and stores what it returns. Keys tied to the
// cells disappear when the result lacks them, while an unrelated key such as "source" survives
// without being returned.
TEST(BoardModelTablesTests, EditStepRemovesTheDerivedKeysTheResultLacks)
{
    const JSONObject styled{
        {QStringLiteral("fills"), fillsJSON(QStringLiteral("red,"))},
        {QStringLiteral("heights"), JSONArray{50.0}},
        {QStringLiteral("merges"), mergesJSON({{0, 0, 1, 2}})},
        {QStringLiteral("cellStyles"), JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("bold"), true}}})}},
        {QStringLiteral("runs"), JSONArray{JSONValue(JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("text"), QStringLiteral("a")}}})})}},
        {QStringLiteral("source"), QStringLiteral("t.csv")},
    };
    const auto model = tableModel(QStringLiteral("a,b"), styled);
    // Handing the props back unchanged must record no step.
    editTable(*model, table, QStringLiteral("同じ"), [](const JSONObject& p) { return p; });
    EXPECT_TRUE(model->activities().isEmpty());

    // The result holds just new cells and a header. The table has no header stored, so the
    // fallback "none" is used here.
    editTable(*model, table, QStringLiteral("作り直す"),
              [](const JSONObject& p) { return gridProps(QStringLiteral("x,y"), JSONObject{{QStringLiteral("header"), p.value(u"header").value_or(JSONValue("none"))}}); });
    const JSONObject& props = tableOf(*model).props;
    // These keys describe cells by position, so if they stayed they would decorate the new texts x
    // and y with what was made for a and b.
    for (const char* key : {"fills", "heights", "merges", "cellStyles", "runs"})
        EXPECT_FALSE(props.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(props.value(u"source"), std::optional(JSONValue(QStringLiteral("t.csv")))); // other keys stay
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("作り直す")});

    // Not a table, or gone: nothing.
    editTable(*model, id(2), QStringLiteral("x"), [](const JSONObject&) { return JSONObject{}; });
    editTable(*model, id(9), QStringLiteral("x"), [](const JSONObject&) { return JSONObject{}; });
    EXPECT_EQ(model->activities().size(), 1);
}

// The target is a gap counted before the move. Taking rows 1 and 2 to gap 5 removes two rows ahead
// of that gap, so they land at 5 - 2 = 3: the cursor goes to 3,0 and the range to 3,0>4,1, across
// the full width.
TEST(BoardModelTablesTests, DraggedLinesLandAndStaySelected)
{
    struct Case {
        const char* name;
        const char* grid;
        bool rows;
        // lower and upper are both included in the move. to names the line the others go in front
        // of, from 0 up to the line count: with three rows, 3 is the end and 4 is refused.
        qint64 lower, upper, to;
        const char* after;
        const char* cursor;
        const char* range;
    };
    const Case cases[] = {
        {"rows 1-2 of 6 to 5", "0,a/1,b/2,c/3,d/4,e/5,f", true, 1, 2, 5, "0,a/3,d/4,e/1,b/2,c/5,f", "3,0", "3,0>4,1"},
        {"rows 3-4 to the top", "0,a/1,b/2,c/3,d/4,e", true, 3, 4, 0, "3,d/4,e/0,a/1,b/2,c", "0,0", "0,0>1,1"},
        {"rows to the end", "0/1/2", true, 0, 0, 3, "1/2/0", "2,0", "2,0>2,0"},
        {"columns 0-1 to 3", "a,b,c/d,e,f", false, 0, 1, 3, "c,a,b/f,d,e", "0,1", "0,1>1,2"},
        {"into the dragged lines", "0/1/2/3/4/5", true, 1, 2, 1, "0/1/2/3/4/5", "-", "-"},
        {"just after the dragged lines", "0/1/2/3/4/5", true, 1, 2, 3, "0/1/2/3/4/5", "-", "-"},
        {"past the end", "0/1/2", true, 0, 0, 4, "0/1/2", "-", "-"},
        {"lines past the table", "0/1/2", true, 2, 3, 0, "0/1/2", "-", "-"},
        {"reversed lines", "0/1/2", true, 2, 1, 0, "0/1/2", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new model has no cursor or range, so "-" afterwards shows that a move which did
        // nothing set neither.
        const auto model = tableModel(QString::fromUtf8(c.grid));
        moveTableLines(*model, table, c.rows, c.lower, c.upper, c.to);
        EXPECT_EQ(gridOf(*model), QString::fromUtf8(c.after));
        EXPECT_EQ(tableState(*model).editingCell(), cellAt(c.cursor));
        EXPECT_EQ(tableState(*model).cellRange(), rangeOf(c.range));
        // The expected label follows from the grids: if the text is to stay the same there must be
        // no step, otherwise exactly one.
        EXPECT_EQ(summaries(model->activities()),
                  QString::fromUtf8(c.after) == QString::fromUtf8(c.grid)
                      ? QStringList{}
                      : QStringList{c.rows ? QStringLiteral("行を動かす") : QStringLiteral("列を動かす")});
    }
}

TEST(BoardModelTablesTests, HeightsAndWidths)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    const double minimum = TableMetrics::minRowHeight(tableOf(*model).props);
    // Needed for the 40.4 further down: with a minimum of 40 or more, that height could be raised
    // instead of just rounded.
    ASSERT_LT(minimum, 40);

    // A height of 3 is under the minimum, so it is raised, not refused, and still counts as a
    // step.
    setTableRowHeight(*model, table, 1, 3);
    const auto raised = TableMetrics::storedHeights(tableOf(*model).props).value(1);
    ASSERT_TRUE(raised);
    EXPECT_GE(*raised, minimum);
    // The minimum need not be a whole number; the margin of under 1 leaves room for rounding it
    // up.
    EXPECT_LT(*raised, minimum + 1);
    setTableRowHeight(*model, table, 0, 40.4);
    // 40.4 is stored as 40, and row 1 keeps the height it was given before.
    EXPECT_EQ(TableMetrics::storedHeights(tableOf(*model).props), (QList<std::optional<double>>{40.0, raised}));
    setTableRowHeight(*model, table, 2, 50);                                        // no such row
    setTableRowHeight(*model, table, 0, std::numeric_limits<double>::quiet_NaN()); // not a number
    setTableRowHeight(*model, table, 0, std::numeric_limits<double>::infinity());
    // Two steps for the two heights stored; the missing row, the NaN and the infinity add none.
    EXPECT_EQ(summaries(model->activities()), QStringList(2, QStringLiteral("行の高さを変える")));

    setTableWidths(*model, table, {100.5, 80.4}, std::nullopt);
    // Widths are rounded to whole numbers, 100.5 up to 101 and 80.4 down to 80. Repeating the same
    // call rounds to the stored values again and so records nothing.
    EXPECT_EQ(tableOf(*model).props.value(u"widths"), std::optional(JSONValue(JSONArray{101.0, 80.0})));
    setTableWidths(*model, table, {100.5, 80.4}, std::nullopt); // the same again
    setTableWidths(*model, table, {10, 20, 30}, std::nullopt);  // wrong count
    setTableWidths(*model, table, {10, std::numeric_limits<double>::quiet_NaN()}, std::nullopt);
    // The widths are fine here, but the infinite left edge has to sink the whole call.
    setTableWidths(*model, table, {10, 20}, std::numeric_limits<double>::infinity());
    EXPECT_EQ(model->activities().size(), 3);

    // The last argument is the table's new left edge, stored in the same step as the widths. The
    // half goes away from zero, so -20.5 becomes -21.
    setTableWidths(*model, table, {90, 90}, -20.5);
    EXPECT_EQ(tableOf(*model).frame.origin.x, -21);
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("列の幅を変える"));
    EXPECT_EQ(model->activities().size(), 4);
}

TEST(BoardModelTablesTests, HeaderGoesToTheEditedAndSelectedTables)
{
    Board b = board({node(1, NodeKind::table, {}, {0, 0, 300, 120}, gridProps(QStringLiteral("a,b"))),
                     node(2, NodeKind::note), node(3, NodeKind::table, {}, {0, 300, 300, 120}, gridProps(QStringLiteral("c,d"))),
                     node(4, NodeKind::table, {}, {0, 600, 300, 120}, gridProps(QStringLiteral("e,f")))});
    const auto model = makeModel(b);
    // Reads the board anew on each call, so it sees later edits and undos. The id has to be on the
    // board, as the node is used without a check.
    const auto header = [&](unsigned n) { return model->board().node(id(n))->props.value(u"header"); };

    model->select(QList<QUuid>{id(2)});
    setTableHeader(*model, TableMetrics::Header::both); // no table among them
    EXPECT_TRUE(model->activities().isEmpty());

    model->interaction()->beginEditing(id(1));
    // Table 1 is now both edited and selected, table 3 just selected, and the note is there to be
    // passed over. Table 4 is in neither group and must keep its props.
    model->select(QList<QUuid>{id(3), id(2), id(1)});
    setTableHeader(*model, TableMetrics::Header::both);
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("上の行と左の列が見出し")});
    EXPECT_EQ(header(1), std::optional(JSONValue("both")));
    EXPECT_EQ(header(3), std::optional(JSONValue("both")));
    EXPECT_EQ(header(4), std::nullopt);
    EXPECT_EQ(model->board().node(id(2))->props.value(u"header"), std::nullopt);

    setTableHeader(*model, TableMetrics::Header::both); // already so
    setTableHeader(*model, TableMetrics::Header::none);
    EXPECT_EQ(summaries(model->activities()).last(), QStringLiteral("見出しなし"));
    EXPECT_EQ(model->activities().size(), 2);
    // Both tables were changed in one step, so a single undo has to bring both headers back.
    model->undo();
    EXPECT_EQ(header(1), std::optional(JSONValue("both")));
    EXPECT_EQ(header(3), std::optional(JSONValue("both")));
}

TEST(BoardModelTablesTests, PlacingEmptyTables)
{
    FakeClock clock;
    // The frame spans -500 to 500 both ways, so a table placed at 100,50 gets it as parent, while
    // one at 600,600 lies outside and gets none.
    Board b = board({frame(5, {}, {-500, -500, 1000, 1000})});
    const auto model = makeModel(b);

    const auto placed = addTable(*model, Point{100, 50});
    ASSERT_TRUE(placed);
    const BoardNode* node = model->board().node(*placed);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->kind, NodeKind::table);
    EXPECT_EQ(TableMetrics::cells(node->props), TableMetrics::Rows(3, QStringList(3, QString())));
    EXPECT_EQ(node->props.keys(), QStringList{QStringLiteral("cells")});
    const Size natural = TableMetrics::size(node->props);
    // Given a point, the table takes its natural size and is centred on it, so half of the width
    // and height is taken off.
    EXPECT_EQ(node->frame, Rect(100 - natural.width / 2, 50 - natural.height / 2, natural.width, natural.height));
    EXPECT_EQ(node->parent, std::optional(id(5)));
    EXPECT_EQ(model->selection(), QList<QUuid>{*placed});
    EXPECT_EQ(model->interaction()->editingID(), placed);
    EXPECT_EQ(model->state(*placed)->editingCell(), (Cell{0, 0}));
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("表を置く")});

    // 150 over three columns would be 50 each, below the 72 they need, so the width becomes 3 × 72
    // = 216. 300 over three rows gives the row height of 100 and stays as drawn.
    const auto dragged = addTable(*model, Rect{600, 600, 150, 300});
    ASSERT_TRUE(dragged);
    node = model->board().node(*dragged);
    // The rectangle, widened by the edit path to the columns' least widths.
    EXPECT_EQ(node->frame, Rect(600, 600, 216, 300));
    EXPECT_EQ(node->parent, std::nullopt);
    EXPECT_EQ(node->props.value(u"widths"), std::optional(JSONValue(JSONArray{72.0, 72.0, 72.0})));
    EXPECT_EQ(node->props.value(u"rowHeight"), std::optional(JSONValue(100.0)));
    EXPECT_EQ(model->interaction()->editingID(), dragged);

    // A drag up and to the left has negative sizes. The corner is moved to the top left: 900 - 216
    // = 684 and 900 - 300 = 600.
    const auto upward = addTable(*model, Rect{900, 900, -216, -300});
    ASSERT_TRUE(upward);
    EXPECT_EQ(model->board().node(*upward)->frame, Rect(684, 600, 216, 300));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(addTable(*model, Point{nan, 0}), std::nullopt);
    EXPECT_EQ(addTable(*model, Rect{0, 0, nan, 10}), std::nullopt);
    // The two refused placements leave just the steps of the three tables that were placed.
    EXPECT_EQ(model->activities().size(), 3);
}

TEST(BoardModelTablesTests, ImportingTellsHowMuchWasRead)
{
    const auto lines = [](int count, int columns) {
        QStringList out;
        for (int r = 0; r < count; ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells.append(QStringLiteral("r%1c%2").arg(r).arg(c));
            out.append(cells.join(QLatin1Char(',')));
        }
        return out.join(QLatin1Char('\n'));
    };
    struct Case {
        const char* name;
        QString text;
        // The size of the stored table, header row included, whereas the notice counts data rows
        // alone. With 501 lines, one is the header and 500 are data: 300 are kept, 200 are
        // reported as left out, and 301 rows are stored.
        qsizetype rows, columns;
        QString notice;
    };
    // In the last case both limits apply: 1302 lines hold 1301 data rows, so 1001 are left out,
    // and 41 columns are cut to 40. The two messages are then joined into one notice.
    const Case cases[] = {
        {"three lines", QStringLiteral("名前,数\nりんご,3\nみかん,5"), 3, 2, QStringLiteral("2 行の表にしました")},
        {"one line", QStringLiteral("a,b,c"), 1, 3, QStringLiteral("0 行の表にしました")},
        {"501 lines", lines(501, 2), 301, 2, QStringLiteral("先頭 300 行を表にしました（残り 200 行は省略）")},
        {"50 columns", lines(4, 50), 4, 40, QStringLiteral("40 列までを表にしました")},
        {"both caps", lines(1302, 41), 301, 40,
         QStringLiteral("先頭 300 行を表にしました（残り 1001 行は省略）・40 列までを表にしました")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        const auto model = makeModel(board());
        const auto placed = importTable(*model, c.text, CSVImport::Delimiter::comma, QStringLiteral("data/表.csv"),
                                        Point{0, 0});
        ASSERT_TRUE(placed);
        const BoardNode& node = *model->board().node(*placed);
        const TableMetrics::Rows cells = TableMetrics::cells(node.props);
        EXPECT_EQ(cells.size(), c.rows);
        EXPECT_EQ(cells.first().size(), c.columns);
        EXPECT_EQ(node.props.value(u"header"), std::optional(JSONValue("row")));
        EXPECT_EQ(node.props.value(u"source"), std::optional(JSONValue(QStringLiteral("data/表.csv"))));
        EXPECT_EQ(model->notice(), std::optional(c.notice));
        EXPECT_EQ(model->selection(), QList<QUuid>{*placed});
        // Unlike addTable, importing selects the new table without opening its editor.
        EXPECT_EQ(model->interaction()->editingID(), std::nullopt);
        EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("表を置く")});
    }

    FakeClock clock;
    const auto model = makeModel(board());
    // Empty text and text made up of separators and blanks both count as unreadable: no table is
    // placed, and the notice says so.
    for (const QString& text : {QString(), QStringLiteral(" ,\n,,\n")}) {
        EXPECT_EQ(importTable(*model, text, CSVImport::Delimiter::comma, std::nullopt, Point{0, 0}), std::nullopt);
        EXPECT_EQ(model->notice(), std::optional(QStringLiteral("表として読めませんでした")));
    }
    const auto tabbed = importTable(*model, QStringLiteral("a\tb\nc\td"), CSVImport::Delimiter::tab, std::nullopt, Point{0, 0});
    ASSERT_TRUE(tabbed);
    EXPECT_FALSE(model->board().node(*tabbed)->props.contains(u"source"));
    // The one step is the tab-separated import, so the two failed ones recorded nothing.
    EXPECT_EQ(model->activities().size(), 1);
}

// Imports a table one of whose fields holds 16 megabytes of words, under a memory ceiling; 0
// when the table is placed with its widest fitted column and a row tall enough for the field.
int importHugeField()
{
    QString field;
    field.reserve(16 << 20);
    // The bound counts QString characters: 16 << 20 is 16,777,216. The repeated phrase has no
    // comma, quote or line break, so the field can stand unquoted in the text below.
    while (field.size() < (16 << 20))
        field += QStringLiteral("many words in one field ");
    const QString text = QStringLiteral("name,note\nfirst,") + field + QStringLiteral("\nsecond,short\n");
    auto model = makeModel(board());
    // Set once the text and board exist, so that building the input is not held to the ceiling.
    // The different return values tell the stages apart: 2 for the ceiling, 3 for the import, 4
    // for the measured sizes.
    if (!test::capAddressSpaceGrowth(qint64(768) << 20))
        return 2;
    const auto placed = importTable(*model, text, CSVImport::Delimiter::comma, std::nullopt, Point{0, 0});
    if (!placed || !model->board().node(*placed))
        return 3;
    const JSONObject& props = model->board().node(*placed)->props;
    const QList<double> widths = TableMetrics::columnWidths(props);
    const QList<double> heights = TableMetrics::rowHeights(props, widths);
    // Three heights are expected: the header, the huge field's row and the short one. The huge
    // field must stop its column at the widest fitted width and make its own row very tall,
    // without affecting the row after it.
    return widths.size() == 2 && widths[1] == TableMetrics::maxFittedColumnWidth && heights.size() == 3 &&
                   heights[1] > 100000 && heights[2] < 100
               ? 0
               : 4;
}

// A field of many megabytes is measured from its first part: the import neither lays the
// whole field out (gigabytes and a minute) nor shapes it whole.
TEST(BoardModelTablesTests, AHugeFieldIsImportedInBoundedMemory)
{
    // In this style the child process runs the test program afresh instead of carrying on from a
    // fork of the parent, which is the sounder choice when threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The import runs in the child, so the memory ceiling ends with that process and doesn't bind
    // the tests that follow.
    EXPECT_EXIT(std::exit(importHugeField()), ::testing::ExitedWithCode(0), "");
}

TEST(BoardModelTablesTests, AppendingFromThePlusButtons)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    model->interaction()->beginEditing(table, Cell{1, 1});
    tableState(*model).setDraft(QStringLiteral("kept"));
    // No index means at the end, while the 0 in the next call puts a column at the left. The call
    // on the note changes nothing, hence two steps.
    addTableRow(*model, table, std::nullopt);
    addTableColumn(*model, table, 0);
    addTableRow(*model, id(2), std::nullopt);
    EXPECT_EQ(gridOf(*model), QStringLiteral(",a,b/,c,d/,,"));
    EXPECT_EQ(summaries(model->activities()), (QStringList{QStringLiteral("行を足す"), QStringLiteral("列を足す")}));
    // The editor, its cursor and its draft are left alone.
    EXPECT_EQ(tableState(*model).draft(), std::optional(QStringLiteral("kept")));
    EXPECT_EQ(tableState(*model).editingCell(), (Cell{1, 1}));
}

TEST(BoardModelTablesTests, AppendingAtAnIndexOutsideTheTableClampsToItsNearerEnd)
{
    struct Case {
        bool rows;
        qint64 at;
        const char* after;
    };
    // Row 2 and column 0 are valid positions that the outside ones must match: 9 gives the same
    // grid as 2, and column -1 the same as column 0.
    const Case cases[] = {
        {true, 9, "a,b/c,d/,"},   {true, -4, ",/a,b/c,d"},    {true, 2, "a,b/c,d/,"},
        {false, 7, "a,b,/c,d,"},  {false, -1, ",a,b/,c,d"},   {false, 0, ",a,b/,c,d"},
    };
    for (const Case& c : cases) {
        const auto model = tableModel(QStringLiteral("a,b/c,d"));
        if (c.rows)
            addTableRow(*model, table, c.at);
        else
            addTableColumn(*model, table, c.at);
        EXPECT_EQ(gridOf(*model), QString::fromUtf8(c.after)) << c.rows << ' ' << c.at;
        // A clamped index still counts as a normal addition with its own step, whereas
        // moveTableLines refuses a target past the end.
        EXPECT_EQ(summaries(model->activities()),
                  QStringList{c.rows ? QStringLiteral("行を足す") : QStringLiteral("列を足す")});
    }
}

TEST(BoardModelTablesTests, TextLooksOverTheRange)
{
    // Cell 0,0 is italic and red and also has a run with a colour of its own, while 0,1 is just
    // red. The colour therefore has to be taken off in two places for 0,0 and left alone for 0,1.
    const JSONObject styled{
        {QStringLiteral("cellStyles"),
         JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("italic"), true}, {QStringLiteral("color"), QStringLiteral("red")}},
                             JSONObject{{QStringLiteral("color"), QStringLiteral("red")}}})}},
        {QStringLiteral("runs"),
         JSONArray{JSONValue(JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("text"), QStringLiteral("a")},
                                                  {QStringLiteral("color"), QStringLiteral("blue")}}})})}},
    };
    const auto model = tableModel(QStringLiteral("a,b"), styled);
    tableState(*model).setEditingCell(Cell{0, 0});

    // Just bold is set in this face; members left unset mean no change, so the cell's italic has
    // to survive.
    TextFace bold;
    bold.bold = true;
    formatTableText(*model, table, bold);
    auto style = TableMetrics::cellStyle(0, 0, tableOf(*model).props);
    EXPECT_EQ(style.face.bold, std::optional(true));
    EXPECT_EQ(style.face.italic, std::optional(true)); // other members stay

    TextFace plainColour;
    // "default" asks for the colour to be taken off and is not stored as a colour, so the cell
    // reads back with none.
    plainColour.color = QStringLiteral("default");
    formatTableText(*model, table, plainColour);
    style = TableMetrics::cellStyle(0, 0, tableOf(*model).props);
    EXPECT_EQ(style.face.color, std::nullopt);
    EXPECT_EQ(TableMetrics::cellRuns(0, 0, tableOf(*model).props), std::nullopt); // its one run became plain
    EXPECT_EQ(TableMetrics::cellStyle(0, 1, tableOf(*model).props).face.color, std::optional(QStringLiteral("red")));
    EXPECT_EQ(summaries(model->activities()), QStringList(2, QStringLiteral("文字の見た目を変える")));
}

namespace {

// A cell editor that takes faces for its text selection while `takes` is set.
class CellEditor : public QObject, public TextSelectionFormatting {
public:
    // Cleared by the test to act as an editor that has no text selected.
    bool takes = true;
    QList<TextFace> faces;
    // The result tells the caller whether the face was used up; on false, formatTableText applies
    // it to the cells instead.
    bool formatSelection(const TextFace& face) override
    {
        if (takes)
            faces.append(face);
        return takes;
    }
};

} // namespace

TEST(BoardModelTablesTests, TheOpenEditorTakesAFaceBeforeTheCells)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    model->interaction()->beginEditing(table, Cell{1, 0});
    CellEditor editor;
    tableState(*model).addTextFormatter(&editor);
    TextFace italic;
    italic.italic = true;

    // The editor accepts the face, so the board stays as it is and no step is recorded.
    formatTableText(*model, table, italic);
    EXPECT_EQ(editor.faces, QList<TextFace>{italic});
    EXPECT_TRUE(model->activities().isEmpty());

    editor.takes = false; // no text selected: the face goes to the cell, the typed text first
    tableState(*model).setDraft(QStringLiteral("x"));
    formatTableText(*model, table, italic);
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{QStringLiteral("表を書く"), QStringLiteral("文字の見た目を変える")}));
    EXPECT_EQ(TableMetrics::cellStyle(1, 0, tableOf(*model).props).face.italic, std::optional(true));
    EXPECT_EQ(gridOf(*model), QStringLiteral("a,b/x,d"));

    // A step move works on the committed text and carries the look along.
    tableState(*model).setDraft(QStringLiteral("y"));
    // The draft "y" is written to 1,0 first, then row 1 goes up with its text and its italic, and
    // the cursor follows it to 0,0.
    moveTableRows(*model, table, -1);
    EXPECT_EQ(gridOf(*model), QStringLiteral("y,d/a,b"));
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.italic, std::optional(true));
    EXPECT_EQ(tableState(*model).editingCell(), (Cell{0, 0}));
    // One undo takes back the move alone. Writing the draft was a separate step, so "y" stays in
    // its old row.
    model->undo();
    EXPECT_EQ(gridOf(*model), QStringLiteral("a,b/y,d"));
}

} // namespace board_model_tables_tests
