// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The agents' side of the board's comment threads: the comment tool's definition and its
// calls, the open threads as the board reading shows them and the text about threads waiting
// for the AI.

#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"
#include "domain/session/ModelRequest.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Author;
struct Board;
class BoardToolHost;
class JSONValue;

namespace BoardTools {
struct Outcome;
}

namespace CommentTools {

ToolDefinition definition();
// One call of the comment tool: reply, resolve, reopen or add. Threads change in place on the
// host's board, outside commands and undo; the host reports each change that took effect.
BoardTools::Outcome execute(const JSONValue& input, BoardToolHost& host, const Author& author);
// The open threads in board order, only those on one of the nodes when a set is given.
JSONArray json(const Board& board, const std::optional<IdSet>& nodeIDs, const std::optional<QUuid>& me);
// Empty when no thread waits for the AI's reply or work.
QString awaitingText(const Board& board);
// Line feeds as blanks, cut to `limit` characters with "…".
QString excerpt(const QString& text, qsizetype limit);

} // namespace CommentTools
} // namespace wexly
