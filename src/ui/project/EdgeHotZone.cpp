// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/EdgeHotZone.h"

#include "models/project/WindowLayout.h"
#include "services/platform/Clock.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace wexly {

// Draws a pill that grows and gains opacity under the pointer, has the layout peek the panel of
// this side after a short rest, and toggles that panel on a left click. The animated m_hover
// drives only the drawing, while the delayed check reads m_hovered at the moment it fires.
EdgeHotZone::EdgeHotZone(PanelSide side, WindowLayout& layout, QWidget* parent)
    : QWidget(parent), m_side(side), m_layout(layout)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftHotZone") : QStringLiteral("rightHotZone"));
    setFixedWidth(width);
    HoverName::install(this, side == PanelSide::left ? QStringLiteral("左パネル（⌥⇧⌘S）")
                                                     : QStringLiteral("右パネル（⌥⇧⌘R）"));
}

QRectF EdgeHotZone::pillRect() const
{
    const double t = m_hover.value();
    const double w = 3 + t;
    const double h = 44 + 20 * t;
    // The gap of 5 to the window edge stays fixed: on the right of a 14 wide strip, x goes from 6
    // at width 3 to 5 at width 4. The qualified call is needed because the class's own `width`
    // constant hides the method.
    const double x = m_side == PanelSide::left ? 5 : QWidget::width() - 5 - w;
    return {x, (height() - h) / 2, w, h};
}

void EdgeHotZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::resolve(Theme::text3(), this);
    color.setAlphaF(float(0.35 + 0.55 * m_hover.value()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF pill = pillRect();
    painter.drawRoundedRect(pill, pill.width() / 2, pill.width() / 2);
}

void EdgeHotZone::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
    WindowLayout* layout = &m_layout;
    const PanelSide side = m_side;
    m_checks.after(peekStartMs, [this, layout, side] {
        // Leaving does not stop the timer, so hover is tested here.
        if (m_hovered && !layout->peeking())
            layout->setPeeking(side);
    });
}

void EdgeHotZone::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

void EdgeHotZone::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the strip does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_layout.togglePanel(m_side);
}

} // namespace wexly
