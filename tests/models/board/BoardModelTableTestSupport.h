// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board holding one table (id 1) and a note (id 2), with the table written as text:
// rows split by "/", cells by ",".

#include "BoardModelTestSupport.h"

#include "domain/table/TableMetrics.h"
#include "models/board/NodeState.h"

#include <QtCore/QStringList>

namespace wexly::model_test {

using TableMetrics::Cell;
using TableMetrics::CellRange;

inline JSONObject gridProps(const QString& grid, JSONObject extra = {})
{
    TableMetrics::Rows rows;
    for (const QString& row : grid.split(QLatin1Char('/')))
        rows.append(row.split(QLatin1Char(',')));
    extra.insert(QStringLiteral("cells"), TableMetrics::encode(rows));
    return extra;
}

inline JSONValue mergesJSON(std::initializer_list<TableMetrics::Merge> merges)
{
    return TableMetrics::encode(QList<TableMetrics::Merge>(merges));
}

inline std::unique_ptr<BoardModel> tableModel(const QString& grid, JSONObject extra = {})
{
    return makeModel(board({node(1, NodeKind::table, {}, {0, 0, 300, 120}, gridProps(grid, std::move(extra))),
                            node(2, NodeKind::note, {}, {500, 0, 120, 96})}));
}

inline const BoardNode& tableOf(const BoardModel& model) { return *model.board().node(id(1)); }

// The stored texts in the same form.
inline QString gridOf(const BoardModel& model)
{
    QStringList rows;
    for (const QStringList& row : TableMetrics::cells(tableOf(model).props))
        rows.append(row.join(QLatin1Char(',')));
    return rows.join(QLatin1Char('/'));
}

inline NodeState& tableState(const BoardModel& model) { return *model.state(id(1)); }

} // namespace wexly::model_test
