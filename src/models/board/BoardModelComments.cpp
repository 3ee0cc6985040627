// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelComments.h"

#include "models/board/BoardModel.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"

namespace wexly {

std::optional<QUuid> commentTarget(const BoardModel& model, Point at)
{
    const QList<QUuid>& ordered = model.orderedIDs();
    for (qsizetype i = ordered.size() - 1; i >= 0; --i) {
        const NodeState* state = model.state(ordered.at(i));
        if (state && state->node().kind != NodeKind::frame && state->displayFrame().contains(at))
            return ordered.at(i);
    }
    const Board& board = model.board();
    const NodeState* inner = nullptr;
    qsizetype innerDepth = -1;
    for (const QUuid& id : ordered) {
        const NodeState* state = model.state(id);
        if (!state || state->node().kind != NodeKind::frame || !state->displayFrame().contains(at))
            continue;
        // The depth of nesting; a parent loop from a file ends the walk.
        IdSet seen{id};
        qsizetype depth = 0;
        for (std::optional<QUuid> up = state->node().parent; up && !seen.contains(*up); ++depth) {
            seen.insert(*up);
            const BoardNode* parent = board.node(*up);
            up = parent ? parent->parent : std::nullopt;
        }
        if (depth > innerDepth) {
            inner = state;
            innerDepth = depth;
        }
    }
    if (inner)
        return inner->id();
    return std::nullopt;
}

void beginComment(BoardModel& model, Point at)
{
    CommentState& comments = model.comments();
    comments.setOpenCommentID(std::nullopt);
    comments.setCommentDraft(CommentState::CommentDraft{at, commentTarget(model, at), {}, CommentIntent::comment});
}

} // namespace wexly
