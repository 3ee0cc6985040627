// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/EdgeAreaIndex.h"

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
// Ends spread along a side at most 18 points apart, about its middle; a loop brings two.
constexpr double spreadPerEnd = 9;
// A relation's stubs (28), the gap around entities in its way (6 + 18) and its fanned ends (12).
constexpr double entityGrowth = 80;
// Boxes reaching further than this are kept in the large list, each checked with its own reach.
constexpr double gridReach = 400;

} // namespace

// Redoes as little as the change allows: everything when the key differs, nothing when the shown
// generation has not moved, and otherwise the edges at the touched nodes. near answers from what
// the last call left, so a board change shows there after the next update.
void EdgeAreaIndex::update(const BoardModel& board)
{
    const QList<BoardEdge>& edges = board.board().edges;
    NodeStateSignals& relay = stateSignals(const_cast<BoardModel&>(board));
    const Key key{edges.constData(), edges.size(), board.board().version, relay.liveGeneration};
    if (!m_key || !(*m_key == key)) {
        m_key = key;
        // The copy shares the list's buffer and keeps it alive, so the address in the key cannot
        // come back for a different list, and an edit to the board's own list detaches to a new
        // address. build and place read their edges from here, so it is set before build.
        m_edges = edges;
        m_shown = relay.shownGeneration;
        m_touched.clear();
        build(board);
        ++m_version;
        return;
    }
    if (m_shown == relay.shownGeneration) {
        m_touched.clear();
        return;
    }
    m_shown = relay.shownGeneration;
    if (m_touched.isEmpty()) {
        // Shown frames changed without a word of which: everything anew.
        build(board);
        ++m_version;
        return;
    }
    // A frame lies inside the band when uniting the two leaves the band as it was. With a band
    // from y 0 to 100, an entity now at 120 to 150 would stretch it, and relations between
    // untouched nodes would need taller boxes too. An entity moving inwards leaves the band too
    // wide until the next build, which costs near extra candidates but loses none.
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
    // An edge with both ends touched is placed twice; the repeated positions this leaves in the
    // cells are dropped in near.
    for (const QUuid& node : std::as_const(m_touched)) {
        for (qsizetype i : m_at.value(node))
            place(board, i);
        if (const auto row = m_nodeRows.constFind(node); row != m_nodeRows.cend() && *row < m_nodes.size())
            placeNode(board, *row);
    }
    m_touched.clear();
    // One step per update, however many nodes moved: EdgeRouteCache::updateNear recognises a
    // single step by the version being one higher than the one it kept.
    ++m_version;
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
    for (qsizetype row = 0; row < nodes.size(); ++row) {
        m_nodeRows.insert(nodes.at(row).id, row);
        placeNode(board, row);
        const NodeState* state = board.state(nodes.at(row).id);
        if (state && state->node().kind == NodeKind::entity) {
            const Rect frame = state->displayFrame().standardized();
            if (frame.isFinite())
                m_entities = m_entities ? m_entities->united(frame) : frame;
        }
    }
    // place reads the edge counts in m_at and the finished entity band, so both are complete
    // before the first edge is placed.
    m_at.reserve(edges.size());
    for (qsizetype i = 0; i < edges.size(); ++i) {
        const BoardEdge& edge = edges[i];
        m_at[edge.from].append(i);
        // A loop is listed once at its node, so a move does not place it twice.
        if (edge.to != edge.from)
            m_at[edge.to].append(i);
    }
    // Filled in ascending order, which the set_union in EdgeRouteCache::updateNear relies on.
    m_labelled.clear();
    for (qsizetype i = 0; i < edges.size(); ++i) {
        place(board, i);
        if (edges[i].label && !edges[i].label->isEmpty())
            m_labelled.append(i);
    }
}

void EdgeAreaIndex::placeNode(const BoardModel& board, qsizetype row)
{
    const BoardNode& node = board.board().nodes.at(row);
    const NodeState* state = board.state(node.id);
    m_nodes[row] = Node{node.id, state ? state->node().parent : node.parent,
                        state ? std::optional<Rect>(state->displayFrame()) : std::nullopt};
}

void EdgeAreaIndex::place(const BoardModel& board, qsizetype i)
{
    const BoardEdge& edge = m_edges[i];
    Box& box = m_boxes[i];
    // Read before the box is cleared, since the old kind tells which list already holds this edge.
    const Kind was = box.kind;
    const NodeState* from = board.state(edge.from);
    const NodeState* to = board.state(edge.to);
    box = Box{};
    if (!from || !to) {
        if (was == Kind::always)
            m_always.removeOne(i);
        return;
    }
    if (was == Kind::always)
        m_always.removeOne(i);
    Rect frames = from->displayFrame().standardized().united(to->displayFrame().standardized());
    if (!frames.isFinite())
        return;
    if (from->node().kind == NodeKind::entity || to->node().kind == NodeKind::entity) {
        // A relation may pass above or below every entity between its ends, and its stubs
        // and fanned ends reach some board points out.
        if (!m_entities || !m_entities->isFinite()) {
            box.kind = Kind::always;
            m_always.append(i);
            std::sort(m_always.begin(), m_always.end());
            return;
        }
        // The width stays that of the two ends. Ends spanning y 100 to 200 with a band of 0 to 500
        // give 0 to 500, then -88 to 588 after both growths.
        const double top = std::min(frames.minY(), m_entities->minY()), bottom = std::max(frames.maxY(), m_entities->maxY());
        frames = Rect(frames.minX(), top, frames.width(), bottom - top).insetBy(-entityGrowth, -entityGrowth);
    }
    box.frames = frames.insetBy(-frameGrowth, -frameGrowth);
    // The busier end decides, and each edge counts double in case it is a loop. Five edges give
    // 180 + 90 = 270; twelve give 396 and still fit the grid, thirteen give 414 and go to the
    // large list.
    const qsizetype ends = std::max(m_at.value(edge.from).size(), m_at.value(edge.to).size());
    box.reach = routeReach + spreadPerEnd * 2 * double(ends);
    const double columns = std::floor(box.frames.maxX() / cellSize) - std::floor(box.frames.minX() / cellSize) + 1;
    const double rows = std::floor(box.frames.maxY() / cellSize) - std::floor(box.frames.minY() / cellSize) + 1;
    // Counted in doubles, so a huge frame is turned away before its cell numbers are cast to
    // integers.
    if (box.reach > gridReach || !(columns * rows <= double(largeCells))) {
        box.kind = Kind::large;
        if (was != Kind::large)
            m_large.append(i);
        return;
    }
    box.kind = Kind::grid;
    // near widens its search by this one value, so it must cover the longest reach in the grid; it
    // falls back only in build.
    m_reach = std::max(m_reach, box.reach);
    const qint64 c0 = qint64(std::floor(box.frames.minX() / cellSize)), c1 = qint64(std::floor(box.frames.maxX() / cellSize));
    const qint64 r0 = qint64(std::floor(box.frames.minY() / cellSize)), r1 = qint64(std::floor(box.frames.maxY() / cellSize));
    // Cells from an earlier place keep the position, so a cell is a hint and near checks the
    // current box.
    for (qint64 c = c0; c <= c1; ++c) {
        for (qint64 r = r0; r <= r1; ++r)
            m_cells[cellKey(c, r)].append(i);
    }
}

bool EdgeAreaIndex::meets(const Box& box, const Rect& area, double scale) const
{
    if (box.kind == Kind::always)
        return true;
    if (box.kind == Kind::none)
        return false;
    // Reach is in canvas points and frames are in board units: 270 points are 540 units at scale
    // 0.5 and 135 at scale 2.
    const double grow = box.reach / scale;
    return box.frames.minX() - grow <= area.maxX() && box.frames.maxX() + grow >= area.minX() &&
           box.frames.minY() - grow <= area.maxY() && box.frames.maxY() + grow >= area.minY();
}

QList<qsizetype> EdgeAreaIndex::near(const Rect& area, double scale) const
{
    QList<qsizetype> out;
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        return out;
    const double grow = m_reach / scale;
    const Rect wide = area.insetBy(-grow, -grow);
    const double columns = std::floor(wide.maxX() / cellSize) - std::floor(wide.minX() / cellSize) + 1;
    const double rows = std::floor(wide.maxY() / cellSize) - std::floor(wide.minY() / cellSize) + 1;
    // The 64 lets a small area use the cells even when few are filled. A wide area that is not
    // finite takes every box that has a place.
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
    // An edge spanning several cells was appended once for each; callers get ascending positions
    // without repeats.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace wexly
