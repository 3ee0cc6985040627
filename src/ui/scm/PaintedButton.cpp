// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/PaintedButton.h"

#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace wexly::PaintedButton {

double width(const QString& title) { return QFontMetricsF(Theme::font(11, QFont::Medium)).horizontalAdvance(title) + 18; }

void paint(QPainter& painter, const QRectF& rect, const QString& title, bool primary, bool enabled, const QWidget* widget)
{
    painter.save();
    painter.setOpacity(enabled ? 1.0 : 0.45);
    QColor fill = Theme::resolve(primary ? Theme::aiFill() : Theme::ink(), widget);
    if (!primary)
        fill.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 5, 5);
    painter.setPen(Theme::resolve(primary ? Theme::onAI() : Theme::text2(), widget));
    painter.setFont(Theme::font(11, QFont::Medium));
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
}

QString codeText(const QString& text, int limit)
{
    const bool cut = text.size() > limit;
    QString shown = cut ? text.left(limit) : text;
    shown.replace(u'\t', QStringLiteral("    "));
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == QChar(0x202E) || c == QChar(0x202D) || c == QChar(0x2066) ||
            c == QChar(0x2067) || c == QChar(0x2068) || c == QChar(0x202A) || c == QChar(0x202B))
            c = QChar(0xFFFD);
    return cut ? shown + QStringLiteral("…") : shown;
}

} // namespace wexly::PaintedButton
