// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/layout/NodeMoves.h"

namespace wexly {

// Finds nodes by id through a board's index and moves a node together with its descendants. The
// index must belong to the same node list, since positions are only checked for range, and a
// returned pointer holds only until that list is changed.
BoardNode* nodeAt(Board& board, const Board::Index& index, const QUuid& id)
{
    const auto p = index.position.constFind(id);
    return p == index.position.cend() || *p < 0 || *p >= board.nodes.size() ? nullptr : &board.nodes[*p];
}

BoardNode* changingAt(Board& board, const Board::Index& index, const QUuid& id, NodeWrites* writes)
{
    const auto p = index.position.constFind(id);
    if (p == index.position.cend() || *p < 0 || *p >= board.nodes.size())
        return nullptr;
    // The writer is told before the caller gets the pointer, so it can still see the old node. Ids
    // without a valid position are not reported.
    if (writes)
        writes->willChange(*p);
    return &board.nodes[*p];
}

void shiftWithContents(Board& board, const Board::Index& index, const QUuid& id, double dx, double dy,
                       bool includingSelf, IdSet& touched, NodeWrites* writes)
{
    if (includingSelf) {
        if (BoardNode* node = changingAt(board, index, id, writes)) {
            node->frame = node->frame.offsetBy(dx, dy);
            touched.insert(id);
        }
    }
    // All frames move by the same offset, so their positions relative to each other stay.
    // Descendants the index cannot place are skipped and not marked as touched.
    for (const QUuid& d : board.descendantIDs(id, index)) {
        if (BoardNode* inner = changingAt(board, index, d, writes)) {
            inner->frame = inner->frame.offsetBy(dx, dy);
            touched.insert(d);
        }
    }
}

} // namespace wexly
