// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/EdgeRouteCache.h"

#include "domain/board/BoardNode.h"
#include "domain/board/EdgeStyle.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/NodeState.h"
#include "ui/canvas/EdgesLayer.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <iterator>
#include <cmath>

namespace wexly {

namespace {

Rect frameOnCanvas(const CanvasViewport& viewport, const Rect& frame)
{
    const Point origin = viewport.toScreen(frame.origin);
    return Rect(origin, Size{frame.size.width * viewport.scale, frame.size.height * viewport.scale}).standardized();
}

bool boxesMeet(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && a.maxX() >= b.minX() && a.minY() <= b.maxY() && a.maxY() >= b.minY();
}

} // namespace

struct EdgeRouteCache::Pending {
    QList<Entry> next;
    QList<bool> dirty;
    IdMap<qsizetype> positions;
    IdSet changedSources;
    IdMap<QList<const BoardEdge*>> bySource;
    QList<BoardEdge> edges;
    CanvasViewport viewport;
    CanvasInteraction* interaction = nullptr;
    qsizetype cursor = 0;
    qsizetype routed = 0;
};

void EdgeRouteCache::Entry::readEnds(const BoardModel& board, const BoardEdge& edge)
{
    from = board.state(edge.from);
    to = board.state(edge.to);
    if (from)
        fromFrame = from->displayFrame();
    if (to)
        toFrame = to->displayFrame();
    const bool fromShape = from && from->node().kind == NodeKind::shape;
    const bool toShape = to && to->node().kind == NodeKind::shape;
    if (fromShape || toShape)
        shapes = std::make_shared<const Shapes>(
            Shapes{fromShape ? from->node().props : JSONObject{}, toShape ? to->node().props : JSONObject{}});
    else
        shapes.reset();
}

bool EdgeRouteCache::Entry::sameEnds(const Entry& other) const
{
    return from == other.from && to == other.to && fromFrame == other.fromFrame && toFrame == other.toFrame &&
           (shapes == other.shapes || (shapes && other.shapes && *shapes == *other.shapes));
}

EdgeRouteCache::EdgeRouteCache() = default;
EdgeRouteCache::~EdgeRouteCache() = default;

// A copy takes the routes, not an update under way.
EdgeRouteCache::EdgeRouteCache(const EdgeRouteCache& other)
    : m_entries(other.m_entries), m_edges(other.m_edges), m_positions(other.m_positions), m_anchors(other.m_anchors),
      m_cells(other.m_cells), m_large(other.m_large), m_viewport(other.m_viewport), m_interaction(other.m_interaction),
      m_valid(other.m_valid), m_near(other.m_near), m_routed(other.m_routed), m_routedCount(other.m_routedCount),
      m_nearChanges(other.m_nearChanges),
      m_spread(other.m_spread), m_spreadAt(other.m_spreadAt)
{
}

EdgeRouteCache& EdgeRouteCache::operator=(const EdgeRouteCache& other)
{
    if (this != &other) {
        EdgeRouteCache copy(other);
        std::swap(m_entries, copy.m_entries);
        std::swap(m_edges, copy.m_edges);
        std::swap(m_positions, copy.m_positions);
        std::swap(m_anchors, copy.m_anchors);
        std::swap(m_cells, copy.m_cells);
        std::swap(m_large, copy.m_large);
        m_viewport = copy.m_viewport;
        m_interaction = copy.m_interaction;
        m_valid = copy.m_valid;
        m_near = copy.m_near;
        std::swap(m_routed, copy.m_routed);
        m_routedCount = copy.m_routedCount;
        m_nearChanges = copy.m_nearChanges;
        std::swap(m_spread, copy.m_spread);
        std::swap(m_spreadAt, copy.m_spreadAt);
        m_todo.clear();
        m_todoFor.reset();
        m_pending.reset();
    }
    return *this;
}

void EdgeRouteCache::stopUpdate()
{
    m_pending.reset();
}

void EdgeRouteCache::reset()
{
    m_valid = false;
    m_near.reset();
    m_todoFor.reset();
    m_pending.reset();
}

qsizetype EdgeRouteCache::update(BoardModel& board)
{
    m_pending.reset();
    std::unique_ptr<Pending> pending = begin(board);
    if (!pending)
        return 0;
    route(*pending, 0);
    commit(*pending);
    return pending->routed;
}

bool EdgeRouteCache::updateFor(BoardModel& board, qint64 budgetNs)
{
    if (!m_pending) {
        m_pending = begin(board);
        if (!m_pending)
            return true;
    }
    if (!route(*m_pending, budgetNs))
        return false;
    const std::unique_ptr<Pending> done = std::move(m_pending);
    commit(*done);
    return true;
}

std::unique_ptr<EdgeRouteCache::Pending> EdgeRouteCache::begin(BoardModel& board)
{
    CanvasInteraction* interaction = board.interaction();
    if (!interaction) {
        m_entries.clear();
        m_edges.clear();
        m_positions.clear();
        m_anchors.clear();
        m_cells.clear();
        m_large.clear();
        m_valid = false;
        return nullptr;
    }
    const QList<BoardEdge>& edges = board.board().edges;
    // Routes at the zoom with the board's origin at the canvas's: a pan moves them all alike.
    const CanvasViewport viewport(Size{0, 0}, board.viewport().scale);
    const bool all = !m_valid || m_near || !m_viewport || !(*m_viewport == viewport) || m_interaction != interaction;
    // The board's very list: an edge at its old position is the same edge.
    const bool sameList = edges.constData() == m_edges.constData() && edges.size() == m_edges.size();

    // What each route reads, beside what it read last time.
    auto pending = std::make_unique<Pending>();
    pending->edges = edges;
    pending->viewport = viewport;
    pending->interaction = interaction;
    QList<Entry>& next = pending->next;
    next.reserve(edges.size());
    QList<bool>& dirty = pending->dirty;
    dirty = QList<bool>(edges.size(), all);
    IdMap<qsizetype>& positions = pending->positions;
    positions.reserve(edges.size());
    IdSet& changedSources = pending->changedSources;
    bool anyChange = all;
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const BoardEdge& edge = edges[i];
        Entry entry;
        entry.readEnds(board, edge);
        positions.insert(edge.id, i);
        if (!all) {
            const auto old = m_positions.constFind(edge.id);
            bool same = old != m_positions.cend() && *old < m_entries.size();
            if (same) {
                const Entry& was = m_entries[*old];
                same = ((sameList && *old == i) || m_edges.at(*old) == edge) && was.sameEnds(entry);
                if (same) {
                    entry.shapes = was.shapes;
                    entry.offsets = was.offsets;
                    entry.route = was.route;
                    entry.box = was.box;
                    entry.shown = was.shown;
                }
            }
            dirty[i] = !same;
        }
        if (dirty[i]) {
            changedSources.insert(edge.from);
            anyChange = true;
        }
        next.append(std::move(entry));
    }
    // A removed edge no longer takes part in its source's shared bend.
    if (!all && (anyChange || m_entries.size() != next.size())) {
        for (qsizetype j = 0; j < m_edges.size(); ++j) {
            const BoardEdge& was = m_edges.at(j);
            const auto now = positions.constFind(was.id);
            if (now == positions.cend() || !((sameList && *now == j) || edges[*now] == was)) {
                changedSources.insert(was.from);
                anyChange = true;
            }
        }
    }
    if (!anyChange) {
        // Another pass at another viewport may have written the interaction's offsets.
        interaction->setEdgeAnchors(m_anchors);
        m_edges = edges;
        return nullptr;
    }

    // The spread offsets depend on every edge that shares a side; they are worked out afresh
    // whenever anything moved, and only the edges whose offsets changed are routed for them.
    const auto rectOf = [&](const QUuid& id) -> std::optional<Rect> {
        const NodeState* state = board.state(id);
        if (!state)
            return std::nullopt;
        // Ends at frames that cannot be placed take no share of a side.
        const Rect r = frameOnCanvas(viewport, state->displayFrame());
        return r.isFinite() ? std::optional(r) : std::nullopt;
    };
    const auto sidesOf = [&](const BoardEdge& edge) { return interaction->sides(edge); };
    m_anchors = EdgeAnchors::compute(edges, rectOf, sidesOf);
    interaction->setEdgeAnchors(m_anchors);
    for (qsizetype i = 0; i < next.size(); ++i) {
        const EdgeAnchors::Offsets offsets = m_anchors.value(edges[i].id);
        if (!dirty[i] && !(offsets == next[i].offsets)) {
            dirty[i] = true;
            changedSources.insert(edges[i].from);
        }
        next[i].offsets = offsets;
    }

    // Right-angled edges share a bend with every edge leaving their source.
    for (const BoardEdge& edge : std::as_const(pending->edges)) {
        if (changedSources.contains(edge.from))
            pending->bySource[edge.from].append(&edge);
    }
    return pending;
}

bool EdgeRouteCache::route(Pending& pending, qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    const QList<BoardEdge>& edges = pending.edges;
    // The clock is read every few edges (reading it costs about what a route does), and every
    // call takes some edges however short its budget.
    for (qsizetype taken = 0; pending.cursor < pending.next.size(); ++pending.cursor, ++taken) {
        const qsizetype i = pending.cursor;
        if (budgetNs > 0 && taken > 0 && taken % 64 == 0 && clock.nsecsElapsed() > budgetNs)
            return false;
        const BoardEdge& edge = edges[i];
        const bool orthogonal = edge.routeStyle() == EdgeRouteStyle::orthogonal;
        if (!pending.dirty[i] && !(orthogonal && pending.changedSources.contains(edge.from)))
            continue;
        pending.dirty[i] = true;
        Entry& entry = pending.next[i];
        const auto siblings = pending.bySource.constFind(edge.from);
        entry.route = pending.interaction->route(
            edge, orthogonal && siblings != pending.bySource.cend() ? *siblings : QList<const BoardEdge*>{},
            pending.viewport);
        entry.box = entry.route ? EdgesLayer::bounds(*entry.route) : Rect{};
        entry.shown = entry.route && drawable(entry.box);
        ++pending.routed;
    }
    return true;
}

void EdgeRouteCache::commit(Pending& pending)
{
    m_near.reset();
    m_routed.clear();
    m_todo.clear();
    m_todoFor.reset();
    m_entries = std::move(pending.next);
    m_edges = pending.edges;
    m_positions = std::move(pending.positions);
    m_viewport = pending.viewport;
    m_interaction = pending.interaction;
    m_valid = true;
    index();
}

bool EdgeRouteCache::updateNear(BoardModel& board, const EdgeAreaIndex& index, const Rect& area, bool labelled,
                                qint64 budgetNs)
{
    m_pending.reset();
    CanvasInteraction* interaction = board.interaction();
    const QList<BoardEdge>& edges = board.board().edges;
    if (!interaction || index.size() != edges.size()) {
        (void)update(board);
        return true;
    }
    const double scale = board.viewport().scale;
    const Near near{scale, interaction, &index, index.version()};
    // One step of the index that moved only some nodes: only the routes near them are
    // made again.
    // (The board may hold its edges in another list of the same edges.)
    const bool stepped = m_near && !(*m_near == near) && m_near->scale == scale &&
                         m_near->interaction == interaction && m_near->index == &index &&
                         m_near->version + 1 == near.version && index.lastPlaced() &&
                         m_routed.size() == edges.size() && edges.size() == m_edges.size() &&
                         (edges.constData() == m_edges.constData() || edges == m_edges);
    if (stepped) {
        m_near = near;
        m_edges = edges;
        forgetAround(*index.lastPlaced(), index);
    } else if (!m_near || !(*m_near == near)) {
        // Another zoom or another board: nothing routed is kept.
        m_near = near;
        m_valid = false;
        m_entries = QList<Entry>(edges.size());
        m_edges = edges;
        m_positions.clear();
        m_anchors.clear();
        m_cells.clear();
        m_large.clear();
        m_routed = QList<bool>(edges.size(), false);
        m_spread = QList<EdgeAnchors::Offsets>(edges.size());
        m_spreadAt.clear();
        m_routedCount = 0;
        ++m_nearChanges;
        m_viewport = CanvasViewport(Size{0, 0}, scale);
        m_interaction = interaction;
        m_todoFor.reset();
    }
    if (!m_todoFor || !(m_todoFor->first == area) || m_todoFor->second != labelled) {
        m_todoFor = std::pair{area, labelled};
        m_todoAt = 0;
        const Rect onBoard = area.isFinite() && scale > 0
                                 ? Rect(area.minX() / scale, area.minY() / scale, area.width() / scale, area.height() / scale)
                                 : area;
        m_todo.clear();
        for (qsizetype i : index.near(onBoard, scale)) {
            if (!m_routed[i])
                m_todo.append(i);
        }
        if (labelled) {
            // Labels are placed as one pass over every labelled edge places them.
            QList<qsizetype> more;
            for (qsizetype i : index.labelled()) {
                if (!m_routed[i])
                    more.append(i);
            }
            QList<qsizetype> both;
            both.reserve(m_todo.size() + more.size());
            std::set_union(m_todo.cbegin(), m_todo.cend(), more.cbegin(), more.cend(), std::back_inserter(both));
            m_todo = std::move(both);
        }
    }
    const CanvasViewport& viewport = *m_viewport;
    // The frames of a part's nodes, each looked up once however many of its edges ask.
    IdMap<std::optional<Rect>> frames;
    // (A copy: a later insert may move what the map holds.)
    const auto frameOf = [&](const QUuid& id) -> std::optional<Rect> {
        const auto found = frames.constFind(id);
        if (found != frames.cend())
            return *found;
        const NodeState* state = board.state(id);
        const std::optional<Rect> frame = state ? std::optional(state->displayFrame()) : std::nullopt;
        frames.insert(id, frame);
        return frame;
    };
    const auto rectOf = [&](const QUuid& id) -> std::optional<Rect> {
        const std::optional<Rect> frame = frameOf(id);
        if (!frame)
            return std::nullopt;
        const Rect r = frameOnCanvas(viewport, *frame);
        return r.isFinite() ? std::optional(r) : std::nullopt;
    };
    // As the interaction's sides, from the same frames.
    const auto sidesOf = [&](const BoardEdge& edge) -> std::optional<std::pair<EdgeSide, EdgeSide>> {
        const std::optional<Rect> from = frameOf(edge.from);
        const std::optional<Rect> to = frameOf(edge.to);
        if (!from || !to)
            return std::nullopt;
        return EdgeRoute::sides(edge, *from, *to);
    };
    QElapsedTimer clock;
    clock.start();
    // A part: its edges' anchors come from every edge at their end nodes, so each is spread
    // as a pass over the whole board spreads it.
    constexpr qsizetype part = 128;
    bool routedAny = false;
    while (m_todoAt < m_todo.size()) {
        if (budgetNs > 0 && routedAny && clock.nsecsElapsed() > budgetNs)
            break;
        const qsizetype end = std::min(m_todo.size(), m_todoAt + part);
        // The spread of the ends at nodes not seen yet at this zoom, from every edge at them.
        frames.clear();
        IdSet fresh;
        for (qsizetype k = m_todoAt; k < end; ++k) {
            for (const QUuid& node : {edges[m_todo[k]].from, edges[m_todo[k]].to}) {
                if (!m_spreadAt.contains(node))
                    fresh.insert(node);
            }
        }
        QList<qsizetype> touching;
        for (const QUuid& node : std::as_const(fresh))
            touching.append(index.at(node));
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
        QList<const BoardEdge*> around;
        around.reserve(touching.size());
        for (qsizetype j : std::as_const(touching))
            around.append(&edges[j]);
        const IdMap<EdgeAnchors::Offsets> local = EdgeAnchors::compute(around, rectOf, sidesOf);
        for (qsizetype j : std::as_const(touching)) {
            const BoardEdge& edge = edges[j];
            const auto found = local.constFind(edge.id);
            if (found == local.cend())
                continue;
            // An end's spread is that of its node's side, complete once the node is fresh.
            if (fresh.contains(edge.from))
                m_spread[j].start = found->start;
            if (fresh.contains(edge.to))
                m_spread[j].end = found->end;
        }
        for (const QUuid& node : std::as_const(fresh))
            m_spreadAt.insert(node);
        IdMap<EdgeAnchors::Offsets> partAnchors;
        for (qsizetype k = m_todoAt; k < end; ++k) {
            const qsizetype i = m_todo[k];
            if (!(m_spread[i] == EdgeAnchors::Offsets{})) {
                m_anchors.insert(edges[i].id, m_spread[i]);
                partAnchors.insert(edges[i].id, m_spread[i]);
            }
        }
        interaction->setEdgeAnchors(std::move(partAnchors));
        // The routes read the interaction's anchors: those of this part while it is routed.
        for (qsizetype k = m_todoAt; k < end; ++k) {
            const qsizetype i = m_todo[k];
            if (m_routed[i])
                continue;
            const BoardEdge& edge = edges[i];
            Entry& entry = m_entries[i];
            entry = Entry{};
            entry.readEnds(board, edge);
            entry.offsets = m_spread[i];
            const bool orthogonal = edge.routeStyle() == EdgeRouteStyle::orthogonal;
            QList<const BoardEdge*> siblings;
            if (orthogonal) {
                for (qsizetype j : index.at(edge.from)) {
                    if (edges[j].from == edge.from)
                        siblings.append(&edges[j]);
                }
            }
            entry.route = interaction->route(edge, siblings, viewport);
            entry.box = entry.route ? EdgesLayer::bounds(*entry.route) : Rect{};
            entry.shown = entry.route && drawable(entry.box);
            m_routed[i] = true;
            ++m_routedCount;
            ++m_nearChanges;
            addToIndex(i);
        }
        m_todoAt = end;
        routedAny = true;
    }
    interaction->setEdgeAnchors(m_anchors);
    return m_todoAt >= m_todo.size();
}

void EdgeRouteCache::forgetAround(const IdSet& placed, const EdgeAreaIndex& index)
{
    if (placed.isEmpty())
        return;
    // A node's spread reads the frames at the other ends of its edges: the spread at the
    // placed nodes and at their neighbours is worked out again, and every route at them made again.
    IdSet around = placed;
    for (const QUuid& node : placed) {
        for (qsizetype j : index.at(node)) {
            around.insert(m_edges.at(j).from);
            around.insert(m_edges.at(j).to);
        }
    }
    for (const QUuid& node : std::as_const(around)) {
        m_spreadAt.remove(node);
        for (qsizetype j : index.at(node)) {
            if (j < 0 || j >= m_routed.size())
                continue;
            if (m_routed[j]) {
                m_routed[j] = false;
                --m_routedCount;
                ++m_nearChanges;
            }
            m_entries[j] = Entry{};
            m_anchors.remove(m_edges.at(j).id);
            // The end at this node is spread afresh, as at a node never seen.
            if (m_edges.at(j).from == node)
                m_spread[j].start = 0;
            if (m_edges.at(j).to == node)
                m_spread[j].end = 0;
        }
    }
    m_todoFor.reset();
}

void EdgeRouteCache::addToIndex(qsizetype i)
{
    const Entry& entry = m_entries[i];
    if (!entry.shown)
        return;
    const QList<qint64> keys = ScreenRectIndex::cellCount(entry.box) > ScreenRectIndex::largeCells
                                   ? QList<qint64>{}
                                   : ScreenRectIndex::keys(entry.box);
    if (keys.isEmpty()) {
        m_large.append(i);
        return;
    }
    for (qint64 key : keys)
        m_cells[key].append(i);
}

void EdgeRouteCache::index()
{
    m_cells.clear();
    m_large.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        addToIndex(i);
}

QList<qsizetype> EdgeRouteCache::meeting(const Rect& area) const
{
    QList<qsizetype> out;
    const QList<qint64> keys = ScreenRectIndex::keys(area);
    if (keys.isEmpty() && area.isFinite()) {
        // Too many cells to visit: every edge is looked at.
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].shown && boxesMeet(m_entries[i].box, area))
                out.append(i);
        }
        return out;
    }
    for (qint64 key : keys) {
        const auto cell = m_cells.constFind(key);
        if (cell == m_cells.cend())
            continue;
        // (A route made again leaves its position in the cells it lay in.)
        for (qsizetype i : *cell) {
            if (m_entries[i].shown && boxesMeet(m_entries[i].box, area))
                out.append(i);
        }
    }
    for (qsizetype i : m_large) {
        if (m_entries[i].shown && boxesMeet(m_entries[i].box, area))
            out.append(i);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool EdgeRouteCache::drawable(const Rect& r)
{
    return r.isFinite() && std::abs(r.minX()) < farthest && std::abs(r.maxX()) < farthest &&
           std::abs(r.minY()) < farthest && std::abs(r.maxY()) < farthest;
}

} // namespace wexly
