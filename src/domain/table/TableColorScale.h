// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The heat-map colouring of a table's numeric body cells ("colorScale"): the scale value
// and the amount, between 0 and 1, of each numeric body cell.

#include "domain/content/NodeStyle.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>

#include <optional>

namespace wexly {

struct TableColorScale {
    using StyleColor = NodeStyle::StyleColor;
    // One optional amount per cell, shaped like the cell rows.
    using Amounts = QList<QList<std::optional<double>>>;

    StyleColor low;
    StyleColor high;
    std::optional<StyleColor> mid;
    std::optional<double> min;
    std::optional<double> max;

    // Nothing unless an object with readable "low" and "high" colours.
    static std::optional<TableColorScale> fromJSON(const JSONValue* json);
    JSONValue json() const;

    // Paper to accent.
    static const TableColorScale& standard();

    // Nothing when the props hold no readable scale. Header cells and cells that are no
    // numbers have no amount.
    static std::optional<Amounts> amounts(const JSONObject& props);
    // The number a cell text shows ("1,234", "12.5%", "−3"); nothing for other texts.
    static std::optional<double> number(const QString& text);
    static std::optional<double> amount(const std::optional<Amounts>& amounts, qint64 row, qint64 column);

    friend bool operator==(const TableColorScale&, const TableColorScale&) = default;
};

} // namespace wexly
