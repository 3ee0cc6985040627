// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardEditLayout.h"

#include "comments/BoardCommentPoints.h"
#include "layout/BoardRelayout.h"
#include "layout/LayoutEngine.h"

namespace wexly::BoardEditLayout {

// Hands each call on unchanged to the frame layout, node sizing and comment pin code, and keeps no
// state of its own.
QSet<QUuid> relayout(Board& board, const QUuid& frameID, const Board::Index& index, bool givenWidth, bool planning)
{
    // The qualifier matters: a bare relayout would also find this function itself.
    return wexly::relayout(board, frameID, index, givenWidth, planning);
}

bool widthSetByParent(const BoardNode& child, const BoardNode& parent)
{
    return LayoutEngine::widthSetByParent(child, parent);
}

BoardNode measuredForCreate(const BoardNode& node) { return wexly::measuredForCreate(node); }

void settleCommentPoints(Board& board) { wexly::settleCommentPoints(board); }

} // namespace wexly::BoardEditLayout
