// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawing order of a board's nodes as list positions, for callers that need only ids or
// a few nodes of it and should not copy every node (Board::nodesInRenderOrder does).

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>

namespace wexly {

// Frames first, shallower before deeper and in list order at equal depth, then every other
// node in list order.
QList<qsizetype> renderOrderPositions(const Board& board);
// The same with the position of each id's first occurrence already at hand.
QList<qsizetype> renderOrderPositions(const Board& board, const IdMap<qsizetype>& firstPositions);

} // namespace wexly
