// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text view of every in-place edit on the canvas: a frameless, transparent QTextEdit
// that takes the keyboard focus by itself on the turn after it is shown, with the caret
// where the person clicked, reports when it gives the focus up, and tells whether an input
// method is composing in it.

#include <QtCore/QPointF>
#include <QtWidgets/QTextEdit>

#include <functional>
#include <optional>

namespace wexly {

class BoardEditorTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit BoardEditorTextView(QWidget* parent = nullptr);

    // Arms the focus: it is taken on a later turn, once the view is shown in a window. The
    // caret goes to the insertion point nearest `caret` (window coordinates) when that lies
    // within 8 points of the view, else to the end. A call before the focus was taken
    // replaces the point and the callback; the old callback is dropped uncalled.
    void focusWhenShown(std::optional<QPointF> caret, std::function<void()> then = {});
    bool wantsFocus() const { return m_wantsFocus; }

    // A preedit of an input method shows.
    bool composing() const { return m_composing; }

signals:
    // The view gave the keyboard focus up (not to a popup or the menu bar).
    void resigned();
    void composingChanged(bool composing);

protected:
    void showEvent(QShowEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void scheduleFocus();
    void takeFocus();

    bool m_wantsFocus = false;
    std::optional<QPointF> m_caretPoint;
    std::function<void()> m_onFocus;
    bool m_composing = false;
};

} // namespace wexly
