// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The multi-line plain-text input of the composers: it starts at a minimum number of lines,
// grows with its text up to a maximum and then scrolls (no scroll bar), shows a placeholder
// while empty, submits on Return, offers a second submit on Command-Return, cancels on
// Escape, and never submits while an input method is composing. Its text and focus are kept
// in step with the owner in both directions.

#include "ui/design/ComposerTextView.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace wexly {

class GrowingTextEditor : public QWidget {
    Q_OBJECT
public:
    GrowingTextEditor(const QString& placeholder, int minLines, int maxLines, double fontSize = 13.5,
                      QWidget* parent = nullptr);

    // The edited text, uncommitted composition included.
    QString text() const { return m_text; }
    // From the owner: replaces the shown text (clearing its undo history and putting the caret
    // at the end) when it differs, unless an input method is composing.
    void setText(const QString& text);

    bool isFocused() const { return m_focused; }
    // From the owner: true puts the caret into the field on the next turn of the event loop;
    // false never takes the focus away.
    void setFocused(bool focused);

    void setOnSubmit(std::function<void()> action);
    // Command-Return; without one it calls the submit action.
    void setOnCommandSubmit(std::function<void()> action);
    void setOnCancel(std::function<void()> action);

    int minLines() const { return m_minLines; }
    int maxLines() const { return m_maxLines; }
    double fontSize() const { return m_fontSize; }
    // The height of one line, rounded up.
    double lineHeight() const;
    // The last measured content height (0 until measured).
    double measured() const { return m_measured; }
    // The height the editor takes: the measured height within the minimum and maximum.
    double editorHeight() const;

    ComposerTextView* editor() const { return m_editor; }

signals:
    void textChanged(const QString& text);
    void focusedChanged(bool focused);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
    void changed();
    void scheduleMeasure();
    void measure();
    void refreshActions();

    ComposerTextView* m_editor;
    QString m_text;
    bool m_focused = false;
    int m_minLines;
    int m_maxLines;
    double m_fontSize;
    double m_measured = 0;
    bool m_measureScheduled = false;
    std::function<void()> m_onSubmit;
    std::function<void()> m_onCommandSubmit;
    std::function<void()> m_onCancel;
};

} // namespace wexly
