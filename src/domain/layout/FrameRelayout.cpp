// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/FrameRelayout.h"

#include "content/BoardText.h"
#include "content/NoteMetrics.h"
#include "entity/EntityMetrics.h"
#include "geometry/BoardLookup.h"
#include "geometry/NodePlacement.h"
#include "layout/BoardMode.h"
#include "layout/LayoutCore.h"
#include "layout/Refit.h"
#include "table/TableSizing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly::FrameRelayout {

namespace {

// What the layout engine returns for one frame: its new rectangle and the new rectangle of
// each child it placed (a child without an entry keeps its own).
struct Arrangement {
    Rect frame;
    QHash<QUuid, Rect> children;
};

std::optional<qsizetype> positionOf(const Board& board, const Board::Index& index, const QUuid& id)
{
    const auto at = index.position.constFind(id);
    if (at == index.position.cend() || *at < 0 || *at >= board.nodes.size())
        return std::nullopt;
    return *at;
}

// Moves everything nested in `id` by (dx, dy), keeping sizes. `fixed` are ids that no move
// may carry along: on a sound board nothing nested in a child is the frame being laid out or
// one of its children, but parent links read from a file may loop back to them.
void shiftDescendants(Board& board, const Board::Index& index, const QUuid& id, double dx, double dy,
                      const QSet<QUuid>& fixed, QSet<QUuid>& touched)
{
    if (dx == 0 && dy == 0)
        return;
    for (const QUuid& nested : board.descendantIDs(id, index)) {
        if (fixed.contains(nested))
            continue;
        const auto position = positionOf(board, index, nested);
        if (!position)
            continue;
        BoardNode& node = board.nodes[*position];
        node.frame = node.frame.offsetBy(dx, dy);
        touched.insert(nested);
    }
}

bool columnOrder(const BoardNode& a, const BoardNode& b)
{
    return LayoutCore::columnOrder(NodePlacement::orderKey(a), NodePlacement::orderKey(b));
}

QList<BoardNode> ordered(QList<BoardNode> kids, const BoardNode& frame)
{
    if (frame.layout() == FrameLayout::columns)
        std::stable_sort(kids.begin(), kids.end(), columnOrder);
    else
        std::stable_sort(kids.begin(), kids.end(), NodePlacement::readingOrder);
    return kids;
}

// The frame layout engine on one frame; nothing while no engine is at hand, in which case
// the frame and its children keep their rectangles.
std::optional<Arrangement> arrange(const Board& board, const BoardNode& frame, const QList<BoardNode>& orderedKids,
                                   const Board::Index& index, bool givenWidth)
{
    Q_UNUSED(board);
    Q_UNUSED(frame);
    Q_UNUSED(orderedKids);
    Q_UNUSED(index);
    Q_UNUSED(givenWidth);
    return std::nullopt;
}

// Band frames keep their lanes, steps and cards in shape by a relayout of their own.
QSet<QUuid> relayoutBand(Board& board, const QUuid& frameID, const Board::Index& index)
{
    Q_UNUSED(board);
    Q_UNUSED(frameID);
    Q_UNUSED(index);
    return {};
}

// Slot rectangles measured by the slide renderer at a design size, in design coordinates.
std::optional<QHash<QString, Rect>> measuredSlots(const QString& html, qint64 width, qint64 height)
{
    Q_UNUSED(html);
    Q_UNUSED(width);
    Q_UNUSED(height);
    return std::nullopt;
}

// Slot rectangles of the native slide layout at the slide's own size.
QHash<QString, Rect> nativeSlots(const QString& html, Size size)
{
    Q_UNUSED(html);
    Q_UNUSED(size);
    return {};
}

void writeBack(Board& board, const Board::Index& index, qsizetype framePosition, const QList<BoardNode>& kids,
               const Arrangement& arranged, QSet<QUuid>& touched)
{
    const QUuid frameID = board.nodes[framePosition].id;
    QSet<QUuid> fixed{frameID};
    for (const BoardNode& kid : kids)
        fixed.insert(kid.id);
    for (auto it = arranged.children.cbegin(); it != arranged.children.cend(); ++it) {
        const auto position = positionOf(board, index, it.key());
        if (!position)
            continue;
        BoardNode& child = board.nodes[*position];
        if (child.frame == *it)
            continue;
        const double dx = it->minX() - child.frame.minX();
        const double dy = it->minY() - child.frame.minY();
        child.frame = *it;
        touched.insert(child.id);
        if (child.kind == NodeKind::frame)
            shiftDescendants(board, index, child.id, dx, dy, fixed, touched);
    }
    BoardNode& frame = board.nodes[framePosition];
    if (frame.frame != arranged.frame) {
        frame.frame = arranged.frame;
        touched.insert(frameID);
    }
}

// Centres each slotted child in its slot, below the label band of a labelled frame; one
// taller than its slot keeps to the slot's top.
void placeSlotChildren(Board& board, const Board::Index& index, qsizetype framePosition, const QList<BoardNode>& kids,
                       const QString& html, QSet<QUuid>& touched)
{
    const Rect slide = board.nodes[framePosition].frame;
    const SlideSlots found = slideSlots(html, {slide.width(), slide.height()});
    if (found.slotRects.isEmpty())
        return;
    QSet<QUuid> fixed{board.nodes[framePosition].id};
    for (const BoardNode& kid : kids)
        fixed.insert(kid.id);
    for (const BoardNode& kid : kids) {
        const std::optional<QString> name = kid.stringProp(u"slot");
        if (!name)
            continue;
        const auto slot = found.slotRects.constFind(*name);
        if (slot == found.slotRects.cend())
            continue;
        const auto position = positionOf(board, index, kid.id);
        if (!position)
            continue;
        BoardNode& child = board.nodes[*position];
        const Rect target = slot->offsetBy(slide.minX(), slide.minY());
        const double band = NodePlacement::hasLabel(child) ? slotLabelBand : 0;
        const double x = std::round(target.minX() + (target.width() - child.frame.width()) / 2);
        const double y =
            std::round(target.minY() + band + std::max(0.0, (target.height() - band - child.frame.height()) / 2));
        const double dx = x - child.frame.minX();
        const double dy = y - child.frame.minY();
        if (std::abs(dx) <= slotTolerance && std::abs(dy) <= slotTolerance)
            continue;
        child.frame = child.frame.offsetBy(dx, dy);
        touched.insert(child.id);
        shiftDescendants(board, index, child.id, dx, dy, fixed, touched);
    }
}

} // namespace

QSet<QUuid> relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning)
{
    QSet<QUuid> touched;
    const auto framePosition = positionOf(board, index, frameID);
    if (!framePosition || board.nodes[*framePosition].kind != NodeKind::frame)
        return touched;
    const BoardNode frame = board.nodes[*framePosition];
    if (const std::optional<BoardMode> m = mode(frame); m && isFrameMode(*m))
        return planning ? touched : relayoutBand(board, frameID, index);

    QList<BoardNode> kids = board.children(frameID, index);
    // A frame listed as its own child (a looping file) is not laid out inside itself.
    kids.removeIf([&](const BoardNode& kid) { return kid.id == frameID; });
    if (const auto arranged = arrange(board, frame, ordered(kids, frame), index, givenWidth))
        writeBack(board, index, *framePosition, kids, *arranged, touched);
    if (planning)
        return touched;
    if (const std::optional<QString> html = slideHTML(board.nodes[*framePosition]))
        placeSlotChildren(board, index, *framePosition, kids, *html, touched);
    return touched;
}

qint64 designHeightOf(Size slideSize)
{
    if (!(slideSize.width > 0))
        return qint64(designHeight);
    const double height = std::round(slideSize.height * designWidth / slideSize.width);
    // A vanishing width gives no usable height; the default stands in for it.
    constexpr double limit = 9.0e18;
    if (!std::isfinite(height) || std::abs(height) > limit)
        return qint64(designHeight);
    return qint64(height);
}

SlideSlots slideSlots(const QString& html, Size slideSize)
{
    if (const auto measured = measuredSlots(html, qint64(designWidth), designHeightOf(slideSize))) {
        const double scale = slideSize.width / designWidth;
        SlideSlots result{{}, true};
        result.slotRects.reserve(measured->size());
        for (auto it = measured->cbegin(); it != measured->cend(); ++it) {
            const Rect& r = *it;
            result.slotRects.insert(it.key(), Rect(r.origin.x * scale, r.origin.y * scale, r.size.width * scale,
                                               r.size.height * scale));
        }
        return result;
    }
    return {nativeSlots(html, slideSize), false};
}

std::optional<QString> slideHTML(const BoardNode& node)
{
    if (!isSlide(node))
        return std::nullopt;
    const std::optional<QString> html = node.stringProp(u"html");
    if (!html || html->trimmed().isEmpty())
        return std::nullopt;
    return html;
}

BoardNode measuredForCreate(BoardNode node)
{
    const Size minimum = Board::minimumSize(node.kind);
    node.frame.size = {std::max(std::abs(node.frame.size.width), minimum.width),
                       std::max(std::abs(node.frame.size.height), minimum.height)};
    const Size current = node.frame.size;
    const QString text = node.text();
    switch (node.kind) {
    case NodeKind::entity:
        node.props = EntityMetrics::normalized(node.props);
        if (const auto size = Refit::entitySize(node.props))
            node.frame.size = *size;
        break;
    case NodeKind::table:
        node.props = TableMetrics::normalized(node.props);
        node.frame.size = TableMetrics::size(node.props);
        break;
    case NodeKind::text:
        if (node.role() || text.isEmpty())
            break;
        if (node.isFixedWidthText()) {
            const double fitted = BoardText::fittedHeight(text, node.props, current.width);
            node.frame.size.height = node.isBoxText() ? std::max(fitted, current.height) : fitted;
        } else {
            node.frame.size = BoardText::autoSize(text, node.props);
        }
        break;
    case NodeKind::note:
        if (!text.isEmpty()) {
            const Size fitted = NoteMetrics::fitted(text, current, minimum.height, node.props);
            if (current.height < fitted.height)
                node.frame.size.height = fitted.height;
        }
        break;
    case NodeKind::question:
        node.frame.size = Refit::questionSize(node.props, current.width, current);
        break;
    case NodeKind::shape:
        if (!text.isEmpty() || node.props.contains(u"subtitle"))
            node.frame.size.height =
                ShapeMetrics::fittedHeight(text, node.shapeStyle(), current.width, current.height, node.props);
        break;
    case NodeKind::action:
        node.frame.size = Refit::actionSize(node.props, current.width, current);
        break;
    default:
        break;
    }
    return node;
}

} // namespace wexly::FrameRelayout
