// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the edit path asks of frame layout, node sizing and comment pins, gathered in one
// place so that the edit path reads the same whichever way these are provided.

#include "board/Board.h"

#include <QtCore/QSet>

namespace wexly::BoardEditLayout {

// Lays out one frame again; the ids of the nodes whose rectangles changed.
QSet<QUuid> relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning);
// Whether the parent's layout dictates the width of the child frame.
bool widthSetByParent(const BoardNode& child, const BoardNode& parent);
// A node about to be created, with the size its content needs; its origin stays.
BoardNode measuredForCreate(const BoardNode& node);
// Moves the pins of threads on nodes to their nodes' frames.
void settleCommentPoints(Board& board);

} // namespace wexly::BoardEditLayout
