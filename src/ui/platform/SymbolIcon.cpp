// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/SymbolIcon.h"

#include "domain/icons/IconLibrary.h"
#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include <cmath>

namespace wexly {

namespace {

const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("chevron.up"), QStringLiteral("chevron-up")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("info.circle"), QStringLiteral("info")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("triangle-alert")},
        {QStringLiteral("xmark.octagon"), QStringLiteral("octagon-x")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("circle-check")},
        {QStringLiteral("doc"), QStringLiteral("file")},
        {QStringLiteral("doc.text"), QStringLiteral("file-text")},
        {QStringLiteral("doc.richtext"), QStringLiteral("file-image")},
        {QStringLiteral("curlybraces"), QStringLiteral("braces")},
        {QStringLiteral("photo"), QStringLiteral("image")},
        {QStringLiteral("tablecells"), QStringLiteral("table")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code-xml")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("questionmark.folder"), QStringLiteral("folder-x")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("book"), QStringLiteral("book")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
    };
    return names;
}

// The outline set is drawn with 2-unit strokes on a 24-unit grid; heavier weights thicken it.
double strokeWidth(QFont::Weight weight)
{
    if (weight >= QFont::Bold)
        return 2.75;
    if (weight >= QFont::DemiBold)
        return 2.5;
    if (weight >= QFont::Medium)
        return 2.25;
    return 2;
}

} // namespace

std::optional<QString> SymbolIcon::iconName(const QString& symbolName)
{
    const auto found = table().constFind(symbolName);
    if (found == table().cend())
        return std::nullopt;
    return *found;
}

QString SymbolIcon::fallbackGlyph() { return QStringLiteral("?"); }

void SymbolIcon::paint(QPainter& painter, const QRectF& box, const QString& symbolName, const QColor& color,
                       double size, QFont::Weight weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto name = iconName(symbolName);
    const auto outline = name ? IconLibrary::path(*name) : std::nullopt;
    if (outline) {
        const QRectF square(box.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
        painter.translate(square.topLeft());
        painter.scale(size / 24, size / 24);
        QPen pen(color, strokeWidth(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(*outline);
    } else {
        painter.setPen(color);
        painter.setFont(Theme::font(size, weight));
        painter.drawText(box, Qt::AlignCenter, fallbackGlyph());
    }
    painter.restore();
}

QIcon SymbolIcon::icon(const QString& symbolName, const QColor& color, double size)
{
    const int side = int(std::ceil(size * 1.25));
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, side, side), symbolName, color, size);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace wexly
