// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/WorkingDot.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

// Paints a dot whose size and opacity are worked out from the animation's elapsed time at each
// paint, so no frame state is kept here. setWaiting switches between the breathing and the steady
// look, and keeps the animation, the accessible name and the colour in step.
WorkingDot::WorkingDot(bool waiting, QWidget* parent) : QWidget(parent), m_waiting(waiting), m_animation(this)
{
    setFixedSize(6, 6);
    setWaiting(waiting);
}

void WorkingDot::setWaiting(bool waiting)
{
    m_waiting = waiting;
    m_animation.setWorking(!waiting);
    setAccessibleName(UIText::l(waiting ? QStringLiteral("AI が確認を待っている") : QStringLiteral("AI が働いている")));
    update();
}

// Folds the time into a cycle of 2.2: x climbs from 0 to 1 over the first half and falls back over
// the second, and the cosine softens both turns. At 0.55 and at 1.65 x is 0.5, and so is the
// result. With no elapsed time the dot rests at its smallest and dimmest.
double WorkingDot::breath() const
{
    const std::optional<double> t = m_animation.elapsed();
    if (!t)
        return 0;
    const double cycle = std::fmod(*t, 2 * halfBreath);
    const double x = cycle <= halfBreath ? cycle / halfBreath : 2 - cycle / halfBreath;
    return (1 - std::cos(M_PI * x)) / 2;
}

// Stays between 0.6 and 1, so the dot never outgrows its 6-point widget.
double WorkingDot::scale() const { return m_waiting ? 1 : 0.6 + 0.4 * breath(); }

double WorkingDot::opacity() const { return m_waiting ? 1 : 0.5 + 0.5 * breath(); }

void WorkingDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(m_waiting ? Theme::waiting() : Theme::aiFill(), this));
    const double d = diameter * scale();
    painter.drawEllipse(QRectF(3 - d / 2, 3 - d / 2, d, d));
}

} // namespace wexly
