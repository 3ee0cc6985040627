// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pieces the entity operations share.

#include "domain/board/BoardCommand.h"
#include "domain/content/EntityMetrics.h"
#include "models/board/BoardModel.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly::entity_support {

// The node when it exists and is an entity table; null otherwise.
inline const BoardNode* entityNode(const BoardModel& model, const QUuid& id)
{
    const BoardNode* node = model.board().node(id);
    return node && node->kind == NodeKind::entity ? node : nullptr;
}

// The update that rewrites a table's whole column list.
inline BoardCommand columnsUpdate(const QUuid& id, const QList<EntityColumn>& columns)
{
    return BoardCommand::update(id, JSONObject{{QStringLiteral("columns"), EntityMetrics::encode(columns)}});
}

// Where a row index lands in a list of `count` rows.
inline qint64 clampedRow(qint64 row, qint64 count) { return std::min(std::max<qint64>(row, 0), count); }

} // namespace wexly::entity_support
