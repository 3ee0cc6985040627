// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The strip of an open thread card that says where the AI stands with the thread: answering,
// failed with a retry, handed to a session, a work request, or answered with a hand-off.

#include "domain/comments/BoardComment.h"
#include "ui/comments/CommentPlacement.h"

#include <QtWidgets/QWidget>

namespace wexly {

class BoardModel;
class ProjectSeams;

class CommentAIStatus final : public QWidget {
    Q_OBJECT
public:
    CommentAIStatus(BoardModel& board, ProjectSeams& seams, QWidget* parent);
    // Rebuilds the strip for the thread as it is now.
    void show(const BoardComment& thread);
    CommentPlacement::AIStatusForm form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoardModel& m_board;
    ProjectSeams& m_seams;
    CommentPlacement::AIStatusForm m_form = CommentPlacement::AIStatusForm::none;
    QWidget* m_content = nullptr;
};

} // namespace wexly
