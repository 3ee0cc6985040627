// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a dragged item lands in a diagram, the hint shown for it and the commands that
// carry it out; and the edges that keep flowcharts and trees whole when items leave them.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramPlans.h"
#include "domain/diagrams/DiagramQueries.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace wexly {

struct ModeDrop {
    struct Lane {
        QUuid frame;
        LaneCell cell;
        friend bool operator==(const Lane&, const Lane&) = default;
    };
    struct TimePoint {
        QUuid frame;
        QString when;
        friend bool operator==(const TimePoint&, const TimePoint&) = default;
    };
    struct TreeParent {
        QUuid parent;
        friend bool operator==(const TreeParent&, const TreeParent&) = default;
    };
    struct FlowInsert {
        QUuid edge;
        friend bool operator==(const FlowInsert&, const FlowInsert&) = default;
    };

    std::variant<Lane, TimePoint, TreeParent, FlowInsert> value;

    static ModeDrop lane(const QUuid& frame, LaneCell cell) { return {Lane{frame, std::move(cell)}}; }
    static ModeDrop point(const QUuid& frame, QString when) { return {TimePoint{frame, std::move(when)}}; }
    static ModeDrop treeParent(const QUuid& parent) { return {TreeParent{parent}}; }
    static ModeDrop flowInsert(const QUuid& edge) { return {FlowInsert{edge}}; }

    // The band frame of a lane or point target.
    std::optional<QUuid> frame() const;
    // Whether the canvas previews the band frame's new arrangement for this target.
    bool previewsArrangement() const;

    friend bool operator==(const ModeDrop&, const ModeDrop&) = default;
};

// A tree-parent or flow-insertion target for one dragged item at a board point; `scale`
// is the canvas scale, which turns the pointer tolerance into board points.
std::optional<ModeDrop> diagramDrop(const Board& board, Point at, const IdSet& moving, double scale);
QString modeDropLabel(const Board& board, const ModeDrop& drop);
QList<BoardCommand> modeDropCommands(const Board& board, const PlanContext& ctx, const ModeDrop& drop,
                                     const QList<QUuid>& moving);
// Takes an item out of its flow chain, joining its neighbours, leaving the kept edges alone.
QList<BoardCommand> flowDetach(const Board& board, const PlanContext& ctx, const QUuid& id,
                               const IdSet& keeping);
// The connect commands that keep flowcharts and trees joined once the nodes are removed;
// read from the board before the removal.
QList<BoardCommand> modeDeletionRepairs(const Board& board, const PlanContext& ctx, const QList<QUuid>& ids);

} // namespace wexly
