// SPDX-License-Identifier: GPL-3.0-or-later
// Placement and sizing helpers shared by the layouts and their callers.
#include "domain/layout/LayoutEngine.h"

#include "domain/geometry/LayoutCore.h"
#include "domain/geometry/NodePlacement.h"
#include "domain/layout/LayoutMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly::LayoutEngine {

namespace {

// Answers the questions layouts share: in which order children go, where a new node can be put,
// and how wide or high a node should be. Ordering and geometry are mostly handed to NodePlacement
// and LayoutCore, and text measurements to LayoutMeasures, while the rules for continuing a row,
// for natural widths and for who sets a width are worked out here. No state is kept between calls,
// and sortChildren is the one function that changes its argument.
constexpr double continuingGap = 16;
constexpr double newLineGap = 32;
constexpr double rowWrapWidth = 1600;
constexpr double widthTolerance = 0.5;

bool isLineBreak(char32_t c)
{
    return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A coarse split by code point: everything from 0x2e80 up counts as wide, emoji included, as do
// the leading Hangul consonants at 0x1100 to 0x115f.
bool isWide(char32_t c) { return c >= 0x2e80 || (c >= 0x1100 && c <= 0x115f); }

// The widest line estimated from character classes: wide scalars take the point size,
// every other one 0.6 of it.
double estimatedWidth(const QString& text, double pointSize)
{
    double widest = 0, line = 0;
    // Working on whole scalars counts a character outside the basic plane once, not as its two
    // UTF-16 halves.
    const QList<uint> scalars = text.toUcs4();
    for (const uint c : scalars) {
        // A carriage return followed by a line feed counts as two breaks, which does no harm: the
        // second only ends an empty line.
        if (isLineBreak(c)) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += isWide(c) ? pointSize : 0.6 * pointSize;
    }
    // The last line has no break after it, so it is compared here. Four narrow letters at point
    // size 10 give 4 * 6 = 24.
    return std::ceil(std::max(widest, line));
}

} // namespace

bool hasLabel(const BoardNode& node) { return NodePlacement::hasLabel(node); }
std::optional<Rect> labelRect(const BoardNode& node) { return NodePlacement::labelRect(node); }

bool readingOrder(const BoardNode& a, const BoardNode& b) { return NodePlacement::readingOrder(a, b); }
bool columnOrder(const BoardNode& a, const BoardNode& b) { return LayoutCore::columnOrder(NodePlacement::orderKey(a), NodePlacement::orderKey(b)); }

Comparator order(const BoardNode& frame)
{
    return frame.layout() == FrameLayout::columns ? &columnOrder : &readingOrder;
}

void sortChildren(QList<BoardNode>& children, const BoardNode& frame)
{
    if (children.size() < 2)
        return;
    // Keys once per child: the comparisons then read no props.
    std::vector<std::pair<LayoutCore::OrderKey, qsizetype>> keyed;
    keyed.reserve(size_t(children.size()));
    // Read through a const view: the list is often shared, and reading must not copy it.
    const QList<BoardNode>& read = children;
    for (qsizetype i = 0; i < read.size(); ++i)
        keyed.push_back({NodePlacement::orderKey(read.at(i)), i});
    // This must stay the same choice as in order(), or a sorted list would disagree with the
    // comparator given to callers.
    const auto less = frame.layout() == FrameLayout::columns ? &LayoutCore::columnOrder : &LayoutCore::readingOrder;
    // A stable sort keeps children with equal keys in the order they had.
    std::stable_sort(keyed.begin(), keyed.end(), [less](const auto& x, const auto& y) { return less(x.first, y.first); });
    bool inOrder = true;
    for (size_t i = 0; inOrder && i < keyed.size(); ++i)
        inOrder = keyed[i].second == qsizetype(i);
    // A list already in order is left without a write, so a shared list is not detached for
    // nothing.
    if (inOrder)
        return;
    QList<BoardNode> sorted;
    sorted.reserve(read.size());
    // The list is read through a reference to children itself, so the new list must be complete
    // before it replaces the old one.
    for (const auto& k : keyed)
        sorted.append(read.at(k.second));
    children = std::move(sorted);
}

namespace {

// The pointers lead into the given list and hold only while it lives unchanged; the callers here
// use them within a single call.
QList<const BoardNode*> pointers(const QList<BoardNode>& nodes)
{
    QList<const BoardNode*> out;
    out.reserve(nodes.size());
    for (const BoardNode& n : nodes)
        out.append(&n);
    return out;
}

} // namespace

Point freeSpot(Size size, Point near, const QList<BoardNode>& avoiding, bool labelAbove, double step)
{
    return NodePlacement::freeSpot(size, near, pointers(avoiding), labelAbove, step);
}

// Guesses the direction from the last two nodes and carries on that way, downwards or to the
// right. An empty frame starts at its top left corner inside the padding, lower by the label
// height when a label goes above.
Point continuingSpot(const QList<BoardNode>& placed, const BoardNode& frame, bool labelAbove)
{
    const double pad = frame.layoutPadding();
    const double lab = labelAbove ? labelHeight : 0;
    if (placed.isEmpty())
        return {frame.frame.minX() + pad, frame.frame.minY() + pad + lab};
    const BoardNode& last = placed.last();
    bool vertical = false;
    if (placed.size() >= 2) {
        const BoardNode& previous = placed[placed.size() - 2];
        // The nodes run downwards when the left edges differ less than the tops: a move from (0,
        // 0) to (10, 100) is vertical. A tie counts as a row.
        vertical = std::abs(last.frame.minX() - previous.frame.minX()) <
                   std::abs(last.frame.minY() - previous.frame.minY());
    } else {
        // A single node shows no direction, so text continues downwards and any other kind to the
        // right.
        vertical = last.kind == NodeKind::text;
    }
    // Starting from a real node and not from zero keeps the result right for nodes at negative
    // coordinates.
    double lowest = placed.first().frame.maxY();
    for (const BoardNode& n : placed)
        lowest = std::max(lowest, n.frame.maxY());
    if (vertical) {
        double left = placed.first().frame.minX();
        for (const BoardNode& n : placed)
            left = std::min(left, n.frame.minX());
        return {left, lowest + continuingGap + lab};
    }
    double rowLeft = last.frame.minX(), rowRight = last.frame.maxX(), rowTop = last.frame.minY();
    for (const BoardNode& n : placed) {
        // A node belongs to the last node's row when its bottom edge reaches below that node's
        // top; the row's extent and top are gathered from these.
        if (n.frame.maxY() > last.frame.minY()) {
            rowLeft = std::min(rowLeft, n.frame.minX());
            rowRight = std::max(rowRight, n.frame.maxX());
            rowTop = std::min(rowTop, n.frame.minY());
        }
    }
    // A row 1600 wide or more is full, so the next node goes back to its left edge, 32 below the
    // lowest of all placed nodes and not just of this row.
    if (rowRight - rowLeft >= rowWrapWidth)
        return {rowLeft, lowest + newLineGap + lab};
    // The row's top is already the top of a frame, so no label height is added here.
    return {rowRight + continuingGap, rowTop};
}

std::optional<Rect> fittingRect(const BoardNode& frame, const QList<BoardNode>& children, bool growing)
{
    return NodePlacement::fittingRect(frame, pointers(children), growing);
}

Rect transpose(const Rect& rect, Point around) { return LayoutCore::transpose(rect, around); }

QList<BoardNode> transposed(const QList<BoardNode>& nodes, Point around)
{
    QList<BoardNode> out = nodes;
    for (BoardNode& n : out)
        n.frame = transpose(n.frame, around);
    return out;
}

// Only fixed-width text with a role has a width of its own to report; every other node gives back
// its frame's width. Paths are measured as a block, the other roles estimated by character.
double naturalWidth(const BoardNode& node)
{
    const std::optional<QString> role = node.role();
    if (!node.isFixedWidthText() || !role)
        return node.frame.width();
    if (*role == QLatin1StringView("path"))
        return LayoutMeasures::pathBlockSize(node.text()).width;
    const double widest = estimatedWidth(node.text(), LayoutMeasures::rolePointSize(node));
    // An estimate of 24 becomes 38 for an item and 26 for other roles.
    return widest + (*role == QLatin1StringView("item") ? 14 : 2);
}

bool stretchable(const BoardNode& node) { return NodePlacement::stretchable(node); }

// Only child frames can have their width set. A filling frame follows a grid, column or row; one
// that does not fill follows a grid or column, and only when the parent stretches and the child
// can be stretched.
bool widthSetByParent(const BoardNode& child, const BoardNode& parent)
{
    if (child.kind != NodeKind::frame)
        return false;
    const FrameLayout layout = parent.layout();
    if (layout == FrameLayout::free)
        return false;
    if (child.frameSizing() == FrameSizing::fill)
        return layout == FrameLayout::grid || layout == FrameLayout::column || layout == FrameLayout::row;
    return parent.layoutAlign() == LayoutAlign::stretch &&
           (layout == FrameLayout::grid || layout == FrameLayout::column) && stretchable(child);
}

double fittedTextHeight(const BoardNode& node, double width)
{
    // A width within half a unit of the present one keeps the present height, so callers can pass
    // a node's own width without causing a new measurement.
    if (!node.isFixedWidthText() || std::abs(width - node.frame.width()) <= widthTolerance)
        return node.frame.height();
    const std::optional<QString> role = node.role();
    if (!role) {
        const double h = LayoutMeasures::fittedHeight(node, width);
        // Box text may grow to hold its text but never drops below its present height.
        return node.isBoxText() ? std::max(h, node.frame.height()) : h;
    }
    if (*role == QLatin1StringView("path"))
        return LayoutMeasures::pathBlockSize(node.text()).height;
    return LayoutMeasures::roleTextHeight(node, width);
}

} // namespace wexly::LayoutEngine
