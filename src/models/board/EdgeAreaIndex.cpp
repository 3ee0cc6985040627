// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/EdgeAreaIndex.h"

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A shape's caption reaches 4 points below its frame; a little more keeps rounding out.
constexpr double frameGrowth = 8;
// A curve's arm (140), an arrow's gap (3), a right-angled edge's stub (24), with room to spare.
constexpr double routeReach = 180;
constexpr double longestArm = 140, shortestArm = 12, armPerDistance = 0.45, arrowGap = 3;
// Ends spread along a side at most 18 points apart, about its middle; a loop brings two.
constexpr double spreadPerEnd = 9;
// A relation's stubs (28), the gap around entities in its way (6 + 18) and its fanned ends (12).
constexpr double entityGrowth = 80;
// Boxes reaching further than this are kept in the large list, each checked with its own reach.
constexpr double gridReach = 400;

// Whether the frames grown by `grow` on every side meet the area.
bool grownMeets(const Rect& frames, double grow, const Rect& area)
{
    return frames.minX() - grow <= area.maxX() && frames.maxX() + grow >= area.minX() &&
           frames.minY() - grow <= area.maxY() && frames.maxY() + grow >= area.minY();
}

} // namespace

void EdgeAreaIndex::update(const BoardModel& board)
{
    const QList<BoardEdge>& edges = board.board().edges;
    NodeStateSignals& relay = stateSignals(const_cast<BoardModel&>(board));
    const Key key{edges.constData(), edges.size(), board.board().version, relay.liveGeneration};
    if (!m_key || !(*m_key == key)) {
        m_lastPlaced.reset();
        const bool sameEdges = m_key && edges.constData() == m_edges.constData() && edges.size() == m_edges.size();
        const bool followed = m_key && follow(board);
        m_key = key;
        m_shown = relay.shownGeneration;
        m_touched.clear();
        if (!followed) {
            m_edges = edges;
            build(board);
        } else if (!sameEdges) {
            m_lastPlaced.reset();
        }
        ++m_version;
        return;
    }
    if (m_shown == relay.shownGeneration) {
        m_touched.clear();
        return;
    }
    m_shown = relay.shownGeneration;
    m_lastPlaced.reset();
    if (m_touched.isEmpty()) {
        // Shown frames changed without a word of which: everything anew.
        build(board);
        ++m_version;
        return;
    }
    for (const QUuid& node : std::as_const(m_touched)) {
        const NodeState* state = board.state(node);
        if (state && state->node().kind == NodeKind::entity &&
            !(m_entities && m_entities->united(state->displayFrame().standardized()) == *m_entities)) {
            // An entity left the band the relations were placed for.
            m_touched.clear();
            build(board);
            ++m_version;
            return;
        }
    }
    for (const QUuid& node : std::as_const(m_touched)) {
        for (qsizetype i : m_at.value(node))
            place(board, i);
        if (const auto row = m_nodeRows.constFind(node); row != m_nodeRows.cend() && *row < m_nodes.size())
            placeNode(board, *row);
    }
    m_lastPlaced = std::move(m_touched);
    m_touched.clear();
    ++m_version;
}

bool EdgeAreaIndex::current(const BoardModel& board) const
{
    const QList<BoardEdge>& edges = board.board().edges;
    const NodeStateSignals& relay = stateSignals(const_cast<BoardModel&>(board));
    const Key key{edges.constData(), edges.size(), board.board().version, relay.liveGeneration};
    return m_key && *m_key == key && m_shown == relay.shownGeneration;
}

bool EdgeAreaIndex::follow(const BoardModel& board)
{
    IdSet moved = m_touched;
    if (!followNodes(board, moved))
        return false;
    for (const IdKey& key : std::as_const(moved)) {
        // The relations' band is the entities' own: a changed entity places them all anew.
        const NodeState* state = board.state(key);
        if (m_entityIDs.contains(key) || (state && state->node().kind == NodeKind::entity))
            return false;
    }
    if (!followEdges(board.board().edges, moved))
        return false;
    // An edge between two moved nodes is placed once: a fit of thousands of texts moves both
    // ends of many.
    QList<qsizetype> edgesAt;
    for (const IdKey& key : std::as_const(moved))
        edgesAt.append(m_at.value(key));
    std::sort(edgesAt.begin(), edgesAt.end());
    edgesAt.erase(std::unique(edgesAt.begin(), edgesAt.end()), edgesAt.end());
    for (qsizetype i : std::as_const(edgesAt))
        place(board, i);
    for (const IdKey& key : std::as_const(moved)) {
        const QUuid& node = key;
        if (const auto row = m_nodeRows.constFind(node); row != m_nodeRows.cend() && *row < m_nodes.size() &&
                                                         m_nodes.at(*row).id == node)
            placeNode(board, *row);
    }
    m_lastPlaced = std::move(moved);
    return true;
}

bool EdgeAreaIndex::followNodes(const BoardModel& board, IdSet& moved)
{
    const NodeList& nodes = board.board().nodes;
    const qsizetype count = nodes.size(), old = m_nodes.size();
    // The rows before the first that differs are as they were; an edit appends, removes or
    // reorders from there on.
    qsizetype row = 0;
    for (const qsizetype common = std::min(count, old); row < common && nodes.at(row).id == m_nodes.at(row).id;)
        ++row;
    if (row == count && count == old)
        return true;
    // The rows from there on: a node kept moves its row along, a new one is read from its state.
    const QList<Node> before = m_nodes.mid(row);
    QList<bool> kept(before.size(), false);
    m_nodes.resize(count);
    for (qsizetype r = row; r < count; ++r) {
        const QUuid& id = nodes.at(r).id;
        const auto found = m_nodeRows.find(id);
        const qsizetype was = found == m_nodeRows.end() ? -1 : *found - row;
        if (was >= 0 && was < before.size() && before[was].id == id) {
            m_nodes[r] = before[was];
            kept[was] = true;
            *found = r;
            continue;
        }
        if (found == m_nodeRows.end())
            moved.insert(id);
        m_nodeRows.insert(id, r);
        placeNode(board, r);
    }
    for (qsizetype k = 0; k < before.size(); ++k) {
        if (kept[k])
            continue;
        const QUuid& id = before[k].id;
        if (const auto found = m_nodeRows.find(id); found != m_nodeRows.end() && *found == row + k &&
                                                    (*found >= count || nodes.at(*found).id != id))
            m_nodeRows.erase(found);
        if (!board.state(id))
            moved.insert(id);
    }
    return true;
}

bool EdgeAreaIndex::followEdges(const QList<BoardEdge>& edges, IdSet& moved)
{
    const QList<BoardEdge> before = m_edges;
    const qsizetype n0 = before.size(), n1 = edges.size();
    if (edges.constData() == before.constData() && n0 == n1)
        return true;
    // Where each edge went (-1: removed, or its ends changed), and the positions to place anew.
    QList<qsizetype> to(n0, -1);
    QList<qsizetype> removed, added;
    // Whether any edge kept changed its position.
    bool shifted = false;
    // Past this many differences an index built anew costs less.
    const qsizetype limit = std::max<qsizetype>(1024, (n0 + n1) / 8);
    constexpr qsizetype lookAhead = 64;
    qsizetype i = 0, j = 0;
    while (i < n0 || j < n1) {
        if (i < n0 && j < n1 && before[i].id == edges[j].id) {
            // A route of another style reaches another way around its ends.
            if (before[i].from != edges[j].from || before[i].to != edges[j].to ||
                before[i].routeStyle() != edges[j].routeStyle()) {
                removed.append(i);
                added.append(j);
            } else {
                to[i] = j;
            }
            shifted = shifted || i != j;
            ++i;
            ++j;
            continue;
        }
        if (removed.size() + added.size() > limit)
            return false;
        if (i < n0 && j < n1) {
            qsizetype k = i + 1;
            while (k < std::min(n0, i + lookAhead) && before[k].id != edges[j].id)
                ++k;
            if (k < std::min(n0, i + lookAhead)) {
                while (i < k)
                    removed.append(i++);
                continue;
            }
            k = j + 1;
            while (k < std::min(n1, j + lookAhead) && edges[k].id != before[i].id)
                ++k;
            if (k < std::min(n1, j + lookAhead)) {
                while (j < k)
                    added.append(j++);
                continue;
            }
        }
        if (i < n0)
            removed.append(i++);
        if (j < n1)
            added.append(j++);
    }
    for (qsizetype r : std::as_const(removed)) {
        forget(r);
        const BoardEdge& edge = before[r];
        removeAt(edge.from, r);
        removeAt(edge.to, r);
        moved.insert(edge.from);
        moved.insert(edge.to);
    }
    if (shifted) {
        const auto remap = [&]<typename Position>(QList<Position>& list) {
            qsizetype kept = 0;
            for (qsizetype p : std::as_const(list)) {
                if (p < n0 && to[p] >= 0)
                    list[kept++] = Position(to[p]);
            }
            list.resize(kept);
        };
        QList<Box> boxes(n1);
        for (qsizetype p = 0; p < n0; ++p) {
            if (to[p] >= 0)
                boxes[to[p]] = m_boxes[p];
        }
        m_boxes = std::move(boxes);
        for (auto cell = m_cells.begin(); cell != m_cells.end();) {
            remap(*cell);
            cell = cell->isEmpty() ? m_cells.erase(cell) : std::next(cell);
        }
        for (auto at = m_at.begin(); at != m_at.end();) {
            remap(*at);
            at = at->isEmpty() ? m_at.erase(at) : std::next(at);
        }
        remap(m_large);
        remap(m_always);
    } else {
        // Added at the end, or removed from it.
        m_boxes.resize(n1);
    }
    m_edges = edges;
    for (qsizetype a : std::as_const(added)) {
        const BoardEdge& edge = m_edges.at(a);
        addAt(edge.from, a);
        if (edge.to != edge.from)
            addAt(edge.to, a);
        moved.insert(edge.from);
        moved.insert(edge.to);
    }
    relabel();
    return true;
}

void EdgeAreaIndex::addAt(const QUuid& node, qsizetype i)
{
    QList<qsizetype>& list = m_at[node];
    list.insert(std::lower_bound(list.begin(), list.end(), i) - list.begin(), i);
}

void EdgeAreaIndex::removeAt(const QUuid& node, qsizetype i)
{
    const auto found = m_at.find(node);
    if (found == m_at.end())
        return;
    found->removeOne(i);
    if (found->isEmpty())
        m_at.erase(found);
}

void EdgeAreaIndex::relabel()
{
    m_labelled.clear();
    for (qsizetype i = 0; i < m_edges.size(); ++i) {
        if (m_edges.at(i).label && !m_edges.at(i).label->isEmpty())
            m_labelled.append(i);
    }
}

void EdgeAreaIndex::build(const BoardModel& board)
{
    const QList<BoardEdge>& edges = m_edges;
    m_boxes = QList<Box>(edges.size());
    m_at.clear();
    m_cells.clear();
    m_large.clear();
    m_always.clear();
    m_reach = 0;
    const NodeList& nodes = board.board().nodes;
    m_nodes = QList<Node>(nodes.size());
    m_nodeRows.clear();
    m_nodeRows.reserve(nodes.size());
    m_entities.reset();
    m_entityIDs.clear();
    for (qsizetype row = 0; row < nodes.size(); ++row) {
        m_nodeRows.insert(nodes.at(row).id, row);
        placeNode(board, row);
        const NodeState* state = board.state(nodes.at(row).id);
        if (state && state->node().kind == NodeKind::entity) {
            m_entityIDs.insert(nodes.at(row).id);
            const Rect frame = state->displayFrame().standardized();
            if (frame.isFinite())
                m_entities = m_entities ? m_entities->united(frame) : frame;
        }
    }
    m_at.reserve(edges.size());
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const BoardEdge& edge = edges[i];
        m_at[edge.from].append(i);
        if (edge.to != edge.from)
            m_at[edge.to].append(i);
    }
    for (qsizetype i = 0; i < edges.size(); ++i)
        place(board, i);
    // Grown by appends, the cells' lists held half as much again as their positions.
    for (Cell& cell : m_cells)
        cell.squeeze();
    relabel();
}

void EdgeAreaIndex::placeNode(const BoardModel& board, qsizetype row)
{
    const BoardNode& node = board.board().nodes.at(row);
    const NodeState* state = board.state(node.id);
    m_nodes[row] = Node{node.id, state ? state->node().parent : node.parent,
                        state ? std::optional<Rect>(state->displayFrame()) : std::nullopt};
}

namespace {

struct Cells {
    qint64 c0, c1, r0, r1;
    friend bool operator==(const Cells&, const Cells&) = default;
};

// Of a grid box: a few cells, so their numbers fit.
Cells cellsOf(const Rect& frames)
{
    const double size = EdgeAreaIndex::cellSize;
    return Cells{qint64(std::floor(frames.minX() / size)), qint64(std::floor(frames.maxX() / size)),
                 qint64(std::floor(frames.minY() / size)), qint64(std::floor(frames.maxY() / size))};
}

} // namespace

void EdgeAreaIndex::forget(qsizetype i)
{
    Box& box = m_boxes[i];
    switch (box.kind) {
    case Kind::grid: {
        const Cells cells = cellsOf(box.frames);
        for (qint64 c = cells.c0; c <= cells.c1; ++c) {
            for (qint64 r = cells.r0; r <= cells.r1; ++r) {
                const auto cell = m_cells.find(cellKey(c, r));
                if (cell == m_cells.end())
                    continue;
                cell->removeOne(i);
                if (cell->isEmpty())
                    m_cells.erase(cell);
            }
        }
        break;
    }
    case Kind::large:
        m_large.removeOne(i);
        break;
    case Kind::always:
        m_always.removeOne(i);
        break;
    case Kind::none:
        break;
    }
    box = Box{};
}

void EdgeAreaIndex::place(const BoardModel& board, qsizetype i)
{
    const BoardEdge& edge = m_edges.at(i);
    Box box;
    const NodeState* from = board.state(edge.from);
    const NodeState* to = board.state(edge.to);
    Rect frames = from && to ? from->displayFrame().standardized().united(to->displayFrame().standardized()) : Rect{};
    if (from && to && frames.isFinite()) {
        if (from->node().kind == NodeKind::entity || to->node().kind == NodeKind::entity) {
            // A relation may pass above or below every entity between its ends, and its stubs
            // and fanned ends reach some board points out.
            if (!m_entities || !m_entities->isFinite()) {
                box.kind = Kind::always;
            } else {
                const double top = std::min(frames.minY(), m_entities->minY()),
                             bottom = std::max(frames.maxY(), m_entities->maxY());
                frames = Rect(frames.minX(), top, frames.width(), bottom - top).insetBy(-entityGrowth, -entityGrowth);
            }
        }
        if (box.kind != Kind::always) {
            box.curve = edge.routeStyle() != EdgeRouteStyle::orthogonal && from->node().kind != NodeKind::entity &&
                        to->node().kind != NodeKind::entity;
            box.frames = frames.insetBy(-frameGrowth, -frameGrowth);
            const qsizetype ends = std::max(m_at.value(edge.from).size(), m_at.value(edge.to).size());
            box.reach = routeReach + spreadPerEnd * 2 * double(ends);
            const double columns = std::floor(box.frames.maxX() / cellSize) - std::floor(box.frames.minX() / cellSize) + 1;
            const double rows = std::floor(box.frames.maxY() / cellSize) - std::floor(box.frames.minY() / cellSize) + 1;
            box.kind = box.reach > gridReach || !(columns * rows <= double(largeCells)) ? Kind::large : Kind::grid;
        }
    }
    Box& kept = m_boxes[i];
    // A box that stays in the lists it was in (a text fitted, a node nudged) is only rewritten:
    // taken out of its cells and put back, each of a fit's thousands of edges searched a cell.
    const bool same = kept.kind == box.kind &&
                      (box.kind != Kind::grid || cellsOf(kept.frames) == cellsOf(box.frames));
    if (!same) {
        forget(i);
        switch (box.kind) {
        case Kind::always:
            m_always.insert(std::lower_bound(m_always.begin(), m_always.end(), i) - m_always.begin(), i);
            break;
        case Kind::large:
            m_large.append(i);
            break;
        case Kind::grid: {
            const Cells cells = cellsOf(box.frames);
            for (qint64 c = cells.c0; c <= cells.c1; ++c) {
                for (qint64 r = cells.r0; r <= cells.r1; ++r)
                    m_cells[cellKey(c, r)].append(Cell::value_type(i));
            }
            break;
        }
        case Kind::none:
            break;
        }
    }
    if (box.kind == Kind::grid)
        m_reach = std::max(m_reach, box.reach);
    kept = box;
}

bool EdgeAreaIndex::meets(const Box& box, const Rect& area, double scale) const
{
    if (box.kind == Kind::always)
        return true;
    if (box.kind == Kind::none)
        return false;
    return grownMeets(box.frames, box.reach / scale, area);
}

bool EdgeAreaIndex::routeMeets(const Box& box, const Rect& area, double scale)
{
    if (box.kind == Kind::always)
        return true;
    if (box.kind == Kind::none)
        return false;
    double reach = box.reach;
    if (box.curve) {
        // The ends lie on the frames' sides on screen, out by an arrow's gap and spread along
        // them by at most the spread the reach holds; the arms follow their distance.
        const double out = arrowGap + (box.reach - routeReach);
        const double w = box.frames.width() * scale + 2 * out, h = box.frames.height() * scale + 2 * out;
        const double arm = std::clamp(armPerDistance * std::hypot(w, h), shortestArm, longestArm);
        if (std::isfinite(arm))
            reach -= longestArm - arm;
    }
    return grownMeets(box.frames, reach / scale, area);
}

QList<qsizetype> EdgeAreaIndex::routesNear(const Rect& area, double scale) const
{
    QList<qsizetype> out = near(area, scale);
    out.removeIf([&](qsizetype i) { return !routeMeets(m_boxes[i], area, scale); });
    return out;
}

QList<qsizetype> EdgeAreaIndex::near(const Rect& area, double scale) const
{
    QList<qsizetype> out;
    if (!(scale > 0) || !std::isfinite(scale))
        return out;
    const double grow = m_reach / scale;
    const Rect wide = area.insetBy(-grow, -grow);
    const double columns = std::floor(wide.maxX() / cellSize) - std::floor(wide.minX() / cellSize) + 1;
    const double rows = std::floor(wide.maxY() / cellSize) - std::floor(wide.minY() / cellSize) + 1;
    if (!wide.isFinite() || !(columns * rows <= double(m_cells.size()) + 64)) {
        // More cells than the grid holds: a look at every box costs less.
        for (qsizetype i = 0; i < m_boxes.size(); ++i) {
            if (!wide.isFinite() ? m_boxes[i].kind != Kind::none : meets(m_boxes[i], area, scale))
                out.append(i);
        }
        return out;
    }
    const qint64 c0 = qint64(std::floor(wide.minX() / cellSize)), c1 = qint64(std::floor(wide.maxX() / cellSize));
    const qint64 r0 = qint64(std::floor(wide.minY() / cellSize)), r1 = qint64(std::floor(wide.maxY() / cellSize));
    for (qint64 c = c0; c <= c1; ++c) {
        for (qint64 r = r0; r <= r1; ++r) {
            const auto cell = m_cells.constFind(cellKey(c, r));
            if (cell == m_cells.cend())
                continue;
            for (qsizetype i : *cell) {
                if (m_boxes[i].kind == Kind::grid && meets(m_boxes[i], area, scale))
                    out.append(i);
            }
        }
    }
    for (qsizetype i : m_large) {
        if (m_boxes[i].kind == Kind::large && meets(m_boxes[i], area, scale))
            out.append(i);
    }
    out.append(m_always);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace wexly
