// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelComments.h"

#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelHost.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "services/platform/Clock.h"

#include <cmath>

namespace wexly {

namespace {

// How far inside the visible area a revealed thread must sit to leave the viewport alone.
constexpr double revealMargin = 60;

// An explicit intent always wins over asksAI. No intent with asksAI true gives question, but an
// intent of comment with asksAI true stays comment, and the callers then ask nobody.
CommentIntent effectiveIntent(std::optional<CommentIntent> intent, bool asksAI)
{
    if (intent)
        return *intent;
    return asksAI ? CommentIntent::question : CommentIntent::comment;
}

// The pointer leads into board.comments, so it holds only until that list changes or is copied
// over.
BoardComment* findThread(Board& board, const QUuid& id)
{
    for (BoardComment& thread : board.comments)
        if (thread.id == id)
            return &thread;
    return nullptr;
}

// A draft and an open card exclude each other: this clears the open card before setting the draft,
// and openThread does the reverse.
void startDraft(BoardModel& model, const CommentState::CommentDraft& draft)
{
    model.comments().setOpenCommentID(std::nullopt);
    model.comments().setCommentDraft(draft);
}

void openThread(BoardModel& model, const QUuid& id)
{
    model.comments().setCommentDraft(std::nullopt);
    model.comments().setOpenCommentID(id);
}

// A card open on another thread stays open.
void closeCardOf(BoardModel& model, const QUuid& id)
{
    if (model.comments().openCommentID() == id)
        model.comments().setOpenCommentID(std::nullopt);
}

} // namespace

// Works in two passes over the drawing order. The first walks backwards, so the last drawn
// non-frame node under the point wins. Frames count only when that finds nothing, which lets a
// node inside a frame take the comment before the frame does.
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
        // Groups are passed over, so a point in the empty part of a group goes to a frame around
        // it, or to no target.
        if (!state || state->node().kind != NodeKind::frame || state->node().isGroup()
            || !state->displayFrame().contains(at))
            continue;
        // The depth of nesting; a parent loop from a file ends the walk.
        IdSet seen{id};
        // Counts the parent links above the frame: a top-level frame has depth 0, and a frame
        // inside a frame inside another has depth 2. Since seen starts with the frame's own id, a
        // frame that is its own parent stops at 0.
        qsizetype depth = 0;
        for (std::optional<QUuid> up = state->node().parent; up && !seen.contains(*up); ++depth) {
            seen.insert(*up);
            const BoardNode* parent = board.node(*up);
            up = parent ? parent->parent : std::nullopt;
        }
        // Starting from -1 lets a frame of depth 0 be taken. With equal depths the comparison
        // keeps the frame that comes first in the drawing order.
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
    startDraft(model, CommentState::CommentDraft{at, commentTarget(model, at), {}, CommentIntent::comment});
}

void beginCommentOnSelection(BoardModel& model)
{
    if (model.selection().isEmpty())
        return;
    const QUuid first = model.selection().first();
    const NodeState* state = model.state(first);
    if (!state)
        return;
    const QList<BoardComment> threads = comments(model.board(), first);
    // Walks from the end of the list to the latest unresolved thread. When every thread is
    // resolved, the loop falls through and a new draft starts.
    for (qsizetype i = threads.size() - 1; i >= 0; --i) {
        if (!threads[i].isResolved()) {
            openThread(model, threads[i].id);
            return;
        }
    }
    const Rect frame = state->displayFrame();
    startDraft(model, CommentState::CommentDraft{{frame.maxX(), frame.minY()}, first, {}, CommentIntent::comment});
}

void beginRequestOnSelection(BoardModel& model)
{
    IdSet selected;
    for (const QUuid& id : model.selection())
        selected.insert(id);
    // Rebuilds the selection in drawing order, dropping ids the model does not order and any
    // repeats. Selecting C, A, B with drawing order A, B, C gives A as target and B, C as
    // additional targets.
    QList<QUuid> ordered;
    for (const QUuid& id : model.orderedIDs())
        if (selected.contains(id) && !ordered.contains(id))
            ordered.append(id);
    if (ordered.isEmpty())
        return;
    const NodeState* state = model.state(ordered.first());
    if (!state)
        return;
    const Rect frame = state->displayFrame();
    // takeFirst shortens the list, so what remains in ordered is exactly the additional targets
    // handed to the draft below.
    const QUuid target = ordered.takeFirst();
    startDraft(model, CommentState::CommentDraft{{frame.maxX(), frame.minY()}, target, ordered, CommentIntent::task});
}

std::optional<QUuid> postComment(BoardModel& model, const QString& text, bool asksAI,
                                 std::optional<CommentIntent> intent)
{
    const std::optional<CommentState::CommentDraft> draft = model.comments().commentDraft();
    if (!draft)
        return std::nullopt;
    // The draft is cleared before the thread is made, so it is gone even when addComment adds
    // nothing. The local copy keeps its point and targets available to the lambda.
    model.comments().setCommentDraft(std::nullopt);
    const CommentIntent effective = effectiveIntent(intent, asksAI);
    const bool asking = effective != CommentIntent::comment;
    std::optional<QUuid> made;
    model.changeComments([&](Board& board) {
        const std::optional<BoardComment> added =
            addComment(board, text, model.humanAuthor(), draft->point, draft->target, asking, Clock::shared().now());
        if (!added)
            return false;
        // added is a copy, so the further fields must be set on the thread stored in the board.
        // The dereferences below rely on addComment having stored it under the returned id.
        BoardComment* thread = findThread(board, added->id);
        if (!draft->additionalTargets.isEmpty())
            thread->additionalTargets = draft->additionalTargets;
        thread->intent = effective;
        made = added->id;
        return true;
    });
    // Asked only after changeComments has returned, when the thread is already on the board with
    // its intent and targets set.
    if (made && asking)
        model.host().onAskAI(*made);
    return made;
}

void replyToComment(BoardModel& model, const QUuid& id, const QString& text, bool asksAI,
                    std::optional<CommentIntent> intent)
{
    const CommentIntent effective = effectiveIntent(intent, asksAI);
    const bool asking = effective != CommentIntent::comment;
    const bool changed = model.changeComments([&](Board& board) {
        if (!reply(board, id, text, model.humanAuthor(), asking, Clock::shared().now()))
            return false;
        // The latest reply decides for the whole thread: a plain reply to a thread that was a
        // question sets its intent to comment and turns asksAI off.
        BoardComment* thread = findThread(board, id);
        thread->intent = effective;
        thread->asksAI = asking;
        return true;
    });
    if (changed && asking)
        model.host().onAskAI(id);
}

void setCommentResolved(BoardModel& model, const QUuid& id, bool resolved)
{
    const bool changed = model.changeComments(
        [&](Board& board) { return setResolved(board, id, resolved, model.humanAuthor(), Clock::shared().now()); });
    // With resolved threads shown the pin stays on the canvas, so its card may stay open too.
    // Reopening a thread never closes a card.
    if (changed && resolved && !model.comments().showResolvedComments())
        closeCardOf(model, id);
}

void moveComment(BoardModel& model, const QUuid& id, Point to)
{
    // The target is worked out from the board as it stands before the change, then stored together
    // with the new point.
    const std::optional<QUuid> target = commentTarget(model, to);
    model.changeComments([&](Board& board) { return moveComment(board, id, to, target); });
}

void deleteComment(BoardModel& model, const QUuid& id)
{
    if (model.changeComments([&](Board& board) { return deleteComment(board, id); }))
        closeCardOf(model, id);
}

void deleteCommentMessage(BoardModel& model, const QUuid& messageID, const QUuid& threadID)
{
    const bool changed = model.changeComments([&](Board& board) { return deleteMessage(board, messageID, threadID); });
    // Looks the thread up again after the change: if it still exists, only a message went and the
    // card stays open.
    if (changed && !comment(model.board(), threadID))
        closeCardOf(model, threadID);
}

void revealComment(BoardModel& model, const QUuid& id)
{
    const std::optional<BoardComment> thread = comment(model.board(), id);
    if (!thread)
        return;
    CommentState& state = model.comments();
    // Resolved threads are switched on first, since visibleComments would otherwise leave this one
    // out while its card is open.
    if (thread->isResolved() && !state.showResolvedComments())
        state.setShowResolvedComments(true);
    state.setCommentDraft(std::nullopt);
    const Point location = commentLocation(model, *thread);
    // The margin is in board units, so at scale 2 it covers 120 units on screen. A visible range
    // of 0 to 1000 leaves 60 to 940 as the part where no pan is needed.
    const Rect inner = model.visibleBoardRect().insetBy(revealMargin, revealMargin);
    if (!inner.contains(location)) {
        const Rect screen = model.visibleScreenRect();
        const double scale = model.viewport().scale;
        // Keeps the scale and picks the offset that puts the pin mid-screen. With a screen middle
        // of 500, a location of 300 and scale 2, the offset is -100, and 300 * 2 - 100 is 500
        // again.
        const CanvasViewport next({screen.midX() - location.x * scale, screen.midY() - location.y * scale}, scale);
        // A thread read from a file may sit nowhere.
        if (std::isfinite(next.offset.width) && std::isfinite(next.offset.height) && next != model.viewport()) {
            model.setViewportAnimated(next, BoardModel::Animation{BoardModel::Animation::Curve::easeInOut, 0.3});
            // Kept as a pan of the person's is: the board opens where the thread was shown.
            model.persistViewport();
        }
    }
    // Set whether or not the viewport moved, so a thread without a usable location still opens its
    // card.
    state.setOpenCommentID(id);
}

Point commentLocation(const BoardModel& model, const BoardComment& thread)
{
    std::optional<Rect> frame;
    // Without a target, or when the model has no state for it, frame stays empty and the thread
    // places itself without one.
    if (thread.target)
        if (const NodeState* state = model.state(*thread.target))
            frame = state->displayFrame();
    return thread.location(frame);
}

bool isFresh(const BoardModel& model, const BoardComment& thread)
{
    if (thread.messages.isEmpty())
        return false;
    const BoardComment::Message& last = thread.messages.last();
    if (!last.author.isAgent())
        return false;
    // A thread never looked at falls back to distantPast, so an agent's message there counts as
    // fresh. A message from the very moment last seen does not.
    return last.at > model.comments().seenComments().value(thread.id, BoardModel::distantPast);
}

QList<BoardComment> visibleComments(const BoardModel& model)
{
    if (model.comments().showResolvedComments())
        return model.board().comments;
    return openComments(model.board());
}

} // namespace wexly
