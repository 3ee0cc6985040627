// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;
class QPainterPath;

namespace wexly::Shadow {

// Paints the soft shadow that a rounded rectangle casts: the shape moved by `offset`,
// filled with `color` and blurred by `radius` (the platform's shadow radius). The shadow
// reaches up to 1.5 × `radius` beyond the moved shape. Shadows are cached by size and colour.
void paintRoundedRect(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& color, double radius,
                      QPointF offset);
// The same under an opaque rounded rectangle drawn over it afterwards: only what that
// rectangle leaves uncovered is painted.
void paintRoundedRectRim(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& color, double radius,
                         QPointF offset);
// The same for any outline; cached by the outline's points, size and colour.
void paintPath(QPainter& painter, const QPainterPath& path, const QColor& color, double radius, QPointF offset);

// An alpha mask blurred as the shadows are: three passes of a box `half` pixels either side,
// across and then down, what lies outside the mask counting as clear.
QImage blurredMask(QImage mask, int half);

} // namespace wexly::Shadow
