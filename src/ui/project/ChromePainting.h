// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Painting shared by the small controls of the project window's chrome: the system font at a
// size, theme colours with an opacity, glass capsules, count badges and state dots.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QWidget;

namespace wexly {

struct ThemeColor;

QFont chromeFont(double size, QFont::Weight weight = QFont::Normal);
QColor chromeColor(const ThemeColor& themeColor, const QWidget* widget, double opacity = 1);
// Paints a glass capsule filling `rect`.
void paintCapsule(QPainter& painter, const QRectF& rect, double radius, const QWidget* widget);
// A count on a capsule of at least `minimum` points, centred on `centre`.
void paintBadge(QPainter& painter, const QWidget* widget, QPointF centre, int count, double fontSize,
                double padding, double minimum);
// A state dot of radius 3.5 with a ring in the window's base colour.
void paintDot(QPainter& painter, const QWidget* widget, QPointF centre, const QColor& fill);

} // namespace wexly
