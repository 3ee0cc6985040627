// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "entity/EntityColumn.h"

#include <QtCore/QList>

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

} // namespace EntityMetrics

} // namespace wexly
