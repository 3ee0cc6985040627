// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain-text editor inside GrowingTextEditor.

#include <QtWidgets/QPlainTextEdit>

#include <functional>

namespace wexly {

// The editor inside: handles the keys and reports changes of its text and focus.
class ComposerTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // Space above and below the text inside the field.
    static constexpr int verticalInset = 2;

    explicit ComposerTextView(QWidget* parent = nullptr);

    std::function<void()> changed;
    std::function<void()> focusChanged;
    std::function<void()> submit;
    std::function<void()> commandSubmit;
    std::function<void()> cancel;

    // Whether an input method is composing (uncommitted text is shown).
    bool hasMarkedText() const;
    // The text as shown, composition included.
    QString shownText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace wexly
