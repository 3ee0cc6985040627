// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardEdge.h"
#include "domain/board/EdgeStyle.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NoteMetrics.h"
#include "domain/entity/Cardinality.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

Rect toCanvas(const CanvasViewport& viewport, const Rect& frame)
{
    const Point origin = viewport.toScreen(frame.origin);
    return {origin, Size{frame.size.width * viewport.scale, frame.size.height * viewport.scale}};
}

// The shared turning line of orthogonal edges leaving one side of a node, so that siblings
// branch like a tree; none with fewer than two candidates.
std::optional<double> trunk(const BoardModel& board, const BoardEdge& edge, EdgeSide startSide, const Rect& source,
                            const Rect& sourceFrame, const QList<const BoardEdge*>& sameSource)
{
    const CanvasViewport& viewport = board.viewport();
    const bool vertical = isVertical(startSide);
    const Point n = normal(startSide);
    const double outward = vertical ? n.y : n.x;
    const Point s = EdgeRoute::anchor(startSide, source, 0, 0);
    const double start = vertical ? s.y : s.x;
    int count = 0;
    double best = 0;
    for (const BoardEdge* sibling : sameSource) {
        if (sibling->from != edge.from || sibling->routeStyle() != EdgeRouteStyle::orthogonal)
            continue;
        const NodeState* target = board.state(sibling->to);
        if (!target || !board.state(sibling->from))
            continue;
        const Rect targetFrame = target->displayFrame();
        const auto [sa, sb] = EdgeRoute::sides(*sibling, sourceFrame, targetFrame);
        if (sa != startSide || isVertical(sb) != vertical)
            continue;
        const Point e = EdgeRoute::anchor(sb, toCanvas(viewport, targetFrame), 0, 0);
        const double end = vertical ? e.y : e.x;
        const double candidate = (end - start) * outward > 0 ? (start + end) / 2 : start + 24 * outward;
        if (count == 0)
            best = candidate;
        else
            best = outward > 0 ? std::min(best, candidate) : std::max(best, candidate);
        ++count;
    }
    if (count < 2)
        return std::nullopt;
    return best;
}

} // namespace

std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> CanvasInteraction::sides(const BoardEdge& edge) const
{
    const NodeState* from = m_board.state(edge.from);
    const NodeState* to = m_board.state(edge.to);
    if (!from || !to)
        return std::nullopt;
    return EdgeRoute::sides(edge, from->displayFrame(), to->displayFrame());
}

std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge& edge) const
{
    QList<const BoardEdge*> sameSource;
    if (edge.routeStyle() == EdgeRouteStyle::orthogonal) {
        for (const BoardEdge& other : m_board.board().edges) {
            if (other.from == edge.from)
                sameSource.append(&other);
        }
    }
    return route(edge, sameSource);
}

std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge& edge,
                                                  const QList<const BoardEdge*>& sameSource) const
{
    const NodeState* from = m_board.state(edge.from);
    const NodeState* to = m_board.state(edge.to);
    if (!from || !to)
        return std::nullopt;
    const Rect fromFrame = from->displayFrame(), toFrame = to->displayFrame();
    const auto [startSide, endSide] = EdgeRoute::sides(edge, fromFrame, toFrame);
    const CanvasViewport& viewport = m_board.viewport();
    const Rect a = toCanvas(viewport, fromFrame), b = toCanvas(viewport, toFrame);
    const EdgeRouteStyle style = edge.routeStyle();

    std::optional<double> bend;
    if (style == EdgeRouteStyle::orthogonal)
        bend = trunk(m_board, edge, startSide, a, fromFrame, sameSource);

    if (std::optional<EdgeRoute> entity = entityRoute(edge, *from, *to, a, b))
        return entity;

    const Rect ca = ShapeMetrics::connectionRect(from->node(), a, startSide);
    const Rect cb = ShapeMetrics::connectionRect(to->node(), b, endSide);
    const EdgeAnchors::Offsets offsets = m_edgeAnchors.value(edge.id);
    const EdgeArrow arrows = edge.arrows();
    return EdgeRoute::route(ca, cb, style, startSide, endSide, atStart(arrows) ? 3 : 0, atEnd(arrows) ? 3 : 0,
                            offsets.start, offsets.end, bend);
}

std::optional<EdgeRoute> CanvasInteraction::entityRoute(const BoardEdge& edge, const NodeState& a, const NodeState& b,
                                                        const Rect& ra, const Rect& rb) const
{
    using Side = EdgeRoute::Side;
    if (a.node().kind != NodeKind::entity && b.node().kind != NodeKind::entity)
        return std::nullopt;
    const double scale = m_board.viewport().scale;
    Side startSide = Side::right, endSide = Side::right;
    if (!(rb.minX() < ra.maxX() + 24 && rb.maxX() > ra.minX() - 24)) {
        const bool leftToRight = ra.midX() <= rb.midX();
        startSide = leftToRight ? Side::right : Side::left;
        endSide = leftToRight ? Side::left : Side::right;
    }
    if (edge.fromSide)
        startSide = *edge.fromSide;
    if (edge.toSide)
        endSide = *edge.toSide;
    if (isVertical(startSide) || isVertical(endSide))
        return std::nullopt;

    const Board& board = m_board.board();
    // The anchor height of a column in the canvas rectangle of its node.
    const auto anchorY = [](const NodeState& state, const Rect& rect, const std::optional<QString>& column) {
        if (state.node().kind != NodeKind::entity)
            return rect.midY();
        const Rect frame = state.displayFrame();
        double f = EntityMetrics::anchorY(column, state.node().props, frame);
        if (column && state.isEditing() && state.insertingRow() && state.editingRow()) {
            const QList<EntityColumn> columns = EntityMetrics::columns(state.node().props);
            for (qsizetype i = 0; i < columns.size(); ++i) {
                if (columns.at(i).name == *column) {
                    if (i >= *state.editingRow())
                        f += EntityMetrics::rowHeight;
                    break;
                }
            }
        }
        return rect.minY() + (f - frame.minY()) * rect.height() / std::max(frame.height(), 0.01);
    };
    // Relations that meet one row with different end marks fan out about its centre line.
    const auto spread = [&](const QUuid& node, const std::optional<QString>& column) {
        const auto markOf = [&](const BoardEdge& e) {
            const std::optional<Cardinality> end = e.from == node && e.fromColumn == column ? e.fromEnd : e.toEnd;
            return end ? toString(*end) : QString();
        };
        QStringList marks;
        for (const BoardEdge& e : board.edges) {
            if ((e.from == node && e.fromColumn == column) || (e.to == node && e.toColumn == column)) {
                const QString mark = markOf(e);
                if (!marks.contains(mark))
                    marks.append(mark);
            }
        }
        std::sort(marks.begin(), marks.end());
        const qsizetype m = marks.size();
        if (m < 2)
            return 0.0;
        const qsizetype i = marks.indexOf(markOf(edge));
        if (i < 0)
            return 0.0;
        return (double(i) - double(m - 1) / 2) * std::min(23.4 / double(m - 1), 12.0) * scale;
    };
    const double startY = anchorY(a, ra, edge.fromColumn) + spread(edge.from, edge.fromColumn);
    const double endY = anchorY(b, rb, edge.toColumn) + spread(edge.to, edge.toColumn);
    const double startX = startSide == Side::right ? ra.maxX() : ra.minX();
    const double endX = endSide == Side::right ? rb.maxX() : rb.minX();
    const auto d = [](Side side) { return side == Side::right ? 1.0 : -1.0; };
    const double stub = 28 * scale;
    double x = 0;
    if (startSide == endSide)
        x = startSide == Side::right ? std::max(ra.maxX(), rb.maxX()) + stub : std::min(ra.minX(), rb.minX()) - stub;
    else if ((endX - startX) * d(startSide) > 0)
        x = (startX + endX) / 2;
    else
        x = startX + 24 * d(startSide);
    EdgeRoute route;
    route.start = {startX, startY};
    route.control1 = {x, startY};
    route.control2 = {x, endY};
    route.end = {endX, endY};
    route.startSide = startSide;
    route.endSide = endSide;
    route.elbow = true;

    QList<Rect> obstacles;
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::entity || node.id == a.id() || node.id == b.id())
            continue;
        if (const NodeState* state = m_board.state(node.id))
            obstacles.append(toCanvas(m_board.viewport(), state->displayFrame()).insetBy(-6 * scale, -6 * scale));
    }
    const auto crosses = [&](const QList<Point>& points) {
        for (const Rect& obstacle : obstacles) {
            for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                const Point p = points.at(i), q = points.at(i + 1);
                const Rect box{std::min(p.x, q.x), std::min(p.y, q.y), std::max(std::abs(q.x - p.x), 0.5),
                               std::max(std::abs(q.y - p.y), 0.5)};
                if (box.intersects(obstacle))
                    return true;
            }
        }
        return false;
    };
    if (crosses(route.elbowPoints())) {
        const double sx = startX + stub * d(startSide), ex = endX + stub * d(endSide);
        const double lo = std::min(sx, ex), hi = std::max(sx, ex);
        std::optional<double> top, bottom;
        for (const Rect& obstacle : obstacles) {
            if (obstacle.maxX() > lo && obstacle.minX() < hi) {
                top = top ? std::min(*top, obstacle.minY()) : obstacle.minY();
                bottom = bottom ? std::max(*bottom, obstacle.maxY()) : obstacle.maxY();
            }
        }
        const double above = top.value_or(std::min(startY, endY)) - 18 * scale;
        const double below = bottom.value_or(std::max(startY, endY)) + 18 * scale;
        const double yd = std::abs(above - startY) + std::abs(above - endY) <=
                                  std::abs(below - startY) + std::abs(below - endY)
                              ? above
                              : below;
        route.waypoints = {{sx, startY}, {sx, yd}, {ex, yd}, {ex, endY}};
    }
    return route;
}

} // namespace wexly
