// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A chart node's card, drawn with our own painter: its title, bars, lines with points, a ring
// of sectors or one big number computed from its table, a value axis of round ticks, category
// labels, a legend and the note of left-out cells; or the placeholder of what is missing.
// Results are kept by the exact props of the table and the chart, within a byte budget.

#include "domain/chart/ChartData.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace wexly {

struct Board;
struct BoardNode;

namespace ChartNodeView {

// The five colours of every chart's scale, in order; later categories reuse them.
QList<QColor> palette();

// ChartData::compute, kept for props seen before.
const ChartData::Result& compute(const JSONObject& tableProps, const JSONObject& chartProps, ChartData::Kind kind,
                                 qint64 label, const QList<qint64>& values, ChartData::Aggregate aggregate);
// How many results are kept, and what they hold, in bytes.
qsizetype memoEntries();
qsizetype memoBytes();
void clearMemo();

// At most five round ticks (1, 2 or 5 × 10^k) spanning the values and zero; all finite.
QList<double> ticks(double low, double high);

// The title shown: the "title" prop, else the series names with the aggregate's label.
QString title(const BoardNode& chart, const ChartData::Result& result, ChartData::Aggregate aggregate);

// Draws the card in the rectangle (board points).
void paint(QPainter& painter, const QRectF& rect, const Board& board, const BoardNode& chart, bool dark);

} // namespace ChartNodeView

} // namespace wexly
