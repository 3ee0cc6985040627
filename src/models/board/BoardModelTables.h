// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The person's edits of table nodes: placing and importing tables, inserting, moving and
// removing lines, clearing, fills, merged blocks, cell looks, widths, heights and the
// header. Each change is one activity of the person; an edit that would change nothing,
// a stale id, a range past the table or a number that is not finite does nothing. The
// operations marked "range" act on tableRange(). Main thread only.

#include "domain/content/TextFace.h"
#include "domain/core/Geometry.h"
#include "domain/csv/CSVImport.h"
#include "domain/json/JSONValue.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

class BoardModel;

// The edit step: commits the open cell editor's draft, runs the transformation on the
// stored props and applies the result as one update, removing the derived keys (merges,
// fills, heights, cell styles, runs) that the result lacks.
void editTable(BoardModel& model, const QUuid& id, const QString& summary,
               const std::function<JSONObject(const JSONObject&)>& transform);

// An empty 3 x 3 table centred on the point, selected, its editor open on the first cell.
std::optional<QUuid> addTable(BoardModel& model, Point at);
// An empty 3 x 3 table filling the rectangle.
std::optional<QUuid> addTable(BoardModel& model, const Rect& in);
// A table read from delimited text, centred on the point and selected; tells in a notice
// how much was read, or that nothing was.
std::optional<QUuid> importTable(BoardModel& model, const QString& text, CSVImport::Delimiter delimiter,
                                 const std::optional<QString>& source, Point at);

void setTableRowHeight(BoardModel& model, const QUuid& id, qint64 row, double height);
void insertTableRow(BoardModel& model, const QUuid& id, bool below);        // range
void insertTableColumn(BoardModel& model, const QUuid& id, bool right);     // range
void moveTableRows(BoardModel& model, const QUuid& id, qint64 step);        // range; one line by the step's sign
void moveTableColumns(BoardModel& model, const QUuid& id, qint64 step);     // range; one line by the step's sign
// Moves lines lower...upper to before index `to` (counted before the move) and selects them.
void moveTableLines(BoardModel& model, const QUuid& id, bool rows, qint64 lower, qint64 upper, qint64 to);
// These discard the text typed into the open editor.
void removeTableRow(BoardModel& model, const QUuid& id);    // range
void removeTableColumn(BoardModel& model, const QUuid& id); // range
// No index appends at the end.
void addTableRow(BoardModel& model, const QUuid& id, std::optional<qint64> at);
void addTableColumn(BoardModel& model, const QUuid& id, std::optional<qint64> at);
void clearTableCells(BoardModel& model, const QUuid& id);                                     // range
void fillTableCells(BoardModel& model, const QUuid& id, const std::optional<QString>& color); // range
void mergeTableCells(BoardModel& model, const QUuid& id);                                     // range
void unmergeTableCells(BoardModel& model, const QUuid& id);                                   // range
void clearTableFormat(BoardModel& model, const QUuid& id);                                    // range
void alignTableCells(BoardModel& model, const QUuid& id, const std::optional<QString>& align,
                     const std::optional<QString>& valign); // range
// Colour "default" and highlight "none" take those off. The open editor's text selection
// takes the face first when it can.
void formatTableText(BoardModel& model, const QUuid& id, const TextFace& face); // range
// The same for a continuous control: edits with the same key less than 3 seconds apart
// join one step.
void formatTableText(BoardModel& model, const QUuid& id, const TextFace& face, const QString& mergeKey); // range
// The tables among the node edited in place and the selection.
void setTableHeader(BoardModel& model, TableMetrics::Header header);
void setTableWidths(BoardModel& model, const QUuid& id, const QList<double>& widths, std::optional<double> originX);

} // namespace wexly
