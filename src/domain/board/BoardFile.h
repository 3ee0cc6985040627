// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board document: one pretty-printed JSON object with sorted keys, optional keys left
// out, dates by the container's rule (whole-second UTC text in board files).

#include "domain/board/Board.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"
#include "domain/json/JSONCoding.h"
#include "domain/json/JSONTextWriter.h"

#include <QtCore/QByteArray>

#include <variant>

namespace wexly {

// A board written by a newer format than this version reads.
enum class BoardReadError { newerFormat };

// Why a board document could not be read: malformed content, a newer format, or a
// database that breaks its own rules.
using BoardReadFailure = std::variant<DecodingError, BoardReadError, BoardError>;

// The file format versions this version reads.
inline constexpr int newestBoardFormat = 4;

Expected<Board, BoardReadFailure> readBoard(const JSONValue& json, DateRule rule = DateRule::iso8601Seconds);
// Text that is no JSON fails with a data-corruption error at the top. The board is decoded
// straight from the parse; a document it does not take is read through a value tree, which
// names what is wrong.
Expected<Board, BoardReadFailure> readBoard(QByteArrayView utf8, DateRule rule = DateRule::iso8601Seconds);
// The same; text with room for the parser's padding after it is read without a copy.
Expected<Board, BoardReadFailure> readBoard(const QByteArray& utf8, DateRule rule = DateRule::iso8601Seconds);
// The same, letting go of the text once it is parsed, so the text and the board being built
// from the parse are not held together, and of the parser's buffers after a large text.
Expected<Board, BoardReadFailure> readBoard(QByteArray&& utf8, DateRule rule = DateRule::iso8601Seconds);

JSONValue encode(const JSONEncoder& e, const Board& board);
// The board file text, written straight from the board; nothing when a non-finite number
// makes it unwritable.
std::optional<QByteArray> boardFileText(const Board& board);
// The same text handed to `sink` a piece of about `piece` bytes at a time, never held whole.
// False when the board is unwritable or the sink refused a piece: what was handed over is
// then no whole document.
bool writeBoardFileText(const Board& board, const JSONTextWriter::Sink& sink, qsizetype piece = qsizetype(1) << 18);
// The same document without white space.
std::optional<QByteArray> compactBoardText(const Board& board);
// That handed over in pieces, as writeBoardFileText hands the board file text.
bool writeCompactBoardText(const Board& board, const JSONTextWriter::Sink& sink, qsizetype piece = qsizetype(1) << 18);

// The same through a JSONValue tree of the whole document: the reference the direct reader
// and writer are checked against.
Expected<Board, BoardReadFailure> readBoardThroughValueTree(QByteArrayView utf8,
                                                           DateRule rule = DateRule::iso8601Seconds);
std::optional<QByteArray> boardFileTextThroughValueTree(const Board& board);

// Whether a node's props nest shallowly enough for the board file (and the activity record,
// which holds them equally deep) to read them back: the JSON reader refuses deeper text.
bool propsFitBoardFile(const JSONObject& props);

bool decode(JSONDecoder& d, const JSONValue& json, Viewport& out);
JSONValue encode(const JSONEncoder& e, const Viewport& viewport);

} // namespace wexly
