// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board file's read checks, run on a board value: whether the board, written to its
// file, would read back. The editing model asks this before it writes values back without
// the edit path's checks (a revert can leave a database node without its database).

#include "domain/board/Board.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"

namespace wexly {

// The reader's refusal of the written board, as a board error; a number that cannot be
// written refuses too.
Expected<void, BoardError> checkFileReadable(const Board& board);

} // namespace wexly
