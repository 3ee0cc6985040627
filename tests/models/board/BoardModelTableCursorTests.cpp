// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTableTestSupport.h"

#include "models/board/BoardModelTableCursor.h"
#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_table_cursor_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Drives the table cell cursor of a board model through short scripts of keys and presses, then
// compares the state left behind with what each case expects. The first two tests list their cases
// as rows of a table, and check builds a model, places the cursor, hands the script to run and
// compares cursor, range, grid, recorded activities and editor state. cellOf turns "r,c" into a
// cell on the way in, and describe turns cells and ranges back into the same notation for
// comparing. The later tests call the cursor functions directly for results a script cannot show,
// such as faces, rectangles and styled drafts.
std::optional<Cell> cellOf(const QString& text)
{
    // The text must hold a comma, since the second part is read without a check. The result is
    // never empty, which is why callers dereference it at once.
    const QStringList parts = text.split(QLatin1Char(','));
    return Cell{parts.at(0).toLongLong(), parts.at(1).toLongLong()};
}

// Runs a script of keys and presses, separated by spaces, on table 1; answers what the
// keys that report handling answered ("y" or "n", in order).
//   Tab, S-Tab, Ret            keys of the open cell editor
//   Left Right Up Down         arrows while cells are selected; S- extends
//   type:TEXT                  the editor's draft becomes TEXT ("_" for a space)
//   click:r,c shift:r,c drag:r,c   press, shift-press, drag onto a cell
//   row:r col:c S-row:r S-col:c    the line handles
QString run(BoardModel& model, const QString& script)
{
    // Keys act on this one table, so the model handed in must hold it under id 1, as the one check
    // builds does.
    const QUuid table = id(1);
    QString answers;
    // Only Tab and Ret go through here. Arrows, typing, presses and line handles add no letter, so
    // a script made of those answers an empty string.
    const auto answer = [&](bool handled) { answers += handled ? QLatin1Char('y') : QLatin1Char('n'); };
    for (const QString& key : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The capital prefix is cut off before the key is compared, so "S-row:0" runs as "row:0"
        // with shift set. The lowercase "shift:" is a separate key and is not touched by this.
        const bool shift = key.startsWith(QLatin1String("S-"));
        const QString bare = shift ? key.mid(2) : key;
        // Takes everything after the first colon, so typed text may itself contain colons. Keys
        // without a colon get an empty argument.
        const QString argument = bare.section(QLatin1Char(':'), 1);
        // Whole names are compared first, then prefixes that carry an argument. An unknown key
        // fails the test without ending it: the rest of the script still runs, so later mismatches
        // may only follow from that key.
        if (bare == QLatin1String("Tab"))
            answer(tableTab(model, table, shift));
        else if (bare == QLatin1String("Ret"))
            answer(tableReturn(model, table));
        else if (bare == QLatin1String("Left"))
            stepTableCell(model, table, 0, -1, shift);
        else if (bare == QLatin1String("Right"))
            stepTableCell(model, table, 0, 1, shift);
        else if (bare == QLatin1String("Up"))
            stepTableCell(model, table, -1, 0, shift);
        else if (bare == QLatin1String("Down"))
            stepTableCell(model, table, 1, 0, shift);
        else if (bare.startsWith(QLatin1String("type:")))
            tableState(model).setDraft(QString(argument).replace(QLatin1Char('_'), QLatin1Char(' ')));
        else if (bare.startsWith(QLatin1String("click:")))
            tableMove(model, table, *cellOf(argument));
        else if (bare.startsWith(QLatin1String("shift:")))
            extendTableRange(model, table, *cellOf(argument));
        else if (bare.startsWith(QLatin1String("drag:")))
            setTableRangeFocus(model, table, *cellOf(argument));
        else if (bare.startsWith(QLatin1String("row:")))
            selectTableLine(model, table, argument.toLongLong(), std::nullopt, shift);
        else if (bare.startsWith(QLatin1String("col:")))
            selectTableLine(model, table, std::nullopt, argument.toLongLong(), shift);
        else
            ADD_FAILURE() << "unknown key " << key.toStdString();
    }
    return answers;
}

QString describe(const std::optional<Cell>& cell)
{
    // The dash stands for no cell and can't be mistaken for one, as a real cell has a comma in its
    // text. Negative coordinates would still read as "2,-1".
    return cell ? QStringLiteral("%1,%2").arg(cell->row).arg(cell->column) : QStringLiteral("-");
}

QString describe(const std::optional<CellRange>& range)
{
    // The anchor comes first and the order is kept, not sorted into top-left and bottom-right. A
    // range with the same corners the other way round therefore compares as different.
    return range ? describe(range->anchor) + QLatin1Char('>') + describe(range->focus) : QStringLiteral("-");
}

// One case of a scripted test. The cases fill it by position, so a field added, removed or moved
// here means changing each row of both tables below. Grids are written with "/" between rows and
// "," between cells, so a trailing "/,," is a blank row of three cells.
struct Script {
    const char* name;
    const char* grid;
    JSONValue merges; // null for none
    bool editing;     // the editor is open at `start`; else cells are selected from it
    const char* start;
    const char* keys;
    // One letter for each Tab or Ret in `keys`, so "Tab Tab Tab" expects "yyy".
    const char* answers;
    const char* cursor; // "r,c" or "-"
    const char* range;  // "r,c>r,c" or "-"
    const char* after;  // the grid afterwards
    // Summaries of the activities the script records, in order. An empty list demands that the
    // script changed nothing that is recorded.
    QStringList summaries;
    bool editingAfter;
};

void check(const Script& s)
{
    // Adds the case name to any failure below, including one raised inside run, since all cases
    // share the same lines.
    SCOPED_TRACE(s.name);
    JSONObject extra;
    // The key is left out altogether when there are no merges, so those cases run on a table that
    // has no such property.
    if (!s.merges.isNull())
        extra.insert(QStringLiteral("merges"), s.merges);
    const auto model = tableModel(QString::fromUtf8(s.grid), extra);
    // The table must be selected for its cells to count as being selected, and the last check
    // expects the script to leave that selection alone.
    model->select(QList<QUuid>{id(1)});
    if (s.editing) {
        // beginEditing opens the editor on the start cell, while the other branch only places the
        // cursor and leaves the editor closed. This is what separates the two kinds of starting
        // state.
        model->interaction()->beginEditing(id(1), *cellOf(QString::fromUtf8(s.start)));
    } else {
        tableState(*model).setEditingCell(*cellOf(QString::fromUtf8(s.start)));
    }
    // The script runs inside this expectation, so it has to stay ahead of the others, which read
    // the state it leaves.
    EXPECT_EQ(run(*model, QString::fromUtf8(s.keys)), QString::fromUtf8(s.answers));
    EXPECT_EQ(describe(tableState(*model).editingCell()), QString::fromUtf8(s.cursor));
    EXPECT_EQ(describe(tableState(*model).cellRange()), QString::fromUtf8(s.range));
    EXPECT_EQ(gridOf(*model), QString::fromUtf8(s.after));
    EXPECT_EQ(summaries(model->activities()), s.summaries);
    EXPECT_EQ(tableState(*model).isEditing(), s.editingAfter);
    EXPECT_EQ(model->selection(), QList<QUuid>{id(1)});
}

const JSONValue noMerges;

} // namespace

TEST(BoardModelTableCursorTests, TabAndReturnInTheCellEditor)
{
    const QString add = QStringLiteral("行を足す");
    const QString write = QStringLiteral("表を書く");
    // A merge gives row, column, rows spanned and columns spanned. This one starts at 0,1 and
    // hides 0,2, so Tab from 0,0 goes to 0,1 and then to 1,0.
    const JSONValue wideTop = mergesJSON({{0, 1, 1, 2}});
    const JSONValue wideBottom = mergesJSON({{2, 1, 1, 2}});
    // Return in the last row has three outcomes. A filled cell adds a row below: typing x at 2,1
    // moves the cursor to 3,1. A blank cell in a wholly blank row removes that row, where a lone
    // space also counts as blank, unless it is the table's only row. A blank cell in a row with
    // other text just closes the editor. Typed text is written before this is decided, so it gets
    // its own activity ahead of the row's.
    const Script scripts[] = {
        {"shift-Tab in the first cell", "a,b,c/d,e,f/g,h,i", noMerges, true, "0,0", "S-Tab", "y", "0,0", "-",
         "a,b,c/d,e,f/g,h,i", {}, true},
        {"Tab walks in reading order", "a,b,c/d,e,f/g,h,i", noMerges, true, "0,1", "Tab Tab Tab", "yyy", "1,1", "-",
         "a,b,c/d,e,f/g,h,i", {}, true},
        {"Tab in the last cell adds a row", "a,b,c/d,e,f/g,h,i", noMerges, true, "2,2", "Tab", "y", "3,0", "-",
         "a,b,c/d,e,f/g,h,i/,,", {add}, true},
        {"Tab writes the typed text first", "a,b,c/d,e,f/g,h,i", noMerges, true, "0,0", "type:新 Tab", "y", "0,1",
         "-", "新,b,c/d,e,f/g,h,i", {write}, true},
        {"Tab skips cells a block hides", "a,b,c/d,e,f/g,h,i", wideTop, true, "0,0", "Tab Tab S-Tab S-Tab", "yyyy",
         "0,0", "-", "a,b,c/d,e,f/g,h,i", {}, true},
        {"Tab passes over a tall block's hidden cell", "a,b,c/d,e,f/g,h,i", mergesJSON({{0, 1, 2, 1}}), true, "1,0",
         "Tab S-Tab", "yy", "1,0", "-", "a,b,c/d,e,f/g,h,i", {}, true},
        {"Tab past the last visible cell adds a row", "a,b,c/d,e,f/g,h,i", wideBottom, true, "2,1", "Tab", "y",
         "3,0", "-", "a,b,c/d,e,f/g,h,i/,,", {add}, true},
        {"Return below keeps the column", "a,b,c/d,e,f/g,h,i", noMerges, true, "0,2", "Ret Ret", "yy", "2,2", "-",
         "a,b,c/d,e,f/g,h,i", {}, true},
        {"Return in a filled last row adds a row", "a,b,c/d,e,f/g,,", noMerges, true, "2,1", "type:x Ret", "y", "3,1",
         "-", "a,b,c/d,e,f/g,x,/,,", {write, add}, true},
        {"Return in a blank last row removes it", "a,b,c/d,e,f/ ,,", noMerges, true, "2,1", "Ret", "y", "-", "-",
         "a,b,c/d,e,f", {QStringLiteral("空の行を消す")}, false},
        {"Return in a one-row table only closes", ",,", noMerges, true, "0,0", "Ret", "y", "-", "-", ",,", {}, false},
        {"Return in a blank cell of a written last row", "a,b,c/d,e,f/g,,", noMerges, true, "2,2", "Ret", "y", "-",
         "-", "a,b,c/d,e,f/g,,", {}, false},
        {"Return outside the cells reads no text", "a,b,c/d,e,f/g,,", noMerges, true, "2,7", "Ret", "y", "-", "-",
         "a,b,c/d,e,f/g,,", {}, false},
        {"a blank typed text is written, then its row goes", "a,b,c/d,e,f/,,", noMerges, true, "2,0", "type:__ Ret", "y",
         "-", "-", "a,b,c/d,e,f", {write, QStringLiteral("空の行を消す")}, false},
    };
    for (const Script& s : scripts)
        check(s);
}

TEST(BoardModelTableCursorTests, ArrowsShiftAndPressesWhileSelectingCells)
{
    // Covers rows 1 to 2 and columns 1 to 2. Only the corner 1,1 is visible; 1,2, 2,1 and 2,2 are
    // hidden.
    const JSONValue block = mergesJSON({{1, 1, 2, 2}});
    // Shift moves the focus and leaves the cursor at the anchor: from 0,0 the focus goes 0,1, 0,2,
    // 1,2, 1,1. A range that touches the block grows to hold it, so 0,1 down to 1,1 ends at 2,2.
    // Line handles differ, as the cursor moves to the start of the joined lines: row 2, then
    // shifted row 0, gives cursor 0,0 and range 0,0>2,2. In the draft case x is never written,
    // because the drag leaves it pending and y replaces it before the shift-press.
    const Script scripts[] = {
        {"arrows stop at the edges", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "Up Left Right Right Right Down",
         "", "1,2", "-", "a,b,c/d,e,f/g,h,i", {}, false},
        {"a step over a block from its top-left cell", "a,b,c,d/e,f,g,h/i,j,k,l", block, false, "1,1", "Right", "",
         "1,3", "-", "a,b,c,d/e,f,g,h/i,j,k,l", {}, false},
        {"a step back lands on the block's corner", "a,b,c,d/e,f,g,h/i,j,k,l", block, false, "2,3", "Left", "",
         "1,1", "-", "a,b,c,d/e,f,g,h/i,j,k,l", {}, false},
        {"shift-arrows grow and shrink from the moving end", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0",
         "S-Right S-Right S-Down S-Left", "", "0,0", "0,0>1,1", "a,b,c/d,e,f/g,h,i", {}, false},
        {"a range never cuts a block", "a,b,c,d/e,f,g,h/i,j,k,l", block, false, "0,1", "S-Down", "", "0,1",
         "0,1>2,2", "a,b,c,d/e,f,g,h/i,j,k,l", {}, false},
        {"shift-press on the cursor's own cell", "a,b,c/d,e,f/g,h,i", noMerges, false, "1,1", "shift:1,1", "", "1,1",
         "-", "a,b,c/d,e,f/g,h,i", {}, false},
        {"shift-press past the table is ignored", "a,b,c/d,e,f/g,h,i", noMerges, false, "1,1", "shift:9,1", "",
         "1,1", "-", "a,b,c/d,e,f/g,h,i", {}, false},
        {"an arrow drops the range", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "shift:1,1 Down", "", "1,0", "-",
         "a,b,c/d,e,f/g,h,i", {}, false},
        {"a press on a hidden cell goes to the block", "a,b,c,d/e,f,g,h/i,j,k,l", block, true, "0,0",
         "drag:1,2 click:2,2", "", "1,1", "-", "a,b,c,d/e,f,g,h/i,j,k,l", {}, true},
        {"a drag keeps the draft, a shift-press writes it", "a,b/c,d", noMerges, true, "0,0",
         "type:x drag:1,1 type:y shift:0,1", "", "0,0", "0,0>0,1", "y,b/c,d", {QStringLiteral("表を書く")}, true},
        {"a row handle selects the row and opens the editor", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "row:1",
         "", "1,0", "1,0>1,2", "a,b,c/d,e,f/g,h,i", {}, true},
        {"shift on a second row handle spans both", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "row:2 S-row:0",
         "", "0,0", "0,0>2,2", "a,b,c/d,e,f/g,h,i", {}, true},
        {"a column handle and a shifted one", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "col:2 S-col:1", "",
         "0,1", "0,1>2,2", "a,b,c/d,e,f/g,h,i", {}, true},
        {"a line handle past the table does nothing", "a,b,c/d,e,f/g,h,i", noMerges, false, "0,0", "row:3 col:-1",
         "", "0,0", "-", "a,b,c/d,e,f/g,h,i", {}, false},
    };
    for (const Script& s : scripts)
        check(s);
}

TEST(BoardModelTableCursorTests, KeysAreLeftToTheEditorWithoutACursorOrATable)
{
    // The board also holds a note under id 2, used below as a node that exists but is not a table.
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    EXPECT_FALSE(tableTab(*model, id(1), false)); // no cursor
    EXPECT_FALSE(tableReturn(*model, id(1)));
    EXPECT_FALSE(tableTab(*model, id(2), false)); // a note
    EXPECT_FALSE(tableReturn(*model, id(9)));     // no such node
    // Gives the note a cursor of its own, so the refusals that follow come from the kind of node
    // and not from a missing cursor.
    model->state(id(2))->setEditingCell(Cell{0, 0});
    EXPECT_FALSE(tableTab(*model, id(2), false));
    EXPECT_EQ(tableRange(*model, id(2)), std::nullopt);
    stepTableCell(*model, id(2), 1, 0, false);
    EXPECT_EQ(model->state(id(2))->editingCell(), (Cell{0, 0}));
    EXPECT_TRUE(model->activities().isEmpty());
}

TEST(BoardModelTableCursorTests, RangeQueries)
{
    // Columns fitted to a 300-point frame: three of 100.
    const auto model = tableModel(QStringLiteral("a,b,c/d,e,f/g,h,i"),
                                  JSONObject{{QStringLiteral("merges"), mergesJSON({{1, 1, 2, 2}})},
                                             {QStringLiteral("widths"), JSONArray{100.0, 100.0, 100.0}}});
    // A reference to the model's own state, so each change made through it is seen by the next
    // query.
    NodeState& state = tableState(*model);
    EXPECT_EQ(tableRange(*model, id(1)), std::nullopt);
    EXPECT_FALSE(tableRangeHasMerge(*model, id(1)));

    state.setEditingCell(Cell{1, 1}); // a block's corner: the block
    EXPECT_EQ(tableRange(*model, id(1)), CellRange(Cell{1, 1}, Cell{2, 2}));
    EXPECT_TRUE(tableRangeHasMerge(*model, id(1)));
    EXPECT_FALSE(isSelectingCells(*model, id(1))); // not selected
    // The cursor has been in place since above; selecting the node is the only thing that changes
    // the answer.
    model->select(QList<QUuid>{id(1)});
    EXPECT_TRUE(isSelectingCells(*model, id(1)));

    state.setEditingCell(Cell{0, 0});
    // Without a set range, the cursor's cell stands as a range of one, with anchor and focus the
    // same.
    EXPECT_EQ(tableRange(*model, id(1)), CellRange(Cell{0, 0}));
    EXPECT_FALSE(tableRangeHasMerge(*model, id(1)));
    state.setCellRange(CellRange(Cell{0, 2}, Cell{1, 1})); // touches the block's corner
    EXPECT_TRUE(tableRangeHasMerge(*model, id(1)));

    const auto rect = tableRangeRect(*model, id(1));
    ASSERT_TRUE(rect);
    // The range runs from column 2 back to column 1, yet the rectangle starts at the left edge of
    // column 1 and spans both: 100 to 300. The height depends on measured text, so it is only
    // checked to be above zero.
    EXPECT_DOUBLE_EQ(rect->minX(), 100);
    EXPECT_DOUBLE_EQ(rect->width(), 200);
    EXPECT_DOUBLE_EQ(rect->minY(), 0);
    EXPECT_GT(rect->height(), 0);
    state.setCellRange(CellRange(Cell{0, 0}, Cell{3, 0})); // past the measured rows
    EXPECT_EQ(tableRangeRect(*model, id(1)), std::nullopt);

    model->interaction()->beginEditing(id(1), Cell{0, 0});
    EXPECT_FALSE(isSelectingCells(*model, id(1))); // the editor is open
}

TEST(BoardModelTableCursorTests, FaceAtTheCursorTakesTheMostSpecificSetting)
{
    // Styles are nested as rows of cells. Only the first cell has one, and it sets no bold, so the
    // bold found below comes from the heading.
    const JSONObject cellStyles{{QStringLiteral("cellStyles"),
                                 JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("italic"), true},
                                                                {QStringLiteral("color"), QStringLiteral("red")}}})}}};
    const auto model = tableModel(QStringLiteral("a,b"), cellStyles);
    EXPECT_EQ(tableFace(*model, id(1)), std::nullopt);
    tableState(*model).setEditingCell(Cell{0, 0});
    auto face = tableFace(*model, id(1));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->bold, std::optional(true)); // a heading cell
    EXPECT_EQ(face->italic, std::optional(true));
    EXPECT_EQ(face->color, std::optional(QStringLiteral("red")));
    TextFace selection;
    // Only the colour is set here. Italic must still come from the cell's style, which shows that
    // settings are combined one by one and not replaced as a whole.
    selection.color = QStringLiteral("blue");
    tableState(*model).setSelectionFace(selection);
    face = tableFace(*model, id(1));
    EXPECT_EQ(face->color, std::optional(QStringLiteral("blue")));
    EXPECT_EQ(face->italic, std::optional(true));
}

TEST(BoardModelTableCursorTests, StyledDraftsWriteRunsOnlyWhenTheyDiffer)
{
    const auto model = tableModel(QStringLiteral("ab,c"));
    model->interaction()->beginEditing(id(1), Cell{0, 0});
    NodeState& state = tableState(*model);

    // One plain run with the cell's own text changes nothing.
    state.setDraft(QStringLiteral("ab"));
    state.setRichDraft(QList<TextRun>{{QStringLiteral("ab"), TextFace()}});
    // The last argument marks the commit as final: both drafts are dropped even though nothing was
    // written.
    commitTableDraft(*model, id(1), true);
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_EQ(state.draft(), std::nullopt);
    EXPECT_EQ(state.richDraft(), std::nullopt);

    TextFace bold;
    bold.bold = true;
    state.setDraft(QStringLiteral("ab"));
    // The runs join to the same "ab" the cell already holds, so the bold face alone has to cause
    // the write.
    state.setRichDraft(QList<TextRun>{{QStringLiteral("a"), bold}, {QStringLiteral("b"), TextFace()}});
    commitTableDraft(*model, id(1), false);
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("表を書く")});
    EXPECT_TRUE(tableOf(*model).props.contains(u"runs"));
    EXPECT_EQ(state.draft(), std::optional(QStringLiteral("ab"))); // not final: kept

    // Back to plain: the runs key goes.
    state.setRichDraft(QList<TextRun>{{QStringLiteral("ab"), TextFace()}});
    // The plain draft "ab" is still there from the commit that was not final, so only the styled
    // one had to be set again.
    commitTableDraft(*model, id(1), true);
    EXPECT_FALSE(tableOf(*model).props.contains(u"runs"));
    // One activity for the bold runs and one for going back to plain. The first commit added none.
    EXPECT_EQ(model->activities().size(), 2);
}

TEST(BoardModelTableCursorTests, ShiftMovesCursorAndRangeUnclamped)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    NodeState& state = tableState(*model);
    shiftTableSelection(*model, id(1), 1, 0); // no cursor: nothing
    EXPECT_EQ(state.editingCell(), std::nullopt);
    state.setEditingCell(Cell{1, 1});
    state.setCellRange(CellRange(Cell{1, 1}, Cell{0, 0}));
    // Adds one row and takes two columns from the cursor and both ends of the range: 1,1 becomes
    // 2,-1 and 0,0 becomes 1,-2. All of these lie outside the two-by-two table, so a caller must
    // not expect the result to be a cell that exists.
    shiftTableSelection(*model, id(1), 1, -2);
    EXPECT_EQ(state.editingCell(), (Cell{2, -1}));
    EXPECT_EQ(state.cellRange(), CellRange(Cell{2, -1}, Cell{1, -2}));
}

} // namespace board_model_table_cursor_tests
