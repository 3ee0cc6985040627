// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cell cursor and the selected cell range of a table node, kept in its view state:
// moving, extending, Tab and Return in the cell editor, whole-line selection and the
// queries of the format bar and the key handling. Every function does nothing (or answers
// nothing, false) for an id without a view state or a node that is not a table; cells
// outside the table are never stored. Main thread only.

#include "domain/content/TextFace.h"
#include "domain/core/Geometry.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The selected range: the stored one, else the cursor's merged block or cell.
std::optional<TableMetrics::CellRange> tableRange(BoardModel& model, const QUuid& id);
// The range in board coordinates; nothing when it reaches past the measured lines.
std::optional<Rect> tableRangeRect(BoardModel& model, const QUuid& id);
// Whether a merged block of the table touches the range.
bool tableRangeHasMerge(BoardModel& model, const QUuid& id);
// The table alone is selected, its editor is closed and it has a cursor.
bool isSelectingCells(BoardModel& model, const QUuid& id);
// The text face at the cursor, the most specific setting winning.
std::optional<TextFace> tableFace(BoardModel& model, const QUuid& id);

// In the open editor: commits the draft, drops the range and puts the cursor on the cell
// (on the top-left cell of a block that covers it).
void tableMove(BoardModel& model, const QUuid& id, TableMetrics::Cell cell);
// Shift-press: commits the draft and selects from the cursor to the cell, grown over
// merged blocks; a single cell stores no range.
void extendTableRange(BoardModel& model, const QUuid& id, TableMetrics::Cell cell);
// Dragging across cells: as extendTableRange, keeping the draft.
void setTableRangeFocus(BoardModel& model, const QUuid& id, TableMetrics::Cell cell);
// Arrow keys and Tab while cells are selected; `extend` moves the range's moving end.
void stepTableCell(BoardModel& model, const QUuid& id, qint64 rows, qint64 columns, bool extend);
// Tab and shift-Tab in the open editor; whether the key was used. Tab after the last
// visible cell adds a row and goes to its first cell.
bool tableTab(BoardModel& model, const QUuid& id, bool backward);
// Return in the open editor; whether the key was used. In the last row it adds a row, or
// closes the editor (removing the row when the whole row is blank).
bool tableReturn(BoardModel& model, const QUuid& id);
// A row handle (row given) or a column handle (column given): selects the whole line,
// or with `extend` the lines from the current range to it.
void selectTableLine(BoardModel& model, const QUuid& id, std::optional<qint64> row, std::optional<qint64> column,
                     bool extend);
// Moves the cursor and the stored range with lines that moved; nothing is clamped.
void shiftTableSelection(BoardModel& model, const QUuid& id, qint64 rows, qint64 columns);

// Writes the text (or styled runs) typed into the cursor's cell as one activity "表を書く"
// when it differs from the stored cell; `final` also clears the draft, the styled draft
// and the preview frame. The table case of the draft commit.
void commitTableDraft(BoardModel& model, const QUuid& id, bool final);

} // namespace wexly
