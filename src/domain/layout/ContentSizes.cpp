// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/ContentSizes.h"

#include "domain/content/AskSizes.h"
#include "domain/content/EntityMetrics.h"
#include "domain/table/TableSizing.h"

namespace wexly::ContentSizes {

// Passes each size question on to the metrics of the table, entity box or ask card and returns the
// answer unchanged, except that tableSize first lets a current deferral hold a table back.
std::optional<Size> tableSize(const JSONObject& props)
{
    // Asked before any measuring, so that a deferred table costs none here. Without a current
    // deferral the table is measured at once.
    if (TableMetrics::DeferredMeasures* deferral = TableMetrics::DeferredMeasures::current();
        deferral && deferral->defers(props))
        return std::nullopt;
    return TableMetrics::size(props);
}

std::optional<QList<double>> tableWidths(double total, const JSONObject& props)
{
    return TableMetrics::widths(total, props);
}

std::optional<double> tableRowHeight(double height, const JSONObject& props)
{
    return TableMetrics::rowHeight(height, props);
}

std::optional<Size> entitySize(const JSONObject& props) { return EntityMetrics::size(props); }

std::optional<double> questionHeight(const JSONObject& props, double width)
{
    return Asks::questionHeight(props, width);
}

std::optional<double> actionHeight(const JSONObject& props, double width) { return Asks::actionHeight(props, width); }

} // namespace wexly::ContentSizes
