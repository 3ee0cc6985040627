// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One message of an open thread: the author's avatar, name and age, the text as plain
// selectable text, and a delete button shown while the pointer is over the row.

#include "domain/comments/BoardComment.h"

#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace wexly {

class BoardModel;
class Button;

class CommentMessageRow final : public QWidget {
    Q_OBJECT
public:
    // Longer texts are cut for display; the thread keeps them whole.
    static constexpr qsizetype shownCharacters = 20000;

    CommentMessageRow(BoardModel& board, const QUuid& threadID, bool first, const BoardComment::Message& message,
                      QWidget* parent);
    const QUuid& messageID() const { return m_message.id; }
    Button* deleteButton() const { return m_delete; }
    QLabel* textLabel() const { return m_text; }
    // The text shown for a message: cut at the limit, without controls that reorder or hide.
    static QString shownText(const QString& text);
    // Writes the message's age again from the shared clock.
    void refreshAge();
    QString ageText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    BoardModel& m_board;
    QUuid m_threadID;
    BoardComment::Message m_message;
    Button* m_delete;
    // Where the pointer was when it entered; the delete button waits for it to move from there.
    std::optional<QPointF> m_enteredAt;
    QLabel* m_text;
    QLabel* m_age;
};

} // namespace wexly
