// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The person's edits of the board's databases: one list of database edits as one step, and a
// database node placed as a new database or as one more view of an existing one.

#include "domain/board/BoardError.h"
#include "domain/core/Geometry.h"
#include "domain/database/DatabaseEdit.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The edits as one step of the person's history, not animated; the refusal, if any.
std::optional<BoardError> editDatabase(BoardModel& model, const QUuid& databaseID, const QList<DatabaseEdit>& edits,
                                       const QString& summary);

// A 760 × 420 node with its top-left corner at the point, showing a new empty database (no
// source) or the source database; selected alone. Nothing when the source is not on the board
// or the board refuses; a refusal is not reported.
std::optional<QUuid> addDatabase(BoardModel& model, Point at, const std::optional<QUuid>& source = std::nullopt);

} // namespace wexly
