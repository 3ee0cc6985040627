// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drawing lines between nodes, naming them, and growing the board from a node's quick-add
// handles: a new node (or preset) beside it on one side, joined to it in one step.

#include "domain/board/BoardNode.h"
#include "domain/core/EdgeSide.h"
#include "domain/core/Geometry.h"
#include "domain/presets/Preset.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
struct DiagramPlan;

// Carries out a diagram plan, then selects and opens what it names; the item it gives, or
// none when refused.
std::optional<QUuid> applyPlan(BoardModel& model, const DiagramPlan& plan);

// A new flow line; an existing line in the same direction is selected instead.
void connect(BoardModel& model, const QUuid& from, const QUuid& to, std::optional<EdgeSide> fromSide = std::nullopt);
void setEdgeLabel(BoardModel& model, const QUuid& edgeID, const QString& label);
// A free spot of the size beside the node: a first guess slid past what is in the way,
// at most 40 times (never past the node's own frames).
Rect adjacentRect(const BoardModel& model, const BoardNode& node, EdgeSide side, Size size, double gap);
// The diagram's own growth inside diagrams, else a node like the source (or a new copy
// of its preset) beside it, joined by a line, selected and opened for editing.
std::optional<QUuid> addNextNode(BoardModel& model, const QUuid& from, EdgeSide side, double gap);
std::optional<QUuid> addNextPreset(BoardModel& model, const Preset& preset, const BoardNode& source, EdgeSide side,
                                   double gap);

} // namespace wexly
