// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/diagrams/DiagramQueries.h"

#include "domain/diagrams/DiagramSupport.h"

#include "domain/board/BoardEdge.h"
#include "domain/core/EnumNames.h"
#include "domain/core/IdHash.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>

namespace wexly {

using namespace diagram_support;

namespace {

// The band nearest to a coordinate by its centre; the earlier band on a tie.
const LayoutEngine::LanesGrid::Band* nearestBand(const QList<LayoutEngine::LanesGrid::Band>& bands, double coordinate)
{
    // Stays null for an empty list, which laneCell() turns into no cell. The result points into
    // the caller's list, so that grid has to outlive it. Distance is taken to centres, not edges:
    // with bands 0–100 and 100–400 the centres are 50 and 250, so 140 goes to the first band (90
    // against 110) although it lies inside the second.
    const LayoutEngine::LanesGrid::Band* best = nullptr;
    double bestDistance = 0;
    for (const auto& band : bands) {
        const double d = std::abs(band.start + band.length * 0.5 - coordinate);
        if (!best || d < bestDistance) {
            best = &band;
            bestDistance = d;
        }
    }
    return best;
}

// Both ends count as inside, so a point on the border shared by two bands matches both, and the
// loops in headerHit() give it to the earlier one.
bool withinBounds(double v, double lo, double hi) { return v >= lo && v <= hi; }

} // namespace

// Looks at the direct parent alone: an item inside a plain frame that itself sits in a diagram
// frame gets null.
const BoardNode* modeFrame(const Board& board, const QUuid& id)
{
    const BoardNode* node = board.node(id);
    if (!node || !node->parent)
        return nullptr;
    const BoardNode* parent = board.node(*node->parent);
    if (!parent)
        return nullptr;
    const auto m = mode(*parent);
    return m && isFrameMode(*m) ? parent : nullptr;
}

std::optional<LaneCell> laneCell(const Board& board, const QUuid& id)
{
    const BoardNode* frame = modeFrame(board, id);
    if (!frame || mode(*frame) != BoardMode::swimlane)
        return std::nullopt;
    // modeFrame() has already found this node, so the second lookup cannot come back null.
    const BoardNode* node = board.node(id);
    // A missing lane or step reads as an empty name, so an unassigned item still has a cell; no
    // value means the item is not directly in a swimlane.
    return LaneCell{node->stringProp(u"lane").value_or(QString()), node->stringProp(u"step").value_or(QString())};
}

LaneBands laneBands(const Board& board, const BoardNode& frame)
{
    const auto grid = LayoutEngine::lanesGrid(frame, board.children(frame.id));
    LaneBands out;
    for (const auto& band : grid.lanes)
        out.lanes.append(band.name);
    for (const auto& band : grid.steps)
        out.steps.append(band.name);
    return out;
}

std::optional<BoardMode> diagramMode(const Board& board, const QUuid& id)
{
    // The enclosing frame decides before the node itself is looked at. The preset, role and kind
    // tests below therefore apply only to items outside a diagram frame.
    if (const BoardNode* frame = modeFrame(board, id))
        return mode(*frame);
    const BoardNode* node = board.node(id);
    if (!node || hasString(*node, u"preset") || hasString(*node, u"role"))
        return std::nullopt;
    if (node->kind != NodeKind::note && node->kind != NodeKind::text && node->kind != NodeKind::shape)
        return std::nullopt;
    // Hierarchy is tested ahead of flow and shape, so a shape that hangs in a tree counts as a
    // tree node and not as a flowchart step.
    if (touchedBy(board, id, EdgeKind::hierarchy, EdgeKind::hierarchy))
        return BoardMode::tree;
    // A shape is a flowchart step even with no edges, while a note or text needs a flow edge to
    // become one.
    if (node->kind == NodeKind::shape || touchedBy(board, id, EdgeKind::flow, EdgeKind::flow))
        return BoardMode::flowchart;
    return std::nullopt;
}

bool isInDiagram(const Board& board, const QUuid& id)
{
    return modeFrame(board, id) || touchedBy(board, id, EdgeKind::flow, EdgeKind::hierarchy);
}

bool modeHandlesKeys(const Board& board, const QUuid& id)
{
    const BoardNode* node = board.node(id);
    // Both last tests are needed. A lone shape has a mode, flowchart, but is in no diagram, so it
    // is turned down here. The preset and role tests are repeated because diagramMode() skips them
    // for items inside a diagram frame.
    return node && !hasString(*node, u"preset") && !hasString(*node, u"role") && diagramMode(board, id) &&
           isInDiagram(board, id);
}

ModeDirection directionBetween(const Rect& a, const Rect& b)
{
    // True when the y ranges overlap, which means the two rects sit side by side. With a at y
    // 0–50, x 0–100 and b at y 20–70, x 200–300, only the y ranges overlap and the answer is
    // right. Ranges that merely touch do not overlap.
    const bool vertical = b.minY() < a.maxY() && a.minY() < b.maxY();
    const bool horizontal = b.minX() < a.maxX() && a.minX() < b.maxX();
    if (vertical && !horizontal)
        return ModeDirection::right;
    if (horizontal && !vertical)
        return ModeDirection::down;
    // Overlap on both axes or on neither decides nothing, so the larger distance between centres
    // does; equal distances give right.
    return std::abs(a.midY() - b.midY()) > std::abs(a.midX() - b.midX()) ? ModeDirection::down : ModeDirection::right;
}

ModeDirection diagramDirection(const Board& board, const QUuid& id, BoardMode m)
{
    // A frame's own setting wins, with right when it has none. Only free items have their
    // direction read from where their neighbours lie.
    if (const BoardNode* frame = modeFrame(board, id))
        return modeDirection(*frame).value_or(ModeDirection::right);
    const BoardNode* node = board.node(id);
    if (!node)
        return defaultDirection(m);
    // The incoming edge is asked first, so a chain keeps growing the way it arrived. Only the
    // first matching edge in board order counts; if its other end is not on the board, the search
    // moves on to the outgoing edge and then to right.
    if (m != BoardMode::tree) {
        for (const auto& e : board.edges) {
            if (e.kind == EdgeKind::flow && e.to == id) {
                if (const BoardNode* from = board.node(e.from))
                    return directionBetween(from->frame, node->frame);
                break;
            }
        }
        for (const auto& e : board.edges) {
            if (e.kind == EdgeKind::flow && e.from == id) {
                if (const BoardNode* to = board.node(e.to))
                    return directionBetween(node->frame, to->frame);
                break;
            }
        }
        return ModeDirection::right;
    }
    // Up to the root; hierarchy edges from files may loop.
    QUuid root = id;
    // Seeded with the start so that a loop ends. For A→B→A started at A, the climb reaches B,
    // finds A already visited and stops with B as the root.
    IdSet visited{id};
    for (;;) {
        const auto it = std::find_if(board.edges.cbegin(), board.edges.cend(),
                                     [&](const BoardEdge& e) { return e.kind == EdgeKind::hierarchy && e.to == root; });
        if (it == board.edges.cend() || visited.contains(it->from))
            break;
        root = it->from;
        visited.insert(root);
    }
    const BoardNode* rootNode = board.node(root);
    if (!rootNode)
        return ModeDirection::down;
    QList<const BoardNode*> children;
    for (const auto& e : board.edges) {
        if (e.kind == EdgeKind::hierarchy && e.from == root) {
            if (const BoardNode* child = board.node(e.to))
                children.append(child);
        }
    }
    if (children.isEmpty())
        return ModeDirection::down;
    // One child has no siblings to line up with, so it is compared with the root. For a root at x
    // 0–100, y 0–40, a child at (160, 10) gives right and one at (160, 60) gives down. The 1
    // subtracted below lets the child start slightly inside the root's right edge.
    if (children.size() == 1) {
        const Rect& c = children.first()->frame;
        const Rect& r = rootNode->frame;
        if (c.minX() >= r.maxX() - 1)
            return c.minY() < r.maxY() ? ModeDirection::right : ModeDirection::down;
        return ModeDirection::down;
    }
    // Children sharing a left edge form a column, which means the tree grows to the right.
    // Rounding absorbs small drift: 199.8 and 200.3 both become 200.
    const double column = std::round(children.first()->frame.minX());
    const bool oneColumn = std::all_of(children.cbegin(), children.cend(),
                                       [&](const BoardNode* c) { return std::round(c->frame.minX()) == column; });
    return oneColumn ? ModeDirection::right : ModeDirection::down;
}

QList<LaneCellRect> laneCellRects(const Board& board, const BoardNode& frame)
{
    const auto grid = LayoutEngine::lanesGrid(frame, board.children(frame.id));
    QList<LaneCellRect> out;
    for (const auto& lane : grid.lanes) {
        for (const auto& step : grid.steps) {
            // Lanes run along x in a vertical grid and along y otherwise, so the axes swap. A lane
            // at 100 of length 200 and a step at 50 of length 80 give (100, 50, 200, 80) when
            // vertical and (50, 100, 80, 200) when not.
            const Rect rect = grid.vertical ? Rect(lane.start, step.start, lane.length, step.length)
                                            : Rect(step.start, lane.start, step.length, lane.length);
            out.append({LaneCell{lane.name, step.name}, rect});
        }
    }
    return out;
}

std::optional<LaneCell> laneCell(const Board& board, const BoardNode& frame, Point at, const IdSet& excluding)
{
    if (!finitePoint(at) || mode(frame) != BoardMode::swimlane)
        return std::nullopt;
    QList<BoardNode> children = board.children(frame.id);
    // Removed before the grid is built, so that the excluded items have no influence on the bands
    // the point is matched against.
    children.removeIf([&](const BoardNode& c) { return excluding.contains(c.id); });
    const auto grid = LayoutEngine::lanesGrid(frame, children);
    // The nearest band is used, not the one containing the point, so a point over a header or
    // outside the frame still gets a cell. There is none only when the lanes or the steps are
    // empty.
    const auto* lane = nearestBand(grid.lanes, grid.vertical ? at.x : at.y);
    const auto* step = nearestBand(grid.steps, grid.vertical ? at.y : at.x);
    if (!lane || !step)
        return std::nullopt;
    return LaneCell{lane->name, step->name};
}

Rect innerRect(const BoardNode& frame)
{
    const double pad = frame.layoutPadding();
    // Standardized first so that the padding moves inwards from the real edges. The size is not
    // clamped: padding above half the width gives a negative width.
    const Rect r = frame.frame.standardized();
    return {r.minX() + pad, r.minY() + pad, r.width() - 2 * pad, r.height() - 2 * pad};
}

bool timelineIsVertical(const BoardNode& node)
{
    return mode(node) == BoardMode::timeline && modeDirection(node) == ModeDirection::down;
}

QList<TimePointColumn> timelineColumns(const Board& board, const BoardNode& frame)
{
    if (mode(frame) != BoardMode::timeline)
        return {};
    const auto grid = LayoutEngine::lanesGrid(frame, board.children(frame.id));
    const Rect inner = innerRect(frame);
    QList<TimePointColumn> out;
    for (const auto& band : grid.steps) {
        // The band sets the extent along the time axis and the inner rect the full extent across
        // it, so a column also covers its header.
        out.append({band.name, grid.vertical ? Rect(inner.minX(), band.start, inner.width(), band.length)
                                             : Rect(band.start, inner.minY(), band.length, inner.height())});
    }
    return out;
}

std::optional<HeaderHit> headerHit(const Board& board, const BoardNode& frame, Point at)
{
    if (!finitePoint(at))
        return std::nullopt;
    const auto m = mode(frame);
    const Rect inner = innerRect(frame);
    if (m == BoardMode::timeline) {
        const bool vertical = timelineIsVertical(frame);
        // The strip that reacts is deeper than the rect handed back: 100 against 86 when vertical,
        // 30 against 20 otherwise.
        if (vertical ? !withinBounds(at.x, inner.minX(), inner.minX() + 100) : !withinBounds(at.y, inner.minY(), inner.minY() + 30))
            return std::nullopt;
        for (const auto& column : timelineColumns(board, frame)) {
            // A column without a label has no header to hit.
            if (column.label.isEmpty())
                continue;
            const Rect& c = column.rect;
            if (vertical && withinBounds(at.y, c.minY(), c.maxY()))
                return HeaderHit{frame.id, QStringLiteral("when"), column.label, Rect(inner.minX(), c.minY(), 86, 22)};
            if (!vertical && withinBounds(at.x, c.minX(), c.maxX()))
                return HeaderHit{frame.id, QStringLiteral("when"), column.label, Rect(c.minX(), inner.minY(), c.width(), 20)};
        }
        return std::nullopt;
    }
    if (m != BoardMode::swimlane)
        return std::nullopt;
    const auto grid = LayoutEngine::lanesGrid(frame, board.children(frame.id));
    const auto headers = LayoutEngine::bandHeaders(frame);
    // The bands laid out along x have their headers at the top, the others at the left; key and
    // header size must be swapped together with them.
    const auto& topBands = grid.vertical ? grid.lanes : grid.steps;
    const auto& leftBands = grid.vertical ? grid.steps : grid.lanes;
    const QString topKey = grid.vertical ? QStringLiteral("lanes") : QStringLiteral("steps");
    const QString leftKey = grid.vertical ? QStringLiteral("steps") : QStringLiteral("lanes");
    const double topHeight = grid.vertical ? headers.lane : headers.step;
    const double leftWidth = grid.vertical ? headers.step : headers.lane;
    // The top row is tried first and wins in the corner where both header areas meet. If no named
    // band there matches, the left column still gets its turn.
    if (withinBounds(at.y, inner.minY(), inner.minY() + topHeight)) {
        for (const auto& band : topBands) {
            if (!band.name.isEmpty() && withinBounds(at.x, band.start, band.start + band.length))
                return HeaderHit{frame.id, topKey, band.name, Rect(band.start, inner.minY(), band.length, topHeight)};
        }
    }
    // The last 16 units of the left header are left out of both the hit range and the returned
    // rect: a width of 120 reacts over 104.
    if (withinBounds(at.x, inner.minX(), inner.minX() + leftWidth - 16)) {
        for (const auto& band : leftBands) {
            if (!band.name.isEmpty() && withinBounds(at.y, band.start, band.start + band.length))
                return HeaderHit{frame.id, leftKey, band.name, Rect(inner.minX(), band.start, leftWidth - 16, 28)};
        }
    }
    return std::nullopt;
}

std::optional<QString> firstItemLabel(const Board& board, const BoardNode& frame)
{
    if (hasChild(board, frame.id))
        return std::nullopt;
    // A frame without a mode is treated like er and gets no label.
    switch (mode(frame).value_or(BoardMode::er)) {
    case BoardMode::flowchart:
        return localizedText("最初の処理");
    case BoardMode::tree:
        return localizedText("根");
    case BoardMode::timeline:
        // Once time points are defined, a timeline without items no longer offers a first one.
        if (frame.names(u"points").isEmpty())
            return localizedText("最初の出来事");
        return std::nullopt;
    case BoardMode::swimlane:
    case BoardMode::er:
        break;
    }
    return std::nullopt;
}

QList<QuickAddHandle> quickAddSides(const Board& board, const QUuid& id)
{
    const BoardNode* node = board.node(id);
    if (!node || hasString(*node, u"role"))
        return {};
    const auto m = diagramMode(board, id);
    if (!m || *m == BoardMode::er)
        return {};
    // One direction feeds both handles, so forward and across always belong to the same axis pair.
    // The forward handle is listed first.
    const ModeDirection direction = diagramDirection(board, id, *m);
    const EdgeSide fwd = forward(direction);
    const EdgeSide acr = across(direction);
    switch (*m) {
    case BoardMode::flowchart: {
        QString caption = localizedText("次の処理を足す · 引いてつなぐ");
        if (node->kind == NodeKind::shape && node->shapeStyle() == ShapeStyle::diamond) {
            // The caption follows the branches already drawn from a diamond: none offers the yes
            // line, one offers the no line, two or more offer a plain next step.
            const auto out = outgoingFlowCount(board, id);
            caption = out == 0   ? localizedText("「はい」の線で次を足す")
                      : out == 1 ? localizedText("「いいえ」の線で次を足す")
                                 : localizedText("次の処理を足す");
        }
        return {{fwd, caption}, {acr, caption}};
    }
    case BoardMode::swimlane:
        return {{fwd, localizedText("次の工程に足してつなぐ")}, {acr, localizedText("同じ升に足す")}};
    case BoardMode::tree: {
        QList<QuickAddHandle> out{{fwd, localizedText("子を足す")}};
        // A sibling needs a parent to hang from, so a root gets the child handle alone.
        if (hasTreeParent(board, id))
            out.append({acr, localizedText("兄弟を足す")});
        return out;
    }
    case BoardMode::timeline:
        return {{fwd, localizedText("次の時点に足す")}, {acr, localizedText("同じ時点に足す")}};
    case BoardMode::er:
        break;
    }
    return {};
}

std::optional<QUuid> containingFreeFrame(const Board& board, const Rect& rect, const IdSet& excluding)
{
    if (!rect.isFinite())
        return std::nullopt;
    // Only the centre has to be inside; the rect may stick out of the frame.
    const Point centre = rect.center();
    const BoardNode* best = nullptr;
    double bestArea = 0;
    for (const auto& n : board.nodes) {
        if (n.kind != NodeKind::frame || excluding.contains(n.id) || !n.frame.contains(centre))
            continue;
        const double area = n.frame.width() * n.frame.height();
        // The smallest frame wins, so a nested one beats its container: 200×100 is 20000 against
        // 120000 for 400×300. Equal areas keep the earlier node.
        if (!best || area < bestArea) {
            best = &n;
            bestArea = area;
        }
    }
    return best ? std::optional(best->id) : std::nullopt;
}

Rect adjacentRect(const Board& board, const BoardNode& node, EdgeSide side, Size size, double gap)
{
    const Rect r = node.frame;
    const double w = size.width, h = size.height;
    Rect rect;
    switch (side) {
    case EdgeSide::right:
        // Centred on the node across the chosen side. A node at (0, 0) of 100×50, a size of 80×40
        // and a gap of 20 give (120, 5, 80, 40).
        rect = Rect(r.maxX() + gap, r.midY() - h * 0.5, w, h);
        break;
    case EdgeSide::left:
        rect = Rect(r.minX() - gap - w, r.midY() - h * 0.5, w, h);
        break;
    case EdgeSide::bottom:
        rect = Rect(r.midX() - w * 0.5, r.maxY() + gap, w, h);
        break;
    case EdgeSide::top:
        rect = Rect(r.midX() - w * 0.5, r.minY() - gap - h, w, h);
        break;
    }
    // The node and its ancestors are not in the way; parent links from files may loop.
    IdSet skipped{node.id};
    // An ancestor frame usually encloses the new place and would count as a hit on each pass. The
    // walk ends at a node without a parent, at a parent already skipped, or at one not on the
    // board.
    for (const BoardNode* at = &node; at->parent && !skipped.contains(*at->parent);) {
        skipped.insert(*at->parent);
        at = board.node(*at->parent);
        if (!at)
            break;
    }
    const bool sideways = side == EdgeSide::left || side == EdgeSide::right;
    // Bounded, so a crowded board cannot keep this running; after 40 moves the last position is
    // returned even if it is still occupied.
    for (int pass = 0; pass < 40; ++pass) {
        // Keeps 8 units of clearance on each side for the test only; the returned rect is not
        // enlarged.
        const Rect grown(rect.minX() - 8, rect.minY() - 8, rect.width() + 16, rect.height() + 16);
        const bool hit = std::any_of(board.nodes.cbegin(), board.nodes.cend(), [&](const BoardNode& n) {
            return !skipped.contains(n.id) && n.frame.intersects(grown);
        });
        if (!hit)
            break;
        // Moves along the side, never away from it, so the gap to the node stays as asked. With
        // height 40 and gap 20 a step is 50: y goes 5, 55, 105.
        if (sideways)
            rect.origin.y += h + gap * 0.5;
        else
            rect.origin.x += w + gap * 0.5;
    }
    return rect;
}

std::optional<QUuid> slotNode(const Board& board, const QString& role, const QUuid& frameID)
{
    const QList<BoardNode> nested = board.descendants(frameID);
    // Text nodes are searched in full before frames, so a text with the role wins even where a
    // frame with the same role comes earlier.
    for (const auto& n : nested) {
        if (n.kind == NodeKind::text && n.stringProp(u"role") == role)
            return n.id;
    }
    for (const auto& n : nested) {
        if (n.kind == NodeKind::frame && n.stringProp(u"role") == role) {
            // The first frame with the role settles the answer: when it is empty the result is
            // none, and later frames are not tried.
            QList<BoardNode> children = board.children(n.id);
            if (children.isEmpty())
                return std::nullopt;
            // Sorted by position because the slot's item is the one read first, not the one stored
            // first; ties keep the board's order.
            std::stable_sort(children.begin(), children.end(), LayoutEngine::readingOrder);
            return children.first().id;
        }
    }
    return std::nullopt;
}

} // namespace wexly
