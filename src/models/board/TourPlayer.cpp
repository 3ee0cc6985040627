// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/TourPlayer.h"

#include "board/BoardModel.h"

namespace wexly {

TourPlayer::TourPlayer() = default;

TourPlayer::~TourPlayer() = default;

BoardModel* TourPlayer::board() const { return m_board.data(); }

void TourPlayer::setBoard(BoardModel* board) { m_board = board; }

} // namespace wexly
