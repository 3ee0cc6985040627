// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The input of every comment card: a growing text input, the chooser of what the text is for
// (a comment, a question or a task for the AI) and a round send button. It owns the typed
// text and the chosen intent; its owner decides what sending means. While it has the keyboard
// focus the board counts as being edited, so canvas keys stay quiet, and it takes every key it
// handles before the menus' shortcuts do.

#include "domain/comments/BoardComment.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace wexly {

class BoardModel;
class Button;
class GrowingTextEditor;
class HoverName;

class CommentField final : public QWidget {
    Q_OBJECT
public:
    CommentField(BoardModel& board, const QString& placeholder, CommentIntent initialIntent, bool offersSaveAction,
                 QWidget* parent);
    ~CommentField() override;

    std::function<void(const QString& text, CommentIntent intent)> onSend;
    std::function<void(const QString& text)> onSaveAction;
    std::function<void()> onCancel;

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    CommentIntent intent() const { return m_chosen.value_or(m_initial); }
    bool toAI() const { return intent() != CommentIntent::comment; }
    bool isEmpty() const;
    // Puts words back into the field (a send that stored nothing keeps them).
    void setText(const QString& text);
    void choose(CommentIntent intent);
    // Sends with the intent unless the text is empty or an AI intent waits on a busy thread.
    void send(CommentIntent intent);
    // Whether the input takes the key before the menus' shortcuts.
    static bool claims(const QKeyEvent& key);

    GrowingTextEditor* input() const { return m_input; }
    Button* intentButton() const { return m_intentButton; }
    Button* sendButton() const { return m_sendButton; }
    bool isTall() const { return m_tall; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void openChooser();
    void setTall(bool tall);

    QPointer<BoardModel> m_board;
    CommentIntent m_initial;
    std::optional<CommentIntent> m_chosen;
    bool m_offersSaveAction;
    bool m_busy = false;
    bool m_tall = false;
    bool m_focused = false;
    GrowingTextEditor* m_input;
    Button* m_intentButton;
    Button* m_sendButton;
    QWidget* m_controls;
    QBoxLayout* m_rows;
    QBoxLayout* m_firstRow;
    QString m_placeholder;
    HoverName* m_sendName = nullptr;
};

} // namespace wexly
