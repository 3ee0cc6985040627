// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ChromePainting.h"

#include "services/localization/UIText.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

// Supplies the chrome's controls with fonts and colours, and paints capsules, count badges and
// dots with a painter the caller has already begun. Colours are resolved against the given widget
// on every call, so nothing is kept between calls. The painting functions leave their own pen and
// brush set on the painter, so a caller sets its own again before drawing more.
QFont chromeFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QColor chromeColor(const ThemeColor& themeColor, const QWidget* widget, double opacity)
{
    QColor out = Theme::resolve(themeColor, widget);
    // Multiplies the theme colour's own alpha: 0.5 at opacity 0.5 gives 0.25.
    out.setAlphaF(float(out.alphaF() * opacity));
    return out;
}

void paintCapsule(QPainter& painter, const QRectF& rect, double radius, const QWidget* widget)
{
    // Light text means a dark theme.
    const bool dark = Theme::resolve(Theme::text(), widget).lightness() > 128;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    // Capped at half the shorter side: radius 16 on 100 by 24 becomes 12.
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    painter.drawRoundedRect(rect, r, r);
}

void paintBadge(QPainter& painter, const QWidget* widget, QPointF centre, int count, double fontSize,
                double padding, double minimum)
{
    const QFont font = chromeFont(fontSize, QFont::Bold);
    const QString text = UIText::l(QStringLiteral("%lld"), {count});
    // `minimum` is also the height, so a short count sits in a circle.
    const double w = std::max(minimum, QFontMetricsF(font).horizontalAdvance(text) + 2 * padding);
    const QRectF box(centre.x() - w / 2, centre.y() - minimum / 2, w, minimum);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chromeColor(Theme::aiFill(), widget));
    painter.drawRoundedRect(box, minimum / 2, minimum / 2);
    painter.setPen(chromeColor(Theme::onAI(), widget));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

void paintDot(QPainter& painter, const QWidget* widget, QPointF centre, const QColor& fill)
{
    painter.setPen(QPen(chromeColor(Shell::base(), widget), 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(centre, 3.5, 3.5);
}

} // namespace wexly
