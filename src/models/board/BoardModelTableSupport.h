// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lookups shared by the table editing files.

#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

namespace wexly::table_support {

// The view state of a table node; null without one or for another kind.
inline NodeState* tableState(const BoardModel& model, const QUuid& id)
{
    NodeState* state = model.state(id);
    return state && state->node().kind == NodeKind::table ? state : nullptr;
}

// The stored table node; null when missing or not a table.
inline const BoardNode* boardTable(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node && node->kind == NodeKind::table ? node : nullptr;
}

// The shape of the grid: rows, and the cells of the first row.
struct Extent {
    qint64 rows = 0;
    qint64 columns = 0;
    bool contains(TableMetrics::Cell cell) const
    {
        return cell.row >= 0 && cell.row < rows && cell.column >= 0 && cell.column < columns;
    }
    bool contains(const TableMetrics::CellRange& range) const
    {
        return contains(range.anchor) && contains(range.focus);
    }
};

inline Extent extent(const JSONObject& props)
{
    const TableMetrics::Rows cells = TableMetrics::cells(props);
    return {cells.size(), cells.isEmpty() ? 0 : qint64(cells.first().size())};
}

} // namespace wexly::table_support
