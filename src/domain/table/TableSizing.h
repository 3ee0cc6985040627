// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How large a table is and where its cells lie, in the table's own board points (origin at
// its top-left corner). Column widths are fitted to the text unless stored; row heights
// come from the text wrapped at the column widths; merged blocks span columns and rows.
// The measured lists are memoised under the whole props.

#include "domain/core/Geometry.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QList>

#include <optional>

namespace wexly {

namespace TableMetrics {

inline constexpr double minColumnWidth = 72;
inline constexpr double maxFittedColumnWidth = 260;

// The table's point size and the height of one line of its text.
double fontSize(const JSONObject& props);
double line(const JSONObject& props);
// The larger of "rowHeight" and a line plus 16.
double minRowHeight(const JSONObject& props);

// Lets go of every measure kept for the tables measured so far (whole-table sizes and widths,
// and rows): for a caller that measured many tables once, as the repairs of a large board's
// load do, and holds none of them in hand. Later asks measure again.
void releaseKeptMeasures();

// Stored widths when there is one per column, else widths fitted to the text.
QList<double> columnWidths(const JSONObject& props);
// The same, scaled to a frame width that differs from their sum by more than 0.5.
QList<double> columnWidths(const JSONObject& props, std::optional<double> fitting);
QList<double> widths(double scaledTo, const JSONObject& props);
// Column widths scaled to a frame width, as `widths` scales a table's own.
QList<double> scaledWidths(double scaledTo, QList<double> columnWidths);
// The width `size` gives a table with these column widths.
double measuredWidth(const QList<double>& columnWidths);
QList<double> rowHeights(const JSONObject& props, const QList<double>& widths);

Size size(const JSONObject& props);
// The row height that makes the rows fill a frame height.
double rowHeight(double fitting, const JSONObject& props);
// Props with even "widths" and a "rowHeight" for a new frame size.
JSONObject sized(Size size, const JSONObject& props);

// A cell's rectangle (a merge anchored there spans its block); the zero rectangle outside.
Rect rect(qint64 row, qint64 column, const JSONObject& props, std::optional<double> width);
// The cell under a point, a merged block answering with its anchor.
std::optional<Cell> cell(Point at, const JSONObject& props, std::optional<double> width);

} // namespace TableMetrics

} // namespace wexly
