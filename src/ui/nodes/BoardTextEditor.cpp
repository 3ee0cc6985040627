// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/BoardTextEditor.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>

namespace wexly {

// Keeps the edited text and its owner's copy in step in both directions. Outside text comes in
// through update(), which has load() rebuild the document; typed text goes out through report() as
// textEdited. m_bound holds the text both sides last agreed on and m_lastReported what the view
// holds, so an edit that comes straight back reloads nothing. During a composition both directions
// wait until composingEnded().
BoardTextEditor::BoardTextEditor(QWidget* parent) : ListTextView(parent)
{
    connect(this, &QTextEdit::textChanged, this, &BoardTextEditor::report);
    connect(this, &BoardEditorTextView::composingChanged, this, [this](bool composing) {
        if (!composing)
            composingEnded();
    });
}

void BoardTextEditor::update(const QString& text, const Look& look)
{
    const bool sameLook = m_loaded && look == m_look;
    m_bound = text;
    // After typing `ab`, the owner may hand `ab` back; loading it again would throw away the undo
    // steps.
    if (sameLook && m_lastReported && *m_lastReported == text)
        return;
    if (composing()) {
        // Replacing the text under a preedit would lose the composition: apply it after.
        m_deferred = text;
        m_look = look;
        return;
    }
    m_look = look;
    // Read before load(), which clears the document and with it the caret's place.
    const int location = textCursor().position();
    load(text);
    QTextCursor cursor(document());
    // The count includes the closing paragraph mark: `abc` counts 4, so a caret that was at 10
    // lands at 3.
    cursor.setPosition(std::min(location, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void BoardTextEditor::load(const QString& text)
{
    // Each step below can fire textChanged; the flag keeps report() from sending out a half-built
    // text.
    m_loading = true;
    setListStyle(m_look.list);
    setMarkerFont(m_look.font);
    QColor marker = m_look.color;
    marker.setAlphaF(marker.alphaF() * 0.7f);
    setMarkerColor(marker);
    setFont(m_look.font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, m_look.color);
    setPalette(colours);

    QTextDocument* doc = document();
    doc->setDefaultFont(m_look.font);
    doc->clear();
    QTextCursor cursor(doc);
    QTextCharFormat chars;
    chars.setFont(m_look.font);
    chars.setForeground(m_look.color);
    const auto blockFormat = [&](int level) {
        QTextBlockFormat format;
        format.setAlignment(m_look.alignment);
        format.setProperty(levelProperty, level);
        if (m_look.list)
            format.setLeftMargin(TextList::leading(level));
        return format;
    };
    if (!m_look.list) {
        cursor.setBlockFormat(blockFormat(0));
        cursor.setBlockCharFormat(chars);
        cursor.insertText(text, chars);
    } else {
        const QList<TextList::Line> lines = TextList::lines(text);
        // A cleared document still has one block, which the first line takes; three lines insert
        // only two more.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(blockFormat(lines[i].level), chars);
            else
                cursor.setBlockFormat(blockFormat(lines[i].level));
            cursor.insertText(lines[i].text, chars);
        }
    }
    setCurrentCharFormat(chars);
    // The loaded text is where undo starts.
    doc->clearUndoRedoStacks();
    m_loaded = true;
    m_loading = false;
    // What the view now holds: the same text and look again reload nothing.
    m_lastReported = text;
    viewport()->update();
}

void BoardTextEditor::report()
{
    if (m_loading || composing())
        return;
    const QString text = listText();
    m_lastReported = text;
    if (!m_bound || *m_bound != text) {
        m_bound = text;
        emit textEdited(text);
    }
    viewport()->update();
}

void BoardTextEditor::composingEnded()
{
    // The committed text first, then an outside change that waited for it.
    report();
    if (m_deferred) {
        const QString text = *std::exchange(m_deferred, std::nullopt);
        m_lastReported.reset();
        // update() stored the look when it put the text off, so the look now compares as
        // unchanged; clearing this makes the text load all the same.
        m_loaded = false;
        update(text, m_look);
    }
}

std::optional<double> BoardTextEditor::heightFor(double width) const
{
    if (!std::isfinite(width) || width <= 0)
        return std::nullopt;
    // Laid out on a copy, so that measuring a width leaves the live document's layout alone. The
    // copy has no parent and is deleted here.
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(width);
    const double used = std::ceil(doc->size().height());
    delete doc;
    // Empty text still gets one line: a line spacing of 15.3 gives at least 16.
    return std::max(std::ceil(QFontMetricsF(m_look.font).lineSpacing()), used);
}

void BoardTextEditor::keyPressEvent(QKeyEvent* event)
{
    // A space typed right after a list start at a paragraph's start asks for a list.
    if (m_listShortcut && !listStyle() && !composing() && event->text() == QLatin1String(" ") &&
        !textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        const int start = cursor.block().position();
        // The space is not in the document yet, so it is added by hand. With the block at 10 and
        // the caret at 12, the candidate is the block's first two characters and a space.
        const QString candidate = cursor.block().text().left(cursor.position() - start) + QLatin1Char(' ');
        if (const auto found = TextList::shortcut(candidate); found && found->second.isEmpty()) {
            // The first move sets the anchor at the block's start, the second selects up to the
            // caret.
            cursor.setPosition(start);
            cursor.setPosition(textCursor().position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            // The text without the list start is reported before listShortcut goes out; if it
            // already was, this emits nothing. Returning then keeps the space from being typed.
            report();
            emit listShortcut(found->first);
            return;
        }
    }
    ListTextView::keyPressEvent(event);
}

} // namespace wexly
