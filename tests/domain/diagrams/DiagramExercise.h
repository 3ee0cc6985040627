// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every diagram question asked of every node of a board, and every diagram edit built from
// points of the board and applied: each edit applies whole and undoes in one step, or is
// refused and leaves the board as it was. Shared by the fixture tests and the fuzz target.

#include "../edit/EditTestSupport.h"

#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramDrops.h"
#include "domain/diagrams/DiagramPlans.h"
#include "domain/diagrams/DiagramQueries.h"

#include <QtCore/QStringList>

namespace wexly::diagram_exercise {

// Applies one batch; the broken rule, or empty.
inline QString check(const Board& board, const QList<BoardCommand>& commands, const QString& summary)
{
    Board applied = board;
    const auto result = applied.apply(commands, edit_test::person, summary);
    if (!result)
        return applied == board ? QString() : QStringLiteral("a refused edit changed the board: ") + summary;
    if (result->summary != summary)
        return QStringLiteral("summary differs: ") + summary;
    // An activity keeps one state per id, so a board holding a repeated node or edge id
    // (files may) cannot be undone exactly; that belongs to the edit path, not to these edits.
    IdSet nodeIDs, edgeIDs;
    for (const BoardNode& n : board.nodes)
        nodeIDs.insert(n.id);
    for (const BoardEdge& e : board.edges)
        edgeIDs.insert(e.id);
    if (nodeIDs.size() != board.nodes.size() || edgeIDs.size() != board.edges.size())
        return {};
    Board undone = applied;
    undone.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
    if (!edit_test::sameContentByID(undone, board))
        return QStringLiteral("undo did not restore: ") + summary;
    return {};
}

inline QString checkPlan(const Board& board, const std::optional<DiagramPlan>& plan)
{
    if (!plan)
        return {};
    QString broken = check(board, plan->commands, plan->summary);
    if (broken.isEmpty() && plan->followingEdge) {
        Board applied = board;
        if (applied.apply(plan->commands, edit_test::person, plan->summary))
            broken = check(applied, {BoardCommand::connect(*plan->followingEdge)}, QStringLiteral("つなぐ"));
    }
    return broken;
}

// The first broken rule over the whole board, or empty.
inline QString exercise(const Board& board)
{
    const PlanContext ctx{edit_test::person, Date{800001000}, {}};
    const QList<BoardMode> modes{BoardMode::flowchart, BoardMode::swimlane, BoardMode::tree, BoardMode::timeline,
                                 BoardMode::er};
    const QList<EdgeSide> sides{EdgeSide::top, EdgeSide::right, EdgeSide::bottom, EdgeSide::left};
    for (const BoardNode& node : board.nodes) {
        const QUuid id = node.id;
        const Point centre = node.frame.center();
        const Rect inner = innerRect(node);
        QList<std::optional<DiagramPlan>> plans;
        // Questions: they only have to end.
        (void)diagramMode(board, id);
        (void)isInDiagram(board, id);
        (void)modeHandlesKeys(board, id);
        (void)laneCell(board, id);
        (void)modeFrame(board, id);
        (void)quickAddSides(board, id);
        for (BoardMode m : modes)
            (void)diagramDirection(board, id, m);
        if (node.kind == NodeKind::frame) {
            (void)laneBands(board, node);
            (void)laneCellRects(board, node);
            (void)timelineColumns(board, node);
            (void)firstItemLabel(board, node);
            (void)laneCell(board, node, centre, {id});
            for (Point p : {centre, inner.origin, Point{inner.minX() + 5, inner.minY() + 5}}) {
                if (const auto hit = headerHit(board, node, p)) {
                    plans.append(renameHeader(board, ctx, *hit, hit->name + QStringLiteral(" 改")));
                    plans.append(renameHeader(board, ctx, *hit, QStringLiteral("  ")));
                }
            }
            const auto cells = laneCellRects(board, node);
            plans.append(addLaneItem(board, ctx, id, cells.isEmpty() ? LaneCell{} : cells.first().cell, std::nullopt));
            plans.append(addTimelineItem(board, ctx, id, QStringLiteral("時点 1")));
            plans.append(addTimePoint(board, ctx, id));
            plans.append(renameLaneBand(board, ctx, QStringLiteral("lanes"), id, QStringLiteral("担当 A"), QStringLiteral("営業")));
            plans.append(addFirstItem(board, ctx, id));
            plans.append(addByDoubleClick(board, ctx, id, centre));
            plans.append(addLaneBand(board, ctx, QStringLiteral("lanes"), id));
            plans.append(addLaneBand(board, ctx, QStringLiteral("steps"), id));
        }
        for (const char* field : {"lane", "step", "when"})
            plans.append(setModeField(board, ctx, QString::fromLatin1(field), id, QStringLiteral("新")));
        for (BoardMode m : modes) {
            plans.append(addMode(board, ctx, m, centre));
            plans.append(addMode(board, ctx, m, node.frame));
        }
        plans.append(addFlowStep(board, ctx, id, std::nullopt));
        for (EdgeSide side : sides) {
            plans.append(addFlowStep(board, ctx, id, side));
            plans.append(quickAdd(board, ctx, id, side));
        }
        plans.append(addTreeNode(board, ctx, id, true));
        plans.append(addTreeNode(board, ctx, id, false));
        plans.append(addTimelineItemFrom(board, ctx, id, true));
        plans.append(addTimelineItemFrom(board, ctx, id, false));
        plans.append(modeTab(board, ctx, id));
        plans.append(modeReturn(board, ctx, id));
        for (const auto& plan : plans) {
            const QString broken = checkPlan(board, plan);
            if (!broken.isEmpty())
                return broken;
        }
        // Drops over every other node's centre, and the deletion of this node.
        for (const BoardNode& other : board.nodes) {
            for (double scale : {1.0, 0.01}) {
                if (const auto drop = diagramDrop(board, other.frame.center(), {id}, scale)) {
                    (void)modeDropLabel(board, *drop);
                    const QString broken =
                        check(board, modeDropCommands(board, ctx, *drop, {id}), QStringLiteral("動かす"));
                    if (!broken.isEmpty())
                        return broken;
                }
            }
        }
        QList<BoardCommand> deletion = modeDeletionRepairs(board, ctx, {id});
        deletion.append(BoardCommand::delete_({id}));
        const QString broken = check(board, deletion, QStringLiteral("消す"));
        if (!broken.isEmpty())
            return broken;
        (void)flowDetach(board, ctx, id, {});
    }
    return {};
}

} // namespace wexly::diagram_exercise
