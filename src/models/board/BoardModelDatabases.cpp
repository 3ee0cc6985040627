// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelDatabases.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"

#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

namespace {

// Wraps changes to databases and the placing of database nodes into commands for the model's act
// call, which gives back an error when refused. Placing uses an existing database or queues a new
// one, then adds a node that refers to it by id. Both commands travel in one call, so a new
// database and its node form one step.
constexpr double cardWidth = 760;
constexpr double cardHeight = 420;

} // namespace

std::optional<BoardError> editDatabase(BoardModel& model, const QUuid& databaseID, const QList<DatabaseEdit>& edits,
                                       const QString& summary)
{
    return model.act({BoardCommand::editDatabase(databaseID, edits)}, summary, false);
}

std::optional<QUuid> addDatabase(BoardModel& model, Point at, const std::optional<QUuid>& source)
{
    // Checked before anything is built, since NaN or infinity would end up in the node's frame.
    if (!std::isfinite(at.x) || !std::isfinite(at.y))
        return std::nullopt;
    QList<BoardCommand> commands;
    QUuid databaseID;
    if (source) {
        const BoardDatabase* existing = model.board().database(*source);
        if (!existing)
            return std::nullopt;
        databaseID = existing->id;
    } else {
        BoardDatabase database = BoardDatabase::create(QStringLiteral("無題のデータベース"), model.humanAuthor());
        databaseID = database.id;
        // The id is taken before the move, and this command stands ahead of the node that refers
        // to the database.
        commands.append(BoardCommand::createDatabase(std::move(database)));
    }
    BoardNode node;
    node.id = newUuid();
    node.kind = NodeKind::database;
    node.frame = Rect(at.x, at.y, cardWidth, cardHeight);
    // The node stores the id as text, not the data, so several nodes can show one database.
    node.props = JSONObject{{QStringLiteral("database_id"), uuidString(databaseID)},
                            {QStringLiteral("view"), QStringLiteral("table")}};
    node.author = model.humanAuthor();
    node.createdAt = node.updatedAt = Clock::shared().now();
    commands.append(BoardCommand::create(node));
    const QString summary = source ? QStringLiteral("同じデータの別表示を置く") : QStringLiteral("データベースを置く");
    // A value here is an error, so the selection changes only after success.
    if (model.act(commands, summary, false))
        return std::nullopt;
    model.select(QList<QUuid>{node.id});
    return node.id;
}

} // namespace wexly
