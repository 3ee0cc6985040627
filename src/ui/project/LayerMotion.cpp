// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/LayerMotion.h"

#include "ui/design/WidgetOpacity.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QWidget>

#include <cmath>

namespace wexly {

// Moves a layer by blending two rectangles with a progress value, while opacity runs in a
// transition of its own. New targets start from the current look, and apply writes that look to a
// widget. Both transitions share one callback: m_progress is declared first, so its copy is made
// before the move into m_opacity.
LayerMotion::LayerMotion(std::function<void()> frame) : m_progress(1, frame), m_opacity(1, std::move(frame)) {}

QRectF LayerMotion::frame() const
{
    const double t = m_progress.value();
    if (t >= 1)
        return m_to;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(m_from.left(), m_to.left()), mix(m_from.top(), m_to.top())),
                  QSizeF(std::max(0.0, mix(m_from.width(), m_to.width())),
                         std::max(0.0, mix(m_from.height(), m_to.height()))));
}

void LayerMotion::setFrame(const QRectF& target, const Curve& curve)
{
    if (!m_placed || curve.duration() <= 0) {
        m_placed = true;
        m_from = m_to = target;
        m_progress.jumpTo(1);
        return;
    }
    // Repeating the same target must not restart a move under way.
    if (target == m_to)
        return;
    // Must come before the writes below: frame() still uses the old ends, so at progress 0.5
    // between x 0 and 100 the new move starts at 50.
    m_from = frame();
    m_to = target;
    m_progress.jumpTo(0);
    m_progress.animateTo(1, curve);
}

void LayerMotion::setOpacity(double target, const Curve& curve)
{
    if (curve.duration() <= 0)
        m_opacity.jumpTo(target);
    else
        m_opacity.animateTo(target, curve);
}

void LayerMotion::startFrom(const QRectF& frame, double opacity)
{
    m_placed = true;
    m_from = m_to = frame;
    m_progress.jumpTo(1);
    m_opacity.jumpTo(opacity);
}

void LayerMotion::apply(QWidget* widget) const
{
    const QRectF f = frame();
    const QRect rounded(int(std::round(f.x())), int(std::round(f.y())), int(std::round(f.width())),
                        int(std::round(f.height())));
    if (widget->geometry() != rounded)
        widget->setGeometry(rounded);
    applyWidgetOpacity(widget, opacity());
}

} // namespace wexly
