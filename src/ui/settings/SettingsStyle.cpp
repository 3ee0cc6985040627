// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsStyle.h"

#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>

#include <algorithm>

namespace wexly::SettingsStyle {

// Supplies the settings window's own colours and section font and paints its cards. card() and
// field() hand out references to colour pairs made once, which the caller resolves for a widget
// when it paints. paintCard() composes a card from fillRect() for the straight parts and
// fillOutlines() for the corners, and the two have to agree on the pixels where they meet.
const ThemeColor& card()
{
    static const ThemeColor c = Theme::pair(QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.114f, 0.118f, 0.133f));
    return c;
}

const ThemeColor& field()
{
    static const ThemeColor c =
        Theme::pair(QColor::fromRgbF(0.945f, 0.947f, 0.937f), QColor::fromRgbF(0.082f, 0.086f, 0.094f));
    return c;
}

const ThemeColor& sidebar() { return Theme::panelSolid(); }

QFont sectionTitle()
{
    QFont font = Theme::font(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

void fillRect(QPainter& painter, const QRect& rect, const QColor& color)
{
    constexpr int band = 64;
    // bottom() is the last row inside the rectangle, hence the + 1. A height of 150 from row 0
    // gives bands at 0, 64 and 128, the last one 22 rows high; an empty rectangle gives none.
    for (int y = rect.top(); y <= rect.bottom(); y += band)
        painter.fillRect(QRect(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y)), color);
}

namespace {

constexpr qreal outerRadius = 10.5;
// One less than the outer radius, the width of the line, so that both curves share a centre and
// the line keeps its width round the corner.
constexpr qreal innerRadius = 9.5;
// The corner squares hold every pixel the round corners touch.
constexpr int corner = 11;

void fillOutlines(QPainter& painter, const QRect& rect, const QColor& line, const QColor& fill)
{
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect), outerRadius, outerRadius);
    painter.fillPath(outer, line);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), innerRadius, innerRadius);
    painter.fillPath(inner, fill);
}

} // namespace

void paintCard(QPainter& painter, const QRect& rect, const QColor& line, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Below 22 in either direction the corner squares would overlap and the strips between them
    // would get a negative size, so small cards are filled whole.
    if (rect.width() < 2 * corner || rect.height() < 2 * corner) {
        fillOutlines(painter, rect, line, fill);
        painter.restore();
        return;
    }
    // Away from the corners both outlines are straight on whole pixels: rectangles give those
    // pixels exactly, in the same order, and the rounded shapes are filled only in the corners.
    // An opaque fill hides what is under it, so the line is drawn only where it shows.
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (fill.alpha() == 255) {
        fillRect(painter, QRect(x + corner, y, w - 2 * corner, 1), line);
        fillRect(painter, QRect(x + corner, y + h - 1, w - 2 * corner, 1), line);
        fillRect(painter, QRect(x, y + corner, 1, h - 2 * corner), line);
        fillRect(painter, QRect(x + w - 1, y + corner, 1, h - 2 * corner), line);
    } else {
        // A see-through fill lets the line colour show under the whole card, so the line has to
        // cover everything outside the corners. For 100 by 50 that is 78 by 11, 100 by 28 and 78
        // by 11, with no pixel covered twice.
        fillRect(painter, QRect(x + corner, y, w - 2 * corner, corner), line);
        fillRect(painter, QRect(x, y + corner, w, h - 2 * corner), line);
        fillRect(painter, QRect(x + corner, y + h - corner, w - 2 * corner, corner), line);
    }
    fillRect(painter, QRect(x + corner, y + 1, w - 2 * corner, corner - 1), fill);
    fillRect(painter, QRect(x + 1, y + corner, w - 2, h - 2 * corner), fill);
    fillRect(painter, QRect(x + corner, y + h - corner, w - 2 * corner, corner - 1), fill);
    QRegion corners;
    for (const QPoint at : {QPoint(x, y), QPoint(x + w - corner, y), QPoint(x, y + h - corner),
                            QPoint(x + w - corner, y + h - corner)})
        corners += QRect(at, QSize(corner, corner));
    // Intersecting keeps a clip the caller has set. The clip also keeps the outlines off the parts
    // already filled, where see-through colours would add up.
    painter.setClipRegion(corners, Qt::IntersectClip);
    fillOutlines(painter, rect, line, fill);
    painter.restore();
}

} // namespace wexly::SettingsStyle
