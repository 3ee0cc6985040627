// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardChecks.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Overloaded.h"

namespace wexly {

// Tries the board's file round trip in memory: the board is written to text, the text is read
// back, and the parsed copy is dropped, since only success or the kind of failure counts.
Expected<void, BoardError> checkFileReadable(const Board& board)
{
    // Written and read by the file code itself, so the checks can never drift apart.
    const std::optional<QByteArray> text = boardFileText(board);
    if (!text)
        return unexpected(BoardError::database(QStringLiteral("保存できない数（無限大または非数）があります")));
    const Expected<Board, BoardReadFailure> read = readBoard(*text);
    if (read)
        return {};
    // The reader fails in one of three ways, folded here into one error type: a decoding error
    // keeps its message and a board error passes through unchanged.
    return unexpected(std::visit(Overloaded{
                                     [](const DecodingError& e) { return BoardError::database(e.message()); },
                                     [](const BoardReadError&) {
                                         return BoardError::database(QStringLiteral("未対応のボード保存形式です"));
                                     },
                                     [](const BoardError& e) { return e; },
                                 },
                                 read.error()));
}

} // namespace wexly
