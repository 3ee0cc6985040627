// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The selection bar's controls of a chart node: its kind, how rows with the same heading
// combine, which table columns give the headings and the values, and the way to its table.
// Everything is read from the node each time they are built.

#include "domain/board/BoardNode.h"
#include "domain/chart/ChartData.h"
#include "ui/design/PopUpMenu.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

class QWidget;

namespace wexly {

class BoardModel;
struct Board;

namespace ChartControls {

ChartData::Kind kind(const BoardNode& chart);
ChartData::Aggregate aggregate(const BoardNode& chart);
// The source table when it is on the board.
const BoardNode* table(const BoardNode& chart, const Board& board);
// The heading column: the "label" prop, else the table's default.
qint64 labelColumn(const BoardNode& chart, const JSONObject& tableProps);

QList<PopUpItem> aggregateItems(BoardModel& board, const BoardNode& chart);
// "見出しの列" with every column, then "値の列" without the heading column.
QList<PopUpItem> columnItems(BoardModel& board, const BoardNode& chart, const BoardNode& table);

// The kind buttons, the aggregate menu and, with a source table, the column menu and "元の表".
QWidget* controls(BoardModel& board, const BoardNode& chart);

} // namespace ChartControls

} // namespace wexly
