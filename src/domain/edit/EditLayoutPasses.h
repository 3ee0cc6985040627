// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame layouts a batch sets off once its commands are applied.

#include "board/Board.h"
#include "edit/EditSession.h"
#include "core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

namespace wexly::edit {

// Whether any touched node sits in a frame or is one, now or before the batch: only then
// do frames need laying out, and only then is the whole-board index built.
bool needsLayout(const Board& board, const EditSession& session, const IdMap<qsizetype>& positions);
// The three layout passes after the commands: deepest first, widths handed down, growing
// ancestors. Adds every node a layout moved to the touched nodes.
void layOutFrames(Board& board, EditSession& session, const Board::Index& index);

} // namespace wexly::edit
