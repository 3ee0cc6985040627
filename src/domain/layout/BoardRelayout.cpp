// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/BoardRelayout.h"

#include "domain/asks/Asks.h"
#include "domain/board/BoardLookup.h"
#include "domain/content/BoardText.h"
#include "domain/content/EntityMetrics.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/TextTrimming.h"
#include "domain/layout/BoardBand.h"
#include "domain/layout/ContentSizes.h"
#include "domain/layout/LayoutMeasures.h"
#include "domain/layout/NodeMoves.h"
#include "domain/slides/BoardSlides.h"
#include "domain/table/TableMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Lays out one frame on the board in place, and answers two related questions: where a slide's
// slots are and what size a new node gets. relayout takes one of three paths: band frames, layouts
// that place nothing, and the rest, which go through LayoutEngine::arrange. Rectangles are written
// to the children first and to the frame next, and slotting comes last because it reads the
// frame's final rectangle. Nodes are found by position through the index, so nothing may add,
// remove or reorder nodes while a relayout runs.
constexpr double designWidth = 960;
constexpr double designHeight = 540;
constexpr double slotTolerance = 0.5;

// Centres each child that names a known slot inside that slot, in board coordinates. Children
// without a slot name, or with one the slide lacks, stay where they are. A slot at x 100, 200
// wide, puts a 120 wide child at 100 + (200 - 120) / 2 = 140.
void placeSlotted(Board& board, const Board::Index& index, qsizetype framePosition, const QList<BoardNode>& kids,
                  const QString& html, IdSet& touched, NodeWrites* writes)
{
    const Rect slide = board.nodes[framePosition].frame.standardized();
    const SlideSlots found = slideSlots(html, slide.size);
    for (const BoardNode& listed : kids) {
        const std::optional<QString> slot = listed.stringProp(u"slot");
        const auto p = index.position.constFind(listed.id);
        if (!slot || p == index.position.cend() || *p >= board.nodes.size())
            continue;
        const auto rect = found.rects.constFind(*slot);
        if (rect == found.rects.cend())
            continue;
        const Rect target = rect->standardized().offsetBy(slide.minX(), slide.minY());
        // The listed copy may have been taken before the layout moved this child, so its rectangle
        // is read from the board; only the id and the slot name come from the copy.
        const BoardNode& child = board.nodes[*p];
        const double band = LayoutEngine::hasLabel(child) ? LayoutEngine::labelHeight : 0;
        const Rect f = child.frame.standardized();
        const double x = std::round(target.minX() + (target.width() - f.width()) / 2);
        // A child taller than the room below the band starts at the top of that room instead of
        // rising above it: a slot at y 100, 50 high, with no band and an 80 high child gives 100,
        // not 85.
        const double y = std::round(target.minY() + band + std::max(0.0, (target.height() - band - f.height()) / 2));
        const double dx = x - f.minX(), dy = y - f.minY();
        // The target is rounded but the child's origin need not be: one at 140.4 with a target of
        // 140 stays, and is not reported as touched.
        if (std::abs(dx) > slotTolerance || std::abs(dy) > slotTolerance)
            shiftWithContents(board, index, listed.id, dx, dy, true, touched, writes);
    }
}

// The edges with both ends among the children, in list order.
QList<BoardEdge> edgesAmong(const Board& board, const QList<BoardNode>& kids, const Board::Index& index)
{
    IdSet ids;
    for (const BoardNode& kid : kids)
        ids.insert(kid.id);
    QList<qsizetype> positions;
    for (const BoardNode& kid : kids) {
        for (const qsizetype p : index.edgesAt.value(kid.id)) {
            // Edges that leave the group of children are dropped here; the engine gets only those
            // it can draw between children it places.
            if (p < board.edges.size() && ids.contains(board.edges[p].from) && ids.contains(board.edges[p].to))
                positions.append(p);
        }
    }
    // An edge can be met from both of its ends, and the children's order is not the edge order.
    // Positions gathered as 7, 7, 2, 2 become 2, 7.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QList<BoardEdge> edges;
    edges.reserve(positions.size());
    for (const qsizetype p : std::as_const(positions))
        edges.append(board.edges[p]);
    return edges;
}

// Layouts under which the engine returns the frame's own rectangle and places no child.
bool placesNothing(FrameLayout layout)
{
    return layout == FrameLayout::free || layout == FrameLayout::timeline || layout == FrameLayout::lanes;
}

} // namespace

IdSet relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning,
                     NodeWrites* writes)
{
    IdSet touched;
    const auto position = index.position.constFind(frameID);
    if (position == index.position.cend() || *position >= board.nodes.size() ||
        board.nodes[*position].kind != NodeKind::frame)
        return touched;
    // Must come before the test for layouts that place nothing, which would return without the
    // band relayout if a band frame had such a layout.
    if (isBand(board.nodes[*position]))
        return planning ? touched : relayoutBand(board, frameID, index, writes);

    const FrameLayout layout = board.nodes[*position].layout();
    if (placesNothing(layout)) {
        // These layouts keep the frame where it is and leave its children alone, so neither
        // the children nor the links between them need gathering (a large free frame is laid
        // out on every edit inside it).
        const Rect kept = board.nodes[*position].frame.standardized();
        if (!(board.nodes.at(*position).frame == kept)) {
            if (writes)
                writes->willChange(*position);
            board.nodes[*position].frame = kept;
            touched.insert(frameID);
        }
        if (planning)
            return touched;
        if (const std::optional<QString> html = slideHTML(board.nodes.at(*position)))
            placeSlotted(board, index, *position, board.children(frameID, index), *html, touched, writes);
        return touched;
    }
    const BoardNode frame = board.nodes[*position];
    const QList<BoardNode> kids = board.children(frameID, index);
    const bool usesEdges = layout == FrameLayout::tree || layout == FrameLayout::graph;
    const QList<BoardEdge> edges = usesEdges ? edgesAmong(board, kids, index) : QList<BoardEdge>();
    // Tree and graph layouts get the direct edges between children; the others get links, which
    // also count edges that end deep inside a child frame.
    const LayoutEngine::Links links = usesEdges ? LayoutEngine::Links() : layoutLinks(board, frameID, kids, &index);
    QList<BoardNode> ordered = kids;
    LayoutEngine::sortChildren(ordered, frame);

    const LayoutEngine::Result result = LayoutEngine::arrange(frame, ordered, edges, links, givenWidth);
    QList<QUuid> resizedBands;
    // The placed children in their order: walking the result's table would visit a whole
    // span of buckets for a frame of one child. The layouts place only the children given;
    // anything else placed is taken from the table after them.
    QList<std::pair<QUuid, Rect>> placements;
    placements.reserve(result.children.size());
    for (const BoardNode& kid : std::as_const(ordered)) {
        if (const auto placed = result.children.constFind(kid.id); placed != result.children.cend())
            placements.append({kid.id, placed.value()});
    }
    if (placements.size() < result.children.size()) {
        IdSet listed;
        for (const BoardNode& kid : std::as_const(ordered))
            listed.insert(kid.id);
        for (auto it = result.children.cbegin(); it != result.children.cend(); ++it) {
            if (!listed.contains(it.key()))
                placements.append({it.key(), it.value()});
        }
    }
    for (const auto& [id, rect] : std::as_const(placements)) {
        const auto p = index.position.constFind(id);
        if (p == index.position.cend() || *p >= board.nodes.size())
            continue;
        BoardNode& child = board.nodes[*p];
        // A child already in place is skipped whole: it is not announced to the writes, not
        // touched, and its contents need no shift.
        if (child.frame == rect)
            continue;
        // The offset and the size comparison need the old rectangle, so both are taken before it
        // is overwritten. A child frame going from x 40 to x 100 gives dx 60, the distance its
        // contents then follow.
        const double dx = rect.minX() - child.frame.minX(), dy = rect.minY() - child.frame.minY();
        if (writes)
            writes->willChange(*p);
        const bool resized = !(child.frame.size == rect.size);
        child.frame = rect;
        touched.insert(id);
        if (child.kind == NodeKind::frame) {
            // The child's own rectangle is already written, so only its contents are still to
            // move; placeSlotted passes true because there the child has not moved yet.
            shiftWithContents(board, index, id, dx, dy, false, touched, writes);
            // A band that only moved needs no more than the shift above.
            if (resized && !planning && isBand(child))
                resizedBands.append(id);
        }
    }
    // A band frame's lanes and steps follow its rectangle: one the layout stretched or
    // shrank takes up the difference now, not on whatever edit lays it out next.
    for (const QUuid& band : std::as_const(resizedBands))
        touched.unite(relayoutBand(board, band, index, writes));
    if (!(board.nodes[*position].frame == result.frame)) {
        if (writes)
            writes->willChange(*position);
        board.nodes[*position].frame = result.frame;
        touched.insert(frameID);
    }
    if (planning)
        return touched;
    if (const std::optional<QString> html = slideHTML(board.nodes[*position]))
        placeSlotted(board, index, *position, kids, *html, touched, writes);
    return touched;
}

// Gives each child, and each node nested in a child frame, the child that stands for it, then
// turns edges into pairs of those owners. An edge from a node inside child frame A to child B
// gives the link A to B.
LayoutEngine::Links layoutLinks(const Board& board, const QUuid&, const QList<BoardNode>& kids,
                                const Board::Index* index)
{
    LayoutEngine::Links links;
    if (board.edges.isEmpty() || kids.size() < 2)
        return links;
    IdMap<QUuid> owner;
    for (const BoardNode& kid : kids)
        owner.insert(kid.id, kid.id);
    for (const BoardNode& kid : kids) {
        if (kid.kind != NodeKind::frame)
            continue;
        if (index) {
            for (const QUuid& d : board.descendantIDs(kid.id, *index))
                owner.insert(d, kid.id);
        } else {
            for (const BoardNode& d : board.descendants(kid.id))
                owner.insert(d.id, kid.id);
        }
    }
    const auto link = [&](const BoardEdge& e) {
        const auto from = owner.constFind(e.from), to = owner.constFind(e.to);
        // An end without an owner lies outside the frame's children. Two ends with the same owner
        // mean an edge inside one child, which says nothing about how children relate.
        if (from != owner.cend() && to != owner.cend() && *from != *to)
            links.insert(LayoutEngine::Link(*from, *to));
    };
    if (!index) {
        for (const BoardEdge& e : board.edges)
            link(e);
        return links;
    }
    // Through the edges at the owned nodes, so that the cost follows the frame, not the board.
    for (auto it = owner.cbegin(); it != owner.cend(); ++it) {
        const auto at = index->edgesAt.constFind(it.key());
        if (at == index->edgesAt.cend())
            continue;
        // An edge reached from both ends gives the same pair twice, since the direction comes from
        // the edge and not from the node it was found at.
        for (const qsizetype p : *at) {
            if (p < board.edges.size())
                link(board.edges[p]);
        }
    }
    return links;
}

// Prefers slots already measured at the design size and scales them to the slide; otherwise the
// native layout answers at the slide's own size, unscaled. In a 1920 wide slide the factor is 2,
// so a measured slot at x 96, 480 wide, lands at 192, 960 wide.
SlideSlots slideSlots(const QString& html, Size slideSize)
{
    // The design size is 960 wide, its height in the slide's aspect; a vanishing or
    // unusable width falls back to 540.
    double height = designHeight;
    if (slideSize.width > 0) {
        const double h = std::round(slideSize.height * designWidth / slideSize.width);
        // The limit stays below the largest qint64, because converting a double beyond that range
        // is undefined. A 400 by 300 slide gives 300 * 960 / 400 = 720.
        if (std::isfinite(h) && std::abs(h) < 9.0e18)
            height = h;
    }
    if (const auto measured = LayoutMeasures::cachedSlots(html, qint64(designWidth), qint64(height))) {
        // One factor serves both axes because the design height was derived from the slide's
        // aspect.
        const double k = slideSize.width / designWidth;
        SlideSlots out{{}, true};
        for (auto it = measured->cbegin(); it != measured->cend(); ++it) {
            const Rect& r = it.value();
            out.rects.insert(it.key(), Rect(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k));
        }
        return out;
    }
    return {LayoutMeasures::nativeSlots(html, slideSize), false};
}

BoardNode measuredForCreate(BoardNode node)
{
    const Size least = Board::minimumSize(node.kind);
    Rect& f = node.frame;
    // Negative sizes count by their magnitude before the minimum applies: a width of -300 with a
    // minimum of 100 becomes 300. The cases below start from this size.
    f.size = {std::max(std::abs(f.size.width), least.width), std::max(std::abs(f.size.height), least.height)};
    const QString text = node.text();
    switch (node.kind) {
    case NodeKind::entity:
        // The props are normalized first, so that the size is measured from the form the node will
        // keep.
        node.props = EntityMetrics::normalized(node.props);
        if (const std::optional<Size> s = ContentSizes::entitySize(node.props))
            f.size = *s;
        break;
    case NodeKind::table:
        node.props = TableMetrics::normalized(node.props);
        if (const std::optional<Size> s = ContentSizes::tableSize(node.props))
            f.size = *s;
        break;
    case NodeKind::text:
        if (node.role() || text.isEmpty())
            break;
        if (node.isFixedWidthText()) {
            const double h = BoardText::fittedHeight(text, node.props, f.size.width);
            // Box text treats the given height as a floor, other fixed-width text takes the fitted
            // one: with 80 fitted and 120 given, the box stays 120 and the other becomes 80.
            f.size.height = node.isBoxText() ? std::max(h, f.size.height) : h;
        } else {
            f.size = BoardText::autoSize(text, node.props);
        }
        break;
    case NodeKind::note:
        if (!text.isEmpty()) {
            const double fitted = NoteMetrics::fitted(text, f.size, least.height, node.props).height;
            // Notes only grow here; one already taller than its text needs keeps its height.
            if (f.size.height < fitted)
                f.size.height = fitted;
        }
        break;
    case NodeKind::question:
        if (Asks::isComment(node.props)) {
            f.size = {32, 32};
        } else {
            // The width is clamped before the height is asked for, as the height depends on it: a
            // 600 wide card is measured at 420.
            f.size.width = std::clamp(f.size.width, 220.0, 420.0);
            if (const std::optional<double> h = ContentSizes::questionHeight(node.props, f.size.width))
                f.size.height = *h;
        }
        break;
    case NodeKind::shape:
        // A subtitle alone is enough to need fitting, even when the text is empty.
        if (!text.isEmpty() || node.props.contains(u"subtitle"))
            f.size.height =
                ShapeMetrics::fittedHeight(text, node.shapeStyle(), f.size.width, f.size.height, node.props);
        break;
    case NodeKind::action:
        f.size.width = std::clamp(f.size.width, 160.0, 420.0);
        if (const std::optional<double> h = ContentSizes::actionHeight(node.props, f.size.width))
            f.size.height = *h;
        break;
    default:
        break;
    }
    return node;
}

} // namespace wexly
