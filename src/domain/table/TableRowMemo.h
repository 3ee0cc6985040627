// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Measured cell texts kept row by row, under everything a measure depends on: the table-wide
// props that set the text faces, and a row's texts, cell styles and runs (the first row
// apart, as it may be the heading). An edit of a large table measures again only the rows it
// changed. Not part of the table interface.

#include "domain/json/JSONValue.h"

#include <memory>

namespace wexly::TableMetrics {

// The measurer's generation: a change of measurer starts a new one, so that values measured
// by the one before are never used again.
JSONValue measurerGeneration();

// Lets go of every kept row: for a caller that has measured many tables once, as the repairs
// of a large board's load do, with none of them in hand.
void releaseKeptRows();

// One measuring of one table: the widths and heights of its cell texts, taken from the kept
// rows where they were measured before. What it measured is kept when it ends.
class RowMeasures {
public:
    explicit RowMeasures(const JSONObject& props);
    ~RowMeasures();

    // textWidth(row, column, props) and textHeight(row, column, props, width) of a cell
    // inside the table.
    double width(qsizetype row, qsizetype column);
    double height(qsizetype row, qsizetype column, double width);

    RowMeasures(const RowMeasures&) = delete;
    RowMeasures& operator=(const RowMeasures&) = delete;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace wexly::TableMetrics
