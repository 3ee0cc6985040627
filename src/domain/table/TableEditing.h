// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Edits of a table's props. Each returns new props and never fails: a request that makes
// no sense for the table (a position outside it, deleting every row, merging one cell,
// growing past the size limits) returns the props unchanged. Fills, styles, runs, heights,
// widths and merged blocks follow every change of row or column order.

#include "domain/table/TableMetrics.h"

#include <optional>

namespace wexly {

namespace TableMetrics {

// The largest table an edit grows to; growing beyond it is refused.
qint64 maxRows();
qint64 maxColumns();
qint64 maxCells();

// Count is raised to at least 1; no position appends at the end.
JSONObject insertingRows(const JSONObject& props, std::optional<qint64> at, qint64 count);
JSONObject insertingColumns(const JSONObject& props, std::optional<qint64> at, qint64 count);
JSONObject addingRow(const JSONObject& props, std::optional<qint64> at);
JSONObject addingColumn(const JSONObject& props, std::optional<qint64> at);
// A table always keeps at least one row and one column.
JSONObject deletingRows(const JSONObject& props, qint64 at, qint64 count);
JSONObject deletingColumns(const JSONObject& props, qint64 at, qint64 count);
JSONObject removingRow(const JSONObject& props, qint64 at);
// The row (column) ends up at index `to`.
JSONObject movingRow(const JSONObject& props, qint64 from, qint64 to);
JSONObject movingColumn(const JSONObject& props, qint64 from, qint64 to);
// Writes a block of texts with its top-left at (row, column), growing the table as needed.
JSONObject writing(const JSONObject& props, qint64 row, qint64 column, const Rows& values);
// Fills the cells of the range inside the table; no colour clears them.
JSONObject filling(const JSONObject& props, const CellRange& range, const std::optional<QString>& color);
// Replaces every block the range touches by the range's block.
JSONObject merging(const JSONObject& props, const CellRange& range);
// Removes every block the range touches.
JSONObject unmerging(const JSONObject& props, const CellRange& range);
// Sets a row's stored height (whole points, at least a text line plus 16), or clears it.
JSONObject settingHeight(const JSONObject& props, qint64 row, std::optional<double> height);

} // namespace TableMetrics

} // namespace wexly
