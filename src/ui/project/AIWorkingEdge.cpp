// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/AIWorkingEdge.h"

#include "ui/design/Theme.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

// Draws a narrow strip at the widget's right edge, either as a still bar or as a streak whose
// place follows the animation's elapsed time. setWaiting() switches the look and the animation
// together, and paintEvent() works out strip() and phase() afresh, so no position is stored.
AIWorkingEdge::AIWorkingEdge(bool waiting, QWidget* parent) : QWidget(parent), m_waiting(waiting), m_animation(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    m_animation.setWorking(!waiting);
}

void AIWorkingEdge::setWaiting(bool waiting)
{
    m_waiting = waiting;
    m_animation.setWorking(!waiting);
    update();
}

double AIWorkingEdge::phase() const
{
    const std::optional<double> t = m_animation.elapsed();
    if (!t)
        return -0.4;
    // Time wraps at the period: 2.7 s leaves 0.9 s, half a cycle, and a phase of -0.4 + 0.725 =
    // 0.325.
    const double cycle = std::fmod(*t, period) / period;
    return -0.4 + 1.45 * cycle;
}

QRectF AIWorkingEdge::strip() const
{
    return QRectF(width() - stripWidth, inset, stripWidth, std::max(0.0, height() - 2 * inset));
}

void AIWorkingEdge::paintEvent(QPaintEvent*)
{
    const QRectF area = strip();
    const double h = area.height();
    // A widget 80 points high or less is used up by the two insets.
    if (h <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(area);
    QPainterPath capsule;
    if (m_waiting) {
        const QRectF bar(area.left(), area.top() + 0.35 * h, stripWidth, 0.3 * h);
        capsule.addRoundedRect(bar, stripWidth / 2, stripWidth / 2);
        QColor color = Theme::resolve(Theme::waiting(), this);
        color.setAlphaF(0.8f);
        painter.fillPath(capsule, color);
        return;
    }
    // The streak is 0.35 of the strip long, so at phase -0.4 it ends above the top and the clip
    // hides it.
    const QRectF streak(area.left(), area.top() + phase() * h, stripWidth, 0.35 * h);
    capsule.addRoundedRect(streak, stripWidth / 2, stripWidth / 2);
    const QColor fill = Theme::resolve(Theme::aiFill(), this);
    QColor clear = fill;
    clear.setAlphaF(0);
    QLinearGradient gradient(streak.topLeft(), streak.bottomLeft());
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, fill);
    gradient.setColorAt(1, clear);
    painter.fillPath(capsule, gradient);
}

} // namespace wexly
