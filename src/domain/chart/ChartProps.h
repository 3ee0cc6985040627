// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a chart node's props say: the table it reads, its kind and aggregate, and the columns
// it labels and plots. Every form an agent may write is read; nothing here fails.

#include "domain/chart/ChartData.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
struct BoardNode;

// The "table" prop when it is exactly a hyphenated UUID (any case).
std::optional<QUuid> chartTable(const BoardNode& chart);
// The id above; else a text of at least 6 characters names the first table, in board order,
// whose upper-case id begins with it.
std::optional<QUuid> chartTable(const BoardNode& chart, const Board& board);
// "bar" for anything but the four kind names.
ChartData::Kind chartKind(const BoardNode& chart);
// "sum" for anything but the five aggregate names.
ChartData::Aggregate chartAggregate(const BoardNode& chart);
// The "label" prop as a number or decimal text cut toward zero; else the table's default.
qint64 chartLabel(const BoardNode& chart, const JSONObject& tableProps);
// The "values" prop: an array of numbers or decimal texts, a non-empty text of signed integers
// split at commas, or one number; fractions cut toward zero, numbers beyond 64 bits dropped.
// An array or a non-empty text decides even when nothing usable is left; otherwise the
// table's default value columns.
QList<qint64> chartValues(const BoardNode& chart, const JSONObject& tableProps);
// The same as stored in the chart alone; nothing where the table's defaults apply.
std::optional<qint64> storedChartLabel(const BoardNode& chart);
std::optional<QList<qint64>> storedChartValues(const BoardNode& chart);

} // namespace wexly
