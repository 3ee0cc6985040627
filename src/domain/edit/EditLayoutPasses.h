// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame layouts a batch sets off once its commands are applied.

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditSession.h"

#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

namespace wexly::edit {

// Whether any touched node sits in a frame or is one, now or before the batch, or a node an
// updated edge left sits in one: only then do frames need laying out, and only then is the
// whole-board index built.
bool needsLayout(const Board& board, EditSession& session, const IdTable<qsizetype>& positions);
// The three layout passes after the commands: deepest first, widths handed down, growing
// ancestors. Lays out only the frames whose contents may have changed, and their ancestors
// as far as each changes. Adds every node a layout moved to the touched nodes.
void layOutFrames(Board& board, EditSession& session, const Board::Index& index);

// For tests, while it lives: every batch lays out every ancestor of what it touched and
// every frame nested in those, the reach the change-driven passes must match.
class ScopedEveryAncestorLayout {
public:
    ScopedEveryAncestorLayout();
    ~ScopedEveryAncestorLayout();
    ScopedEveryAncestorLayout(const ScopedEveryAncestorLayout&) = delete;
    ScopedEveryAncestorLayout& operator=(const ScopedEveryAncestorLayout&) = delete;

private:
    bool m_previous;
};

} // namespace wexly::edit
