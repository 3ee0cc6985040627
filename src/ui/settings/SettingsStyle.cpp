// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsStyle.h"

#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly::SettingsStyle {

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

namespace {

constexpr qreal outerRadius = 10.5;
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
    if (rect.width() < 2 * corner || rect.height() < 2 * corner) {
        fillOutlines(painter, rect, line, fill);
        painter.restore();
        return;
    }
    // Away from the corners both outlines are straight on whole pixels: solid rectangles give
    // those pixels exactly, in the same order, at a fraction of filling the rounded shapes.
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    painter.fillRect(QRect(x + corner, y, w - 2 * corner, corner), line);
    painter.fillRect(QRect(x, y + corner, w, h - 2 * corner), line);
    painter.fillRect(QRect(x + corner, y + h - corner, w - 2 * corner, corner), line);
    painter.fillRect(QRect(x + corner, y + 1, w - 2 * corner, corner - 1), fill);
    painter.fillRect(QRect(x + 1, y + corner, w - 2, h - 2 * corner), fill);
    painter.fillRect(QRect(x + corner, y + h - corner, w - 2 * corner, corner - 1), fill);
    for (const QPoint at : {QPoint(x, y), QPoint(x + w - corner, y), QPoint(x, y + h - corner),
                            QPoint(x + w - corner, y + h - corner)}) {
        painter.setClipRect(QRect(at, QSize(corner, corner)), Qt::IntersectClip);
        fillOutlines(painter, rect, line, fill);
        painter.restore();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
    }
    painter.restore();
}

} // namespace wexly::SettingsStyle
