// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Charts drawn from a table: making one beside a table, and the chart controls' setters.
// Each call is its own step of the person's history.

#include "domain/chart/ChartData.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// A chart of the table's default columns in the nearest free spot right of it, selected;
// none (with a notice when the table has no numeric column) otherwise.
std::optional<QUuid> addChart(BoardModel& model, const QUuid& tableID);
void setChart(BoardModel& model, const QUuid& chartID, ChartData::Kind kind);
void setChart(BoardModel& model, const QUuid& chartID, ChartData::Aggregate aggregate);
// The label column.
void setChart(BoardModel& model, const QUuid& chartID, qint64 label);
// Adds a column to the plotted ones or takes it out; the last one stays.
void toggleChartValue(BoardModel& model, const QUuid& chartID, qint64 column);

} // namespace wexly
