// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/NodeMoves.h"
#include "core/IdHash.h"

namespace wexly {

BoardNode* nodeAt(Board& board, const Board::Index& index, const QUuid& id)
{
    const auto p = index.position.constFind(id);
    return p == index.position.cend() || *p < 0 || *p >= board.nodes.size() ? nullptr : &board.nodes[*p];
}

void shiftWithContents(Board& board, const Board::Index& index, const QUuid& id, double dx, double dy,
                       bool includingSelf, IdSet& touched)
{
    if (includingSelf) {
        if (BoardNode* node = nodeAt(board, index, id)) {
            node->frame = node->frame.offsetBy(dx, dy);
            touched.insert(id);
        }
    }
    for (const QUuid& d : board.descendantIDs(id, index)) {
        if (BoardNode* inner = nodeAt(board, index, d)) {
            inner->frame = inner->frame.offsetBy(dx, dy);
            touched.insert(d);
        }
    }
}

} // namespace wexly
