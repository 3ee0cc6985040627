// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardEditLayout.h"

#include "entity/EntityMetrics.h"

#include <cmath>

namespace wexly::BoardEditLayout {

namespace {

// A node whose width a stretching parent may set.
bool stretchable(const BoardNode& node)
{
    switch (node.kind) {
    case NodeKind::question:
    case NodeKind::action:
        return false;
    case NodeKind::text:
        return node.isFixedWidthText();
    default:
        return true;
    }
}

} // namespace

QSet<QUuid> relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning)
{
    // Frames keep their rectangles until the layout engine drives them.
    Q_UNUSED(board);
    Q_UNUSED(frameID);
    Q_UNUSED(index);
    Q_UNUSED(givenWidth);
    Q_UNUSED(planning);
    return {};
}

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

BoardNode measuredForCreate(const BoardNode& node)
{
    BoardNode out = node;
    const Size minimum = Board::minimumSize(node.kind);
    out.frame.size = {std::max(std::abs(node.frame.size.width), minimum.width),
                      std::max(std::abs(node.frame.size.height), minimum.height)};
    if (node.kind == NodeKind::entity)
        out.props = EntityMetrics::normalized(node.props);
    return out;
}

void settleCommentPoints(Board& board)
{
    for (BoardComment& thread : board.comments) {
        if (!thread.target)
            continue;
        if (const BoardNode* node = board.node(*thread.target))
            thread.point = thread.location(node->frame);
    }
}

} // namespace wexly::BoardEditLayout
