// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board document: one pretty-printed JSON object with sorted keys, optional keys left
// out, dates by the container's rule (whole-second UTC text in board files).

#include "board/Board.h"
#include "board/BoardError.h"
#include "core/Expected.h"
#include "json/JSONCoding.h"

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
// Text that is no JSON fails with a data-corruption error at the top.
Expected<Board, BoardReadFailure> readBoard(QByteArrayView utf8, DateRule rule = DateRule::iso8601Seconds);

JSONValue encode(const JSONEncoder& e, const Board& board);
// The board file text; nothing when a non-finite number makes it unwritable.
std::optional<QByteArray> boardFileText(const Board& board);

// Whether a node's props nest shallowly enough for the board file (and the activity record,
// which holds them equally deep) to read them back: the JSON reader refuses deeper text.
bool propsFitBoardFile(const JSONObject& props);

bool decode(JSONDecoder& d, const JSONValue& json, Viewport& out);
JSONValue encode(const JSONEncoder& e, const Viewport& viewport);

} // namespace wexly
