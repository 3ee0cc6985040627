// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Placing diagrams and adding items to them by double-click, as steps of the person's
// history; entity diagrams go to the entity operations, every other mode to its plan.

#include "domain/board/BoardMode.h"
#include "domain/core/Geometry.h"

#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// A click: a 320 × 160 placement centred on the point.
std::optional<QUuid> addMode(BoardModel& model, BoardMode mode, Point at);
std::optional<QUuid> addMode(BoardModel& model, BoardMode mode, const Rect& in);
// Loose diagrams (flowchart, tree, entity tables); the item opened for editing.
std::optional<QUuid> addDiagram(BoardModel& model, BoardMode mode, const Rect& in);
// What a double-click at the point inside a diagram frame adds; none outside a diagram.
std::optional<QUuid> addByDoubleClick(BoardModel& model, const QUuid& frameID, Point at);

} // namespace wexly
