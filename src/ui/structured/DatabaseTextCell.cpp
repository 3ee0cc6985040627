// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseTextCell.h"

#include "models/board/BoardModel.h"

#include <QtCore/QMimeData>
#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>

#include <algorithm>

namespace wexly {

// Edits one text as a draft and hands it to the commit callback once it differs from the text the
// edit began with. m_value follows what is stored and m_original is what the draft is compared
// with; they part when the stored value moves during an edit. Focus in aligns them and raises the
// board's focus flag, focus out lowers it and saves. finish() saves a last time, after which
// save() and the focus bookkeeping do nothing.
DatabaseTextCell::DatabaseTextCell(BoardModel* board, QString placeholder, Commit commit, QWidget* parent)
    : QPlainTextEdit(parent), m_board(board), m_commit(std::move(commit))
{
    setPlaceholderText(placeholder);
    setFrameStyle(QFrame::NoFrame);
    setBackgroundVisible(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    // The text starts where the card draws it.
    document()->setDocumentMargin(0);
}

// A pending draft is committed from here, so whatever the callback refers to must still be alive
// when the cell is deleted.
DatabaseTextCell::~DatabaseTextCell() { finish(); }

void DatabaseTextCell::display(const QString& text)
{
    // setPlainText() would reset the cursor and the undo history, so equal text is left alone.
    if (toPlainText() == text)
        return;
    const QSignalBlocker block(this);
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void DatabaseTextCell::setValue(const QString& value)
{
    // Taken even during an edit: Escape and a refused commit then show the newest text, while
    // m_original still tells the owner what the draft was based on.
    m_value = value;
    if (hasFocus())
        return;
    m_original = value;
    display(value);
}

void DatabaseTextCell::save()
{
    if (m_finished)
        return;
    const QString draft = toPlainText();
    if (draft == m_original) {
        // Nothing was changed, but the stored value may have moved meanwhile: show that.
        m_original = m_value;
        display(m_value);
        return;
    }
    // If "A" became "B" in the store while "C" was typed, the callback gets ("C", "A"); when it
    // refuses, the cell shows "B".
    if (!m_commit || !m_commit(draft, m_original)) {
        display(m_value);
        m_original = m_value;
        return;
    }
    m_original = draft;
    m_value = draft; // stored now; the owner's next value confirms it
}

void DatabaseTextCell::finish()
{
    if (m_finished)
        return;
    save();
    // Set after save(), which returns at once when the flag is up.
    m_finished = true;
    if (m_board && hasFocus())
        m_board->setDatabaseFocused(false);
}

int DatabaseTextCell::shownLines() const
{
    int lines = 0;
    // A block not laid out yet reports no lines and counts as one. Blocks of 3 and 2 wrapped lines
    // add up to 5, which the clamp makes 4.
    for (QTextBlock block = document()->begin(); block.isValid() && lines < 4; block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, 1, 4);
}

void DatabaseTextCell::rebind(BoardModel* board, Commit commit)
{
    m_board = board;
    m_commit = std::move(commit);
    if (m_board && hasFocus() && !m_finished)
        m_board->setDatabaseFocused(true);
}

void DatabaseTextCell::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (m_finished)
        return;
    m_original = m_value;
    if (m_board)
        m_board->setDatabaseFocused(true);
}

void DatabaseTextCell::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_finished)
        return;
    if (m_board)
        m_board->setDatabaseFocused(false);
    save();
    // The window losing the focus or a menu taking it leaves the edit open.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit ended();
}

void DatabaseTextCell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        if (!m_preedit.isEmpty()) {
            // The composition takes the Return: it is confirmed, nothing is saved.
            QInputMethodEvent confirm;
            confirm.setCommitString(m_preedit);
            inputMethodEvent(&confirm);
            event->accept();
            return;
        }
        save();
        // Losing the focus runs save() again; draft and m_original are equal by then, so nothing
        // is committed twice.
        clearFocus();
        event->accept();
        emit ended();
        return;
    }
    if (key == Qt::Key_Escape) {
        // Draft and original both become the stored value before the focus goes, so the save() in
        // focusOutEvent() finds no change to commit.
        m_original = m_value;
        display(m_value);
        clearFocus();
        event->accept();
        emit ended();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DatabaseTextCell::inputMethodEvent(QInputMethodEvent* event)
{
    m_preedit = event->preeditString();
    QPlainTextEdit::inputMethodEvent(event);
}

void DatabaseTextCell::insertFromMimeData(const QMimeData* source)
{
    // Pastes enter as plain text only.
    if (source && source->hasText())
        insertPlainText(source->text());
}

} // namespace wexly
