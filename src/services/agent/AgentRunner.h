// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/session/ChatTurn.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

namespace wexly {

struct Board;

// The driver of one session's agent loop. Here: its conversation upkeep, pure functions of
// their arguments (spent() reads the shared usage ledger).
class AgentRunner {
public:
    // The conversation's size in tokens: its turns' request JSON at 3 bytes a token, pictures
    // at width × height ÷ 750 tokens each (by their data when the PNG head does not read).
    static qint64 estimatedTokens(const QList<ChatTurn>& turns);
    // The same turns with the old tool results shortened and their pictures dropped; the last
    // `keepingLast` turns and every assistant turn stay whole.
    static QList<ChatTurn> compacted(const QList<ChatTurn>& turns, qsizetype keepingLast);
    // The turns as they are saved: no picture data.
    static QList<ChatTurn> storableTurns(const QList<ChatTurn>& turns);
    // The turns without trailing assistant turns whose tool calls have no results.
    static QList<ChatTurn> resumableTurns(const QList<ChatTurn>& turns);
    // US dollars of the chat requests recorded at or after `since` (main thread).
    static double spent(const Date& since);
    // The line about the open board that starts every request.
    static QString stateNote(const Board& board, const QList<QUuid>& selection);

    // The tokens of one picture from its PNG head; nothing when the head does not read.
    static std::optional<qint64> pictureTokens(const QString& base64PNG);

    // Seam(comment tools): no comment waits for the AI until the comment tools arrive.
    static QString awaitingCommentsText(const Board& board);
};

} // namespace wexly
