// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableEditing.h"
#include "domain/table/TableStyles.h"

#include "domain/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_editing_tests {

using namespace wexly;
using namespace wexly::test;
namespace TM = wexly::TableMetrics;

namespace {

// Four rows of two cells: a0 b0 / a1 b1 / a2 b2 / a3 b3.
const char* const fourByTwo = R"({"cells": [["a0","b0"],["a1","b1"],["a2","b2"],["a3","b3"]]})";

// One row of a table-driven test: blocks to store, an edit, and the grid and blocks expected
// afterwards. In the grid text a comma parts cells and a bar parts rows, so a new empty row of two
// cells reads as a lone comma.
struct Case {
    const char* name;
    const char* merges; // stored on the four-by-two table
    std::function<JSONObject(const JSONObject&)> edit;
    const char* cells;  // expected grid
    const char* result; // expected "merges" (null: key absent)
};

// Uses EXPECT rather than ASSERT, so a failing case does not stop the ones after it; the case name
// in the message tells which one failed.
void runCases(const std::initializer_list<Case>& cases)
{
    for (const Case& c : cases) {
        // Built afresh for each case, so no case sees the result of an earlier edit.
        const JSONObject props = with(propsOf(fourByTwo), "merges", c.merges);
        const JSONObject edited = c.edit(props);
        EXPECT_EQ(cellsOf(edited), std::string(c.cells)) << c.name;
        // A missing key and an empty list are different outcomes here: an edit that drops the last
        // block must leave "[]" behind. The pointer is tested before it is read, so a missing key
        // fails the comparison instead of crashing.
        const JSONValue* merges = edited.find(u"merges");
        if (!c.result)
            EXPECT_EQ(merges, nullptr) << c.name;
        else
            EXPECT_EQ(merges ? jsonText(*merges) : std::string(), jsonText(parseJSON(c.result))) << c.name;
    }
}

// Goes through the same encoder as the code under test, so it checks positions and extents but not
// the written form. The literal strings in the case lists pin that form.
std::string mergeText(qint64 row, qint64 column, qint64 rows, qint64 columns)
{
    return jsonText(TM::encode(QList<TM::Merge>{{row, column, rows, columns}}));
}

} // namespace

// The position is the index the first new row gets. The block covers rows 1 and 2, so only
// position 2 lies strictly inside it and widens it: 2 rows plus 2 new ones make 4. Position 1 is
// its top edge and moves it down to row 3; position 3 is just past its end and leaves it alone.
// Counts below 1 act as 1.
TEST(TableEditing, RowInsertionsCarryBlocks)
{
    // The missing "columns" reads as 1 and is written out once an edit encodes the blocks again.
    const char* block = R"([{"row": 1, "column": 0, "rows": 2}])";
    runCases({
        {"inside widens", block, [](const JSONObject& p) { return TM::insertingRows(p, 2, 2); },
         "a0,b0|a1,b1|,|,|a2,b2|a3,b3", R"([{"column":0,"columns":1,"row":1,"rows":4}])"},
        {"at the top edge shifts", block, [](const JSONObject& p) { return TM::insertingRows(p, 1, 2); },
         "a0,b0|,|,|a1,b1|a2,b2|a3,b3", R"([{"column":0,"columns":1,"row":3,"rows":2}])"},
        {"below stays", block, [](const JSONObject& p) { return TM::insertingRows(p, 3, 2); },
         "a0,b0|a1,b1|a2,b2|,|,|a3,b3", R"([{"column":0,"columns":1,"row":1,"rows":2}])"},
        {"count 0 inserts one", block, [](const JSONObject& p) { return TM::insertingRows(p, 0, 0); },
         ",|a0,b0|a1,b1|a2,b2|a3,b3", R"([{"column":0,"columns":1,"row":2,"rows":2}])"},
        {"negative count inserts one, no position appends", block,
         [](const JSONObject& p) { return TM::insertingRows(p, std::nullopt, -5); }, "a0,b0|a1,b1|a2,b2|a3,b3|,",
         R"([{"column":0,"columns":1,"row":1,"rows":2}])"},
        {"position clamped", block, [](const JSONObject& p) { return TM::addingRow(p, 99); },
         "a0,b0|a1,b1|a2,b2|a3,b3|,", R"([{"column":0,"columns":1,"row":1,"rows":2}])"},
    });
}

// A block survives if its remaining rows are still adjacent and it still covers at least two
// cells. In the cases that change nothing, the expected merges are the stored text without
// "columns", which shows that a refused edit returns the input as stored and does not encode it
// again.
TEST(TableEditing, RowDeletionsAndMovesCarryBlocks)
{
    // Losing one row leaves a single cell, which is no block any more. Moving row 0 to index 1
    // puts a0 between a1 and a2, so the block can't stay in one piece; moving it to index 3 leaves
    // them together as rows 0 and 1.
    const char* tall = R"([{"row": 1, "column": 0, "rows": 2}])";
    // Two by two, so that losing one row still leaves two cells side by side and the block shrinks
    // instead of vanishing.
    const char* wide = R"([{"row": 1, "column": 0, "rows": 2, "columns": 2}])";
    // Only one row tall, so moving its row can't split it and the block follows from row 1 to row
    // 3.
    const char* flat = R"([{"row": 1, "column": 0, "columns": 2}])";
    runCases({
        {"deleting half of a one-column block drops it", tall,
         [](const JSONObject& p) { return TM::removingRow(p, 1); }, "a0,b0|a2,b2|a3,b3", "[]"},
        {"deleting half of a wide block shrinks it", wide, [](const JSONObject& p) { return TM::deletingRows(p, 1, 1); },
         "a0,b0|a2,b2|a3,b3", R"([{"column":0,"columns":2,"row":1,"rows":1}])"},
        {"deleting all of its rows drops it", wide, [](const JSONObject& p) { return TM::deletingRows(p, 1, 2); },
         "a0,b0|a3,b3", "[]"},
        {"deleting every row changes nothing", tall, [](const JSONObject& p) { return TM::deletingRows(p, 0, 4); },
         "a0,b0|a1,b1|a2,b2|a3,b3", R"([{"row": 1, "column": 0, "rows": 2}])"},
        {"deleting from beyond the end changes nothing", tall,
         [](const JSONObject& p) { return TM::deletingRows(p, 4, 1); }, "a0,b0|a1,b1|a2,b2|a3,b3",
         R"([{"row": 1, "column": 0, "rows": 2}])"},
        {"deleting past the end is clipped", tall, [](const JSONObject& p) { return TM::deletingRows(p, 3, 1000); },
         "a0,b0|a1,b1|a2,b2", R"([{"column":0,"columns":1,"row":1,"rows":2}])"},
        {"a huge count is clipped without overflow", tall,
         [](const JSONObject& p) { return TM::deletingRows(p, 3, std::numeric_limits<qint64>::max()); },
         "a0,b0|a1,b1|a2,b2", R"([{"column":0,"columns":1,"row":1,"rows":2}])"},
        {"moving a row between its rows drops it", tall, [](const JSONObject& p) { return TM::movingRow(p, 0, 1); },
         "a1,b1|a0,b0|a2,b2|a3,b3", "[]"},
        {"moving a row past it shifts it", tall, [](const JSONObject& p) { return TM::movingRow(p, 0, 3); },
         "a1,b1|a2,b2|a3,b3|a0,b0", R"([{"column":0,"columns":1,"row":0,"rows":2}])"},
        {"a one-row block moves with its row", flat, [](const JSONObject& p) { return TM::movingRow(p, 1, 3); },
         "a0,b0|a2,b2|a3,b3|a1,b1", R"([{"column":0,"columns":2,"row":3,"rows":1}])"},
        {"moving out of range changes nothing", tall, [](const JSONObject& p) { return TM::movingRow(p, 0, 4); },
         "a0,b0|a1,b1|a2,b2|a3,b3", R"([{"row": 1, "column": 0, "rows": 2}])"},
        {"moving onto itself changes nothing", tall, [](const JSONObject& p) { return TM::movingRow(p, -1, -1); },
         "a0,b0|a1,b1|a2,b2|a3,b3", R"([{"row": 1, "column": 0, "rows": 2}])"},
    });
}

// The row rules applied to columns. Inserting at 1 falls between columns 0 and 1 and widens the
// block to 3; inserting at 0 shifts it to column 1. Deleting both columns is refused, since a
// table keeps at least one.
TEST(TableEditing, ColumnEditsCarryBlocks)
{
    const char* block = R"([{"row": 0, "column": 0, "columns": 2}])";
    runCases({
        {"inside widens", block, [](const JSONObject& p) { return TM::insertingColumns(p, 1, 1); },
         "a0,,b0|a1,,b1|a2,,b2|a3,,b3", R"([{"column":0,"columns":3,"row":0,"rows":1}])"},
        {"at the left edge shifts", block, [](const JSONObject& p) { return TM::addingColumn(p, 0); },
         ",a0,b0|,a1,b1|,a2,b2|,a3,b3", R"([{"column":1,"columns":2,"row":0,"rows":1}])"},
        {"deleting one column of two drops it", block, [](const JSONObject& p) { return TM::deletingColumns(p, 0, 1); },
         "b0|b1|b2|b3", "[]"},
        {"deleting every column changes nothing", block,
         [](const JSONObject& p) { return TM::deletingColumns(p, 0, 2); }, "a0,b0|a1,b1|a2,b2|a3,b3", block},
        {"moving a column", "[]", [](const JSONObject& p) { return TM::movingColumn(p, 1, 0); },
         "b0,a0|b1,a1|b2,a2|b3,a3", "[]"},
    });
}

// Fills, styles, runs and heights are matched to cells by index alone, so an edit that reorders
// the cells but misses one of these arrays would silently give a row its neighbour's look.
TEST(TableEditing, ParallelArraysFollowEveryReorder)
{
    // Every row's fill, style, run and height names the row, so a mix-up shows.
    const JSONObject props = propsOf(R"({
        "cells": [["r0","x"],["r1","x"],["r2","x"]],
        "fills": [["#000000",""],["#111111",""],["#222222",""]],
        "cellStyles": [[{"color": "red"},{}],[{"color": "blue"},{}],[{"color": "green"},{}]],
        "runs": [[[{"text": "r0", "bold": true}], null], [null, null], [[{"text": "r2", "italic": true}], null]],
        "heights": [30, null, 50],
        "widths": [100, 120],
        "header": "both", "grid": "rows"})");
    // The target is the row's final index: r0, r1, r2 becomes r1, r2, r0.
    const JSONObject moved = TM::movingRow(props, 0, 2);
    EXPECT_EQ(cellsOf(moved), std::string("r1,x|r2,x|r0,x"));
    EXPECT_EQ(gridText(TM::fills(moved)), std::string("#111111,|#222222,|#000000,"));
    EXPECT_EQ(TM::cellStyle(2, 0, moved).face.color, QStringLiteral("red"));
    EXPECT_EQ(TM::cellStyle(0, 0, moved).face.color, QStringLiteral("blue"));
    // With no run stored, the fallback list is empty and value(0) yields a default run, so the
    // text comparison fails cleanly instead of reading out of range.
    EXPECT_EQ(TM::cellRuns(2, 0, moved).value_or(QList<TextRun>()).value(0).text, QStringLiteral("r0"));
    EXPECT_EQ(TM::cellRuns(1, 0, moved).value_or(QList<TextRun>()).value(0).text, QStringLiteral("r2"));
    // Heights belong to rows and move with them, the null of r1 included; widths belong to columns
    // and must stay as they are.
    EXPECT_EQ(jsonText(*moved.find(u"heights")), std::string("[null,50,30]"));
    EXPECT_EQ(jsonText(*moved.find(u"widths")), std::string("[100,120]"));
    EXPECT_EQ(jsonText(*moved.find(u"header")), std::string("\"both\""));
    EXPECT_EQ(jsonText(*moved.find(u"grid")), std::string("\"rows\""));

    const JSONObject inserted = TM::insertingColumns(props, 0, 1);
    EXPECT_EQ(cellsOf(inserted), std::string(",r0,x|,r1,x|,r2,x"));
    EXPECT_EQ(gridText(TM::fills(inserted)), std::string(",#000000,|,#111111,|,#222222,"));
    EXPECT_EQ(TM::cellStyle(1, 1, inserted).face.color, QStringLiteral("blue"));
    // The new column starts without a style; it does not copy one from its neighbour.
    EXPECT_TRUE(TM::cellStyle(1, 0, inserted).isEmpty());
    EXPECT_TRUE(TM::cellRuns(0, 1, inserted).has_value());
    // The new column gets the mean of the stored widths, (100 + 120) / 2 = 110, at its own index.
    EXPECT_EQ(jsonText(*inserted.find(u"widths")), std::string("[110,100,120]"));
    EXPECT_EQ(jsonText(*inserted.find(u"heights")), std::string("[30,null,50]"));

    const JSONObject added = TM::addingRow(props, 1);
    // The first null is the new row's, the second is the one r1 already had.
    EXPECT_EQ(jsonText(*added.find(u"heights")), std::string("[30,null,null,50]"));
    EXPECT_EQ(TM::cellStyle(3, 0, added).face.color, QStringLiteral("green"));
    EXPECT_EQ(TM::cellRuns(3, 0, added).value_or(QList<TextRun>()).value(0).text, QStringLiteral("r2"));
}

// A new column takes the rounded mean of the stored widths, but no less than 72: 40 and 41 average
// 40.5 and give 72. If the widths don't match the column count, or one is not a finite number, the
// array is left untouched. A numeric text such as "120" counts and is written back as a number.
TEST(TableEditing, WidthsAndHeightsOnInsertion)
{
    struct Case {
        const char* widths;
        const char* after;
    };
    const Case cases[] = {
        {"[100, 120]", "[100,120,110]"},
        {"[40, 41]", "[40,41,72]"},
        {"[100, \"120\"]", "[100,120,110]"},
        {"[101, 102]", "[101,102,102]"}, // the mean 101.5 rounds half away from zero
        {"[100, 120, 140]", "[100, 120, 140]"},
        {"[100, \"x\"]", "[100, \"x\"]"},
        {"[100, \"inf\"]", "[100, \"inf\"]"},
    };
    for (const Case& c : cases) {
        const JSONObject props = with(propsOf(R"({"cells": [["a","b"]]})"), "widths", c.widths);
        const JSONObject edited = TM::addingColumn(props, std::nullopt);
        EXPECT_EQ(jsonText(*edited.find(u"widths")), jsonText(parseJSON(c.after))) << c.widths;
    }
    // A table without heights gets none; one with heights gets null for the new row.
    EXPECT_FALSE(TM::addingRow(propsOf(R"({"cells": [["a"]]})"), std::nullopt).contains(u"heights"));
    // The row goes in at index 0, so the stored 40 must move to index 1 with its row.
    EXPECT_EQ(jsonText(*TM::addingRow(propsOf(R"({"cells": [["a"]], "heights": [40]})"), 0).find(u"heights")),
              std::string("[null,40]"));
}

// When an edit rebuilds these grids and finds nothing usable in them, the key stays with the value
// null.
TEST(TableEditing, EmptyStyleAndRunGridsBecomeNull)
{
    // Neither grid looks empty, but the size is not a number and the run's text "stale" differs
    // from the cell's "a", so neither entry counts.
    const JSONObject props = propsOf(R"({"cells": [["a"],["b"]], "cellStyles": [[{}],[{"size": "x"}]],
        "runs": [[[{"text": "stale", "bold": true}]], [null]]})");
    const JSONObject moved = TM::movingRow(props, 0, 1);
    // ASSERT, because the next line dereferences the found value.
    ASSERT_TRUE(moved.contains(u"cellStyles"));
    EXPECT_TRUE(moved.find(u"cellStyles")->isNull());
    ASSERT_TRUE(moved.contains(u"runs"));
    EXPECT_TRUE(moved.find(u"runs")->isNull());
    EXPECT_TRUE(TM::isPlain(0, 0, moved));
}

TEST(TableEditing, WritingBlocks)
{
    const JSONObject props = propsOf(R"({"cells": [["a","b","c"],["d","e","f"],["g","h","i"]], "fills": [["#FFFFFF"]]})");
    // Writing at row 4, column 1 needs 4 + 2 = 6 rows and 1 + 3 = 4 columns, so the 3 x 3 table
    // grows both ways. Row 3, which nothing is written to, is filled with empty cells, and the
    // shorter second row leaves its last two cells empty.
    const JSONObject grown = TM::writing(props, 4, 1, TM::Rows{{"1", "2", "3"}, {"4"}});
    EXPECT_EQ(cellsOf(grown), std::string("a,b,c,|d,e,f,|g,h,i,|,,,|,1,2,3|,4,,"));
    EXPECT_EQ(gridText(TM::fills(grown)), std::string("#FFFFFF,,,|,,,|,,,|,,,|,,,|,,,"));
    // Inside the table only the given values change.
    EXPECT_EQ(cellsOf(TM::writing(props, 0, 1, TM::Rows{{"X"}, {}, {"Y", "Z"}})),
              std::string("a,X,c|d,e,f|g,Y,Z"));

    struct Refusal {
        const char* name;
        qint64 row;
        qint64 column;
    };
    // Each position would need a table past one limit. For the cell limit, the row index is
    // already the number of full-width rows that fit, so reaching it takes one row more. The last
    // case would overflow if the needed size were computed as position plus length before
    // checking.
    const Refusal refusals[] = {
        {"negative row", -1, 0},
        {"negative column", 0, -1},
        {"beyond the row limit", TM::maxRows(), 0},
        {"beyond the column limit", 0, TM::maxColumns()},
        {"beyond the cell limit", TM::maxCells() / TM::maxColumns(), TM::maxColumns() - 1},
        {"at the end of the integer range", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
    };
    // A refused write must return the table unchanged, with no partial growth.
    for (const Refusal& r : refusals)
        EXPECT_EQ(TM::writing(props, r.row, r.column, TM::Rows{{"v"}}), props) << r.name;
    // Right at the limit the table still grows.
    EXPECT_EQ(TM::cells(TM::writing(props, TM::maxRows() - 1, 0, TM::Rows{{"v"}})).size(), TM::maxRows());
    // The limit applies to the resulting size: the 3 existing rows plus the largest allowed count
    // are too many, and the whole insertion is refused, not shortened.
    EXPECT_EQ(TM::insertingRows(props, std::nullopt, TM::maxRows()), props);
    EXPECT_EQ(TM::insertingColumns(props, 0, std::numeric_limits<qint64>::max()), props);
}

TEST(TableEditing, FillingRanges)
{
    const JSONObject props = propsOf(R"({"cells": [["a","b"],["c","d"]], "merges": [{"row": 0, "column": 0, "columns": 2}]})");
    // The corners may come in either order and lie outside: rows -3 to 1 are clipped to rows 0 and
    // 1. Cell (0,1) is hidden under the block and still gets the colour, while the block's visible
    // cell (0,0) does not.
    const JSONObject filled = TM::filling(props, TM::CellRange({1, 1}, {-3, 1}), QStringLiteral("#FF0000"));
    // Exactly the range's cells inside the table, whatever the blocks.
    EXPECT_EQ(gridText(TM::fills(filled)), std::string(",#FF0000|,#FF0000"));
    // Clearing the last colour removes the key altogether, so the result equals the table before
    // it was filled.
    const JSONObject cleared = TM::filling(filled, TM::CellRange({0, 1}, {1, 1}), std::nullopt);
    EXPECT_FALSE(cleared.contains(u"fills"));
    EXPECT_EQ(cleared, props);
    const JSONObject partly = TM::filling(filled, TM::CellRange(TM::Cell{0, 1}), std::nullopt);
    EXPECT_EQ(gridText(TM::fills(partly)), std::string(",|,#FF0000"));
    // A range wholly outside must not add an empty "fills" key either.
    EXPECT_EQ(TM::filling(props, TM::CellRange({5, 5}, {9, 9}), QStringLiteral("#FF0000")), props);
}

TEST(TableEditing, MergingAndUnmerging)
{
    // Stored out of order on purpose, so that the sorting shows in the results below.
    const JSONObject props = with(propsOf(fourByTwo), "merges",
                                  R"([{"row": 2, "column": 0, "columns": 2}, {"row": 0, "column": 0, "rows": 2}])");
    // A range touching both blocks replaces them; the list is sorted by row, then column.
    const JSONObject merged = TM::merging(props, TM::CellRange({2, 1}, {1, 0}));
    // The new block covers just the range, not the union with the blocks it replaces: row 0
    // belonged to an old block and is now free.
    EXPECT_EQ(jsonText(*merged.find(u"merges")), mergeText(1, 0, 2, 2));
    // Row 3 touches neither block, so both stay and the list comes back in row order.
    const JSONObject two = TM::merging(props, TM::CellRange({3, 1}, {3, 0}));
    EXPECT_EQ(jsonText(*two.find(u"merges")),
              jsonText(TM::encode(QList<TM::Merge>{{0, 0, 2, 1}, {2, 0, 1, 2}, {3, 0, 1, 2}})));
    // Texts of covered cells stay stored.
    EXPECT_EQ(cellsOf(merged), cellsOf(props));
    // A single cell is no block, and a range that reaches outside the table is refused as a whole,
    // unlike filling, which clips it.
    for (const TM::CellRange& refused :
         {TM::CellRange(TM::Cell{1, 1}), TM::CellRange({-1, 0}, {1, 0}), TM::CellRange({3, 0}, {4, 0}),
          TM::CellRange({0, 1}, {0, 2})})
        EXPECT_EQ(TM::merging(props, refused), props);

    // Cell (1,0) is covered by the block that starts at row 0; touching any of its cells is enough
    // to undo it.
    const JSONObject one = TM::unmerging(props, TM::CellRange(TM::Cell{1, 0}));
    EXPECT_EQ(jsonText(*one.find(u"merges")), mergeText(2, 0, 1, 2));
    // Undoing the last block removes the key, whereas row and column edits leave an empty list.
    EXPECT_FALSE(TM::unmerging(one, TM::CellRange(TM::Cell{2, 1})).contains(u"merges"));
    EXPECT_EQ(cellsOf(TM::unmerging(one, TM::CellRange(TM::Cell{2, 1}))), cellsOf(props));
}

TEST(TableEditing, LimitsBoundGrowthOnly)
{
    // A stored grid beyond the limits (one long row over many empty ones) is read as its
    // top-left part instead of being padded to a trillion cells.
    JSONArray longRow(200000, JSONValue("x"));
    // Padding to a rectangle would give all 20000 rows the width of the longest one, 200000 cells.
    JSONArray rows(20000, JSONValue(JSONArray()));
    rows[0] = JSONValue(longRow);
    const JSONObject huge{{QStringLiteral("cells"), JSONValue(rows)}};
    const TM::Rows grid = TM::cells(huge);
    EXPECT_EQ(grid.first().size(), TM::maxColumns());
    // The width is cut first, and the rows kept are as many as fit the cell limit at that width.
    EXPECT_EQ(grid.size(), TM::maxCells() / TM::maxColumns());
    EXPECT_EQ(grid.first().first(), QStringLiteral("x"));
    // A table at the limit still takes writes inside it, and refuses to grow.
    const JSONObject full{{QStringLiteral("cells"), TM::encode(TM::Rows(TM::maxRows(), QStringList{QString()}))}};
    EXPECT_EQ(TM::cells(TM::writing(full, 5, 0, TM::Rows{{"in"}}))[5][0], QStringLiteral("in"));
    // Being at the row limit does not block the other direction: a second column is still
    // accepted.
    EXPECT_EQ(TM::cells(TM::writing(full, 5, 1, TM::Rows{{"wider"}}))[5][1], QStringLiteral("wider"));
    EXPECT_EQ(TM::writing(full, TM::maxRows(), 0, TM::Rows{{"out"}}), full);
    // Insertion obeys the same limit as writing, even at the top of the table.
    EXPECT_EQ(TM::addingRow(full, 0), full);
}

} // namespace table_editing_tests
