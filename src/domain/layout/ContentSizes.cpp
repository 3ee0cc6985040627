// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/ContentSizes.h"

#include "table/TableSizing.h"

namespace wexly::ContentSizes {

std::optional<Size> tableSize(const JSONObject& props) { return TableMetrics::size(props); }

std::optional<QList<double>> tableWidths(double total, const JSONObject& props)
{
    return TableMetrics::widths(total, props);
}

std::optional<double> tableRowHeight(double height, const JSONObject& props)
{
    return TableMetrics::rowHeight(height, props);
}

// Entity metrics and ask card heights have no implementation yet: until they do, nodes
// of these kinds keep the size they were given.
std::optional<Size> entitySize(const JSONObject&) { return std::nullopt; }
std::optional<double> questionHeight(const JSONObject&, double) { return std::nullopt; }
std::optional<double> actionHeight(const JSONObject&, double) { return std::nullopt; }

} // namespace wexly::ContentSizes
