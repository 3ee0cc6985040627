// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardComments.h"

#include "domain/board/Board.h"
#include "domain/core/TextTrimming.h"
#include "domain/core/Uuid.h"

#include <cmath>

namespace wexly {

namespace {

// Edits a board's list of comment threads in place. Apart from adding and deleting whole threads,
// the changing functions find their thread by id through one linear search and check their input
// before they write, so a call that returns false leaves the threads as they were. Points are
// tested for finite coordinates before they are stored, and anchors are worked out from the point
// and the node's frame at that moment. Lookups return copies, so changing a result does not change
// the board.
bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

qsizetype threadIndex(const Board& board, const QUuid& id)
{
    for (qsizetype i = 0; i < board.comments.size(); ++i) {
        if (board.comments[i].id == id)
            return i;
    }
    // Callers must test for -1 before they index the list.
    return -1;
}

// The anchor of a point in a node's frame; a frame with edges that are no finite numbers
// gives the corner a new thread starts at, so the thread stays writable.
Point anchorIn(Point point, const Rect& frame)
{
    const Point anchor = BoardComment::anchorFor(point, frame);
    // One infinite or NaN coordinate is enough to discard the whole computed anchor.
    return isFinite(anchor) ? anchor : Point{1, 0};
}

} // namespace

std::optional<BoardComment> addComment(Board& board, const QString& text, const Author& author, Point point,
                                       const std::optional<QUuid>& node, bool asksAI, Date now)
{
    const QString trimmed = trimmedWhitespace(text);
    if (trimmed.isEmpty() || !isFinite(point))
        return std::nullopt;
    BoardComment thread;
    thread.id = newUuid();
    thread.point = point;
    // A thread starts with its first message already inside, stamped with the same time as the
    // thread itself.
    thread.messages = {BoardComment::Message{newUuid(), author, trimmed, now}};
    thread.createdAt = now;
    if (asksAI)
        thread.asksAI = true;
    // An id that matches no node is no failure: the thread is still added, as a free point without
    // a target.
    if (node) {
        if (const BoardNode* target = board.node(*node)) {
            thread.target = *node;
            thread.anchor = anchorIn(point, target->frame);
        }
    }
    board.comments.append(thread);
    return thread;
}

std::optional<BoardComment> comment(const Board& board, const QUuid& id)
{
    const qsizetype i = threadIndex(board, id);
    if (i < 0)
        return std::nullopt;
    return board.comments[i];
}

QList<BoardComment> comments(const Board& board, const QUuid& node)
{
    QList<BoardComment> result;
    for (const BoardComment& thread : board.comments) {
        // A thread can match through any of its target ids, so the test is on the list and not on
        // `target` alone.
        if (thread.targetIDs().contains(node))
            result.append(thread);
    }
    return result;
}

QList<BoardComment> openComments(const Board& board)
{
    QList<BoardComment> result;
    for (const BoardComment& thread : board.comments) {
        if (!thread.isResolved())
            result.append(thread);
    }
    return result;
}

bool reply(Board& board, const QUuid& thread, const QString& text, const Author& author, bool asksAI, Date now)
{
    const QString trimmed = trimmedWhitespace(text);
    if (trimmed.isEmpty())
        return false;
    const qsizetype i = threadIndex(board, thread);
    if (i < 0)
        return false;
    BoardComment& found = board.comments[i];
    found.messages.append(BoardComment::Message{newUuid(), author, trimmed, now});
    // Any reply reopens the thread, an agent's included; only the AI request below depends on the
    // author.
    found.resolved.reset();
    if (asksAI && !author.isAgent()) {
        found.asksAI = true;
        found.work.reset();
    }
    return true;
}

bool setCommentWork(Board& board, const QUuid& thread, const std::optional<QString>& work,
                    std::optional<bool> handedOff)
{
    const qsizetype i = threadIndex(board, thread);
    if (i < 0)
        return false;
    BoardComment& found = board.comments[i];
    // Written on every call, so passing no note clears the existing one. A caller that only wants
    // to change the flag must pass the current note again.
    found.work = work;
    if (handedOff)
        found.handedOff = *handedOff;
    return true;
}

bool setResolved(Board& board, const QUuid& thread, bool resolved, const Author& author, Date now)
{
    const qsizetype i = threadIndex(board, thread);
    // The order of the tests matters: the index is used only once it is known not to be -1. A
    // thread already resolved keeps its first author and time.
    if (i < 0 || board.comments[i].isResolved() == resolved)
        return false;
    BoardComment& found = board.comments[i];
    if (resolved)
        found.resolved = BoardComment::Resolution{author, now};
    else
        found.resolved.reset();
    return true;
}

bool moveComment(Board& board, const QUuid& thread, Point point, const std::optional<QUuid>& node)
{
    const qsizetype i = threadIndex(board, thread);
    if (i < 0 || !isFinite(point))
        return false;
    // No id and an id without a node both give a null pointer here, and both detach the pin.
    const BoardNode* target = node ? board.node(*node) : nullptr;
    BoardComment& found = board.comments[i];
    found.point = point;
    if (target) {
        found.target = *node;
        found.anchor = anchorIn(point, target->frame);
    } else {
        found.target.reset();
    }
    return true;
}

bool deleteComment(Board& board, const QUuid& thread)
{
    // Unlike the lookups, which stop at the first match, this removes duplicates of the id as
    // well.
    return board.comments.removeIf([&](const BoardComment& c) { return c.id == thread; }) > 0;
}

bool deleteMessage(Board& board, const QUuid& message, const QUuid& thread)
{
    const qsizetype i = threadIndex(board, thread);
    if (i < 0)
        return false;
    const QList<BoardComment::Message>& messages = board.comments[i].messages;
    for (qsizetype m = 0; m < messages.size(); ++m) {
        if (messages[m].id != message)
            continue;
        // With messages a, b and c, deleting b leaves a and c, while deleting a removes the whole
        // thread. A thread therefore never loses its opening message and lives on.
        if (m == 0)
            board.comments.removeAt(i);
        else
            board.comments[i].messages.removeAt(m);
        // Leaves at once, because the removal shifts the messages or destroys the list that
        // `messages` refers to.
        return true;
    }
    return false;
}

} // namespace wexly
