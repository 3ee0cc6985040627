// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/BoardEditorTextView.h"

#include "ui/design/FocusRing.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QPalette>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace wexly {

BoardEditorTextView::BoardEditorTextView(QWidget* parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // A word wider than the field breaks where it must, as the drawn text does.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    setUndoRedoEnabled(true);
    // The node's body behind shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The edited node and its caret show where the keys are; a ring would draw over its body.
    FocusRing::switchOff(this);
}

void BoardEditorTextView::focusWhenShown(std::optional<QPointF> caret, std::function<void()> then)
{
    m_wantsFocus = true;
    m_caretPoint = caret;
    m_onFocus = std::move(then);
    if (isVisible())
        scheduleFocus();
}

void BoardEditorTextView::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    if (m_wantsFocus)
        scheduleFocus();
}

void BoardEditorTextView::scheduleFocus()
{
    // Never at once: the view is placed and laid out first. The timer's context drops the
    // call when the view goes first.
    QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void BoardEditorTextView::takeFocus()
{
    if (!m_wantsFocus || !window() || !isVisible())
        return;
    m_wantsFocus = false;
    setFocus(Qt::OtherFocusReason);
    const int length = document()->characterCount() - 1;
    int location = length;
    if (m_caretPoint) {
        const QPointF local = viewport()->mapFrom(window(), m_caretPoint->toPoint());
        const QRectF grown = QRectF(viewport()->rect()).adjusted(-8, -8, 8, 8);
        if (grown.contains(local)) {
            const QPoint inside(std::clamp(int(local.x()), 0, std::max(0, viewport()->width() - 1)),
                                std::clamp(int(local.y()), 0, std::max(0, viewport()->height() - 1)));
            location = std::min(length, cursorForPosition(inside).position());
        }
    }
    QTextCursor cursor(document());
    cursor.setPosition(std::max(0, location));
    setTextCursor(cursor);
    m_caretPoint.reset();
    std::function<void()> then = std::move(m_onFocus);
    m_onFocus = {};
    if (then)
        then();
}

void BoardEditorTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    // A popup (its context menu, an input method's candidates) and the menu bar keep the
    // edit: the menus act on the editor, as the first responder.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason)
        emit resigned();
}

void BoardEditorTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // Some input methods (fcitx5 with Anthy among them) send a bare preedit: no format and the
    // caret at its start. It is underlined as composed text, and the caret follows it, where
    // the next key lands.
    const QString preedit = event->preeditString();
    const QList<QInputMethodEvent::Attribute> attributes = event->attributes();
    const bool bare = !preedit.isEmpty() && std::none_of(attributes.begin(), attributes.end(), [](const auto& a) {
        if (a.type != QInputMethodEvent::TextFormat)
            return false;
        const QTextCharFormat format = a.value.template value<QTextFormat>().toCharFormat();
        return format.underlineStyle() != QTextCharFormat::NoUnderline || format.hasProperty(QTextFormat::BackgroundBrush);
    });
    if (!bare) {
        QTextEdit::inputMethodEvent(event);
    } else {
        QList<QInputMethodEvent::Attribute> marked;
        for (const QInputMethodEvent::Attribute& a : attributes) {
            if (a.type == QInputMethodEvent::Cursor)
                marked.append({a.type, a.start > 0 ? a.start : int(preedit.size()), a.length, a.value});
            else if (a.type != QInputMethodEvent::TextFormat)
                marked.append(a);
        }
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        marked.append({QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline});
        QInputMethodEvent copy(preedit, marked);
        copy.setCommitString(event->commitString(), event->replacementStart(), event->replacementLength());
        QTextEdit::inputMethodEvent(&copy);
        event->accept();
    }
    const bool composing = !event->preeditString().isEmpty();
    if (composing != m_composing) {
        m_composing = composing;
        emit composingChanged(composing);
    }
}

} // namespace wexly
