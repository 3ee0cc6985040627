// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/KindIndex.h"

#include "domain/asks/Asks.h"
#include "domain/board/Board.h"
#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"

#include <algorithm>
#include <utility>

namespace wexly {

// Sorts the board's nodes into the lists of the index in a single pass, then completes the two
// lists whose order differs from the board's. Waiting items are gathered with their creation times
// and sorted afterwards. Frames in drawing order are picked out of `orderedIDs`, which works only
// once the pass has filled the frame set.
KindIndex KindIndex::build(const Board& board, const QList<QUuid>& orderedIDs)
{
    KindIndex index;
    // Ids with their creation times, sorted here: a list of node copies would hold each
    // waiting node's fields a second time for as long as the board version lasts.
    QList<std::pair<Date, QUuid>> waiting;
    for (const BoardNode& node : board.nodes) {
        switch (node.kind) {
        case NodeKind::frame:
            index.frames.insert(node.id);
            if (!node.preset() && !node.role())
                index.backdrops.insert(node.id);
            if (mode(node))
                index.modes.append(node.id);
            if (isBand(node))
                index.bands.append(node.id);
            break;
        case NodeKind::database:
            index.databases.append(node.id);
            break;
        case NodeKind::entity:
            index.entities.append(node.id);
            break;
        case NodeKind::question:
            index.asks.append(node.id);
            if (Asks::isComment(node.props))
                index.commentAsks.append(node.id);
            // A question can wait for an answer just as an action can, so it goes on to the status
            // check.
            [[fallthrough]];
        case NodeKind::action:
            if (Asks::status(node.props) == Asks::Status::waiting)
                waiting.append({node.createdAt, node.id});
            break;
        default:
            break;
        }
    }
    // Only times are compared, so the stable sort leaves equal ones in board order: a, b, c with
    // times 5, 9, 5 become b, a, c.
    std::stable_sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    index.waiting.reserve(waiting.size());
    for (const auto& [createdAt, id] : std::as_const(waiting))
        index.waiting.append(id);
    // Ids that are not frames of this board drop out here.
    for (const QUuid& id : orderedIDs) {
        if (index.frames.contains(id))
            index.orderedFrames.append(id);
    }
    return index;
}

} // namespace wexly
