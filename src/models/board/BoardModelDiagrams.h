// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Placing diagrams and adding items to them by double-click, as steps of the person's
// history; entity diagrams go to the entity operations, every other mode to its plan.

#include "domain/board/BoardMode.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramDrops.h"
#include "domain/diagrams/DiagramQueries.h"

#include <QtCore/QString>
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

// Tab and Return on an item of a diagram: the item each adds after it, selected and opened
// for editing as one step; none when nothing was added (an entity diagram, a loose node).
std::optional<QUuid> modeTab(BoardModel& model, const QUuid& from);
std::optional<QUuid> modeReturn(BoardModel& model, const QUuid& from);
// Where nodes moved to a point of a band frame land: the lane cell of a swimlane, the
// nearest time point of a timeline; none for other frames.
std::optional<ModeDrop> modeDrop(const BoardModel& model, const BoardNode& frame, Point at, const IdSet& moving);

// The quick-add steps of band frames and empty diagrams. Each ends in-place editing first
// (its commit may change the board), then applies one step as the person; an added item is
// selected and opened for editing. None when the frame is missing, of another mode, or the
// board refused.
std::optional<QUuid> addLaneItem(BoardModel& model, const QUuid& frameID, const LaneCell& cell,
                                 const std::optional<QUuid>& after = std::nullopt);
std::optional<QUuid> addTimelineItem(BoardModel& model, const QUuid& frameID, const QString& when);
std::optional<QUuid> addFirstItem(BoardModel& model, const QUuid& frameID);
// A new lane ("lanes") or step ("steps") of a swimlane, and a new time point of a timeline.
void addLaneBand(BoardModel& model, const QString& key, const QUuid& frameID);
void addTimePoint(BoardModel& model, const QUuid& frameID);
// Renames a header of a band frame, with the items filed under it; false when nothing
// changed (an empty or unchanged name, a name with "|", a refusal).
bool renameHeader(BoardModel& model, const HeaderHit& hit, const QString& name);

// Sets an item's band prop ("lane", "step" or "when") and, inside a band frame, moves it into
// its new cell with its contents, as one step; nothing for an id that names no node.
void setModeField(BoardModel& model, const QString& field, const QUuid& id, const QString& value);

} // namespace wexly
