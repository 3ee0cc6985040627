// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The card in which a new comment is written, beside the pin of the board model's draft:
// what it is attached to, the field, and what posting, keeping a task as an action card and
// cancelling do.

#include "models/board/CommentState.h"
#include "ui/comments/CommentCard.h"

namespace wexly {

class Button;
class CommentField;
class CommentTargetChip;
class ProjectSeams;

class CommentComposer final : public CommentCard {
    Q_OBJECT
public:
    CommentComposer(BoardModel& board, ProjectSeams& seams, const CommentState::CommentDraft& draft, QWidget* parent);

    CommentField* field() const { return m_field; }
    CommentTargetChip* chip() const { return m_chip; }
    void post(const QString& text, CommentIntent intent);
    void saveAsAction(const QString& text);
    void cancel();

private:
    ProjectSeams& m_seams;
    CommentState::CommentDraft m_draft;
    CommentTargetChip* m_chip;
    CommentField* m_field;
    bool m_posted = false;
};

} // namespace wexly
