// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTableCursor.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelTableSupport.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/table/TableEditing.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"

#include <algorithm>

namespace wexly {

using namespace table_support;
using TableMetrics::Cell;
using TableMetrics::CellRange;
using TableMetrics::Merge;

namespace {

// Moves the cell cursor and the marked range of a table and writes the text typed into a cell back
// to the board. Cursor, range and drafts live in the table's NodeState, while the cells themselves
// live in the node's props and change only through model commands. A draft does not carry its
// cell: commitTableDraft writes it to wherever the cursor stands, so it has to be committed before
// the cursor moves or rows are added. Tab, Return and line selection all build on tableMove, which
// keeps that order.
qint64 lastRow(const Merge& m) { return TableMetrics::saturatingSub(m.rowEnd(), 1); }
// columnEnd() lies one past the block, so a block at column 2 that is 3 columns wide ends at 4.
qint64 lastColumn(const Merge& m) { return TableMetrics::saturatingSub(m.columnEnd(), 1); }

bool intersects(const Merge& m, const CellRange& range)
{
    // Both ends are inclusive, so sharing a single cell already counts as an overlap.
    return m.row <= range.bottom() && lastRow(m) >= range.top() && m.column <= range.right() &&
           lastColumn(m) >= range.left();
}

// Grows the range until no merged block lies partly inside it.
CellRange closedOverMerges(const CellRange& start, const QList<Merge>& merges)
{
    CellRange range = start;
    bool grew = true;
    // Growing over one block can cut into another that was already passed, hence the repeat. Take
    // the range (0,0)-(0,1) and blocks (1,0)-(2,0) and (0,1)-(1,1), in that order: the first pass
    // reaches row 1, the second meets the first block and reaches row 2. The range never shrinks
    // and stops at the blocks' outer edges, so the loop ends.
    while (grew) {
        grew = false;
        for (const Merge& m : merges) {
            if (!intersects(m, range))
                continue;
            if (m.row >= range.top() && m.column >= range.left() && lastRow(m) <= range.bottom() &&
                lastColumn(m) <= range.right())
                continue;
            // After growing, the anchor is the top left corner and the focus the bottom right one,
            // whichever way the range was drawn.
            range = CellRange(Cell{std::min(range.top(), m.row), std::min(range.left(), m.column)},
                              Cell{std::max(range.bottom(), lastRow(m)), std::max(range.right(), lastColumn(m))});
            grew = true;
        }
    }
    return range;
}

// A cell covered by a merged block becomes the block's top left cell, so the cursor does not rest
// on a hidden one. With a 2 by 2 block at (1,1), cell (2,2) becomes (1,1).
Cell snapped(Cell cell, const JSONObject& props)
{
    if (const auto block = TableMetrics::merge(cell.row, cell.column, props))
        return {block->row, block->column};
    return cell;
}

// Matches only the block's top left cell, not the cells it covers; that is enough for a cursor
// placed through snapped().
std::optional<Merge> blockAt(Cell cell, const JSONObject& props)
{
    for (const Merge& m : TableMetrics::merges(props)) {
        if (m.row == cell.row && m.column == cell.column)
            return m;
    }
    return std::nullopt;
}

void commitAndClear(BoardModel& model, NodeState& state, const QUuid& id)
{
    commitTableDraft(model, id, true);
    // commitTableDraft returns early when the board has no such table, so the draft is dropped
    // here in that case too.
    state.setDraft(std::nullopt);
}

// Range closing for a shift-press or a drag; cells outside the table are ignored.
void storeRangeTo(BoardModel& model, const QUuid& id, Cell cell, bool commit)
{
    NodeState* state = tableState(model, id);
    if (!state || !state->editingCell())
        return;
    if (!extent(state->node().props).contains(cell))
        return;
    // A shift-press writes the draft first; a drag passes false and so does not touch the board on
    // each move.
    if (commit)
        commitAndClear(model, *state, id);
    // Asked again because the commit goes through the model, and the cursor is dereferenced next.
    if (!state->editingCell())
        return;
    const CellRange range =
        closedOverMerges(CellRange(*state->editingCell(), cell), TableMetrics::merges(state->node().props));
    // A range of one cell is stored as no range, leaving just the cursor.
    state->setCellRange(range.isSingle() ? std::nullopt : std::optional(range));
}

// One update of the stored table with the transformed props; a refusal is dropped.
void applyRowChange(BoardModel& model, const QUuid& id, const QString& summary,
                    const std::function<JSONObject(const JSONObject&)>& transform)
{
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    const JSONObject props = transform(node->props);
    // Props that come back unchanged mean there was nothing to do, and no activity is recorded.
    if (props == node->props)
        return;
    (void)model.act({BoardCommand::update(id, props)}, summary);
}

QString trimmed(const QString& text) { return text.trimmed(); }

} // namespace

std::optional<CellRange> tableRange(BoardModel& model, const QUuid& id)
{
    NodeState* state = tableState(model, id);
    if (!state)
        return std::nullopt;
    // A marked range wins. Without one the cursor stands for its cell, or for its whole block: at
    // (1,1) on a 2 by 2 block the range is (1,1)-(2,2).
    if (state->cellRange())
        return state->cellRange();
    if (!state->editingCell())
        return std::nullopt;
    const Cell cursor = *state->editingCell();
    if (const auto block = blockAt(cursor, state->node().props))
        return CellRange(cursor, Cell{lastRow(*block), lastColumn(*block)});
    return CellRange(cursor);
}

std::optional<Rect> tableRangeRect(BoardModel& model, const QUuid& id)
{
    NodeState* state = tableState(model, id);
    const auto range = tableRange(model, id);
    // A range can outlive a change of the table's size, so both ends are tested before they index
    // the widths and heights.
    if (!state || !range || range->top() < 0 || range->left() < 0)
        return std::nullopt;
    const Rect frame = state->displayFrame();
    const JSONObject& props = state->node().props;
    const QList<double> widths = TableMetrics::columnWidths(props, frame.width());
    const QList<double> heights = TableMetrics::rowHeights(props, widths);
    if (range->bottom() >= heights.size() || range->right() >= widths.size())
        return std::nullopt;
    double x = frame.minX(), y = frame.minY(), w = 0, h = 0;
    // Columns before the range push x to the right, those inside add to the width. With widths 50,
    // 60 and 70, a frame at 10 and columns 1 to 2, x is 60 and w is 130.
    for (qint64 c = 0; c <= range->right(); ++c)
        (c < range->left() ? x : w) += widths.at(c);
    for (qint64 r = 0; r <= range->bottom(); ++r)
        (r < range->top() ? y : h) += heights.at(r);
    return Rect(x, y, w, h);
}

bool tableRangeHasMerge(BoardModel& model, const QUuid& id)
{
    const auto range = tableRange(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!range || !node)
        return false;
    const QList<Merge> merges = TableMetrics::merges(node->props);
    // One shared cell is enough; the block need not lie wholly inside the range.
    return std::any_of(merges.cbegin(), merges.cend(), [&](const Merge& m) { return intersects(m, *range); });
}

bool isSelectingCells(BoardModel& model, const QUuid& id)
{
    NodeState* state = tableState(model, id);
    // True only while this table is the sole selection and has a cell cursor without its text
    // being edited.
    return state && model.selection() == QList<QUuid>{id} && !state->isEditing() && state->editingCell();
}

std::optional<TextFace> tableFace(BoardModel& model, const QUuid& id)
{
    NodeState* state = tableState(model, id);
    if (!state || !state->editingCell())
        return std::nullopt;
    const Cell cursor = *state->editingCell();
    const JSONObject& props = state->node().props;
    // Layered from general to specific: the table's face for this cell, then the cell's own style,
    // then the face of the text selection if there is one.
    TextFace face = TableMetrics::tableFace(cursor.row, cursor.column, props)
                        .overlaid(TableMetrics::cellStyle(cursor.row, cursor.column, props).face);
    if (state->selectionFace())
        face = face.overlaid(*state->selectionFace());
    return face;
}

void tableMove(BoardModel& model, const QUuid& id, Cell cell)
{
    NodeState* state = tableState(model, id);
    if (!state || !state->isEditing())
        return;
    // A cell past the table (the table shrank meanwhile) is no place for the cursor.
    if (!extent(state->node().props).contains(cell))
        return;
    // The commit has to come before setEditingCell: it writes to the cell under the cursor, so
    // afterwards the text would land in the new cell.
    commitAndClear(model, *state, id);
    state->setRichDraft(std::nullopt);
    state->setCellRange(std::nullopt);
    // The props are read anew here, since the commit above can have changed them.
    state->setEditingCell(snapped(cell, state->node().props));
}

void extendTableRange(BoardModel& model, const QUuid& id, Cell cell) { storeRangeTo(model, id, cell, true); }

void setTableRangeFocus(BoardModel& model, const QUuid& id, Cell cell) { storeRangeTo(model, id, cell, false); }

void stepTableCell(BoardModel& model, const QUuid& id, qint64 rows, qint64 columns, bool extend)
{
    NodeState* state = tableState(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!state || !node || !state->editingCell())
        return;
    const Extent size = extent(node->props);
    const qint64 lastRowIndex = size.rows - 1;
    const qint64 lastColumnIndex = std::max<qint64>(size.columns - 1, 0);
    // The upper bounds are kept at 0 or more even for an empty table, because std::clamp needs its
    // low bound not to exceed its high one.
    const auto clampedCell = [&](qint64 r, qint64 c) {
        return Cell{std::clamp<qint64>(r, 0, std::max<qint64>(lastRowIndex, 0)), std::clamp<qint64>(c, 0, lastColumnIndex)};
    };
    const Cell cursor = *state->editingCell();
    if (extend) {
        Cell moving = cursor;
        // The end away from the cursor is the one that moves. With the cursor at (1,1) and the
        // focus at (1,3), one step right marks up to (1,4).
        if (const auto range = state->cellRange())
            moving = range->anchor == cursor ? range->focus : range->anchor;
        setTableRangeFocus(model, id,
                           clampedCell(TableMetrics::saturatingAdd(moving.row, rows),
                                       TableMetrics::saturatingAdd(moving.column, columns)));
        return;
    }
    const auto block = blockAt(cursor, node->props);
    // Going forward from a merged block steps over its full size. From a 2 by 2 block at (1,1), a
    // step of one row would hit the hidden cell (2,1) and snap back to (1,1); stepping by two
    // reaches row 3. Going backward needs no such care, since snapping leads to the start of the
    // block it meets.
    const qint64 rowStep = rows > 0 ? (block ? block->rows : 1) : rows;
    const qint64 columnStep = columns > 0 ? (block ? block->columns : 1) : columns;
    const Cell target = snapped(clampedCell(TableMetrics::saturatingAdd(cursor.row, rowStep),
                                            TableMetrics::saturatingAdd(cursor.column, columnStep)),
                                node->props);
    state->setCellRange(std::nullopt);
    state->setEditingCell(target);
}

// The result tells whether the key was used: false only without a cell cursor, true even when the
// cursor stays where it is.
bool tableTab(BoardModel& model, const QUuid& id, bool backward)
{
    NodeState* state = tableState(model, id);
    if (!state || !state->editingCell())
        return false;
    const JSONObject props = state->node().props;
    const Extent size = extent(props);
    const qint64 n = std::max<qint64>(size.columns, 1);
    const qint64 total = n * size.rows;
    const Cell cursor = *state->editingCell();
    if (!size.contains(cursor))
        return true; // a cursor left outside by a shrunk table stays put
    // Cells are numbered row by row. With 3 columns, cell (1,2) is 5, and Tab leads to 6, which is
    // (2,0).
    qint64 position = cursor.row * n + cursor.column + (backward ? -1 : 1);
    if (position < 0)
        return true;
    const QList<Merge> merges = TableMetrics::merges(props);
    const auto hidden = [&](qint64 p) { return TableMetrics::isHidden(p / n, p % n, merges); };
    if (backward) {
        // Cells hidden under a block are skipped. The search stops at 0 at the latest, which is a
        // visible cell because a block covering it also starts there.
        while (position >= 1 && hidden(position))
            --position;
    } else {
        while (position < total && hidden(position))
            ++position;
        // Past the last visible cell: a new row, so the cursor never leaves the table.
        if (position >= total) {
            // The draft is written before the row is added, so that the new row is built on a
            // table that already holds the typed text.
            commitAndClear(model, *state, id);
            applyRowChange(model, id, QStringLiteral("行を足す"),
                           [](const JSONObject& p) { return TableMetrics::addingRow(p, std::nullopt); });
            // Dividing `total` by the column count gives the first cell of the row just added: 3
            // columns and 2 rows make 6, so (2,0). If no row was added, tableMove finds that cell
            // outside the table and leaves the cursor alone.
            position = total;
        }
    }
    tableMove(model, id, Cell{position / n, position % n});
    return true;
}

bool tableReturn(BoardModel& model, const QUuid& id)
{
    NodeState* state = tableState(model, id);
    const BoardNode* node = boardTable(model, id);
    if (!state || !node || !state->editingCell())
        return false;
    const Cell cursor = *state->editingCell();
    const TableMetrics::Rows cells = TableMetrics::cells(node->props);
    const Extent size = extent(node->props);
    // Outside the cells there is no stored text to read: it counts as empty.
    QString current;
    // Text still being typed counts before the stored text, so a cell filled a moment ago is not
    // taken for empty.
    if (state->draft())
        current = *state->draft();
    else if (size.contains(cursor))
        current = cells.at(cursor.row).at(cursor.column);
    current = trimmed(current);

    // Above the last row Return only moves down within the column, and tableMove commits the draft
    // on the way.
    if (cursor.row != size.rows - 1) {
        tableMove(model, id, Cell{TableMetrics::saturatingAdd(cursor.row, 1), cursor.column});
        return true;
    }
    // Return in a blank cell of the last row leaves the table: editing ends and the table as a
    // whole becomes the selection.
    if (current.isEmpty()) {
        const QStringList& row = cells.at(cursor.row);
        const bool rowEmpty =
            std::all_of(row.cbegin(), row.cend(), [](const QString& text) { return trimmed(text).isEmpty(); });
        if (model.interaction() && model.interaction()->editingID() == id) {
            // Committed while editing still runs, because the draft and its cursor belong to the
            // editing state that endEditing closes.
            commitTableDraft(model, id, true);
            model.interaction()->endEditing();
        }
        // The last remaining row is kept even when it is empty.
        if (rowEmpty && size.rows >= 2) {
            applyRowChange(model, id, QStringLiteral("空の行を消す"),
                           [r = cursor.row](const JSONObject& p) { return TableMetrics::removingRow(p, r); });
        }
        model.select(QList<QUuid>{id});
        return true;
    }
    // Same order as in tableTab: write the text, add the row, then move into it.
    commitAndClear(model, *state, id);
    applyRowChange(model, id, QStringLiteral("行を足す"),
                   [](const JSONObject& p) { return TableMetrics::addingRow(p, std::nullopt); });
    tableMove(model, id, Cell{cursor.row + 1, cursor.column});
    return true;
}

void selectTableLine(BoardModel& model, const QUuid& id, std::optional<qint64> row, std::optional<qint64> column,
                     bool extend)
{
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    const Extent size = extent(node->props);
    const qint64 lastRowIndex = size.rows - 1;
    const qint64 lastColumnIndex = std::max<qint64>(size.columns - 1, 0);
    // A row or column outside the table is refused before the selection is touched.
    if ((row && (*row < 0 || *row > lastRowIndex)) || (column && (*column < 0 || *column > lastColumnIndex)))
        return;
    const Cell start{row.value_or(0), column.value_or(0)};
    const Cell end{row.value_or(lastRowIndex), column.value_or(lastColumnIndex)};
    model.select(QList<QUuid>{id});
    NodeState* state = tableState(model, id);
    if ((!state || !state->isEditing()) && model.interaction())
        model.interaction()->beginEditing(id, start);
    // Looked up again because there may have been no state until editing began.
    state = tableState(model, id);
    if (!state)
        return;
    const auto moveTo = [&](Cell cell) {
        // tableMove commits the draft and clears the range, so it is skipped when the cursor is
        // already there and a draft in that cell goes on.
        if (state->editingCell() != cell)
            tableMove(model, id, cell);
    };
    if (extend && (state->cellRange() || state->editingCell())) {
        // Extending joins the new line to what is marked and cannot shrink it. With columns 1 to 2
        // marked, column 4 gives 1 to 4 and column 0 gives 0 to 2, over all rows.
        const CellRange current = state->cellRange().value_or(CellRange(*state->editingCell()));
        CellRange range;
        if (!row) {
            range = CellRange(Cell{0, std::min(*column, current.left())},
                              Cell{lastRowIndex, std::max(current.right(), *column)});
        } else {
            range = CellRange(Cell{std::min(*row, current.top()), 0},
                              Cell{std::max(current.bottom(), *row), lastColumnIndex});
        }
        // The range is set after the move, since tableMove would clear it.
        moveTo(range.anchor);
        state->setCellRange(range);
        return;
    }
    moveTo(start);
    // A single row runs from its first to its last column, a single column from its first to its
    // last row.
    state->setCellRange(CellRange(start, end));
}

void shiftTableSelection(BoardModel& model, const QUuid& id, qint64 rows, qint64 columns)
{
    NodeState* state = tableState(model, id);
    if (!state)
        return;
    // Nothing is clamped, snapped or committed here, so the result can lie outside the table;
    // tableMove, tableTab and tableRangeRect test for that themselves.
    const auto shifted = [&](Cell cell) {
        return Cell{TableMetrics::saturatingAdd(cell.row, rows), TableMetrics::saturatingAdd(cell.column, columns)};
    };
    if (const auto cursor = state->editingCell())
        state->setEditingCell(shifted(*cursor));
    if (const auto range = state->cellRange())
        state->setCellRange(CellRange(shifted(range->anchor), shifted(range->focus)));
}

// Without `final` the text is written but the drafts stay, so typing goes on; with it the preview
// frame and both drafts are dropped as well.
void commitTableDraft(BoardModel& model, const QUuid& id, bool final)
{
    NodeState* state = tableState(model, id);
    if (!state || !state->draft())
        return;
    const BoardNode* node = boardTable(model, id);
    if (!node)
        return;
    if (final)
        state->setPreviewFrame(std::nullopt);
    const QString draft = *state->draft();
    const auto cell = state->editingCell();
    // With the cursor missing or outside the table nothing is written, yet a final commit still
    // drops the drafts below.
    if (cell && extent(node->props).contains(*cell)) {
        const JSONObject& props = node->props;
        const QString stored = TableMetrics::cells(props).at(cell->row).at(cell->column);
        std::optional<JSONObject> patch;
        const auto& rich = state->richDraft();
        QString joined;
        if (rich) {
            for (const TextRun& run : *rich)
                joined += run.text;
        }
        // The styled runs count only while their joined text equals the plain draft. Runs "ab" and
        // "c" fit the draft "abc"; once the draft reads "abcd" they are out of date and the plain
        // text is stored instead.
        if (rich && joined == draft) {
            // A cell without runs is taken as one unstyled run of its stored text, so that leaving
            // it untouched does not look like a change.
            QList<TextRun> current = TableMetrics::cellRuns(cell->row, cell->column, props)
                                         .value_or(QList<TextRun>{TextRun{stored, TextFace()}});
            // Normalized on both sides, so that the same text and styles split into different runs
            // do not count as an edit.
            if (TextRun::normalized(*rich) != TextRun::normalized(current)) {
                JSONObject next = TableMetrics::settingRuns(props, cell->row, cell->column, *rich);
                // When no runs are left the key is sent as null, because a key merely absent from
                // the patch would leave the old runs in place.
                if (!next.contains(u"runs"))
                    next.insert(QStringLiteral("runs"), JSONValue());
                patch = next;
            }
        } else if (stored != draft) {
            TableMetrics::Rows cells = TableMetrics::cells(props);
            cells[cell->row][cell->column] = draft;
            JSONObject next = props;
            next.insert(QStringLiteral("cells"), TableMetrics::encode(cells));
            patch = next;
        }
        if (patch)
            (void)model.act({BoardCommand::update(id, *patch)}, QStringLiteral("表を書く"));
    }
    if (final) {
        // Fetched again, since acting on the model can have removed the state.
        if (NodeState* after = tableState(model, id)) {
            after->setDraft(std::nullopt);
            after->setRichDraft(std::nullopt);
        }
    }
}

} // namespace wexly
