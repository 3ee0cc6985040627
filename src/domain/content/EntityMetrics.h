// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"
#include "domain/entity/EntityColumn.h"

#include <QtCore/QList>

#include <optional>

namespace wexly {

class JSONObject;
class JSONValue;

// Reading and writing an entity node's "columns" prop, and the size of an entity box: a
// title band over one row per column.
namespace EntityMetrics {

inline constexpr double titleHeight = 36;
inline constexpr double rowHeight = 26;
inline constexpr double bottomMargin = 6;
inline constexpr double minimumWidth = 200;
inline constexpr double maximumWidth = 420;

// The readable columns in order; nothing when "columns" is missing or no array.
QList<EntityColumn> columns(const JSONObject& props);
JSONValue encode(const QList<EntityColumn>& columns);
// "columns", whatever it held, rewritten as an array of column objects.
JSONObject normalized(const JSONObject& props);

// The title band, the rows (at least one) and the margin below them.
double height(qsizetype rows);
// The widest of the title and the rows held to 200...420, by the height of the columns.
// Texts wider than that are not wrapped; the box just stops growing.
Size size(const JSONObject& props);

// The band of the row at an index: the frame's left edge and width, 26 high.
Rect rowRect(qsizetype index, const Rect& frame);
// The row under a vertical position; nothing in the title band, below the last row or at
// a position that is no finite number.
std::optional<qsizetype> row(double y, const Rect& frame, qsizetype rowCount);
// Where an edge meets the node: the middle of the first row with exactly that column name,
// else the middle of the title band.
double anchorY(const std::optional<QString>& column, const JSONObject& props, const Rect& frame);

} // namespace EntityMetrics

} // namespace wexly
