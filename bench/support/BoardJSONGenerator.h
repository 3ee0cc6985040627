// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/Board.h"

#include <QtCore/QByteArray>

#include <optional>

namespace wexly::bench {

// A pretty-printed document shaped like a board file (nodes with frames, props with
// Japanese and Latin text, nested styles and tables, edges), about `targetBytes` long.
// The same seed always gives the same bytes.
QByteArray generateBoardJSON(qsizetype targetBytes, unsigned seed = 1);

// A complete board file the board reader accepts, with `nodeCount` nodes of every kind
// (nested frames, notes, tables, shapes, entities, charts, asks, a database node), edges
// with style options, one database and a few comment threads. Deterministic per seed.
QByteArray generateBoardFile(int nodeCount, unsigned seed = 1);

// The board file of `nodeCount` nodes of the first seed, made once per size in a run.
const QByteArray& generatedBoardFile(int nodeCount);
// That file as the board reader reads it; none when the reader refuses it.
std::optional<Board> generatedBoard(int nodeCount);

} // namespace wexly::bench
