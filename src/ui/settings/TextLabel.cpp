// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/TextLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace wexly {

// Paints plain text from a layout kept between paints. Each paint first asks drawsItself whether
// the label uses only what this code can draw, and otherwise leaves the work to QLabel. The layout
// and its bounds live in m_laid together with the text, font, rectangle and flags they were made
// from; a change in one of these rebuilds them, and every other paint only draws the kept lines.
TextLabel::TextLabel(QWidget* parent) : TextLabel(QString(), parent) {}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setTextFormat(Qt::PlainText); }

TextLabel::~TextLabel() = default;

bool TextLabel::drawsItself() const
{
    const QString& shown = text();
    const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    // Plain text is asked for by name, since automatic format may turn out rich. A label with a
    // buddy shows a mnemonic, and selectable text needs QLabel's own selection drawing.
    return textFormat() == Qt::PlainText && !(textInteractionFlags() & selectable) && pixmap().isNull() && !movie() &&
           !buddy() && frameShape() == QFrame::NoFrame &&
           margin() == 0 && indent() <= 0 && !shown.isEmpty() && !shown.contains(u'\t') && !shown.contains(u'\r') &&
           !shown.isRightToLeft();
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (!drawsItself()) {
        QLabel::paintEvent(event);
        return;
    }
    // The layout QPainter::drawText makes for these flags, kept while text, font and place hold.
    const QRect r = contentsRect();
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | (wordWrap() ? Qt::TextWordWrap : 0);
    if (!m_laid.layout || m_laid.text != text() || m_laid.font != font() || m_laid.rect != r || m_laid.flags != flags) {
        QString shown = text();
        // QTextLayout breaks lines at the line separator, not at a newline character.
        shown.replace(u'\n', QChar::LineSeparator);
        auto layout = std::make_unique<QTextLayout>(shown, font(), this);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        if (!wordWrap())
            option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        // Without the cache the layout drops most of its shaping data at endLayout and would have
        // to shape again when drawn.
        layout->setCacheEnabled(true);
        const qreal lineWidth = wordWrap() ? qMax<qreal>(0, r.width()) : qreal(0x01000000);
        const qreal leading = QFontMetricsF(font(), this).leading();
        qreal height = -leading;
        qreal width = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = qMax(width, line.naturalTextWidth());
        }
        layout->endLayout();
        qreal yoff = 0;
        if (flags & Qt::AlignBottom)
            yoff = r.height() - height;
        else if (flags & Qt::AlignVCenter)
            yoff = (r.height() - height) / 2;
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - width;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - width) / 2;
        // The key holds text() with its newlines, not the altered copy; otherwise a text of
        // several lines would never match and be laid out at every paint.
        m_laid = {text(), font(), r, flags, std::move(layout), QRectF(r.x() + xoff, r.y() + yoff, width, height)};
    }
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // The colour is read at each paint and is not part of the key, so a palette change needs no
    // new layout.
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const bool clip = !QRectF(r).contains(m_laid.bounds);
    if (clip)
        painter.setClipRect(r, Qt::IntersectClip);
    for (int i = 0; i < m_laid.layout->lineCount(); ++i) {
        const QTextLine line = m_laid.layout->lineAt(i);
        // Each line is aligned by its own width, as the bounds only know the widest one.
        qreal xoff = 0;
        if (flags & Qt::AlignRight)
            xoff = r.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - line.horizontalAdvance()) / 2;
        line.draw(&painter, QPointF(r.x() + xoff, m_laid.bounds.y()));
    }
}

} // namespace wexly
