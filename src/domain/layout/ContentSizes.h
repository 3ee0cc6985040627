// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sizes that tables, entity boxes and ask cards need, as relayout and refit ask for
// them. Each answer comes from that content's own metrics; nothing means no metrics are
// available for it (or, while a TableMetrics::DeferredMeasures lives, that a large table is
// left to be measured aside), and the caller keeps the node's size.

#include "domain/core/Geometry.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>

#include <optional>

namespace wexly::ContentSizes {

// The size a table needs: its column widths by its row heights.
std::optional<Size> tableSize(const JSONObject& props);
// The column widths of a table scaled to a total width.
std::optional<QList<double>> tableWidths(double total, const JSONObject& props);
// The row height that fits a table into a height.
std::optional<double> tableRowHeight(double height, const JSONObject& props);
// The size an entity box needs for its title and columns.
std::optional<Size> entitySize(const JSONObject& props);
// The height of a question card at a width.
std::optional<double> questionHeight(const JSONObject& props, double width);
// The height of an action card at a width.
std::optional<double> actionHeight(const JSONObject& props, double width);

} // namespace wexly::ContentSizes
