// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TableFormatBar.h"

#include "domain/table/TableStyles.h"
#include "models/board/BoardModelTableCursor.h"
#include "models/board/BoardModelTableTestSupport.h"
#include "models/board/BoardModelTables.h"
#include "models/board/CanvasInteraction.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_format_bar_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// The id every bar and menu builder below is given, so a model built here has to hold its table
// under this id.
const QUuid table = id(1);

// Returns null when the bar has no button of that name; the merge and split tests rely on this to
// check that a button is absent. Look a control up again after settle() instead of keeping the
// pointer, since settle() rebuilds the bar and runs deferred deletes.
QAbstractButton* control(TableFormatBar& bar, const char* name)
{
    return bar.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// The row again, once the bar has seen the board's change.
void settle(TableFormatBar& bar)
{
    // The order matters: queued notices go out first, then the bar is rebuilt, then discarded
    // widgets are destroyed. processEvents() alone does not run deferred deletes posted at this
    // level, and a widget waiting for deletion could still be found by name as a child of the bar.
    QCoreApplication::processEvents();
    bar.rebuild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the size from the table's own props and not from the bar, so a check covers what a click
// wrote and not merely what the bar shows.
std::optional<double> storedSize(const BoardModel& model, qint64 row = 0, qint64 column = 0)
{
    return TableMetrics::cellStyle(row, column, tableOf(model).props).face.size;
}

// Keeps the menu's order, and an entry without a title gives an empty string, so one comparison
// covers wording, order and grouping.
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items)
        out.append(item.title);
    return out;
}

// Gives the first match at or after `from`, which is needed where a title occurs twice in one
// menu. The pointer goes into the caller's list: a temporary list serves only within the same full
// expression.
const PopUpItem* find(const QList<PopUpItem>& items, const QString& title, qsizetype from = 0)
{
    for (qsizetype i = from; i < items.size(); ++i) {
        if (items[i].title == title)
            return &items[i];
    }
    return nullptr;
}

// A failed assertion leaves this helper but not the calling test, which goes on with its next
// line. An item that is no Action, such as a submenu, makes std::get throw.
void run(const PopUpItem* item)
{
    ASSERT_TRUE(item);
    std::get<PopUpItem::Action>(item->kind).run();
}

} // namespace

TEST(TableFormatBar, SizeButtonsStepAlongTheLadder)
{
    // Each case builds a fresh model and makes one click. The ladder is not plus or minus one: 9
    // goes down to 8 but 8 to 6, and 96 goes up to 128. Its ends 6 and 400 stay put, and the
    // unlisted 12.5 goes to its listed neighbours, 13 above and 12 below.
    const struct {
        double from;
        bool larger;
        double to;
    } cases[] = {
        {12, false, 11}, {9, false, 8},    {8, false, 6},   {6, false, 6},  {12, true, 13},
        {96, true, 128}, {400, true, 400}, {12.5, true, 13}, {12.5, false, 12},
    };
    for (const auto& c : cases) {
        const auto model = tableModel(QStringLiteral("a,b/c,d"));
        // The cell comes first because the look is applied to the table's current cells; with none
        // set, formatting changes nothing.
        tableState(*model).setEditingCell(Cell{0, 0});
        TextFace start;
        start.size = c.from;
        // Stored before the bar is built, so the bar starts from this size and the click is the
        // single step under test.
        formatTableText(*model, table, start);
        TableFormatBar bar(*model, table);
        EXPECT_DOUBLE_EQ(bar.current(*model, table).size, c.from);
        control(bar, c.larger ? "larger" : "smaller")->click();
        EXPECT_EQ(storedSize(*model), std::optional(c.to)) << c.from << (c.larger ? " larger" : " smaller");
    }
    // Unset, the size counts as 12.
    const auto model = tableModel(QStringLiteral("a,b"));
    // The cell has no size of its own, so one step down from the assumed 12 stores 11, and stores
    // it on column 1 and not on the first cell.
    tableState(*model).setEditingCell(Cell{0, 1});
    TableFormatBar bar(*model, table);
    control(bar, "smaller")->click();
    EXPECT_EQ(storedSize(*model, 0, 1), std::optional(11.0));
}

// The menu covers a shorter stretch than the step buttons, which reach from 6 to 400. The size to
// mark is passed in by the caller, so the test can try values no cell holds.
TEST(TableFormatBar, SizeMenuListsEightToNinetySixAndMarksOnlyAListedStep)
{
    const auto model = tableModel(QStringLiteral("a,b"));
    tableState(*model).setEditingCell(Cell{0, 0});
    const QList<PopUpItem> items = TableFormatBar::sizeItems(*model, table, 12);
    EXPECT_EQ(items.size(), 21);
    EXPECT_EQ(items.first().title, QStringLiteral("8"));
    EXPECT_EQ(items.last().title, QStringLiteral("96"));
    for (const PopUpItem& item : items)
        EXPECT_EQ(item.checked, item.title == u"12") << item.title.toStdString();
    // One value below the list, one above it and one between two entries: none may be rounded to a
    // neighbour and shown as checked.
    for (const double unlisted : {6.0, 110.0, 12.5}) {
        for (const PopUpItem& item : TableFormatBar::sizeItems(*model, table, unlisted))
            EXPECT_FALSE(item.checked) << unlisted;
    }
    run(find(items, QStringLiteral("24")));
    EXPECT_EQ(storedSize(*model), std::optional(24.0));
}

TEST(TableFormatBar, ARangeWithoutACurrentCellShowsNeutralFacesAndBoldsEveryCell)
{
    // Only cell (0, 0) starts out bold, so the range holds mixed faces and the bar could wrongly
    // pick up the look of its first cell.
    const auto model = tableModel(QStringLiteral("a,b/c,d"),
                                  JSONObject{{QStringLiteral("cellStyles"),
                                              JSONArray{JSONValue(JSONArray{JSONObject{{QStringLiteral("bold"), true}}})}}});
    tableState(*model).setCellRange(CellRange(Cell{0, 0}, Cell{1, 1}));
    TableFormatBar bar(*model, table);
    const TableFormatBar::Current now = TableFormatBar::current(*model, table);
    EXPECT_TRUE(now.face.isEmpty()) << "the face of a cursor only";
    EXPECT_DOUBLE_EQ(now.size, 12);
    EXPECT_FALSE(control(bar, "bold")->isChecked());
    // Even with no face to show, the font menu needs a name that assistive tools can read.
    EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("fontFamilyMenu"))->accessibleName().isEmpty(), false);

    // The button is off, so the click turns bold on for the whole range: the cell that was bold
    // already stays bold and is not toggled off. The four cells make one activity, and so one undo
    // step.
    control(bar, "bold")->click();
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("文字の見た目を変える")});
    for (qint64 r = 0; r < 2; ++r)
        for (qint64 c = 0; c < 2; ++c)
            EXPECT_EQ(TableMetrics::cellStyle(r, c, tableOf(*model).props).face.bold, std::optional(true));
    settle(bar);
    EXPECT_FALSE(control(bar, "bold")->isChecked()) << "still no current cell";

    // With a cursor the bar shows that cell's face.
    tableState(*model).setEditingCell(Cell{1, 1});
    settle(bar);
    EXPECT_TRUE(control(bar, "bold")->isChecked());
    control(bar, "italic")->click();
    // The cursor is at (1, 1), yet (0, 0) turns italic too: the cursor decides what the bar shows,
    // the range decides what a click changes.
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.italic, std::optional(true));
}

// With neither a cursor nor a range there are no target cells. The controls stay clickable, but a
// click must leave no activity behind, or undo would gain empty steps.
TEST(TableFormatBar, WithoutARangeEveryControlDoesNothing)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    TableFormatBar bar(*model, table);
    for (const char* name : {"bold", "italic", "underline", "strikethrough", "smaller", "larger"})
        control(bar, name)->click();
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("red"));
    // The list also holds entries that cannot be run, such as the axis headings, so get_if picks
    // out the actions where std::get would throw.
    for (const PopUpItem& item : TableFormatBar::alignItems(*model, table, std::nullopt)) {
        if (const auto* action = std::get_if<PopUpItem::Action>(&item.kind))
            action->run();
    }
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_FALSE(control(bar, "merge"));
    EXPECT_FALSE(control(bar, "split"));
    EXPECT_EQ(TableFormatBar::alignSymbol(std::nullopt), QStringLiteral("text.alignleft"));
    ASSERT_TRUE(bar.findChild<SwatchPicker*>(QStringLiteral("fillPicker")));
    EXPECT_EQ(bar.findChild<SwatchPicker*>(QStringLiteral("fillPicker"))->current(), std::nullopt);
    // The header still applies to the selected table.
    model->select({table});
    const QList<PopUpItem> more = TableFormatBar::moreItems(*model, table, TableFormatBar::current(*model, table));
    // Checked with ASSERT because the next line takes the submenu out with std::get, which throws
    // on another kind. The header choice belongs to the table as a whole, so it needs no cell.
    ASSERT_TRUE(std::holds_alternative<PopUpItem::Submenu>(more.first().kind));
    run(find(std::get<PopUpItem::Submenu>(more.first().kind).items, QStringLiteral("見出しなし")));
    EXPECT_EQ(TableMetrics::header(tableOf(*model).props), TableMetrics::Header::none);
}

TEST(TableFormatBar, ColourPanelPicksJoinOneStepAndMenuChoicesStayApart)
{
    // Picks join by the time between them, so the test moves the clock itself instead of waiting.
    // Declared before the model, the clock outlives it.
    test::ClockScope time;
    const auto model = tableModel(QStringLiteral("a,b"));
    tableState(*model).setEditingCell(Cell{0, 0});
    // Three hex colours, 500 apart on the clock, stand for a drag through the panel. Each pick
    // replaces the colour of the same step, so the last one is what stays stored.
    for (const char* colour : {"#102030", "#203040", "#304050"}) {
        TableFormatBar::pickTextColor(*model, table, QString::fromLatin1(colour));
        time.clock.advance(500);
    }
    EXPECT_EQ(model->activities().size(), 1) << "one drag in the panel";
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.color, std::optional(QStringLiteral("#304050")));
    // Undoing the joined step goes back to no colour at all, not to the second pick. The redo
    // below brings the step back so that the later counts include it.
    model->undo();
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.color, std::nullopt);
    model->redo();

    // Counts so far: the drag is 1, red makes 2 and blue makes 3, although the clock has not moved
    // between them. Named colours never join.
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("red"));
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("blue"));
    EXPECT_EQ(model->activities().size(), 3) << "menu choices are single steps";
    // This hex pick follows a named colour, so it opens step 4. After 3000 on the clock the next
    // hex pick no longer joins it and opens step 5.
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("#405060"));
    time.clock.advance(3000);
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("#506070"));
    EXPECT_EQ(model->activities().size(), 5) << "a pick after the merge window starts a step";

    // "既定" takes the colour off instead of storing it.
    TableFormatBar::pickTextColor(*model, table, QStringLiteral("default"));
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.color, std::nullopt);
}

TEST(TableFormatBar, HighlighterMarksItsColourAndNoneTakesItOff)
{
    const auto model = tableModel(QStringLiteral("a,b"));
    tableState(*model).setEditingCell(Cell{0, 0});
    QList<PopUpItem> items = TableFormatBar::highlightItems(*model, table, std::nullopt);
    EXPECT_EQ(titles(items), (QStringList{"なし", "黄", "緑", "青", "桃", "橙", "紫"}));
    // Running the item stores the key "green", not the title shown in the menu.
    run(find(items, QStringLiteral("緑")));
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.highlight, std::optional(QStringLiteral("green")));
    // A list is a snapshot made for the highlight passed in, so it has to be built again before
    // its check marks can show the new colour.
    items = TableFormatBar::highlightItems(*model, table, QStringLiteral("green"));
    EXPECT_TRUE(find(items, QStringLiteral("緑"))->checked);
    EXPECT_FALSE(find(items, QStringLiteral("なし"))->checked);
    run(find(items, QStringLiteral("なし")));
    EXPECT_EQ(TableMetrics::cellStyle(0, 0, tableOf(*model).props).face.highlight, std::nullopt);
}

TEST(TableFormatBar, AlignmentMenuChangesOnlyItsOwnAxis)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    tableState(*model).setCellRange(CellRange(Cell{0, 0}, Cell{0, 1}));
    QList<PopUpItem> items = TableFormatBar::alignItems(*model, table, std::nullopt);
    // Entries 0 and 4 name the two axes. The title 中央 therefore stands at 2 for the horizontal
    // axis and at 6 for the vertical one, and a search from 4 reaches the second.
    EXPECT_EQ(titles(items), (QStringList{"横", "左揃え", "中央", "右揃え", "縦", "上", "中央", "下"}));
    // Neither axis is set, so the marks show the defaults, left and top.
    EXPECT_TRUE(find(items, QStringLiteral("左揃え"))->checked);
    EXPECT_TRUE(find(items, QStringLiteral("上"))->checked);
    run(find(items, QStringLiteral("中央"), 4)); // the vertical one
    for (qint64 c = 0; c < 2; ++c) {
        const TableMetrics::CellStyle style = TableMetrics::cellStyle(0, c, tableOf(*model).props);
        EXPECT_EQ(style.valign, std::optional(QStringLiteral("middle")));
        // The horizontal value must stay unset: writing the default "left" along with the vertical
        // choice would turn a default into a stored setting.
        EXPECT_EQ(style.align, std::nullopt);
    }
    // Row 1 lies outside the range of row 0 and keeps its unset value.
    EXPECT_EQ(TableMetrics::cellStyle(1, 0, tableOf(*model).props).valign, std::nullopt);
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("セルの揃えを変える")});
    TableMetrics::CellStyle right;
    right.align = QStringLiteral("right");
    EXPECT_EQ(TableFormatBar::alignSymbol(right), QStringLiteral("text.alignright"));
    // A value the bar has no symbol for falls back to the left symbol, the same one as for an
    // unset alignment.
    right.align = QStringLiteral("justified");
    EXPECT_EQ(TableFormatBar::alignSymbol(right), QStringLiteral("text.alignleft"));
}

// The two buttons are present only when they apply, so their presence is checked and not whether
// they are enabled. Each change of the range needs a settle() before the next lookup.
TEST(TableFormatBar, MergeAndSplitFollowTheRange)
{
    const auto model = tableModel(QStringLiteral("a,b,c/d,e,f"));
    tableState(*model).setEditingCell(Cell{0, 0});
    TableFormatBar bar(*model, table);
    EXPECT_FALSE(control(bar, "merge")) << "a single cell";
    EXPECT_FALSE(control(bar, "split"));

    tableState(*model).setCellRange(CellRange(Cell{0, 0}, Cell{1, 1}));
    settle(bar);
    ASSERT_TRUE(control(bar, "merge"));
    EXPECT_FALSE(control(bar, "merge")->isChecked());
    EXPECT_FALSE(control(bar, "split"));
    control(bar, "merge")->click();
    // Merging drops the range and puts the cursor in the top left cell of the block. The bar then
    // treats that cursor as standing for the whole block.
    EXPECT_EQ(tableState(*model).cellRange(), std::nullopt);
    EXPECT_EQ(tableState(*model).editingCell(), (Cell{0, 0}));
    settle(bar);
    // The range is now the whole block: both buttons show, split highlighted.
    ASSERT_TRUE(control(bar, "split"));
    EXPECT_TRUE(control(bar, "split")->isChecked());
    EXPECT_TRUE(control(bar, "merge"));
    control(bar, "split")->click();
    EXPECT_TRUE(TableMetrics::merges(tableOf(*model).props).isEmpty());
    EXPECT_EQ(gridOf(*model), QStringLiteral("a,b,c/d,e,f")) << "texts stay";
    EXPECT_EQ(summaries(model->activities()), (QStringList{QStringLiteral("セルを結合"), QStringLiteral("結合を解く")}));
}

TEST(TableFormatBar, ASingleCellInsideABlockSplitsTheWholeBlock)
{
    // The block starts at row 0, column 1 and is two rows by two columns, so it covers rows 0 to 1
    // and columns 1 to 2.
    const auto model = tableModel(QStringLiteral("a,b,c/d,e,f/g,h,i"),
                                  JSONObject{{QStringLiteral("merges"),
                                              JSONArray{JSONObject{{QStringLiteral("row"), 0.0},
                                                                   {QStringLiteral("column"), 1.0},
                                                                   {QStringLiteral("rows"), 2.0},
                                                                   {QStringLiteral("columns"), 2.0}}}}});
    tableState(*model).setCellRange(CellRange(Cell{2, 0}, Cell{2, 0}));
    TableFormatBar bar(*model, table);
    EXPECT_FALSE(control(bar, "split")) << "a cell outside the block";
    // Cell (1, 2) is the block's far corner, not the cell the block is stored under. Split must
    // find the block from any cell it covers; merge stays away because the range is still a single
    // cell.
    tableState(*model).setCellRange(CellRange(Cell{1, 2}, Cell{1, 2}));
    settle(bar);
    EXPECT_FALSE(control(bar, "merge"));
    ASSERT_TRUE(control(bar, "split"));
    control(bar, "split")->click();
    EXPECT_TRUE(TableMetrics::merges(tableOf(*model).props).isEmpty());
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("結合を解く")});
}

// A cell editor that takes every face for its selected text.
class SelectionEditor : public QObject, public TextSelectionFormatting {
public:
    // Keeps the faces in the order they arrive, so the test can tell that one click passes on
    // exactly one face.
    QList<TextFace> faces;
    // Returning true reports the face as taken by the selected text; the test then expects the
    // cells themselves to be left alone.
    bool formatSelection(const TextFace& face) override
    {
        faces.append(face);
        return true;
    }
};

TEST(TableFormatBar, WhileEditingTheSelectedTextTakesTheLookAndShowsIt)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    tableState(*model).setCellRange(CellRange(Cell{1, 0}, Cell{1, 1}));
    model->interaction()->beginEditing(table, Cell{1, 0}); // below the heading row, which is bold
    SelectionEditor editor;
    // Registered before the click, so the bold goes to the editor's selection although a range of
    // two cells is set as well.
    tableState(*model).addTextFormatter(&editor);
    TableFormatBar bar(*model, table);
    EXPECT_FALSE(control(bar, "bold")->isChecked());
    control(bar, "bold")->click();
    ASSERT_EQ(editor.faces.size(), 1);
    EXPECT_EQ(editor.faces[0].bold, std::optional(true));
    EXPECT_TRUE(model->activities().isEmpty()) << "no cell changed as a whole";
    // Checks the stored style of the four cells directly, in addition to the empty activity list
    // above.
    for (qint64 r = 0; r < 2; ++r)
        for (qint64 c = 0; c < 2; ++c)
            EXPECT_EQ(TableMetrics::cellStyle(r, c, tableOf(*model).props).face.bold, std::nullopt);
    // The editor reports its selection's new face: the bar shows it.
    TextFace bold;
    bold.bold = true;
    tableState(*model).setSelectionFace(bold);
    settle(bar);
    EXPECT_TRUE(control(bar, "bold")->isChecked());
    // The table state holds a pointer to the editor, which is declared after the model and so
    // destroyed before it. The pointer has to be taken out while the editor still exists.
    tableState(*model).removeTextFormatter(&editor);
}

TEST(TableFormatBar, FillPickerShowsTheTopLeftFillAndClearsTheRange)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"),
                                  JSONObject{{QStringLiteral("fills"),
                                              TableMetrics::encode(TableMetrics::Rows{{"green", "pink"}, {"", "blue"}})}});
    // The corners are given bottom right first. The picker must still read the top left cell of
    // the range, green, and not the first corner named, blue.
    tableState(*model).setCellRange(CellRange(Cell{1, 1}, Cell{0, 0}));
    TableFormatBar bar(*model, table);
    auto* picker = bar.findChild<SwatchPicker*>(QStringLiteral("fillPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->current(), std::optional(QStringLiteral("green")));
    EXPECT_EQ(picker->options().size(), 6);
    // The first of the six options has no key and stands for no fill, which is why choose(0)
    // clears.
    EXPECT_EQ(picker->options().first().key, std::nullopt);
    // One choice clears the fills of the four cells in one activity, whatever colours they had.
    picker->choose(0);
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("セルの塗りを外す")});
    for (qint64 r = 0; r < 2; ++r)
        for (qint64 c = 0; c < 2; ++c)
            EXPECT_EQ(TableMetrics::fill(r, c, tableOf(*model).props), std::nullopt);
}

TEST(TableFormatBar, LineMenusAndMoreMenu)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d/e,f"));
    tableState(*model).setEditingCell(Cell{0, 0});
    QList<PopUpItem> rows = TableFormatBar::axisItems(*model, table, true);
    // The untitled entries at 2 and 5 part the adding, moving and deleting groups.
    EXPECT_EQ(titles(rows), (QStringList{"上に行を足す", "下に行を足す", QString(), "上へ", "下へ", QString(), "行を消す"}));
    EXPECT_TRUE(rows.last().destructive);
    run(find(rows, QStringLiteral("上へ")));
    EXPECT_TRUE(model->activities().isEmpty()) << "already on the first row";
    // Row 0 changes places with row 1, so "a,b/c,d/e,f" becomes "c,d/a,b/e,f".
    run(find(rows, QStringLiteral("下へ")));
    EXPECT_EQ(gridOf(*model), QStringLiteral("c,d/a,b/e,f"));
    // The cursor is set anew to the last column so that moving right has nowhere to go; the grid
    // must then stay as it is.
    tableState(*model).setEditingCell(Cell{0, 1});
    const QList<PopUpItem> columns = TableFormatBar::axisItems(*model, table, false);
    run(find(columns, QStringLiteral("右へ")));
    EXPECT_EQ(gridOf(*model), QStringLiteral("c,d/a,b/e,f")) << "already on the last column";

    // Editing in place leaves out clearing the texts.
    EXPECT_TRUE(find(TableFormatBar::moreItems(*model, table, TableFormatBar::current(*model, table)),
                     QStringLiteral("セルの文字を消す")));
    // Once the cell is edited in place, the menu must be built again to reflect it. Clearing the
    // look remains on offer, clearing the texts does not.
    model->interaction()->beginEditing(table, Cell{0, 0});
    const QList<PopUpItem> more = TableFormatBar::moreItems(*model, table, TableFormatBar::current(*model, table));
    EXPECT_FALSE(find(more, QStringLiteral("セルの文字を消す")));
    EXPECT_TRUE(find(more, QStringLiteral("書式を消す")));
}

TEST(TableFormatBar, PictureOfTheBar)
{
    const auto model = tableModel(QStringLiteral("a,b/c,d"));
    tableState(*model).setCellRange(CellRange(Cell{0, 0}, Cell{1, 1}));
    tableState(*model).setEditingCell(Cell{0, 0});
    test::Host host(Qt::white, {900, 60});
    // The host is the bar's parent and deletes it, so there is no delete here. The host is
    // declared after the model and goes first, taking the bar with it while the model still
    // exists.
    auto* bar = new TableFormatBar(*model, table, &host);
    bar->move(10, 10);
    host.show();
    // Lets the show and layout events run, since sizes and visibility are not final before that.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), 36) << "28-point controls, 4 points around";
    const QImage image = test::grabImage(&host);
    // The row holds every control, each 28 points high, merge included for the 2 x 2 range.
    for (const char* name : {"fontFamilyMenu", "smaller", "sizeMenu", "larger", "bold", "italic", "underline",
                             "strikethrough", "textColorMenu", "highlightMenu", "alignMenu", "fillPicker", "merge",
                             "rowsMenu", "columnsMenu", "moreMenu"}) {
        QWidget* widget = bar->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_TRUE(widget->isVisible()) << name;
        EXPECT_EQ(widget->height(), 28) << name;
    }
    // Walks along the middle of the bar, at y 10 + 18 in the host, and counts the points that
    // clearly differ from white. Starting and ending 2 points inside the bar keeps its side edges
    // out, so an empty frame does not pass.
    int inked = 0;
    for (int x = 12; x < 10 + bar->width() - 2; ++x) {
        if (test::distance(test::pixel(image, x, 10 + 18), Qt::white) > 60)
            ++inked;
    }
    EXPECT_GT(inked, 40) << "the controls are drawn";
}

} // namespace table_format_bar_tests
