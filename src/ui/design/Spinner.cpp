// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/Spinner.h"

#include "services/platform/Clock.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

namespace wexly {

// Turns an open ring by one step per timer tick while the widget is shown: showing starts a timer
// that advances m_step and asks for a repaint, and painting turns that step into an angle. Hiding
// stops the timer but keeps the step, so the ring resumes where it stood.
Spinner::Spinner(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

Spinner::~Spinner() = default;

bool Spinner::isTurning() const { return m_timer && m_timer->isActive(); }

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_timer)
        m_timer = Clock::shared().makeTimer(stepMs, Clock::TimerKind::repeating, [this] {
            m_step = (m_step + 1) % steps;
            update();
        });
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_timer)
        m_timer->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = width() >= small ? 2 : 1.5;
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // A faint full ring under the turning arc: the arc reads as going round it.
    QColor track = Theme::resolve(Theme::text3(), this);
    track.setAlphaF(track.alphaF() * 0.35);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(Theme::resolve(Theme::text2(), this), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock, so the minus
    // sign turns the ring clockwise: step 3 starts at -3 * 30 * 16 = -1440, six o'clock.
    painter.drawArc(box, -m_step * (360 / steps) * 16, 110 * 16);
}

} // namespace wexly
