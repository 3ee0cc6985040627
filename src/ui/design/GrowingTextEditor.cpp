// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/GrowingTextEditor.h"

#include "ui/design/Theme.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

// Keeps a text view, a copy of its text and this widget's fixed height in step. Edits arrive in
// changed(), which updates m_text, emits textChanged and schedules a measure; setText() goes the
// other way with the view's signals blocked. Measuring and focus work wait on zero timers, so they
// see the state left after the current event. The constructor sets the font before taking the
// first height, which is computed from it.
GrowingTextEditor::GrowingTextEditor(const QString& placeholder, int minLines, int maxLines, double fontSize,
                                     QWidget* parent)
    : QWidget(parent), m_editor(new ComposerTextView(this)), m_minLines(minLines), m_maxLines(maxLines),
      m_fontSize(fontSize)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_editor->setFont(Theme::font(fontSize));
    m_editor->setPlaceholderText(placeholder);
    // A field without a label is named by what its placeholder asks for.
    m_editor->setAccessibleName(placeholder);
    applyColours();

    // The text view holds these callbacks and, as a child, is deleted after this class's own
    // members are gone, so a late call has to find a null pointer.
    QPointer<GrowingTextEditor> self(this);
    m_editor->changed = [self] {
        if (self)
            self->changed();
    };
    m_editor->focusChanged = [self] {
        // Written on the next turn, never inside the focus change itself.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            // Read when the timer fires: focus that leaves and returns within one turn reports
            // nothing, nor does focus gained through setFocused(true), which has already set
            // m_focused.
            const bool focused = self->m_editor->hasFocus();
            if (focused != self->m_focused) {
                self->m_focused = focused;
                emit self->focusedChanged(focused);
            }
        });
    };
    connect(m_editor, &QPlainTextEdit::textChanged, this, &GrowingTextEditor::changed);
    refreshActions();
    setFixedHeight(int(std::ceil(editorHeight())));
}

void GrowingTextEditor::applyColours()
{
    // Set on the inner view, not on this widget, so it does not raise the PaletteChange that leads
    // here.
    QPalette palette = m_editor->palette();
    QColor placeholderColor = Theme::resolve(Theme::text3(), this);
    placeholderColor.setAlphaF(placeholderColor.alphaF() * 0.75f);
    palette.setColor(QPalette::PlaceholderText, placeholderColor);
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), this));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(palette);
}

void GrowingTextEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The appearance comes with the palette of the window or panel.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

double GrowingTextEditor::lineHeight() const { return std::ceil(QFontMetricsF(m_editor->font()).lineSpacing()); }

double GrowingTextEditor::editorHeight() const
{
    const double minimum = lineHeight() * m_minLines + 2 * ComposerTextView::verticalInset;
    const double maximum = lineHeight() * m_maxLines + 2 * ComposerTextView::verticalInset;
    // With lines of 17, limits of 2 and 6 lines and an inset of 4, the bounds are 42 and 110:
    // unmeasured (0) gives 42, three lines give 59, and 200 gives 110.
    return std::min(maximum, std::max(m_measured, minimum));
}

void GrowingTextEditor::setText(const QString& text)
{
    if (m_editor->hasMarkedText() || m_editor->shownText() == text) {
        m_text = m_editor->shownText();
        return;
    }
    {
        // Replacing the text is the owner's change, not an edit to report back.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(text);
    }
    m_editor->document()->clearUndoRedoStacks();
    QTextCursor cursor = m_editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    m_text = text;
    scheduleMeasure();
}

void GrowingTextEditor::setFocused(bool focused)
{
    m_focused = focused;
    if (!focused || m_editor->hasFocus())
        return;
    QPointer<GrowingTextEditor> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again because setFocused(false) may have withdrawn the request meanwhile.
        if (self && self->m_focused && !self->m_editor->hasFocus() && self->window())
            self->m_editor->setFocus(Qt::OtherFocusReason);
    });
}

void GrowingTextEditor::setOnSubmit(std::function<void()> action)
{
    m_onSubmit = std::move(action);
    refreshActions();
}

void GrowingTextEditor::setOnCommandSubmit(std::function<void()> action)
{
    m_onCommandSubmit = std::move(action);
    refreshActions();
}

void GrowingTextEditor::setOnCancel(std::function<void()> action)
{
    m_onCancel = std::move(action);
    refreshActions();
}

void GrowingTextEditor::refreshActions()
{
    // These are copies, so each setter has to call this again.
    m_editor->submit = m_onSubmit;
    m_editor->commandSubmit = m_onCommandSubmit ? m_onCommandSubmit : m_onSubmit;
    m_editor->cancel = m_onCancel;
}

void GrowingTextEditor::changed()
{
    const QString shown = m_editor->shownText();
    // An edit can come in through both the callback and the signal; the second finds the text
    // equal and emits nothing.
    if (shown != m_text) {
        m_text = shown;
        emit textChanged(m_text);
    }
    scheduleMeasure();
}

void GrowingTextEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleMeasure();
}

void GrowingTextEditor::scheduleMeasure()
{
    // Measured on the next turn, after the editor's own layout.
    if (m_measureScheduled)
        return;
    m_measureScheduled = true;
    QTimer::singleShot(0, this, &GrowingTextEditor::measure);
}

void GrowingTextEditor::measure()
{
    // Cleared before the early returns, or no later measure could be scheduled.
    m_measureScheduled = false;
    if (m_editor->viewport()->width() <= 0)
        return;
    QTextDocument* document = m_editor->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    double used = 0;
    // Heights are summed by block because a plain-text layout gives its document height in lines,
    // not pixels.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        used += layout->blockBoundingRect(block).height();
    const double measured = std::ceil(std::max(lineHeight(), used)) + 2 * ComposerTextView::verticalInset;
    // Ends the loop in which a new height causes a resize, which schedules another measure.
    if (measured == m_measured)
        return;
    m_measured = measured;
    setFixedHeight(int(std::ceil(editorHeight())));
}

} // namespace wexly
