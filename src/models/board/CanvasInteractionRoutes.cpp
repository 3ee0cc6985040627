// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardEdge.h"
#include "domain/board/EdgeStyle.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/IdHash.h"
#include "domain/entity/Cardinality.h"
#include "domain/entity/EntityColumn.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "models/board/CanvasHitIndex.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/KindIndex.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace wexly {

namespace {

// Maps a board rectangle to canvas points: the origin goes through the viewport, the size is
// multiplied by the scale. Sides are chosen on board frames, while the lines are computed on these
// canvas rectangles, so lengths below that are meant to follow the zoom are multiplied by the
// scale.
Rect toCanvas(const CanvasViewport& viewport, const Rect& frame)
{
    const Point origin = viewport.toScreen(frame.origin);
    return {origin, Size{frame.size.width * viewport.scale, frame.size.height * viewport.scale}};
}

// The shared turning line of orthogonal edges leaving one side of a node, so that siblings
// branch like a tree; none with fewer than two candidates.
std::optional<double> trunk(const BoardModel& board, const CanvasViewport& viewport, const BoardEdge& edge,
                            EdgeSide startSide, const Rect& source, const Rect& sourceFrame,
                            const QList<const BoardEdge*>& sameSource)
{
    // Works along one axis: y for a side at the top or bottom, x for left or right. `outward` is
    // the sign of the direction away from the node on that axis.
    const bool vertical = isVertical(startSide);
    const Point n = normal(startSide);
    const double outward = vertical ? n.y : n.x;
    // Taken without the edge's own anchor offset, so siblings get the same start value and
    // therefore the same line.
    const Point s = EdgeRoute::anchor(startSide, source, 0, 0);
    const double start = vertical ? s.y : s.x;
    int count = 0;
    double best = 0;
    // The edge itself is normally in the list and counts as one candidate, so a single further
    // sibling is enough for a trunk.
    for (const BoardEdge* sibling : sameSource) {
        if (sibling->from != edge.from || sibling->routeStyle() != EdgeRouteStyle::orthogonal)
            continue;
        const NodeState* target = board.state(sibling->to);
        if (!target || !board.state(sibling->from))
            continue;
        const Rect targetFrame = target->displayFrame();
        const auto [sa, sb] = EdgeRoute::sides(*sibling, sourceFrame, targetFrame);
        // A sibling shares the line only if it leaves by the same side and arrives along the same
        // axis.
        if (sa != startSide || isVertical(sb) != vertical)
            continue;
        const Point e = EdgeRoute::anchor(sb, toCanvas(viewport, targetFrame), 0, 0);
        const double end = vertical ? e.y : e.x;
        // Halfway to the target when it lies ahead, otherwise 24 points out. From 100 going right,
        // a target at 200 gives 150 and one at 80 gives 124.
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

// Uses display frames, so the sides follow a node while it is dragged or resized. Empty when
// either end has no state.
std::optional<std::pair<EdgeRoute::Side, EdgeRoute::Side>> CanvasInteraction::sides(const BoardEdge& edge) const
{
    const NodeState* from = m_board.state(edge.from);
    const NodeState* to = m_board.state(edge.to);
    if (!from || !to)
        return std::nullopt;
    return EdgeRoute::sides(edge, from->displayFrame(), to->displayFrame());
}

// Collects the edges with the same source itself, and only for orthogonal edges, since other
// styles have no trunk. The pointers refer into the board's edge list and are used within this
// call.
std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge& edge) const
{
    QList<const BoardEdge*> sameSource;
    if (edge.routeStyle() == EdgeRouteStyle::orthogonal) {
        for (const BoardEdge& other : m_board.board().edges) {
            if (other.from == edge.from)
                sameSource.append(&other);
        }
    }
    return routeWith(edge, sameSource, true, m_board.viewport());
}

// Same steps as route, but entity routes walk the board's nodes and edges directly and do not
// touch the cached buckets.
std::optional<EdgeRoute> CanvasInteraction::routeByPass(const BoardEdge& edge) const
{
    QList<const BoardEdge*> sameSource;
    if (edge.routeStyle() == EdgeRouteStyle::orthogonal) {
        for (const BoardEdge& other : m_board.board().edges) {
            if (other.from == edge.from)
                sameSource.append(&other);
        }
    }
    return routeWith(edge, sameSource, false, m_board.viewport());
}

// For callers that already hold the edges by source, which saves a pass over the board's edges for
// each route.
std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge& edge,
                                                  const QList<const BoardEdge*>& sameSource) const
{
    return routeWith(edge, sameSource, true, m_board.viewport());
}

// Routes for a viewport other than the board's current one. The buckets are kept in board points,
// so they serve any viewport.
std::optional<EdgeRoute> CanvasInteraction::route(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource,
                                                  const CanvasViewport& at) const
{
    return routeWith(edge, sameSource, true, at);
}

// Returns the lookup tables for entity routes, rebuilding them only when something they depend on
// has changed. A rebuild replaces the object, so a returned reference must not be kept across
// board changes.
const CanvasEntityBuckets& CanvasInteraction::entityBuckets() const
{
    const Board& board = m_board.board();
    const quint64 shown = stateSignals(m_board).shownGeneration;
    // The cheap test: neither the board version nor the shown generation has moved since the
    // tables were made or last confirmed.
    if (m_entityBuckets && m_entityBuckets->version == board.version && m_entityBuckets->shownGeneration == shown)
        return *m_entityBuckets;
    const QList<QUuid>& entities = m_board.kindIndex().entities;
    const auto holds = [&](const CanvasEntityBuckets& kept) {
        // The kept list shares its buffer with the board's, and a write to a shared Qt list
        // detaches first. The same data pointer and size therefore mean unchanged edges, without
        // comparing them one by one.
        if (kept.edges.constData() != board.edges.constData() || kept.edges.size() != board.edges.size()
            || kept.entities != entities)
            return false;
        // The entity lists are equal at this point, so index i means the same entity in `shown`
        // and `props`.
        for (qsizetype i = 0; i < entities.size(); ++i) {
            const NodeState* state = m_board.state(entities.at(i));
            if (!state || !(state->displayFrame() == kept.shown.at(i)))
                return false;
            const JSONObject& props = state->node().props;
            // Shared storage settles most comparisons at once; the deep comparison runs only for
            // properties that were copied or rewritten.
            if (!props.members().isSharedWith(kept.props.at(i).members()) && !(props == kept.props.at(i)))
                return false;
        }
        return true;
    };
    if (m_entityBuckets && holds(*m_entityBuckets)) {
        // The change did not concern entities or edges, so the tables are stamped with the new
        // numbers and the next call passes the cheap test.
        m_entityBuckets->version = board.version;
        m_entityBuckets->shownGeneration = shown;
        return *m_entityBuckets;
    }
    auto buckets = std::make_unique<CanvasEntityBuckets>();
    buckets->version = board.version;
    buckets->shownGeneration = shown;
    buckets->edges = board.edges;
    buckets->entities = entities;
    for (const QUuid& id : entities) {
        const NodeState* state = m_board.state(id);
        // An entity without a state gets placeholders, which keeps both lists in step with
        // `entities`.
        buckets->shown.append(state ? state->displayFrame() : Rect{});
        buckets->props.append(state ? state->node().props : JSONObject());
    }
    // Only an entity route reads the edges at a node, at the ends of an edge with an entity
    // end: the other nodes, most of a large board's, get no list.
    IdSet entitySet;
    for (const QUuid& id : entities)
        entitySet.insert(id);
    if (!entitySet.isEmpty()) {
        // Both ends of an edge that touches an entity, including an end that is no entity itself,
        // because spread asks for the edges at either end.
        IdSet ends;
        for (const BoardEdge& e : board.edges) {
            if (entitySet.contains(e.from) || entitySet.contains(e.to)) {
                ends.insert(e.from);
                ends.insert(e.to);
            }
        }
        // Indices are stored in board order. An edge from a node to itself is entered once, not
        // twice.
        for (qsizetype i = 0; i < board.edges.size(); ++i) {
            const BoardEdge& e = board.edges.at(i);
            if (ends.contains(e.from))
                buckets->edgesAt[e.from].append(i);
            if (e.to != e.from && ends.contains(e.to))
                buckets->edgesAt[e.to].append(i);
        }
    }
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::entity)
            continue;
        // If an id occurs twice among the nodes, the first one's columns are kept. Names are
        // stored even for a node without a state.
        if (!buckets->columns.contains(node.id)) {
            QStringList names;
            for (const EntityColumn& column : EntityMetrics::columns(node.props))
                names.append(column.name);
            buckets->columns.insert(node.id, names);
        }
        if (const NodeState* state = m_board.state(node.id)) {
            const Rect frame = state->displayFrame();
            // A frame that is not finite cannot be an obstacle, and it is left out of the walk
            // without the buckets too.
            if (!frame.isFinite())
                continue;
            // The frame and the id are added together, so an index handed out by `area` is also
            // the index into `ids`.
            buckets->area.add(frame);
            buckets->ids.append(node.id);
            buckets->extent = buckets->extent ? buckets->extent->united(frame) : frame;
        }
    }
    // Completes the area index after the last frame, before anything visits it.
    buckets->area.finish();
    m_entityBuckets = std::move(buckets);
    return *m_entityBuckets;
}

// The common path of the route overloads. An edge with an entity end is offered to entityRoute
// first; if that declines, the general router takes the sides, anchor offsets and trunk found
// here.
std::optional<EdgeRoute> CanvasInteraction::routeWith(const BoardEdge& edge, const QList<const BoardEdge*>& sameSource,
                                                      bool indexed, const CanvasViewport& viewport) const
{
    const NodeState* from = m_board.state(edge.from);
    const NodeState* to = m_board.state(edge.to);
    if (!from || !to)
        return std::nullopt;
    const Rect fromFrame = from->displayFrame(), toFrame = to->displayFrame();
    const auto [startSide, endSide] = EdgeRoute::sides(edge, fromFrame, toFrame);
    const Rect a = toCanvas(viewport, fromFrame), b = toCanvas(viewport, toFrame);
    const EdgeRouteStyle style = edge.routeStyle();

    std::optional<double> bend;
    if (style == EdgeRouteStyle::orthogonal)
        bend = trunk(m_board, viewport, edge, startSide, a, fromFrame, sameSource);

    if (std::optional<EdgeRoute> entity = entityRoute(edge, *from, *to, a, b, indexed, &viewport))
        return entity;

    // The line meets the outline of the node's shape on that side, which need not be its bounding
    // rectangle. Entity routes above use the plain rectangle.
    const Rect ca = ShapeMetrics::connectionRect(from->node(), a, startSide);
    const Rect cb = ShapeMetrics::connectionRect(to->node(), b, endSide);
    // An edge without an entry gets default offsets.
    const EdgeAnchors::Offsets offsets = m_edgeAnchors.value(edge.id);
    const EdgeArrow arrows = edge.arrows();
    return EdgeRoute::route(ca, cb, style, startSide, endSide, atStart(arrows) ? 3 : 0, atEnd(arrows) ? 3 : 0,
                            offsets.start, offsets.end, bend);
}

// Routes a relation between column rows, leaving and arriving sideways, and detours round other
// entities. Empty when neither end is an entity or when a side is at the top or bottom, and
// routeWith then uses the general router. `indexed` chooses between the buckets and a full walk.
std::optional<EdgeRoute> CanvasInteraction::entityRoute(const BoardEdge& edge, const NodeState& a, const NodeState& b,
                                                        const Rect& ra, const Rect& rb, bool indexed,
                                                        const CanvasViewport* at) const
{
    const CanvasViewport& viewport = at ? *at : m_board.viewport();
    using Side = EdgeRoute::Side;
    if (a.node().kind != NodeKind::entity && b.node().kind != NodeKind::entity)
        return std::nullopt;
    const double scale = viewport.scale;
    Side startSide = Side::right, endSide = Side::right;
    // With a horizontal gap of at least 24 the sides face each other. Otherwise both stay right
    // and the line loops round: a node from 0 to 100 and one from 110 to 200 leave and arrive on
    // the right, while one from 150 to 250 is reached on its left.
    if (!(rb.minX() < ra.maxX() + 24 && rb.maxX() > ra.minX() - 24)) {
        const bool leftToRight = ra.midX() <= rb.midX();
        startSide = leftToRight ? Side::right : Side::left;
        endSide = leftToRight ? Side::left : Side::right;
    }
    // A side set on the edge overrides the choice, so the two sides may also point away from each
    // other.
    if (edge.fromSide)
        startSide = *edge.fromSide;
    if (edge.toSide)
        endSide = *edge.toSide;
    if (isVertical(startSide) || isVertical(endSide))
        return std::nullopt;

    const Board& board = m_board.board();
    // The anchor height of a column in the canvas rectangle of its node.
    const auto anchorY = [&](const NodeState& state, const Rect& rect, const std::optional<QString>& column) {
        if (state.node().kind != NodeKind::entity)
            return rect.midY();
        const Rect frame = state.displayFrame();
        double f = 0;
        if (indexed) {
            // As EntityMetrics::anchorY, with the names read once per board.
            const QStringList& names = entityBuckets().columns.value(state.id());
            const qsizetype at = column ? names.indexOf(*column) : -1;
            // Without a column, or with a name that is no longer there, the line meets the middle
            // of the title bar.
            f = at >= 0 ? EntityMetrics::rowRect(at, frame).midY() : frame.minY() + EntityMetrics::titleHeight / 2;
        } else {
            f = EntityMetrics::anchorY(column, state.node().props, frame);
        }
        // While a row is being inserted, the columns from that position on are shown one row
        // lower. With the new row at 2, column 2 moves down by one row height and column 1 stays.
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
        // Carries the height over in proportion. With a frame at 100 of height 200 and a canvas
        // rectangle at 20 of height 100, 150 becomes 20 + 50 * 100 / 200 = 45. The lower bound
        // keeps a frame without height from dividing by zero.
        return rect.minY() + (f - frame.minY()) * rect.height() / std::max(frame.height(), 0.01);
    };
    // Relations that meet one row with different end marks fan out about its centre line.
    const auto spread = [&](const QUuid& node, const std::optional<QString>& column) {
        // The mark at the end that meets this row; an end without one counts as an empty mark of
        // its own. If both ends meet the same row, the start decides.
        const auto markOf = [&](const BoardEdge& e) {
            const std::optional<Cardinality> end = e.from == node && e.fromColumn == column ? e.fromEnd : e.toEnd;
            return end ? toString(*end) : QString();
        };
        QStringList marks;
        const auto take = [&](const BoardEdge& e) {
            if ((e.from == node && e.fromColumn == column) || (e.to == node && e.toColumn == column)) {
                const QString mark = markOf(e);
                if (!marks.contains(mark))
                    marks.append(mark);
            }
        };
        if (indexed) {
            for (qsizetype i : entityBuckets().edgesAt.value(node))
                take(board.edges.at(i));
        } else {
            for (const BoardEdge& e : board.edges)
                take(e);
        }
        // Sorting makes the order independent of the edge order, so relations routed one at a time
        // agree on their places and equal marks share one.
        std::sort(marks.begin(), marks.end());
        const qsizetype m = marks.size();
        if (m < 2)
            return 0.0;
        const qsizetype i = marks.indexOf(markOf(edge));
        if (i < 0)
            return 0.0;
        // Places are centred about the row, at most 12 apart and 23.4 overall. Two marks give -6
        // and 6, three give -11.7, 0 and 11.7, each times the scale.
        return (double(i) - double(m - 1) / 2) * std::min(23.4 / double(m - 1), 12.0) * scale;
    };
    const double startY = anchorY(a, ra, edge.fromColumn) + spread(edge.from, edge.fromColumn);
    const double endY = anchorY(b, rb, edge.toColumn) + spread(edge.to, edge.toColumn);
    const double startX = startSide == Side::right ? ra.maxX() : ra.minX();
    const double endX = endSide == Side::right ? rb.maxX() : rb.minX();
    const auto d = [](Side side) { return side == Side::right ? 1.0 : -1.0; };
    const double stub = 28 * scale;
    double x = 0;
    // On equal sides the vertical part runs a stub beyond the outer node: right edges at 100 and
    // 140 with scale 1 give 168. On facing sides it runs halfway, and when the target lies behind
    // the start side it runs 24 points out.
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

    // Hands `visit` the entities in the way, grown by 6 points, until it answers false: through
    // the buckets those whose board frames meet `near` (canvas points), some maybe twice.
    const auto visitNear = [&](const Rect& near, auto&& visit) {
        // The two ends are skipped, as the line has to touch them. True means go on with the next
        // entity.
        const auto take = [&](const QUuid& id, const Rect& frame) {
            if (id == a.id() || id == b.id())
                return true;
            return visit(toCanvas(viewport, frame).insetBy(-6 * scale, -6 * scale));
        };
        if (indexed) {
            const CanvasEntityBuckets& buckets = entityBuckets();
            // The search box is taken back to board points, where the buckets live. The reach
            // covers the 6 points by which obstacles are grown, plus one to spare for rounding.
            const Point origin = viewport.toBoard(near.origin);
            const double reach = 6 + 1;
            const Rect box{origin.x - reach, origin.y - reach, near.width() / scale + 2 * reach,
                           near.height() / scale + 2 * reach};
            buckets.area.visit(box, [&](qsizetype i) {
                return take(buckets.ids.at(i), buckets.area.frame(i));
            });
            return;
        }
        for (const BoardNode& node : board.nodes) {
            if (node.kind != NodeKind::entity)
                continue;
            if (const NodeState* state = m_board.state(node.id); state && state->displayFrame().isFinite()) {
                if (!take(node.id, state->displayFrame()))
                    return;
            }
        }
    };
    // A straight segment has no width or no height, so it is given at least half a point to have
    // an area that can overlap an obstacle.
    const auto segment = [](Point p, Point q) {
        return Rect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(std::abs(q.x - p.x), 0.5),
                    std::max(std::abs(q.y - p.y), 0.5)};
    };
    const auto crosses = [&](const QList<Point>& points) {
        // The full walk ignores the search area, so the obstacles are gathered once and tested
        // against each segment.
        if (!indexed) {
            QList<Rect> obstacles;
            visitNear({}, [&](const Rect& obstacle) {
                obstacles.append(obstacle);
                return true;
            });
            for (const Rect& obstacle : std::as_const(obstacles)) {
                for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                    if (segment(points.at(i), points.at(i + 1)).intersects(obstacle))
                        return true;
                }
            }
            return false;
        }
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const Rect box = segment(points.at(i), points.at(i + 1));
            bool crossed = false;
            // The search is slightly wider than the segment and the exact test decides. The visit
            // ends at the first hit, and meeting an entity twice does not change the answer.
            visitNear(box.insetBy(-1, -1), [&](const Rect& obstacle) {
                crossed = box.intersects(obstacle);
                return !crossed;
            });
            if (crossed)
                return true;
        }
        return false;
    };
    if (crosses(route.elbowPoints())) {
        // The detour leaves each node by one stub before it turns. The band between the two stubs
        // is what the horizontal part has to cross.
        const double sx = startX + stub * d(startSide), ex = endX + stub * d(endSide);
        const double lo = std::min(sx, ex), hi = std::max(sx, ex);
        std::optional<double> top, bottom;
        const auto over = [&](const Rect& obstacle) { return obstacle.maxX() > lo && obstacle.minX() < hi; };
        if (indexed) {
            // The entities over the band between the stubs, whatever their height, walked
            // from the top (and from the bottom): past the first in the band only those whose
            // edges lie within a point of its edge can lie further out.
            const CanvasEntityBuckets& buckets = entityBuckets();
            // One canvas point and 7 board points of margin on the left, and the same again on the
            // right, so the band holds at least what `over` accepts. `over` then makes the exact
            // choice.
            const double boardLo = viewport.toBoard(Point{lo - 1, 0}).x - 7;
            const double boardHi = boardLo + (hi - lo + 2) / scale + 14;
            for (const bool byTop : {true, false}) {
                std::optional<double>& out = byTop ? top : bottom;
                std::optional<double> stop;
                buckets.area.visitAcross(boardLo, boardHi, byTop, [&](qsizetype i) {
                    const Rect& frame = buckets.area.frame(i);
                    const double edge = byTop ? frame.minY() : frame.maxY();
                    if (stop && (byTop ? edge > *stop : edge < *stop))
                        return false;
                    const QUuid& id = buckets.ids.at(i);
                    if (id == a.id() || id == b.id())
                        return true;
                    const Rect obstacle = toCanvas(viewport, frame).insetBy(-6 * scale, -6 * scale);
                    if (!over(obstacle))
                        return true;
                    const double y = byTop ? obstacle.minY() : obstacle.maxY();
                    out = !out ? y : byTop ? std::min(*out, y) : std::max(*out, y);
                    // Set by the first obstacle that truly lies over the band. With its edge at 40
                    // the walk goes on to about 41: one at 40.5 is still compared, one at 42 ends
                    // it. The relative part keeps the margin meaningful for very large
                    // coordinates.
                    if (!stop) {
                        const double slack = 1 + std::abs(edge) * 1e-9;
                        stop = byTop ? edge + slack : edge - slack;
                    }
                    return true;
                });
            }
        } else {
            // This walk visits the entities whatever the rectangle says, so its zero height
            // excludes nothing.
            visitNear(Rect{lo - 1, 0, hi - lo + 2, 0}, [&](const Rect& obstacle) {
                if (over(obstacle)) {
                    top = top ? std::min(*top, obstacle.minY()) : obstacle.minY();
                    bottom = bottom ? std::max(*bottom, obstacle.maxY()) : obstacle.maxY();
                }
                return true;
            });
        }
        // The detour clears the outermost obstacle by 18 scaled points. If none lies over the
        // band, it is measured from the higher or lower end of the line instead.
        const double above = top.value_or(std::min(startY, endY)) - 18 * scale;
        const double below = bottom.value_or(std::max(startY, endY)) + 18 * scale;
        // The way with less vertical travel wins, and above wins a tie. From 100 to 120 with 40
        // above and 150 below, that is 60 + 80 against 50 + 30, so the line goes below.
        const double yd = std::abs(above - startY) + std::abs(above - endY) <=
                                  std::abs(below - startY) + std::abs(below - endY)
                              ? above
                              : below;
        // Out along the stub, up or down to the free height, across, and back to the end's height.
        // The start and end points stay in their own fields, and the detour is not tested for
        // crossings again.
        route.waypoints = {{sx, startY}, {sx, yd}, {ex, yd}, {ex, endY}};
    }
    return route;
}

} // namespace wexly
