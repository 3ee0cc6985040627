// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardEdge.h"
#include "domain/board/EdgeStyle.h"
#include "domain/content/NoteMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <cmath>

namespace wexly {

namespace {

Rect toCanvas(const CanvasViewport& viewport, const Rect& frame)
{
    const Point origin = viewport.toScreen(frame.origin);
    return {origin, Size{frame.size.width * viewport.scale, frame.size.height * viewport.scale}};
}

// Routes that end at the rows of entity columns.
// Seam(entity routes): no route until entities route their own edges.
std::optional<EdgeRoute> entityRoute(const BoardEdge&, const NodeState&, const NodeState&, const Rect&, const Rect&)
{
    return std::nullopt;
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

} // namespace wexly
