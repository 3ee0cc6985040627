// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The card of the open thread: what it is attached to, resolve, more actions and close; the
// messages, newest in view; the AI status; the reply field. It marks the thread seen while
// shown and keeps within the height the layer allows.

#include "domain/comments/BoardComment.h"
#include "ui/comments/CommentCard.h"

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace wexly {

class Button;
class CommentAIStatus;
class CommentField;
class CommentTargetChip;
class ProjectSeams;
class Timer;

class CommentThread final : public CommentCard {
    Q_OBJECT
public:
    CommentThread(BoardModel& board, ProjectSeams& seams, const BoardComment& thread, QWidget* parent);
    ~CommentThread() override;

    const QUuid& threadID() const { return m_thread.id; }
    // The thread as the board holds it now.
    void show(const BoardComment& thread);
    void setBusy(bool busy);
    CommentField* field() const { return m_field; }
    Button* resolveButton() const { return m_resolve; }
    Button* closeButton() const { return m_close; }
    QScrollArea* list() const { return m_list; }
    CommentAIStatus* status() const { return m_status; }
    // The items of the further-actions menu, in order; an empty title is the separator.
    QStringList menuTitles() const;

protected:
    void limitChanged() override;
    void fitContent() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void fitList();
    void markSeen();
    void openMenu();
    void toggleResolved();
    // The handed-to session's state text and whether it runs, as the strip last showed them.
    QString sessionLook() const;

    ProjectSeams& m_seams;
    BoardComment m_thread;
    CommentTargetChip* m_chip;
    Button* m_resolve;
    Button* m_more;
    Button* m_close;
    QScrollArea* m_list;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    CommentAIStatus* m_status;
    CommentField* m_field;
    QString m_sessionLook;
    // The messages' ages, written again each minute while the card is open.
    std::unique_ptr<Timer> m_minute;
};

} // namespace wexly
