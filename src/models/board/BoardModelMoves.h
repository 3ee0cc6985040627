// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The end of a drag as one step: new rectangles, new parents for nodes that leave or
// enter frames, a planned arrangement and a drop into a diagram.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramDrops.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The smallest frame of any layout holding the rectangle's centre (the first in board
// order on equal areas), excluded ids skipped.
std::optional<QUuid> containingFreeFrame(const BoardModel& model, const Rect& rect, const IdSet& excluding);

// The one edit a move makes.
struct MoveEdit {
    QList<BoardCommand> commands; // a diagram drop's first
    QString summary;
    bool animated = false;
};

// Moves the nodes by `delta`; a node whose parent moves too follows it. `dropTarget` is an
// explicit new parent; `layoutPlan` the rectangles of an arranged frame's new arrangement
// (also of nodes not dragged); `modeDrop` a drop into a diagram. A drop target that is
// itself moved, or nested in a moved frame, is refused by the edit path and nothing moves.
void commitMove(BoardModel& model, const IdSet& ids, Size delta, const std::optional<QUuid>& dropTarget = std::nullopt,
                const std::optional<IdMap<Rect>>& layoutPlan = std::nullopt,
                const std::optional<ModeDrop>& modeDrop = std::nullopt);
// The edit commitMove applies; none for a click without a real drag.
std::optional<MoveEdit> moveEdit(const BoardModel& model, const IdSet& ids, Size delta,
                                 const std::optional<QUuid>& dropTarget, const std::optional<IdMap<Rect>>& layoutPlan,
                                 const std::optional<ModeDrop>& modeDrop);

// The moved top-level nodes handed to a diagram drop, in ascending order of their id text:
// ids whose node is gone, has no parent, or whose parent is not moved.
QList<QUuid> movedTopLevel(const Board& board, const IdSet& ids);

} // namespace wexly
