// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The person's comment threads on the canvas: starting, posting, replying, resolving, moving
// and deleting them, and where their pins sit. Threads change outside the edit pipeline: no
// history, no version change; each real change reports the board once through onChange.

#include "domain/comments/BoardComment.h"
#include "domain/core/Geometry.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;

// The topmost node that is not a frame under the point, else the innermost frame.
std::optional<QUuid> commentTarget(const BoardModel& model, Point at);
// Closes an open thread and starts composing a comment at the point.
void beginComment(BoardModel& model, Point at);
// Opens the first selected node's latest open thread, or starts a draft at its top-right corner.
void beginCommentOnSelection(BoardModel& model);
// Starts a task draft on the selected nodes, the lowest in the drawing order first.
void beginRequestOnSelection(BoardModel& model);
// Turns the draft into a thread; its id, or none when there was no draft or no text.
std::optional<QUuid> postComment(BoardModel& model, const QString& text, bool asksAI,
                                 std::optional<CommentIntent> intent = std::nullopt);
void replyToComment(BoardModel& model, const QUuid& id, const QString& text, bool asksAI,
                    std::optional<CommentIntent> intent = std::nullopt);
void setCommentResolved(BoardModel& model, const QUuid& id, bool resolved);
// Moves the pin, attaching the thread to whatever lies under the new point.
void moveComment(BoardModel& model, const QUuid& id, Point to);
void deleteComment(BoardModel& model, const QUuid& id);
// Deletes one message; the first one takes the thread with it.
void deleteCommentMessage(BoardModel& model, const QUuid& messageID, const QUuid& threadID);
// Shows the thread: resolved threads when it is one, the viewport around it, its card.
void revealComment(BoardModel& model, const QUuid& id);
// Where the thread's pin sits now, following its target while it is dragged.
Point commentLocation(const BoardModel& model, const BoardComment& thread);
// An agent wrote the last message after the person last looked at the thread.
bool isFresh(const BoardModel& model, const BoardComment& thread);
// The threads the canvas shows, in board order.
QList<BoardComment> visibleComments(const BoardModel& model);

} // namespace wexly
