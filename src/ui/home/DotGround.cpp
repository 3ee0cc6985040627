// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/DotGround.h"

#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>

#include <cmath>

namespace wexly {

namespace {
// Paints a regular grid of small translucent dots over the widget's area. The centres are computed
// from the size alone, and painting walks them all but draws only those near the area to repaint.
constexpr double first = 12;
constexpr double pitch = 24;
constexpr double diameter = 1.8;
} // namespace

DotGround::DotGround(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QList<QPointF> DotGround::dots(QSizeF size)
{
    QList<QPointF> points;
    // Not finite or no room for a dot: none.
    if (!(size.height() > first) || !(size.width() > first) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height()))
        return points;
    // The far edge is excluded: a width of 60 gives x = 12 and 36, since 60 is not below 60.
    for (double y = first; y < size.height(); y += pitch) {
        for (double x = first; x < size.width(); x += pitch)
            points.append(QPointF(x, y));
    }
    return points;
}

void DotGround::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor color = Theme::resolve(Theme::ink(), this);
    color.setAlphaF(0.07f);
    painter.setBrush(color);
    // A dot centred 0.5 outside the area still reaches 0.4 into it, so the test is widened by more
    // than a radius.
    const QRectF dirty = QRectF(event->rect()).adjusted(-diameter, -diameter, diameter, diameter);
    for (const QPointF& dot : dots(size())) {
        if (dirty.contains(dot))
            painter.drawEllipse(QRectF(dot.x() - diameter / 2, dot.y() - diameter / 2, diameter, diameter));
    }
}

} // namespace wexly
