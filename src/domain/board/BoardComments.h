// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creating, finding, changing and deleting the comment threads of a board. They change the
// board in place, outside commands and undo; the caller saves the board and refreshes its
// views. Each reports by its result whether anything changed. The moment a message or a
// resolution is written is `now`, so callers with their own clock pass its time.

#include "domain/comments/BoardComment.h"
#include "domain/core/Author.h"
#include "domain/core/Date.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;

// A new thread at a point, on the node when one with that id exists, appended to the
// board; nothing when the text is empty once trimmed or the point is no finite number.
std::optional<BoardComment> addComment(Board& board, const QString& text, const Author& author, Point point,
                                       const std::optional<QUuid>& node, bool asksAI, Date now = Date::now());
// The first thread with the id.
std::optional<BoardComment> comment(const Board& board, const QUuid& id);
// The threads attached to a node, resolved ones included, in list order.
QList<BoardComment> comments(const Board& board, const QUuid& node);
// The threads that are not resolved, in list order.
QList<BoardComment> openComments(const Board& board);
// Appends a message and reopens the thread. A person's reply that asks the AI sets
// asksAI and drops the work note; an agent's reply changes neither.
bool reply(Board& board, const QUuid& thread, const QString& text, const Author& author, bool asksAI,
           Date now = Date::now());
// Sets or removes the work note; the handed-off flag changes only when one is given.
bool setCommentWork(Board& board, const QUuid& thread, const std::optional<QString>& work,
                    std::optional<bool> handedOff);
// Resolves or reopens; false when the thread is already in that state.
bool setResolved(Board& board, const QUuid& thread, bool resolved, const Author& author, Date now = Date::now());
// Puts the pin at a point, on the node when one with that id exists, else on the free
// point with the old anchor kept. False for a point that is no finite number.
bool moveComment(Board& board, const QUuid& thread, Point point, const std::optional<QUuid>& node);
// Removes every thread with the id.
bool deleteComment(Board& board, const QUuid& thread);
// Removes a reply, or the whole thread when the message is its first.
bool deleteMessage(Board& board, const QUuid& message, const QUuid& thread);

} // namespace wexly
