// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardCommentPoints.h"

#include "domain/board/Board.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>

#include <cmath>
#include <utility>

namespace wexly {

namespace {

// Moves the pins to where their anchors lie in the frames found for their targets.
void movePins(Board& board, const IdMap<std::optional<Rect>>& frames)
{
    // Only a thread whose pin moves is written, so an unchanged list stays shared.
    for (qsizetype i = 0; i < board.comments.size(); ++i) {
        const BoardComment& comment = std::as_const(board.comments)[i];
        if (!comment.target)
            continue;
        const std::optional<Rect> frame = frames.value(*comment.target);
        if (!frame)
            continue;
        const Point point = comment.location(frame);
        // A point that is no finite number could not be written back to the board file.
        if (std::isfinite(point.x) && std::isfinite(point.y) && point != comment.point)
            board.comments[i].point = point;
    }
}

// Each pin's target is looked up where it is needed: a table of frames per batch cost more
// than the pins on a large board. With `changed`, only the pins on those ids.
void settlePins(Board& board, const IdTable<qsizetype>& positions, const IdSet* changed)
{
    for (qsizetype i = 0; i < board.comments.size(); ++i) {
        const BoardComment& comment = std::as_const(board.comments)[i];
        if (!comment.target || (changed && !changed->contains(*comment.target)))
            continue;
        const auto at = positions.constFind(*comment.target);
        if (at == positions.cend())
            continue;
        const Point point = comment.location(board.nodes.at(*at).frame);
        if (std::isfinite(point.x) && std::isfinite(point.y) && point != comment.point)
            board.comments[i].point = point;
    }
}

} // namespace

void settleCommentPoints(Board& board)
{
    if (board.comments.isEmpty())
        return;
    // The frame of the first node with each targeted id, found in one pass over the nodes.
    IdMap<std::optional<Rect>> frames;
    for (const BoardComment& comment : std::as_const(board.comments)) {
        if (comment.target)
            frames.insert(*comment.target, std::nullopt);
    }
    if (frames.isEmpty())
        return;
    qsizetype missing = frames.size();
    for (const BoardNode& node : std::as_const(board.nodes)) {
        const auto it = frames.find(node.id);
        if (it == frames.end() || it->has_value())
            continue;
        *it = node.frame;
        if (--missing == 0)
            break;
    }
    movePins(board, frames);
}

void settleCommentPoints(Board& board, const IdTable<qsizetype>& positions)
{
    settlePins(board, positions, nullptr);
}

void settleCommentPoints(Board& board, const IdTable<qsizetype>& positions, const IdSet& changed)
{
    settlePins(board, positions, &changed);
}

} // namespace wexly
