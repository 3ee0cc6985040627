// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/ListTextView.h"

#include <QtCore/QMimeData>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace wexly {

namespace {

// The level lives as a custom property in the paragraph's block format. A paragraph that lacks it,
// or holds something that is no number, counts as level 0, and values out of range are pulled to
// the nearest end, so callers can use the result unchecked.
int levelOf(const QTextBlockFormat& format)
{
    const QVariant value = format.property(ListTextView::levelProperty);
    bool ok = false;
    const int level = value.toInt(&ok);
    return ok ? std::clamp(level, 0, TextList::deepestLevel) : 0;
}

} // namespace

ListTextView::ListTextView(QWidget* parent) : BoardEditorTextView(parent), m_markerFont(font()) {}

QString ListTextView::listText() const
{
    // Outside list mode the stored levels are left out and the characters are returned as they
    // stand.
    if (!m_list)
        return toPlainText();
    QList<TextList::Line> lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines.append({levelOf(block.blockFormat()), block.text()});
    return TextList::text(lines);
}

QList<int> ListTextView::levels() const
{
    QList<int> out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        out.append(levelOf(block.blockFormat()));
    return out;
}

int ListTextView::typingLevel() const
{
    // With a selection this is the paragraph holding the caret end, not necessarily the first one
    // selected.
    return levelOf(textCursor().blockFormat());
}

// Moves each paragraph the selection touches, even partly; without a selection, start and end
// coincide and only the caret's paragraph moves.
void ListTextView::shiftLevel(int step)
{
    QTextCursor cursor = textCursor();
    QTextBlock first = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    bool changed = false;
    QTextCursor edit(document());
    // The edit block makes the whole shift a single undo step, however many paragraphs it covers.
    edit.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int level = levelOf(format);
        const int next = std::clamp(level + step, 0, TextList::deepestLevel);
        // Paragraphs already at the limit stay put while the others move: a step of -1 over levels
        // 0, 1, 2 gives 0, 0, 1.
        if (next != level) {
            format.setProperty(levelProperty, next);
            // Property and margin must change together, since painting places the marker from the
            // level while the text follows the margin.
            format.setLeftMargin(TextList::leading(next));
            // A separate cursor does the formatting, so the user's caret and selection stay as
            // they are.
            edit.setPosition(block.position());
            edit.setBlockFormat(format);
            changed = true;
        }
        if (block == last)
            break;
    }
    edit.endEditBlock();
    viewport()->update();
    // A block format change is no change of the characters: tell the listeners ourselves.
    if (changed)
        emit textChanged();
}

void ListTextView::keyPressEvent(QKeyEvent* event)
{
    if (m_list && !composing()) {
        const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plainKey && event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
            shiftLevel(1);
            return;
        }
        // Shift+Tab can arrive as Backtab or as Tab with Shift; the unshifted Tab has already
        // returned above.
        if (plainKey && (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab))) {
            shiftLevel(-1);
            return;
        }
        if (plainKey && event->key() == Qt::Key_Backspace) {
            const QTextCursor cursor = textCursor();
            // At a paragraph's start Backspace first takes off one level; at level 2 two presses
            // reach level 0, and the third gets the base class's usual handling.
            if (!cursor.hasSelection() && cursor.atBlockStart() && levelOf(cursor.blockFormat()) > 0) {
                shiftLevel(-1);
                return;
            }
        }
    }
    BoardEditorTextView::keyPressEvent(event);
}

void ListTextView::paintEvent(QPaintEvent* event)
{
    BoardEditorTextView::paintEvent(event);
    if (!m_list)
        return;
    QList<TextList::Line> lines;
    QList<QTextBlock> blocks;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Only the levels are filled in; the text stays empty here.
        lines.append({levelOf(block.blockFormat()), QString()});
        blocks.append(block);
    }
    const QStringList markers = TextList::markers(lines, *m_list);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_markerFont);
    painter.setPen(m_markerColor);
    const QFontMetricsF metrics(m_markerFont);
    // Block rectangles are in document coordinates, so the scroll offsets bring them into the
    // viewport.
    const QPointF origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QRectF rect = document()->documentLayout()->blockBoundingRect(blocks[i]);
        const QTextLayout* layout = blocks[i].layout();
        // A block without laid-out lines falls back to the marker font's height.
        const double lineHeight = layout && layout->lineCount() > 0 ? layout->lineAt(0).height() : metrics.height();
        const QString marker = markers.value(i);
        const double width = metrics.horizontalAdvance(marker);
        // Markers are right-aligned, ending 5 short of the text's indent: with a leading of 30 and
        // a width of 12, an unscrolled marker starts at 13.
        const double x = origin.x() + TextList::leading(lines[i].level) - 5 - width;
        // Centres the marker on the paragraph's first line, not on the whole wrapped block; a line
        // of 24 with a marker height of 16 shifts it down by 4.
        const double y = origin.y() + rect.top() + (lineHeight - metrics.height()) / 2;
        // drawText takes the baseline, hence the added ascent.
        painter.drawText(QPointF(x, y + metrics.ascent()), marker);
    }
}

bool ListTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void ListTextView::insertFromMimeData(const QMimeData* source)
{
    // Plain text only: pasted paragraphs take the caret paragraph's level and look.
    if (source->hasText())
        textCursor().insertText(source->text());
}

} // namespace wexly
