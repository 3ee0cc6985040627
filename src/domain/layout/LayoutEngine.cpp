// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/LayoutEngine.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/PropReading.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/LayoutCore.h"
#include "domain/slides/BoardSlides.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace wexly::LayoutEngine {

namespace {

// Floors that Frame::fitted puts under a frame that does not hug. The height floor also serves
// arrangeRow as the least width of a filler, so changing it moves both.
constexpr double leastFittedWidth = 160;
constexpr double leastFittedHeight = 80;
constexpr double deckRowGap = 120;
constexpr int flowColumns = 3;
constexpr int deckFlowColumns = 10000;

// Canonical upper-case strings compare like the fields taken in order as unsigned numbers.
bool uuidStringLess(const QUuid& x, const QUuid& y)
{
    if (x.data1 != y.data1)
        return x.data1 < y.data1;
    if (x.data2 != y.data2)
        return x.data2 < y.data2;
    if (x.data3 != y.data3)
        return x.data3 < y.data3;
    // data4 holds unsigned bytes, so comparing them in order matches comparing their two-digit hex
    // texts.
    return std::lexicographical_compare(std::begin(x.data4), std::end(x.data4), std::begin(y.data4),
                                        std::end(y.data4));
}

bool linked(const Links& links, const BoardNode& p, const BoardNode& n)
{
    // The order of p and n does not matter, since Link sorts its two ids. The empty test spares
    // building and hashing a Link for boards without edges.
    return !links.isEmpty() && links.contains(Link(p.id, n.id));
}

// Any child of one run linked to any child of the next.
bool runsLinked(const Links& links, const QList<BoardNode>& all, qsizetype a0, qsizetype a1, qsizetype b0,
                qsizetype b1)
{
    // The runs are half-open index ranges into one list. The search costs up to one lookup per
    // pair of children, so leaving early matters when there are no links.
    if (links.isEmpty())
        return false;
    for (qsizetype i = a0; i < a1; ++i)
        for (qsizetype j = b0; j < b1; ++j)
            if (links.contains(Link(all[i].id, all[j].id)))
                return true;
    return false;
}

// The frame being laid out, with its properties read once for all the arrange functions. It holds
// `node` by reference and so must not outlive the frame given to arrange().
struct Frame {
    const BoardNode& node;
    Rect rect;
    double padding;
    double gap;
    LayoutAlign align;
    // Also set when the caller has just given a width, so it can be true together with `hugs`: the
    // width is then kept while the height still hugs.
    bool fixedWidth;
    bool hugs;

    // Clamped because padding can exceed the frame: a width of 30 with padding 20 gives 0, not
    // -10.
    double innerWidth() const { return std::max(rect.width() - 2 * padding, 0.0); }
    Point origin() const { return {rect.minX() + padding, rect.minY() + padding}; }

    // Turns a content size into the frame's new rectangle; the top-left corner never moves, so
    // children placed from origin() stay inside the padding. With padding 16, content of 100 by 20
    // becomes 132 by 52 when hugging, 160 by 80 when not, and keeps its width with a height of 80
    // when only the width is fixed.
    Rect fitted(Size content) const
    {
        // A slide keeps its size whatever it contains, so this test must come before the sizing
        // cases.
        if (node.kind == NodeKind::frame && isSlide(node))
            return rect;
        const double w = content.width + 2 * padding, h = content.height + 2 * padding;
        if (fixedWidth)
            return {rect.minX(), rect.minY(), rect.width(), hugs ? h : std::max(h, leastFittedHeight)};
        // minWidth is an outer width, compared after the padding has been added.
        if (hugs)
            return {rect.minX(), rect.minY(), std::max(w, finiteNumber(node.props, u"minWidth").value_or(0)), h};
        return {rect.minX(), rect.minY(), std::max(w, leastFittedWidth), std::max(h, leastFittedHeight)};
    }

    // The distance between two neighbours. A label strip lies above its node, so it takes room
    // only when stacking: with gap 20, a labelled and linked node sits 20 + 28 + 48 = 96 below its
    // predecessor, but 68 beside it.
    double spacing(const Links& links, const BoardNode& p, const BoardNode& n, bool vertical) const
    {
        double s = gap;
        if (vertical && hasLabel(n))
            s += labelHeight;
        if (linked(links, p, n))
            s += linkSpace;
        return s;
    }
};

bool fills(const BoardNode& child) { return child.frameSizing() == FrameSizing::fill; }
bool stretches(LayoutAlign align, const BoardNode& child) { return align == LayoutAlign::stretch && stretchable(child); }

// Places children row by row in equal cells, as large as the widest and the tallest child. An
// empty grid returns early and keeps its rectangle instead of being fitted to nothing.
Result arrangeGrid(const Frame& f, const QList<BoardNode>& kids, const Links& links)
{
    Result result{f.rect, {}};
    const qsizetype n = kids.size();
    if (n == 0)
        return result;
    // As near to square as possible: 5 children give 3 columns and (5 + 2) / 3 = 2 rows.
    const qsizetype columns = std::max<qsizetype>(1, qsizetype(std::ceil(std::sqrt(double(n)))));
    const qsizetype rows = (n + columns - 1) / columns;
    double cellW = 0, cellH = 0;
    for (const BoardNode& c : kids) {
        cellW = std::max(cellW, c.frame.width());
        cellH = std::max(cellH, c.frame.height());
    }
    bool rowLinked = false;
    // One linked pair side by side widens every column gap, which keeps the columns aligned. Pairs
    // split by a row break (i divisible by `columns`) do not count here.
    for (qsizetype i = 1; i < n && !rowLinked; ++i)
        rowLinked = i % columns != 0 && linked(links, kids[i - 1], kids[i]);
    const double columnGap = f.gap + (rowLinked ? linkSpace : 0);
    // Cells grow to share a fixed width but never shrink below the widest child, so the content
    // can be wider than the frame. An inner width of 320 with gap 10 and 3 columns gives cells of
    // at least (320 - 20) / 3 = 100.
    if (f.fixedWidth)
        cellW = std::max(cellW, (f.innerWidth() - columnGap * double(columns - 1)) / double(columns));

    const Point o = f.origin();
    double y = o.y;
    for (qsizetype r = 0; r < rows; ++r) {
        const qsizetype first = r * columns, last = std::min(n, first + columns);
        if (r > 0) {
            y += f.gap + cellH;
            // Each row before the last is full, so the previous one starts exactly `columns`
            // earlier. Row gaps widen one by one, unlike column gaps.
            if (runsLinked(links, kids, first - columns, first, first, last))
                y += linkSpace;
        }
        // One label in the row lowers the whole row, so its cells keep a common top.
        if (std::any_of(kids.begin() + first, kids.begin() + last, [](const BoardNode& c) { return hasLabel(c); }))
            y += labelHeight;
        for (qsizetype i = first; i < last; ++i) {
            const BoardNode& c = kids[i];
            const bool cell = stretches(f.align, c) || fills(c);
            const double w = cell ? cellW : c.frame.width(), h = cell ? cellH : c.frame.height();
            const bool centred = f.align == LayoutAlign::center;
            const double ox = centred ? (cellW - w) / 2 : 0, oy = centred ? (cellH - h) / 2 : 0;
            result.children.insert(c.id, Rect(o.x + (columnGap + cellW) * double(i - first) + ox, y + oy, w, h));
        }
    }
    const double m = double(std::min(n, columns));
    // y still stands at the top of the last row, hence the one added cellH.
    result.frame = f.fitted({columnGap * (m - 1) + cellW * m, cellH + y - o.y});
    return result;
}

Result arrangeColumn(const Frame& f, const QList<BoardNode>& kids, const Links& links)
{
    Result result{f.rect, {}};
    double contentWidth = 0;
    if (f.fixedWidth) {
        contentWidth = f.innerWidth();
    } else if (f.hugs) {
        // A child the column leaves at its own width needs that width, whatever its text's
        // natural width: the frame would otherwise hug a width its child sticks out of.
        double widest = 0;
        // Stretched children are asked for their natural width because their current one may be
        // just what an earlier pass gave them; using it would keep the column from narrowing.
        for (const BoardNode& c : kids)
            widest = std::max(widest, stretches(f.align, c) || fills(c) ? naturalWidth(c) : c.frame.width());
        const double lo = finiteNumber(f.node.props, u"minWidth").value_or(0) - 2 * f.padding;
        const double hi = finiteNumber(f.node.props, u"maxWidth").value_or(std::numeric_limits<double>::max()) -
                          2 * f.padding;
        // The limits are outer widths, so padding was taken off both. When they conflict the
        // minimum wins: minWidth 300, maxWidth 200 and padding 10 give lo 280, hi 180 and a width
        // of 280.
        contentWidth = std::min(std::max(widest, lo), std::max(lo, hi));
    } else {
        for (const BoardNode& c : kids)
            contentWidth = std::max(contentWidth, c.frame.width());
    }

    const Point o = f.origin();
    // spacing() adds label room only between neighbours, so the first child's strip is reserved
    // here.
    double y = o.y + (!kids.isEmpty() && hasLabel(kids.first()) ? labelHeight : 0);
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const BoardNode& c = kids[i];
        if (i > 0)
            y += f.spacing(links, kids[i - 1], c, true) + finiteNumber(c.props, u"marginTop").value_or(0);
        const double w = stretches(f.align, c) || fills(c) ? contentWidth : c.frame.width();
        const double ox = f.align == LayoutAlign::center ? (contentWidth - w) * 0.5 : 0;
        // The width has to be settled first, as the height of wrapped text follows from it.
        const double h = c.kind == NodeKind::text ? fittedTextHeight(c, w) : c.frame.height();
        result.children.insert(c.id, Rect(o.x + ox, y, w, h));
        y += h;
    }
    // A negative marginTop can pull y above the origin, so the height is clamped.
    result.frame = f.fitted({contentWidth, std::max(y - o.y, 0.0)});
    return result;
}

Result arrangeRow(const Frame& f, const QList<BoardNode>& kids, const Links& links)
{
    Result result{f.rect, {}};
    // A single label lowers all children alike, keeping the row's tops level.
    const bool anyLabel = std::any_of(kids.begin(), kids.end(), [](const BoardNode& c) { return hasLabel(c); });
    const double top = anyLabel ? labelHeight : 0;
    double rowHeight = 0;
    for (const BoardNode& c : kids)
        rowHeight = std::max(rowHeight, c.frame.height());

    // Only frames share the spare width; another child that fills takes the row's height but keeps
    // its own width.
    const auto isFiller = [](const BoardNode& c) { return c.kind == NodeKind::frame && fills(c); };
    std::optional<double> fillerWidth;
    const qsizetype fillers = std::count_if(kids.begin(), kids.end(), isFiller);
    if (f.fixedWidth && fillers > 0) {
        // What the other children and the gaps leave is split evenly: 500 inside, gap 20, one card
        // 100 wide and two fillers without links give (500 - 100 - 40) / 2 = 180 each. The spacing
        // must match that of the placing loop below, or the row would miss the frame's edge.
        double rest = f.innerWidth();
        for (qsizetype i = 0; i < kids.size(); ++i) {
            if (!isFiller(kids[i]))
                rest -= kids[i].frame.width();
            if (i > 0)
                rest -= f.spacing(links, kids[i - 1], kids[i], false);
        }
        // The rest can be negative when the children are too wide; fillers then get the floor and
        // the row runs past the inner width.
        fillerWidth = std::max(rest / double(fillers), leastFittedHeight);
    }

    const Point o = f.origin();
    double x = o.x;
    for (qsizetype i = 0; i < kids.size(); ++i) {
        const BoardNode& c = kids[i];
        if (i > 0)
            x += f.spacing(links, kids[i - 1], c, false);
        const double h = stretches(f.align, c) || fills(c) ? rowHeight : c.frame.height();
        const double w = fillerWidth && isFiller(c) ? *fillerWidth : c.frame.width();
        const double oy = f.align == LayoutAlign::center ? (rowHeight - h) * 0.5 : 0;
        result.children.insert(c.id, Rect(x, o.y + top + oy, w, h));
        x += w;
    }
    result.frame = f.fitted({std::max(x - o.x, 0.0), top + rowHeight});
    return result;
}

// The rectangles are already in board coordinates, so only the frame remains to be computed.
Result fromPlaced(const Frame& f, Placed placed)
{
    return {f.fitted(placed.contentSize), std::move(placed.rects)};
}

// The board's nodes and edges as indexed items for the core layouts.
struct CoreInput {
    std::vector<LayoutCore::Item> items;
    std::vector<LayoutCore::IndexEdge> edges;
};

// Items keep the order of `nodes`, and edges name them by position; toPlaced relies on that order
// to map results back to ids.
CoreInput coreInput(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, bool (*takes)(EdgeKind))
{
    CoreInput in;
    in.items.reserve(size_t(nodes.size()));
    IdMap<int> index;
    index.reserve(nodes.size());
    for (const BoardNode& n : nodes) {
        index.insert(n.id, int(in.items.size()));
        in.items.push_back({n.frame, hasLabel(n), finiteNumber(n.props, u"order")});
    }
    for (const BoardEdge& e : edges) {
        if (!takes(e.kind))
            continue;
        const auto from = index.constFind(e.from), to = index.constFind(e.to);
        // An edge with an end outside these nodes is dropped, since it has no index to refer to.
        if (from != index.cend() && to != index.cend())
            in.edges.push_back({*from, *to});
    }
    return in;
}

// Must be given the same list as coreInput. Nodes the core layout did not place get no entry.
Placed toPlaced(const QList<BoardNode>& nodes, const LayoutCore::Placement& p)
{
    Placed out;
    out.contentSize = p.contentSize;
    out.rects.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (p.placed[size_t(i)])
            out.rects.insert(nodes[i].id, p.rects[size_t(i)]);
    return out;
}

bool hierarchyOnly(EdgeKind kind) { return kind == EdgeKind::hierarchy; }
bool layering(EdgeKind kind)
{
    return kind == EdgeKind::flow || kind == EdgeKind::dependency || kind == EdgeKind::hierarchy;
}

} // namespace

// Both members make the same comparison, so one takes the lesser id and the other the greater.
// Equality and qHash compare a with a and b with b, and would miss a reversed pair without this.
Link::Link(const QUuid& x, const QUuid& y) : a(uuidStringLess(y, x) ? y : x), b(uuidStringLess(y, x) ? x : y) {}

size_t qHash(const Link& link, size_t seed) noexcept { return qHashMulti(seed, link.a, link.b); }

Result arrange(const BoardNode& frame, const QList<BoardNode>& orderedChildren, const QList<BoardEdge>& edges,
               const Links& links, bool givenWidth)
{
    const FrameSizing sizing = frame.frameSizing();
    // Aggregate initialisation: the values must follow the order of the fields in Frame.
    const Frame f{frame,
                  frame.frame.standardized(),
                  frame.layoutPadding(),
                  frame.layoutGap(),
                  frame.layoutAlign(),
                  givenWidth || sizing == FrameSizing::fixed,
                  sizing == FrameSizing::hug};
    const QList<BoardNode>& kids = orderedChildren;
    const std::optional<QString> direction = frame.stringProp(u"direction");

    switch (frame.layout()) {
    case FrameLayout::free:
    case FrameLayout::timeline:
    case FrameLayout::lanes:
        // These layouts move nothing here; the frame merely comes back with its rectangle
        // standardized.
        return {f.rect, {}};
    case FrameLayout::grid:
        return arrangeGrid(f, kids, links);
    case FrameLayout::column:
        return arrangeColumn(f, kids, links);
    case FrameLayout::row:
        return arrangeRow(f, kids, links);
    case FrameLayout::flow: {
        const bool deck = isDeck(frame);
        // The width at which rows wrap. A deck gets room for up to deckFlowColumns slides, a fixed
        // frame its inner width, and another frame the larger of three widest children side by
        // side and its present inner width.
        double limit = 0;
        if (deck)
            limit = flowLimit(kids, deckFlowColumns, f.gap);
        else if (f.fixedWidth)
            limit = f.innerWidth();
        else
            limit = std::max(flowLimit(kids, flowColumns, f.gap), f.rect.width() - 2 * f.padding);
        return fromPlaced(f, flow(kids, f.origin(), limit, links, f.gap, f.align,
                                  deck ? std::optional<double>(deckRowGap) : std::nullopt,
                                  deck && hidesNotes(frame)));
    }
    case FrameLayout::columns:
        return fromPlaced(f, columns(kids, f.origin(), f.gap, links, f.align, finiteNumber(frame.props, u"maxHeight"),
                                     f.fixedWidth ? std::optional<double>(f.innerWidth()) : std::nullopt));
    case FrameLayout::tree:
        // A missing direction equals no text, so trees run down and graphs run across by default.
        return fromPlaced(f, direction == QLatin1StringView("right") ? treeAcross(kids, edges, f.origin(), f.gap)
                                                                     : tree(kids, edges, f.origin(), f.gap));
    case FrameLayout::graph:
        return fromPlaced(f, graph(kids, edges, f.origin(), f.gap, direction == QLatin1StringView("down")));
    }
    return {f.rect, {}};
}

Placed tree(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap)
{
    const CoreInput in = coreInput(nodes, edges, hierarchyOnly);
    return toPlaced(nodes, LayoutCore::tree(in.items, in.edges, origin, gap));
}

Placed treeAcross(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap)
{
    const CoreInput in = coreInput(nodes, edges, hierarchyOnly);
    return toPlaced(nodes, LayoutCore::treeAcross(in.items, in.edges, origin, gap));
}

// Takes more edge kinds than the trees, which follow hierarchy edges alone.
Placed graph(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap, bool down)
{
    const CoreInput in = coreInput(nodes, edges, layering);
    return toPlaced(nodes, LayoutCore::layeredGraph(in.items, in.edges, origin, gap, down));
}

} // namespace wexly::LayoutEngine
