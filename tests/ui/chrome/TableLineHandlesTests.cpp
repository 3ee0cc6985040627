// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/TableLineHandles.h"

#include "domain/board/BoardCommand.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModelTableTestSupport.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CanvasViewport.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_line_handles_tests {

using namespace wexly;
using namespace wexly::model_test;
using TableLines::GripState;
using TableLines::Span;

namespace {

// Stage puts its table under this id, and the handles are made for it.
const QUuid table = id(1);

// Five rows of 20 and two columns of 100 fill the default rectangle of 200 by 100 exactly. A test
// that passes another rectangle moves the table and keeps its size, so that the line sizes still
// add up.
TableLines::Inputs fiveRows(Rect rect = {100, 100, 200, 100}, Rect visible = {0, 0, 800, 600})
{
    TableLines::Inputs in;
    in.rect = rect;
    in.visible = visible;
    in.heights = QList<double>(5, 20);
    in.widths = {100, 100};
    return in;
}

// The index is the line's number in the table, not a place in the list, since lines out of view
// get no grip. Null therefore means "not laid out". The pointer is valid only as long as the
// layout.
const TableLines::Grip* grip(const TableLines::Layout& layout, bool rows, qint64 index)
{
    for (const TableLines::Grip& g : layout.grips) {
        if (g.rows == rows && g.index == index)
            return &g;
    }
    return nullptr;
}

// Five rows of 40 board points and two columns of 150 at (100, 100), shown at half scale
// from the origin: on screen rows of 20 from y 50 and columns of 75 from x 50.
struct Stage {
    // The member order matters: handles is given both the model and the canvas, and as the last
    // member it is destroyed first, while the two still exist.
    std::unique_ptr<BoardModel> model;
    test::Host canvas{Qt::white, {800, 600}};
    std::unique_ptr<TableLineHandles> handles;

    explicit Stage(double scale = 0.5, QString grid = QStringLiteral("a,b/c,d/e,f/g,h/i,j"))
    {
        JSONObject props = gridProps(grid, JSONObject{{QStringLiteral("rowHeight"), 40.0},
                                                     {QStringLiteral("widths"), JSONArray{150.0, 150.0}}});
        // Rows are counted by their separators, so the default grid has 4 + 1 = 5. The frame is
        // then made 40 high per row, 200 in all, to agree with the rowHeight property; an 8 row
        // grid gets 320.
        const qsizetype rows = grid.count(u'/') + 1;
        model = makeModel(board({node(1, NodeKind::table, {}, {100, 100, 300, 40.0 * double(rows)}, props)}));
        model->setCanvasSize(Size{800, 600});
        model->setViewport(CanvasViewport{Size{0, 0}, scale});
        model->select({table});
        handles = std::make_unique<TableLineHandles>(*model, table, &canvas);
    }
    // The handles take pointer positions in screen coordinates, while the tests reckon in canvas
    // points.
    QPointF global(double x, double y) const { return canvas.mapToGlobal(QPointF(x, y)); }
    // Presses in the middle of the lane and moves once, but leaves the button down, so the test
    // can look at the running drag and must call release() itself. For example, drag(true, 80, 25)
    // presses at (39, 80) and moves to (39, 105).
    void drag(bool rows, double along, double by)
    {
        const QPointF start = rows ? QPointF(handles->layout().rowLane, along) : QPointF(along, handles->layout().columnLane);
        const QPointF end = rows ? start + QPointF(0, by) : start + QPointF(by, 0);
        handles->press(rows ? TableLineHandles::Area::rows : TableLineHandles::Area::columns,
                       global(start.x(), start.y()), Qt::LeftButton);
        handles->move(global(end.x(), end.y()));
    }
    // Presses and releases at one point, so no drag starts. The modifiers go in with the release,
    // which is where Shift is read.
    void click(bool rows, double along, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF at = rows ? QPointF(handles->layout().rowLane, along) : QPointF(along, handles->layout().columnLane);
        handles->press(rows ? TableLineHandles::Area::rows : TableLineHandles::Area::columns, global(at.x(), at.y()),
                       Qt::LeftButton);
        handles->release(global(at.x(), at.y()), modifiers);
    }
};

} // namespace

TEST(TableLineLayout, LanesCornerAndClamping)
{
    // A lane runs 11 points outside the table's edge but no closer than 10 to the edge of the
    // view. An edge at 100 gives 89; an edge at -50 would give -61 and is held at 10. In the last
    // case 11 - 11 = 0 is held at 10 as well, yet the corner stays, because the table's own edges
    // are still in view.
    const struct {
        const char* what;
        Rect rect;
        double rowLane;
        double columnLane;
        bool corner;
    } cases[] = {
        {"in view: 11 points outside", {100, 100, 200, 100}, 89, 89, true},
        {"left edge scrolled out: the row lane stops inside", {-50, 100, 200, 100}, 10, 89, false},
        {"top edge scrolled out", {100, -30, 200, 100}, 89, 10, false},
        {"just clear of the edges", {11, 11, 200, 100}, 10, 10, true},
    };
    for (const auto& c : cases) {
        const TableLines::Layout layout = TableLines::layout(fiveRows(c.rect));
        EXPECT_DOUBLE_EQ(layout.rowLane, c.rowLane) << c.what;
        EXPECT_DOUBLE_EQ(layout.columnLane, c.columnLane) << c.what;
        EXPECT_EQ(layout.corner.has_value(), c.corner) << c.what;
    }
    const TableLines::Layout placed = TableLines::layout(fiveRows());
    // The corner grip sits where the two lanes cross and is 18 wide, so here it reaches from 80 to
    // 98 and stays clear of the table at 100.
    EXPECT_EQ(placed.corner->center(), (Point{89, 89}));
    EXPECT_DOUBLE_EQ(placed.corner->width(), 18);
    // Column grips still follow the columns while the row lane is clamped.
    const TableLines::Layout scrolled = TableLines::layout(fiveRows({-150, 100, 200, 100}));
    ASSERT_TRUE(grip(scrolled, false, 1));
    EXPECT_DOUBLE_EQ(grip(scrolled, false, 1)->hit.minX(), -50);
    EXPECT_FALSE(grip(scrolled, false, 0)) << "column 0 lies out of view";
}

TEST(TableLineLayout, PillsHitAreasAndStates)
{
    TableLines::Inputs in = fiveRows();
    // The heights still add up to 100, which puts the row tops at 100, 110, 140, 160 and 180.
    in.heights = {10, 30, 20, 20, 20};
    in.hoverRow = 2;
    in.hoverColumn = 0;
    const TableLines::Layout layout = TableLines::layout(in);
    const TableLines::Grip* shortRow = grip(layout, true, 0);
    ASSERT_TRUE(shortRow);
    // A pill is 8 shorter than its line: 30 gives 22, and a column of 100 gives 92. For the row of
    // 10 that would leave 2, so the minimum of 12 applies and the pill is longer than the row,
    // while the hit area keeps to the row and does not reach into its neighbours.
    EXPECT_DOUBLE_EQ(shortRow->pill.height(), 12) << "never shorter than 12";
    EXPECT_DOUBLE_EQ(shortRow->hit.height(), 10) << "the hit area is the whole row";
    EXPECT_DOUBLE_EQ(shortRow->hit.width(), 18);
    EXPECT_DOUBLE_EQ(grip(layout, true, 1)->pill.height(), 22);
    EXPECT_DOUBLE_EQ(grip(layout, true, 1)->pill.width(), 4);
    // Hovering changes the pill's thickness from 4 to 6, across the line; its length stays the
    // same.
    EXPECT_EQ(grip(layout, true, 2)->state, GripState::hovered);
    EXPECT_DOUBLE_EQ(grip(layout, true, 2)->pill.width(), 6);
    EXPECT_EQ(grip(layout, false, 0)->state, GripState::hovered);
    EXPECT_DOUBLE_EQ(grip(layout, false, 0)->pill.height(), 6);
    EXPECT_DOUBLE_EQ(grip(layout, false, 0)->pill.width(), 92);
    EXPECT_EQ(grip(layout, true, 3)->state, GripState::idle);

    // Rows out of view are not laid out at all.
    in.visible = Rect(0, 125, 800, 30);
    const TableLines::Layout clipped = TableLines::layout(in);
    QList<qint64> built;
    for (const TableLines::Grip& g : clipped.grips) {
        if (g.rows)
            built.append(g.index);
    }
    EXPECT_EQ(built, (QList<qint64>{1, 2}));
}

TEST(TableLineLayout, OnlyLinesSpannedEdgeToEdgeAreSelected)
{
    using TableMetrics::CellRange;
    // A line counts as selected when the range covers it from the first to the last cell. Columns
    // 0 to 1 fill a table of two columns but not one of three, so the same range selects rows 1 to
    // 2 in the first case and nothing in the second.
    const struct {
        const char* what;
        QList<double> widths;
        std::optional<CellRange> range;
        std::optional<Span> rows;
        std::optional<Span> columns;
    } cases[] = {
        {"whole rows 1 to 2", {100, 100}, CellRange(Cell{1, 0}, Cell{2, 1}), Span{1, 2}, std::nullopt},
        {"only some columns of those rows", {100, 100, 100}, CellRange(Cell{1, 0}, Cell{2, 1}), std::nullopt, std::nullopt},
        {"a whole column", {100, 100}, CellRange(Cell{0, 1}, Cell{4, 1}), std::nullopt, Span{1, 1}},
        {"a single cursor cell", {100, 100}, CellRange(Cell{2, 0}), std::nullopt, std::nullopt},
        {"a single column table: the cursor's row", {100}, CellRange(Cell{2, 0}), Span{2, 2}, std::nullopt},
        {"no cursor", {100, 100}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TableLines::Inputs in = fiveRows();
        in.widths = c.widths;
        in.range = c.range;
        const TableLines::Layout layout = TableLines::layout(in);
        EXPECT_EQ(layout.selectedRows, c.rows) << c.what;
        EXPECT_EQ(layout.selectedColumns, c.columns) << c.what;
        if (c.rows) {
            // The grips must agree with the span, so that a selected line is also drawn as one.
            EXPECT_EQ(grip(layout, true, c.rows->lower)->state, GripState::selected) << c.what;
        }
    }
    // A single row table: the cursor's column.
    TableLines::Inputs one = fiveRows();
    // With one row left, a single cell covers its column from top to bottom, so the plain cursor
    // selects column 1. It covers just one of the two columns, so the row is not selected.
    one.heights = {20};
    one.range = TableMetrics::CellRange(Cell{0, 1});
    EXPECT_EQ(TableLines::layout(one).selectedColumns, (Span{1, 1}));
}

TEST(TableLineLayout, WhereDraggedLinesLand)
{
    const QList<double> rows(5, 20);
    // The target is the line the block lands in front of, numbered as before the move; 5 means
    // after the last row. The rows start at 100, so rows 1 to 2 have their centre at 140. Moved
    // down by 30 it reaches 170, the middle of row 3, which counts as past that row and gives 4. A
    // place that would leave the order unchanged gives no target, so the last row dragged past the
    // end has none.
    const struct {
        const char* what;
        Span block;
        double offset;
        std::optional<qint64> target;
    } cases[] = {
        {"row 1 down by 25: centre 155, in front of row 3", {1, 1}, 25, 3},
        {"row 1 down by 5: centre 135, its own place", {1, 1}, 5, std::nullopt},
        {"row 2 past the end", {2, 2}, 200, 5},
        {"the last row past the end", {4, 4}, 200, std::nullopt},
        {"row 3 up past the top", {3, 3}, -200, 0},
        {"rows 1 to 2 down by 30", {1, 2}, 30, 4},
        {"a block the table no longer has", {4, 6}, -60, std::nullopt},
        {"a negative block", {-1, 0}, 40, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableLines::landing(rows, 100, c.block, c.offset), c.target) << c.what;
    EXPECT_EQ(TableLines::landing({}, 0, {0, 0}, 10), std::nullopt) << "no lines";

    // Pulling a grip inside the selected span takes the whole span; a grip outside it takes its
    // own line and leaves the selection out of the move.
    EXPECT_EQ(TableLines::block(2, Span{1, 3}), (Span{1, 3}));
    EXPECT_EQ(TableLines::block(4, Span{1, 3}), (Span{4, 4}));
    EXPECT_EQ(TableLines::block(4, std::nullopt), (Span{4, 4}));

    const TableLines::Layout layout = TableLines::layout(fiveRows());
    // The bar lies on the boundary in front of the target: row 3 starts at 100 + 3 * 20 = 160. It
    // sticks out 6 points on both sides of the table, hence 212 for a width of 200, and 112 for
    // the column bar.
    const Rect bar = TableLines::dropBar(layout, true, 3);
    EXPECT_DOUBLE_EQ(bar.midY(), 160);
    EXPECT_DOUBLE_EQ(bar.width(), 212);
    EXPECT_DOUBLE_EQ(bar.height(), 3);
    EXPECT_DOUBLE_EQ(TableLines::dropBar(layout, true, 5).midY(), 200) << "the end: the table's bottom";
    const Rect columnBar = TableLines::dropBar(layout, false, 0);
    EXPECT_DOUBLE_EQ(columnBar.midX(), 100);
    EXPECT_DOUBLE_EQ(columnBar.height(), 112);
    // The ghost is the block's own rectangle shifted along its axis: rows 1 to 2 start at 120,
    // plus 7 is 127, and are 40 high together. Column 1 starts at 200, less 30 is 170.
    EXPECT_EQ(TableLines::ghost(layout, true, {1, 2}, 7), (Rect{100, 127, 200, 40}));
    EXPECT_EQ(TableLines::ghost(layout, false, {1, 1}, -30), (Rect{170, 100, 100, 100}));
    // Row 5 does not exist in a table of five rows, so a block that is only partly there gets no
    // ghost instead of a shortened one.
    EXPECT_EQ(TableLines::ghost(layout, true, {4, 5}, 0), std::nullopt);
}

TEST(TableLineHandles, TheModelsTableOnScreen)
{
    Stage stage;
    const TableLines::Layout& layout = stage.handles->layout();
    // Board values at half scale: the frame at (100, 100), 300 by 200, shows at (50, 50), 150 by
    // 100.
    EXPECT_EQ(layout.in.rect, (Rect{50, 50, 150, 100}));
    EXPECT_EQ(layout.in.heights, QList<double>(5, 20));
    EXPECT_EQ(layout.in.widths, (QList<double>{75, 75}));
    EXPECT_DOUBLE_EQ(layout.rowLane, 39);
    ASSERT_TRUE(stage.handles->area(TableLineHandles::Area::rows));
    // The input area is 18 wide around the lane at 39, so it starts at 30, and it runs along the
    // full height of the table.
    EXPECT_EQ(stage.handles->area(TableLineHandles::Area::rows)->geometry(), QRect(30, 50, 18, 100));
    EXPECT_EQ(stage.handles->area(TableLineHandles::Area::columns)->geometry(), QRect(50, 30, 150, 18));
    EXPECT_EQ(stage.handles->area(TableLineHandles::Area::corner)->geometry(), QRect(30, 30, 18, 18));

    // The hover of this table shows; another table's does not.
    stage.model->interaction()->setTableHover(CanvasInteraction::TableHover{table, 3, std::nullopt});
    EXPECT_EQ(grip(stage.handles->layout(), true, 3)->state, GripState::hovered);
    stage.model->interaction()->setTableHover(CanvasInteraction::TableHover{id(7), 3, std::nullopt});
    EXPECT_EQ(grip(stage.handles->layout(), true, 3)->state, GripState::idle);

    // Panning moves the grips along.
    stage.model->setViewport(CanvasViewport{Size{-100, 0}, 0.5});
    EXPECT_DOUBLE_EQ(stage.handles->layout().rowLane, 10);
    EXPECT_FALSE(stage.handles->layout().corner);
    // The canvas was never shown, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the corner itself has been hidden.
    EXPECT_FALSE(stage.handles->area(TableLineHandles::Area::corner)->isVisibleTo(&stage.canvas));
}

TEST(TableLineHandles, ClicksSelectLinesAndShiftExtends)
{
    // Eight rows leave space to extend the selection twice. In the clicks below, 50 + 2 * 20 + 5 =
    // 95 is a point in row 2, which spans 90 to 110.
    Stage stage(0.5, QStringLiteral("a,b/c,d/e,f/g,h/i,j/k,l/m,n/o,p"));
    stage.click(true, 50 + 2 * 20 + 5);
    EXPECT_EQ(tableState(*stage.model).cellRange(), CellRange(Cell{2, 0}, Cell{2, 1}));
    // Selecting a line also puts the table into its editing state, even though no cell was
    // clicked.
    EXPECT_TRUE(tableState(*stage.model).isEditing());
    stage.click(true, 50 + 3 * 20 + 5, Qt::ShiftModifier);
    EXPECT_EQ(stage.handles->layout().selectedRows, (Span{2, 3}));
    // The selection grows from the row clicked first: after rows 2 to 3, a Shift click on row 6
    // gives 2 to 6, not 3 to 6.
    stage.click(true, 50 + 6 * 20 + 5, Qt::ShiftModifier);
    EXPECT_EQ(stage.handles->layout().selectedRows, (Span{2, 6}));
    // A click without Shift starts over, so the column takes the place of the selected rows.
    stage.click(false, 50 + 75 + 10);
    EXPECT_EQ(stage.handles->layout().selectedColumns, (Span{1, 1}));
    EXPECT_TRUE(stage.model->activities().isEmpty()) << "selection is no edit";

    // Through the input area itself.
    QWidget* rows = stage.handles->area(TableLineHandles::Area::rows);
    // This position is local to the row area: 9 is the middle of its 18 points, and 5 lies in the
    // first row. The click goes through Qt's mouse events and not through press() and release().
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(9, 5));
    EXPECT_EQ(stage.handles->layout().selectedRows, (Span{0, 0}));
}

TEST(TableLineHandles, DraggingARowMovesItInOneEdit)
{
    Stage stage;
    // Row 1 has its centre at 80 on screen. Moved by 25 it reaches 105, past the centre of row 2
    // at 100 but short of row 3 at 120, so it lands in front of row 3.
    stage.drag(true, 50 + 20 + 10, 25);
    ASSERT_TRUE(stage.handles->dragging());
    EXPECT_EQ(stage.handles->dragging()->from, (Span{1, 1}));
    EXPECT_EQ(stage.handles->target(), std::optional<qint64>(3));
    stage.handles->release(stage.global(39, 50 + 20 + 10 + 25), {});
    // Release must end the drag and clear the target, or the drop bar would remain after the move.
    EXPECT_FALSE(stage.handles->dragging());
    EXPECT_FALSE(stage.handles->target());
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("a,b/e,f/c,d/g,h/i,j"));
    EXPECT_EQ(summaries(stage.model->activities()), QStringList{QStringLiteral("行を動かす")});
    // Target 3 was numbered before the move. Taking row 1 out shifts the later rows up by one, so
    // the moved row ends at 2, and the selection has to follow it there.
    EXPECT_EQ(stage.handles->layout().selectedRows, (Span{2, 2})) << "the moved row stays selected";

    // Down by 5 only: its own place, nothing moves.
    stage.drag(true, 50 + 20 + 10, 5);
    // A drag can run without a target. Release then makes no edit, so the activity count stays at
    // 1.
    EXPECT_TRUE(stage.handles->dragging());
    EXPECT_FALSE(stage.handles->target());
    stage.handles->release(stage.global(39, 50 + 20 + 10 + 5), {});
    EXPECT_EQ(stage.model->activities().size(), 1);

    // Less than 4 points is a click, not a drag.
    stage.drag(true, 50 + 20 + 10, 3);
    EXPECT_FALSE(stage.handles->dragging());
    stage.handles->release(stage.global(39, 50 + 20 + 10 + 3), {});
    EXPECT_EQ(stage.model->activities().size(), 1);
}

TEST(TableLineHandles, EndOfTableSelectedBlocksAndColumns)
{
    Stage stage;
    // The centre lands far below the table, so the target is 5, one more than the last row number,
    // and the row is put at the end.
    stage.drag(true, 50 + 2 * 20 + 10, 200);
    EXPECT_EQ(stage.handles->target(), std::optional<qint64>(5));
    stage.handles->release(stage.global(39, 50 + 2 * 20 + 10 + 200), {});
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("a,b/c,d/g,h/i,j/e,f"));

    // The last row dragged past the end changes nothing.
    stage.drag(true, 50 + 4 * 20 + 10, 200);
    EXPECT_FALSE(stage.handles->target());
    stage.handles->release(stage.global(39, 50 + 4 * 20 + 10 + 200), {});
    EXPECT_EQ(stage.model->activities().size(), 1);

    // Selected rows 1 to 2 move together by the grip of row 2; unselected row 4 alone.
    tableState(*stage.model).setEditingCell(Cell{1, 0});
    tableState(*stage.model).setCellRange(CellRange(Cell{1, 0}, Cell{2, 1}));
    // The centre of rows 1 to 2 is at 90, and 40 higher is 50, above the middle of row 0. Both
    // rows go to the top in one move and keep their order.
    stage.drag(true, 50 + 2 * 20 + 10, -40);
    EXPECT_EQ(stage.handles->dragging()->from, (Span{1, 2}));
    EXPECT_EQ(stage.handles->target(), std::optional<qint64>(0));
    stage.handles->release(stage.global(39, 50 + 2 * 20 + 10 - 40), {});
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("c,d/g,h/a,b/i,j/e,f"));
    // The two moved rows stay selected at the top, so row 4 lies outside the selection and goes
    // alone. Its centre moves from 140 to 110, where row 3 starts, so it changes places with row
    // 3.
    stage.drag(true, 50 + 4 * 20 + 10, -30);
    EXPECT_EQ(stage.handles->dragging()->from, (Span{4, 4}));
    stage.handles->release(stage.global(39, 50 + 4 * 20 + 10 - 30), {});
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("c,d/g,h/a,b/e,f/i,j"));

    // Column 1 dragged left past the first column becomes column 0.
    stage.drag(false, 50 + 75 + 30, -120);
    EXPECT_EQ(stage.handles->target(), std::optional<qint64>(0));
    stage.handles->release(stage.global(50 + 75 + 30 - 120, 39), {});
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("d,c/h,g/b,a/f,e/j,i"));
    EXPECT_EQ(summaries(stage.model->activities()).last(), QStringLiteral("列を動かす"));
}

TEST(TableLineHandles, ATableShrinkingUnderTheDragEndsItWithoutAnEdit)
{
    Stage stage;
    // Row 4 has its centre at 140, and 50 higher is 90, where row 2 starts, hence target 2.
    stage.drag(true, 50 + 4 * 20 + 10, -50);
    ASSERT_EQ(stage.handles->target(), std::optional<qint64>(2));
    // Someone else removes rows meanwhile: row 4 is gone.
    ASSERT_TRUE(stage.model->apply({BoardCommand::update(table, gridProps(QStringLiteral("a,b/c,d/e,f")))}, otherAgent));
    EXPECT_EQ(stage.handles->layout().rowCount(), 3);
    EXPECT_FALSE(stage.handles->target());
    EXPECT_FALSE(TableLines::ghost(stage.handles->layout(), true, stage.handles->dragging()->from, -50));
    // Another move must not bring a target back: by position it would fall within the three rows,
    // but the dragged row itself is gone.
    stage.handles->move(stage.global(39, 50 + 4 * 20 + 10 - 70));
    EXPECT_FALSE(stage.handles->target());
    // The release still has to end the drag, and it must not move some other row in place of the
    // lost one.
    stage.handles->release(stage.global(39, 50 + 4 * 20 + 10 - 70), {});
    EXPECT_FALSE(stage.handles->dragging());
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("a,b/c,d/e,f"));
    EXPECT_EQ(stage.model->activities().size(), 1) << "only the other edit";
}

TEST(TableLineHandles, TheCornerDragsTheTableInBoardPoints)
{
    Stage stage(2);
    const QRect corner = stage.handles->area(TableLineHandles::Area::corner)->geometry();
    const QPointF start = stage.global(corner.center().x(), corner.center().y());
    stage.handles->press(TableLineHandles::Area::corner, start, Qt::LeftButton);
    // At scale 2, 30 by -12 on screen is 15 by -6 on the board. Until the release this is kept as
    // an offset next to the stored frame, so the drag itself makes no activity.
    stage.handles->move(start + QPointF(30, -12));
    EXPECT_EQ(tableState(*stage.model).dragOffset(), (Size{15, -6}));
    EXPECT_EQ(stage.handles->layout().in.rect.minX(), 2 * 115.0) << "the grips follow the shown frame";
    stage.handles->release(start + QPointF(30, -12), {});
    // The offset goes back to zero as the frame takes it over, 100 + 15 = 115 and 100 - 6 = 94;
    // otherwise the table would be shown shifted twice.
    EXPECT_EQ(tableState(*stage.model).dragOffset(), (Size{0, 0}));
    EXPECT_EQ(tableOf(*stage.model).frame.origin, (Point{115, 94}));
    EXPECT_EQ(summaries(stage.model->activities()), QStringList{QStringLiteral("動かす")});
}

TEST(TableLineHandles, LineMenuActsOnTheClickedLineOnly)
{
    Stage stage;
    tableState(*stage.model).setEditingCell(Cell{1, 0});
    // Rows 1 to 3 are selected, but the menu is opened for row 2. Deleting must remove "e,f" alone
    // and leave the rest of the selection in the table.
    tableState(*stage.model).setCellRange(CellRange(Cell{1, 0}, Cell{3, 1}));
    QList<PopUpItem> menu = TableLineHandles::lineMenu(*stage.model, table, true, 2);
    QStringList titles;
    for (const PopUpItem& item : menu)
        titles.append(item.title);
    EXPECT_EQ(titles, (QStringList{"上に行を足す", "下に行を足す", QString(), "上へ", "下へ", QString(), "塗る",
                                   "書式を消す", "文字を消す", QString(), "行を消す"}));
    EXPECT_TRUE(menu.last().destructive);
    std::get<PopUpItem::Action>(menu.last().kind).run();
    EXPECT_EQ(gridOf(*stage.model), QStringLiteral("a,b/c,d/g,h/i,j"));

    // "塗る": a colour stores its name, "なし" takes the fill off the clicked line.
    menu = TableLineHandles::lineMenu(*stage.model, table, false, 1);
    // Entry 6 of the menu is the fill submenu. The reference points into menu, so it must not be
    // used once menu is assigned again below.
    const auto& fills = std::get<PopUpItem::Submenu>(menu[6].kind).items;
    ASSERT_EQ(fills.size(), 6);
    EXPECT_EQ(fills[0].title, QStringLiteral("なし"));
    EXPECT_EQ(fills[1].title, QStringLiteral("黄"));
    std::get<PopUpItem::Action>(fills[1].kind).run();
    EXPECT_EQ(TableMetrics::fill(0, 1, tableOf(*stage.model).props), std::optional(QStringLiteral("yellow")));
    // The neighbouring column keeps its state, although the selection set above spanned both
    // columns.
    EXPECT_EQ(TableMetrics::fill(0, 0, tableOf(*stage.model).props), std::nullopt);
    menu = TableLineHandles::lineMenu(*stage.model, table, false, 1);
    std::get<PopUpItem::Action>(std::get<PopUpItem::Submenu>(menu[6].kind).items[0].kind).run();
    EXPECT_EQ(TableMetrics::fill(0, 1, tableOf(*stage.model).props), std::nullopt);
    // "上へ" on the first row changes nothing.
    const qsizetype before = stage.model->activities().size();
    std::get<PopUpItem::Action>(TableLineHandles::lineMenu(*stage.model, table, true, 0)[3].kind).run();
    EXPECT_EQ(stage.model->activities().size(), before);
}

TEST(TableLineHandles, PicturesOfGripsGhostAndBar)
{
    Stage stage;
    // The same false goes into Theme::resolve below; with another appearance the drawn colours
    // would not match the expected ones.
    Appearance::set(&stage.canvas, false);
    stage.canvas.show();
    tableState(*stage.model).setEditingCell(Cell{1, 0});
    tableState(*stage.model).setCellRange(CellRange(Cell{1, 0}, Cell{1, 1}));
    stage.model->interaction()->setTableHover(CanvasInteraction::TableHover{table, 3, std::nullopt});
    QCoreApplication::processEvents();
    const QImage still = test::grabImage(&stage.canvas);
    const QColor white(Qt::white);
    const QColor ink = Theme::resolve(Theme::ink(), false);
    const QColor selection = Theme::resolve(Theme::selection(), false);
    // Pill centres at x 39: row 0 idle, row 1 selected, row 3 hovered; dots on the active ones.
    const auto at = [&](int y) { return test::pixel(still, 39, y); };
    QColor idle = ink;
    // The idle and hovered pills are the ink colour at 14 and 45 per cent opacity, so the expected
    // pixel is that colour laid over white. The small tolerances leave room for rounding.
    idle.setAlphaF(0.14);
    QColor hovered = ink;
    hovered.setAlphaF(0.45);
    EXPECT_LE(test::distance(at(60), test::over(idle, white)), 8);
    // Row 1 starts at 70 and its 12 point pill runs from 74 to 86. At 76 the reading is inside the
    // pill but before the dot that is read at 78 below.
    EXPECT_LE(test::distance(test::pixel(still, 39, 50 + 20 + 6), selection), 8);
    EXPECT_LE(test::distance(test::pixel(still, 39, 50 + 3 * 20 + 6), test::over(hovered, white)), 8);
    EXPECT_GT(test::distance(at(50 + 20 + 8), selection), 20) << "a dot in the middle of the selected pill";
    // An idle pill is 4 wide around 39, from 37 to 41, so 45 must still show the canvas.
    EXPECT_LE(test::distance(test::pixel(still, 45, 60), white), 2) << "thin: clear beside the pill";
    // The corner grip's card with its outline.
    EXPECT_GT(test::distance(test::pixel(still, 30, 39), white), 2);

    stage.drag(true, 50 + 20 + 10, 25);
    // Draws the running drag before the picture is taken; the button is still held, so the ghost
    // and the bar are both present.
    stage.canvas.repaint();
    const QImage dragging = test::grabImage(&stage.canvas);
    // The ghost tints the table under it; the bar sits on top(3) = 110.
    EXPECT_GT(test::distance(test::pixel(dragging, 120, 50 + 20 + 25 + 10), white), 5);
    EXPECT_LE(test::distance(test::pixel(dragging, 120, 110), selection), 12);
    // The table starts at x 50 and the bar at 44, so a point at 46 belongs to the bar alone.
    EXPECT_LE(test::distance(test::pixel(dragging, 46, 110), selection), 12) << "6 points beyond the table";
    // The bar is 3 thick around 110; 6 points higher there must be no trace of the selection
    // colour.
    EXPECT_GT(test::distance(test::pixel(dragging, 46, 104), selection), 100) << "the bar is thin";
}

} // namespace table_line_handles_tests
