// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourText.h"

#include "domain/core/TextControls.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextOption>

#include <algorithm>
#include <cmath>

namespace wexly {

// Cuts and cleans text for tour views, finds phrases in it and paints it in a widget that wraps
// it. The cut counts characters, and each replaced one, even a surrogate pair, leaves a single
// U+FFFD; with limit 3, "abcd" gives "abc…" while "abc" stays whole. TourTextView stores only the
// text and its settings. Its height, line count, cut test and painting each run lay() on a fresh
// QTextLayout, so what is measured and what is drawn follow the same rules.
QString TourText::shown(QStringView text, qsizetype limit)
{
    const qsizetype keep = std::max<qsizetype>(limit, 0);
    QString out;
    // A kept character can take two code units, hence twice the limit; the extra place is for the
    // ellipsis.
    out.reserve(std::min(text.size(), keep * 2) + 1);
    qsizetype i = 0;
    // Counted in characters: a surrogate pair is one, and never cut in two.
    for (qsizetype kept = 0; i < text.size() && kept < keep; ++kept) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isDirectionalFormatting(u) || isControlCharacter(u))
                out.append(QChar::ReplacementCharacter);
            else
                out.append(text.mid(i, 2));
            i += 2;
            continue;
        }
        const char16_t u = c.unicode();
        // Line and paragraph separators would break the line as a line feed does.
        if (c.isSurrogate() || isDirectionalFormatting(u) || isControlCharacter(u) || u == 0x2028 || u == 0x2029)
            out.append(QChar::ReplacementCharacter);
        else
            out.append(c);
        ++i;
    }
    if (i < text.size())
        out.append(QChar(0x2026));
    return out;
}

std::optional<std::pair<qsizetype, qsizetype>> TourText::phraseRange(const QString& text, const QString& phrase)
{
    // An empty phrase would match at 0 with length 0, so it is treated as not found.
    if (phrase.isEmpty())
        return std::nullopt;
    const qsizetype at = text.indexOf(phrase, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    return std::pair{at, phrase.size()};
}

TourTextView::TourTextView(QWidget* parent) : QWidget(parent), m_color(Theme::text())
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TourTextView::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void TourTextView::setTextFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

void TourTextView::setColor(const ThemeColor& color)
{
    m_color = color;
    update();
}

void TourTextView::setOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    update();
}

void TourTextView::setLineSpacing(double spacing)
{
    m_spacing = spacing;
    updateGeometry();
}

void TourTextView::setMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
}

void TourTextView::setFormats(const QList<QTextLayout::FormatRange>& formats)
{
    m_formats = formats;
    update();
}

void TourTextView::setLayoutWidth(double width)
{
    m_layoutWidth = width;
    updateGeometry();
}

// Breaks the text into lines in the caller's layout. The returned QTextLine objects refer to that
// layout, so it must outlive them, which is why it is passed in rather than made here.
TourTextView::Laid TourTextView::lay(QTextLayout& layout, double width) const
{
    Laid laid;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setFont(m_font);
    layout.setFormats(m_formats);
    layout.beginLayout();
    const QFontMetricsF metrics(m_font);
    double y = 0;
    while (true) {
        // Tested before another line is created, so no line past the limit exists. With a limit of
        // 2 and a second line that starts at 20 and is 18 long, 38 < 50 marks a text of 50 as cut.
        if (m_maxLines > 0 && laid.lines.size() == m_maxLines) {
            const QTextLine& last = laid.lines.last();
            laid.cut = last.textStart() + last.textLength() < m_text.size();
            break;
        }
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += metrics.height() + m_spacing;
        laid.lines.append(line);
    }
    layout.endLayout();
    // Spacing lies between lines only, so the one added after the last is taken off: three lines
    // of 16 with spacing 4 bring y to 60 and the height to 56. An empty text still takes one
    // line's height.
    laid.height = laid.lines.isEmpty() ? metrics.height() : y - m_spacing;
    return laid;
}

// The width of the text on one line, with 1 added and rounded up so that a fraction lost to whole
// pixels doesn't force a wrap, and capped at m_layoutWidth.
double TourTextView::idealWidth() const
{
    const QFontMetricsF metrics(m_font);
    // Long texts wrap anyway; measuring all of them would cost for nothing.
    const double w = m_text.size() > 400 ? m_layoutWidth : metrics.horizontalAdvance(m_text) + 1;
    return std::min(std::ceil(w), m_layoutWidth);
}

int TourTextView::heightForWidth(int width) const
{
    QTextLayout layout(m_text);
    return int(std::ceil(lay(layout, width).height));
}

QSize TourTextView::sizeHint() const
{
    const int w = int(idealWidth());
    return {w, heightForWidth(w)};
}

int TourTextView::lineCount(double width) const
{
    QTextLayout layout(m_text);
    return int(lay(layout, width).lines.size());
}

bool TourTextView::isCut(double width) const
{
    QTextLayout layout(m_text);
    return lay(layout, width).cut;
}

void TourTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    QColor color = Theme::resolve(m_color, this);
    // The opacity multiplies the colour's own alpha: 0.5 of a colour at 0.5 paints at 0.25.
    color.setAlphaF(float(color.alphaF() * std::clamp(m_opacity, 0.0, 1.0)));
    painter.setPen(color);
    painter.setFont(m_font);
    QTextLayout layout(m_text);
    const Laid laid = lay(layout, width());
    if (!laid.cut) {
        layout.draw(&painter, QPointF(0, 0));
        return;
    }
    for (qsizetype i = 0; i < laid.lines.size(); ++i) {
        const QTextLine& line = laid.lines[i];
        if (laid.cut && i == laid.lines.size() - 1) {
            const QFontMetricsF metrics(m_font);
            // The last line is drawn from its start to the end of the text, not just its own part,
            // so that elidedText() has an overflow to mark. The cut to 2000 units bounds the
            // measuring.
            const QString rest = m_text.mid(line.textStart());
            const QString elided = metrics.elidedText(rest.left(2000), Qt::ElideRight, width());
            // drawText() at a point takes the baseline, while QTextLine::draw() works from the
            // line's top, so the ascent is added here.
            painter.drawText(QPointF(0, line.y() + metrics.ascent()), elided);
        } else {
            line.draw(&painter, QPointF(0, 0));
        }
    }
}

} // namespace wexly
