// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/ComposerTextView.h"

#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

namespace wexly {

namespace {

void run(const std::function<void()>& action)
{
    if (action)
        action();
}

} // namespace

ComposerTextView::ComposerTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab and Shift+Tab walk on through the window, as in other one-message fields; a request
    // needs no tab characters.
    setTabChangesFocus(true);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(0);
    setViewportMargins(0, verticalInset, 0, verticalInset);
    // No background of its own: the composer's panel shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled);
}

bool ComposerTextView::hasMarkedText() const
{
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

QString ComposerTextView::shownText() const
{
    QString text = toPlainText();
    const QTextBlock block = textCursor().block();
    const QTextLayout* layout = block.layout();
    if (layout && !layout->preeditAreaText().isEmpty())
        text.insert(block.position() + layout->preeditAreaPosition(), layout->preeditAreaText());
    return text;
}

void ComposerTextView::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While composing, Return confirms and Escape ends the composition; both belong to the
    // input method, which reports what it does through its own events. A key that reaches us
    // anyway must neither submit nor break the line under the candidate.
    if (hasMarkedText()) {
        if (returnKey || event->key() == Qt::Key_Escape)
            event->accept();
        else
            QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift before Option before Command: Shift-Command-Return breaks the line.
        if (modifiers & (Qt::ShiftModifier | Qt::AltModifier))
            textCursor().insertText(QStringLiteral("\n"));
        else if (modifiers & Qt::ControlModifier)
            run(commandSubmit);
        else
            run(submit);
        event->accept();
        return;
    case Qt::Key_Escape:
        run(cancel);
        event->accept();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
}

void ComposerTextView::inputMethodEvent(QInputMethodEvent* event)
{
    QPlainTextEdit::inputMethodEvent(event);
    run(changed);
}

void ComposerTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    run(focusChanged);
}

void ComposerTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    run(focusChanged);
}

} // namespace wexly
