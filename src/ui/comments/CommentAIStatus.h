// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The strip of an open thread card that says where the AI stands with the thread: answering,
// failed with a retry, handed to a session, a work request, or answered with a hand-off.

#include "domain/comments/BoardComment.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/design/FocusRing.h"

#include <QtWidgets/QWidget>

#include <functional>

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

    // The account's sign-in link beside a failure; it shows itself only while signing in can
    // help. The application installs it (the account views sit above the comments).
    static void setSignInLink(std::function<QWidget*(QWidget* parent, const QFont& font)> make);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static std::function<QWidget*(QWidget*, const QFont&)>& signInLinkFactory();
    // What the strip shows for the thread, as far as its controls go: equal looks, equal rows.
    QString lookOf(const BoardComment& thread) const;
    // Gives the keys that were on the old row to the new one, else to the card's next stop.
    void takeKeys(const FocusRing::Held& held, const QWidget* old);

    BoardModel& m_board;
    ProjectSeams& m_seams;
    CommentPlacement::AIStatusForm m_form = CommentPlacement::AIStatusForm::none;
    QWidget* m_content = nullptr;
    QString m_look;
};

} // namespace wexly
