// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavRow.h"
#include "domain/core/NativePath.h"
#include "domain/core/TextControls.h"

#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly {

namespace {

// Paints navigator rows and section headers straight from their struct fields, keeping no state
// between calls. NavRow::paint lays down the fills first, then moves x rightwards past chevron and
// icon while the subtitle and trailing marks pull the right end inwards; the title gets what is
// left between the two. SectionRow::paint measures its title and places the chevron after it on
// hover. A row's title passes through shownName before it is elided, so the width measured is that
// of the text drawn.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// A rectangle whose top and bottom corners are rounded apart.
QPainterPath blockShape(const QRectF& r, double top, double bottom)
{
    // Each corner is a curve whose control point is the corner itself. A radius of 0 collapses the
    // curve to that point and leaves a square corner, which lets neighbouring rows of a drop block
    // join without a notch.
    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + top);
    path.lineTo(r.right(), r.bottom() - bottom);
    path.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
    path.lineTo(r.left() + bottom, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
    path.lineTo(r.left(), r.top() + top);
    path.quadTo(r.left(), r.top(), r.left() + top, r.top());
    path.closeSubpath();
    return path;
}

bool reorders(char32_t c)
{
    return isDirectionalFormatting(c);
}

} // namespace

QString shownName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    const QString kept = NativePath::shown(name);
    for (const QChar c : kept) {
        // A newline has the control category, so "a", newline, "b" becomes three characters on one
        // line. Replacing instead of dropping keeps the odd character noticeable.
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                             c.category() == QChar::Separator_Paragraph;
        out.append(control || reorders(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c);
    }
    return out;
}

void NavRow::paint(QPainter& p, const QRectF& rect, bool dark, bool hovered) const
{
    const QRectF row = rect.adjusted(outerPadding, 0, -outerPadding, 0);
    const QColor ink = Theme::resolve(Theme::ink(), dark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (isSelected)
        p.setBrush(faded(ink, 0.1));
    else if (hovered && !dropBlock)
        p.setBrush(faded(ink, 0.05));
    else
        p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(row, 5, 5);
    if (echoed) {
        p.setBrush(Theme::resolve(Theme::aiBackground(), dark));
        p.drawRoundedRect(row, 5, 5);
    }
    if (dropBlock) {
        QRectF block = row;
        // Rows are spacing apart, so a block that goes on below is drawn 1 longer, 25 instead of
        // 24, to cover the gap to the next row.
        if (!dropBlock->bottom)
            block.setBottom(block.bottom() + spacing);
        p.setBrush(faded(ink, 0.08));
        p.drawPath(blockShape(block, dropBlock->top ? 6 : 0, dropBlock->bottom ? 6 : 0));
    }

    const QColor text2 = Theme::resolve(Theme::text2(), dark);
    const QColor text3 = Theme::resolve(Theme::text3(), dark);
    double x = row.left() + leadingPadding(depth);
    const double right = row.right() - 8;
    if (expandable) {
        p.save();
        const QPointF centre(x + 5, row.center().y());
        p.translate(centre);
        // A turn of 0.5 rotates by 45 degrees, whatever expanded says. The origin was moved to the
        // chevron's centre so that it turns in place.
        if (const double share = turn.value_or(expanded ? 1 : 0); share != 0)
            p.rotate(90 * share);
        SymbolIcon::paint(p, QRectF(-5, -5, 10, 10), QStringLiteral("chevron.right"), text3, 8);
        p.restore();
    }
    // The chevron's column is skipped even when nothing was drawn in it, so icons at one depth
    // line up.
    x += 10 + 6;
    const QRectF icon(x, row.center().y() - 7, 14, 14);
    bool drawn = false;
    if (fileName) {
        if (const std::optional<FileIconImage> image = FileIcon::image(*fileName)) {
            image->paint(p, icon);
            drawn = true;
        }
    }
    if (!drawn)
        SymbolIcon::paint(p, icon, fileName ? QStringLiteral("doc") : symbol, text2, 11);
    x += 14 + 6;

    // The order matters: subtitle, then trailing marks, then title, each taking from what remains.
    // With a rect from 0 to 200 at depth 1, the title starts at 60 and the right end is 186. A
    // subtitle 40 wide moves the end to 140, and marks that return 12 move it to 124, so the title
    // gets 64.
    double end = right;
    if (subtitle) {
        p.setFont(Theme::mono());
        const double w = QFontMetricsF(p.font()).horizontalAdvance(*subtitle);
        p.setPen(text3);
        p.drawText(QRectF(end - w, row.top(), w, row.height()), Qt::AlignVCenter | Qt::AlignRight, *subtitle);
        end -= w + 6;
    }
    if (trailing)
        end -= trailing(p, QRectF(x, row.top(), std::max(0.0, end - x), row.height()), dark) + 4;

    QColor color = titleColor ? Theme::resolve(*titleColor, dark) : Theme::resolve(Theme::text(), dark);
    if (!titleColor && !isSelected)
        color = faded(color, 0.88);
    // Font and pen are set after the trailing callback, so whatever it left in them does not reach
    // the title.
    const QFont font = Theme::font(12.5, isSelected ? QFont::Medium : QFont::Normal);
    p.setFont(font);
    p.setPen(color);
    const double width = std::max(0.0, end - x);
    const QString shown = QFontMetricsF(font).elidedText(shownName(title), Qt::ElideMiddle, width);
    p.drawText(QRectF(x, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void SectionRow::paint(QPainter& p, const QRectF& rect, bool dark, bool hovered) const
{
    const QRectF row = rect.adjusted(0, topPadding, 0, 0);
    const QColor text3 = Theme::resolve(Theme::text3(), dark);
    p.setFont(Theme::sectionLabel());
    p.setPen(text3);
    const double x = row.left() + 18;
    const double w = QFontMetricsF(p.font()).horizontalAdvance(title);
    p.drawText(QRectF(x, row.top(), w + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (collapsible && hovered) {
        p.save();
        p.translate(x + w + 6 + 4, row.center().y());
        if (const double share = turn.value_or(expanded ? 1 : 0); share != 0)
            p.rotate(90 * share);
        SymbolIcon::paint(p, QRectF(-4, -4, 8, 8), QStringLiteral("chevron.right"), text3, 7);
        p.restore();
    }
}

} // namespace wexly
