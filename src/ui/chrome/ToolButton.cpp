// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ToolButton.h"

#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <memory>

namespace wexly {

// Draws one tool's button with its badges and stores how its last press was made. The bar pushes
// state in through setActive and setCount, which repaint only on a change. A press records its
// click count before the base class handles it, so a handler of the click can read clickCount.
ToolButton::ToolButton(CanvasTool tool, QWidget* parent) : Button(parent), m_tool(tool)
{
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setShapeSize({36, 36});
    setLabelFont(Theme::font(15));
    setLabelColor(Theme::toolIcon());
    setFocusPolicy(Qt::TabFocus);
}

void ToolButton::setActive(bool active, bool locked, bool highlighted)
{
    // Highlighting has no field of its own, so the label colour stands in for the last value. It
    // can differ from active: the mode button is highlighted while its chooser is open.
    if (m_active == active && m_locked == locked && labelColor() == (highlighted ? Theme::text() : Theme::toolIcon()))
        return;
    m_active = active;
    m_locked = locked;
    // The active tool's pill is the bar's, which slides from button to button.
    setLabelColor(highlighted ? Theme::text() : Theme::toolIcon());
    update();
}

void ToolButton::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    update();
}

void ToolButton::paintEvent(QPaintEvent* event)
{
    Button::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    if (showsLock()) {
        const QRectF badge(shape.right() - 5 - 9, shape.top() + 5, 9, 9);
        SymbolIcon::paint(painter, badge, QStringLiteral("lock.fill"), Theme::resolve(Theme::text2(), this), 7,
                          QFont::Bold);
    }
    if (m_count > 0) {
        const QString text = QString::number(m_count);
        const QFont font = Theme::font(8.5, QFont::Bold);
        // One digit 5 wide gives 11, raised to 13, a circle; an advance of 15 gives 21, a pill
        // that grows leftwards.
        const double width = std::max(13.0, QFontMetricsF(font).horizontalAdvance(text) + 6);
        const QRectF badge(shape.right() - 3 - width, shape.top() + 3, width, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::ink(), this));
        painter.drawRoundedRect(badge, 6.5, 6.5);
        painter.setPen(Theme::resolve(Theme::canvas(), this));
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
}

void ToolButton::mousePressEvent(QMouseEvent* event)
{
    // A double click arrives as a press of its own.
    m_clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    Button::mousePressEvent(event);
}

// The event keeps its double-click type, which is how mousePressEvent tells 2 from 1.
void ToolButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ToolButton::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even without a handler, so the right click does not go on to the parent.
    event->accept();
    if (onContextMenu)
        onContextMenu();
}

} // namespace wexly
