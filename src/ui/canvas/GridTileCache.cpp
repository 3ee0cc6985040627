// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/GridTileCache.h"

#include "ui/design/Theme.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace wexly::GridTileCache {

namespace {

// Paints square dot tiles and hands out the kept ones on later requests. tile() settles the pixel
// ratio, builds a name from key() and looks it up in the map behind cache(); only a miss paints a
// pixmap and stores it. Name and painted size both go through roundedSize(), so they agree.
QHash<QString, QPixmap>& cache()
{
    static QHash<QString, QPixmap> tiles;
    return tiles;
}

int roundedSize(double spacing)
{
    // Spacings come from the grid layer (14 to 96); anything else is kept drawable.
    if (!std::isfinite(spacing))
        return 32;
    return int(std::clamp(std::round(spacing), 1.0, 1024.0));
}

} // namespace

QString key(double spacing, bool dark)
{
    return QString::number(roundedSize(spacing)) + (dark ? QStringLiteral("-true") : QStringLiteral("-false"));
}

QPixmap tile(double spacing, bool dark, double pixelRatio)
{
    if (!std::isfinite(pixelRatio) || pixelRatio <= 0)
        pixelRatio = 1;
    pixelRatio = std::clamp(pixelRatio, 1.0, 4.0);
    QString name = key(spacing, dark);
    // Ratio 1 keeps the plain key: a light tile for spacing 25.6 is 26-false, and at ratio 2 it is
    // 26-false@2.
    if (pixelRatio != 1)
        name += QStringLiteral("@") + QString::number(pixelRatio);
    if (const auto found = cache().constFind(name); found != cache().cend())
        return *found;

    const int n = roundedSize(spacing);
    const int pixels = int(std::ceil(n * pixelRatio));
    QPixmap image(pixels, pixels);
    // From here on the painter works in points, so the corners below use n and not the pixel
    // count.
    image.setDevicePixelRatio(pixelRatio);
    QColor dot = Theme::resolve(Theme::ink(), dark);
    dot.setAlphaF(dark ? 0.075f : 0.11f);
    image.fill(Theme::resolve(Theme::canvas(), dark));
    {
        // The block ends the painter before the pixmap is copied into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        for (const QPointF corner : {QPointF(0, 0), QPointF(n, 0), QPointF(0, n), QPointF(n, n)})
            painter.drawEllipse(QRectF(corner.x() - 1, corner.y() - 1, 2, 2));
    }
    cache().insert(name, image);
    return image;
}

qsizetype count() { return cache().size(); }

} // namespace wexly::GridTileCache
