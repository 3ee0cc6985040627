// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/PressSinkStyle.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace wexly {

double PressSinkStyle::scale(double press)
{
    const double amount = std::isfinite(press) ? std::clamp(press, 0.0, 1.0) : 0.0;
    return 1 - (1 - pressedScale) * amount;
}

void PressSinkStyle::apply(QPainter& painter, const QRectF& shape, double press)
{
    const double s = scale(press);
    if (s == 1)
        return;
    const QPointF centre = shape.center();
    painter.translate(centre);
    painter.scale(s, s);
    painter.translate(-centre);
}

void PressSinkStyle::paintBehind(QPainter& painter, const QRectF& shape, const QWidget*, const ButtonLook& look) const
{
    // Left on the painter on purpose: the button's fill and label follow.
    apply(painter, shape, look.press);
}

} // namespace wexly
