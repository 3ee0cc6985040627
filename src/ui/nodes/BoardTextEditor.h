// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-place editor of a node's text: a list-aware text view bound to a caller's text.
// It loads the text with one look, keeps an undo history of its own (emptied whenever the
// text is loaded anew), reports typed text, answers the height of its text for a width, and
// turns a typed list start ("- ", "1. " at a paragraph's start) into a request to switch the
// text to a list. Input methods: only committed text is reported, and a change of the bound
// text from outside during a composition is applied when the composition ends.

#include "domain/content/TextList.h"
#include "ui/nodes/ListTextView.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

class BoardTextEditor : public ListTextView {
    Q_OBJECT

public:
    struct Look {
        QFont font;
        QColor color;
        Qt::Alignment alignment = Qt::AlignLeft;
        std::optional<TextListStyle> list;
        friend bool operator==(const Look&, const Look&) = default;
    };

    explicit BoardTextEditor(QWidget* parent = nullptr);

    // The bound text and the look. Text the editor reported itself, with the same look,
    // changes nothing; anything else reloads the view.
    void update(const QString& text, const Look& look);
    const Look& look() const { return m_look; }
    const std::optional<QString>& lastReported() const { return m_lastReported; }

    // Whether a typed list start asks for a list (only where the caller can switch the
    // node); otherwise "- " stays as typed.
    void setListShortcutEnabled(bool on) { m_listShortcut = on; }

    // The height of the text at a width: at least one line; none without a usable width.
    std::optional<double> heightFor(double width) const;

signals:
    // The text changed by typing (committed text only).
    void textEdited(const QString& text);
    void listShortcut(TextListStyle style);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load(const QString& text);
    void report();
    void composingEnded();

    Look m_look;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_listShortcut = false;
    std::optional<QString> m_lastReported;
    std::optional<QString> m_bound;      // the caller's text
    std::optional<QString> m_deferred;   // an outside change that came during a composition
};

} // namespace wexly
