// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The diagram edits as plans: built from a board value, they hold the commands to apply as
// one activity, its summary, and what to select and open for editing once it is accepted.
// A plan that cannot be built is none, and the board stays as it is.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardMode.h"
#include "domain/core/Uuid.h"
#include "domain/diagrams/DiagramQueries.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

// Who edits, when, and where fresh ids come from (random unless a test fixes them).
struct PlanContext {
    Author author;
    Date now;
    std::function<QUuid()> newID;

    QUuid freshID() const { return newID ? newID() : newUuid(); }
};

struct DiagramPlan {
    QList<BoardCommand> commands;
    QString summary;
    bool animated = false;
    std::optional<QUuid> select; // selected alone once accepted
    std::optional<QUuid> edit;   // opened for in-place editing once accepted
    std::optional<QUuid> result; // what the operation gives when accepted
    // Applied as a second activity ("つなぐ") after this one is accepted, and combined with it
    // into one undo step: the flow edge of a swimlane's forward handle.
    std::optional<BoardEdge> followingEdge;
};

std::optional<DiagramPlan> setModeField(const Board& board, const PlanContext& ctx, const QString& field,
                                        const QUuid& id, const QString& value);

std::optional<DiagramPlan> addMode(const Board& board, const PlanContext& ctx, BoardMode mode, Point at);
std::optional<DiagramPlan> addMode(const Board& board, const PlanContext& ctx, BoardMode mode, const Rect& in);
std::optional<DiagramPlan> addDiagram(const Board& board, const PlanContext& ctx, BoardMode mode, const Rect& in);

std::optional<DiagramPlan> addLaneItem(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                       const LaneCell& cell, const std::optional<QUuid>& after);
std::optional<DiagramPlan> addTimelineItem(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                           const QString& when);
std::optional<DiagramPlan> addTimePoint(const Board& board, const PlanContext& ctx, const QUuid& frameID);
std::optional<DiagramPlan> renameHeader(const Board& board, const PlanContext& ctx, const HeaderHit& hit,
                                        const QString& name);
std::optional<DiagramPlan> renameLaneBand(const Board& board, const PlanContext& ctx, const QString& key,
                                          const QUuid& frameID, const QString& oldName, const QString& newName);

std::optional<DiagramPlan> addFirstItem(const Board& board, const PlanContext& ctx, const QUuid& frameID);
std::optional<DiagramPlan> addByDoubleClick(const Board& board, const PlanContext& ctx, const QUuid& frameID,
                                            Point at);

// The next step after a flowchart item, on the side given or the diagram's forward side.
std::optional<DiagramPlan> addFlowStep(const Board& board, const PlanContext& ctx, const QUuid& itemID,
                                       std::optional<EdgeSide> side);
std::optional<DiagramPlan> addTreeNode(const Board& board, const PlanContext& ctx, const QUuid& itemID, bool asChild);
// Another item of a timeline: at the next time point, or at the item's own.
std::optional<DiagramPlan> addTimelineItemFrom(const Board& board, const PlanContext& ctx, const QUuid& itemID,
                                               bool nextPoint);

std::optional<DiagramPlan> modeTab(const Board& board, const PlanContext& ctx, const QUuid& itemID);
std::optional<DiagramPlan> modeReturn(const Board& board, const PlanContext& ctx, const QUuid& itemID);
// A click on a quick-add handle of a diagram item; none when the item has no handle on
// that side or the growth fails (the caller then takes its plain next-node path).
std::optional<DiagramPlan> quickAdd(const Board& board, const PlanContext& ctx, const QUuid& itemID, EdgeSide side);

std::optional<DiagramPlan> addLaneBand(const Board& board, const PlanContext& ctx, const QString& key,
                                       const QUuid& frameID);

// A new edge with only its ends, kind and label.
BoardEdge diagramEdge(const PlanContext& ctx, const QUuid& from, const QUuid& to, EdgeKind kind,
                      std::optional<QString> label = std::nullopt);

} // namespace wexly
