// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handlers of the tools that change the board. Each builds its whole edit first and
// applies it once through the host; a refusal applies nothing.

#include "domain/board/Activity.h"
#include "domain/core/Expected.h"
#include "services/tools/BoardTools.h"

namespace wexly::BoardTools {

// Applies through the host as one activity, animated for agents; a refusal becomes the
// outcome to return, with an error row when `errorRow`.
Expected<Activity, Outcome> applyEdit(BoardToolHost& host, const QList<BoardCommand>& commands, const Author& author,
                                      const QString& summary, std::optional<qint64> expectedVersion, bool errorRow);

Outcome create(const JSONValue& input, BoardToolHost& host, const Author& author);
// Places a project PDF through the host.
Outcome importPDF(const JSONValue& input, BoardToolHost& host, const Author& author);
Outcome deleteNodes(const JSONValue& input, BoardToolHost& host, const Author& author);
Outcome connect(const JSONValue& input, BoardToolHost& host, const Author& author);
Outcome update(const JSONValue& input, BoardToolHost& host, const Author& author);
// Changes one table node by a list of row, column and cell operations.
Outcome editTable(const JSONValue& input, BoardToolHost& host, const Author& author);
Outcome arrangeNodes(const JSONValue& input, BoardToolHost& host, const Author& author);
// set_layout and arrange_frame.
Outcome arrange(const JSONValue& input, BoardToolHost& host, const Author& author);
// The label of a connection in summaries: 「from」→「to」.
QString connectLabel(const QUuid& from, const QUuid& to, const Board& board);

} // namespace wexly::BoardTools
