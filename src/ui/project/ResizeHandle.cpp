// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ResizeHandle.h"

#include "models/project/WindowLayout.h"
#include "ui/design/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

// Turns a drag across an 8-pixel strip into a panel width, written to the shared WindowLayout on
// each move. A left press only records the pointer; the move handler fixes the starting width once
// the pointer has travelled a point, and that stored width is what marks a drag as running.
// Release clears both.
ResizeHandle::ResizeHandle(PanelSide side, WindowLayout& layout, QWidget* parent)
    : QWidget(parent), m_side(side), m_layout(layout)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftResizeHandle") : QStringLiteral("rightResizeHandle"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(8);
}

// The panels grow in opposite directions: from 300, a `dx` of -50 gives 250 on the left and 350 on
// the right.
double ResizeHandle::draggedWidth(PanelSide side, double startWidth, double dx)
{
    return side == PanelSide::left ? std::clamp(startWidth + dx, leftMin, leftMax)
                                   : std::clamp(startWidth - dx, rightMin, rightMax);
}

void ResizeHandle::paintEvent(QPaintEvent*)
{
    // A drag shows the bar fully; hovering eases it in.
    const double shown = m_startWidth ? 1.0 : m_hover.value();
    if (shown <= 0)
        return;
    QPainter painter(this);
    QColor color = Theme::resolve(Theme::selection(), this);
    color.setAlphaF(float(0.3 * shown));
    painter.fillRect(QRectF(3, 12, 2, std::max(0, height() - 24)), color);
}

void ResizeHandle::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
}

void ResizeHandle::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

void ResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->globalPosition();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    // Global coordinates, because the handle itself moves with the panel's edge during the drag.
    const double dx = event->globalPosition().x() - m_pressAt->x();
    if (!m_startWidth) {
        // A drag starts after one point of movement.
        if (std::abs(dx) < 1 && std::abs(event->globalPosition().y() - m_pressAt->y()) < 1)
            return;
        const PanelLayout layout = m_layout.current();
        m_startWidth = m_side == PanelSide::left ? layout.leftWidth : layout.rightWidth;
    }
    // Read afresh so the other layout values survive the write. The width comes from the drag's
    // start, so after overshooting a limit the pointer must come back before the panel moves.
    PanelLayout layout = m_layout.current();
    (m_side == PanelSide::left ? layout.leftWidth : layout.rightWidth) = draggedWidth(m_side, *m_startWidth, dx);
    m_layout.setLayout(layout);
    update();
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_pressAt.reset();
    m_startWidth.reset();
    update();
}

} // namespace wexly
