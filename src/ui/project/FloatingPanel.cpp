// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/FloatingPanel.h"

#include "models/project/WindowLayout.h"
#include "ui/design/GlassPanel.h"
#include "ui/design/Theme.h"
#include "ui/project/ShellFrame.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace wexly {

// Paints a rounded card inset by the margin, lays the content and a resize handle inside it, and
// keeps the window's layout informed. Moves and resizes store the card's rectangle under the
// side's name in scrollExclusions, and mouse events update the hover state. Retiring or destroying
// the panel takes the rectangle out again.
FloatingPanel::FloatingPanel(PanelSide side, WindowLayout& layout, QWidget* content, QWidget* parent)
    : QWidget(parent), m_side(side), m_layout(layout), m_alive(&layout), m_content(content)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftPanel") : QStringLiteral("rightPanel"));
    setMouseTracking(true);
    m_content->setParent(this);
    m_handle = new ResizeHandle(side, layout, this);
}

FloatingPanel::~FloatingPanel()
{
    // After retire() the entry under this name may belong to a newer card of the same side, so a
    // retired panel must not remove it.
    if (m_alive && !m_retired)
        m_layout.scrollExclusions.remove(exclusionName());
}

void FloatingPanel::retire()
{
    if (m_retired)
        return;
    if (m_alive)
        m_layout.scrollExclusions.remove(exclusionName());
    // Set even when the layout is gone; it makes reportFrame() return early, so a late move or
    // resize cannot put the entry back.
    m_retired = true;
}

QString FloatingPanel::exclusionName() const
{
    return m_side == PanelSide::left ? QStringLiteral("left") : QStringLiteral("right");
}

bool FloatingPanel::isPeek() const
{
    // An open panel is never a peek, even if peeking() still names its side.
    const bool open = m_side == PanelSide::left ? m_layout.leftOpen() : m_layout.rightOpen();
    return m_layout.peeking() == m_side && !open;
}

void FloatingPanel::reportFrame()
{
    if (m_retired || !m_alive)
        return;
    Rect frame = shellFrame(this);
    // Takes the margin off both edges: a 300 wide frame gives 284, and one narrower than 16 gives
    // 0, not a negative width.
    frame = {frame.origin.x + margin, frame.origin.y + margin, std::max(0.0, frame.size.width - 2 * margin),
             std::max(0.0, frame.size.height - 2 * margin)};
    m_layout.scrollExclusions.insert(exclusionName(), frame);
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Reads the theme from the text colour: light text means a dark card.
    const bool dark = Theme::resolve(Theme::text(), this).lightness() > 128;
    painter.setPen(Qt::NoPen);
    painter.setBrush(glassFill(dark));
    painter.drawRoundedRect(card, 12, 12);
}

void FloatingPanel::resizeEvent(QResizeEvent*)
{
    const QRect card = rect().adjusted(margin, margin, -margin, -margin);
    m_content->setGeometry(card);
    // QRect::right() is the last pixel inside, hence the + 1. With a 300 wide left panel the card
    // spans 8 to 291, so a 6 wide handle would start at 286. The right panel has its handle on the
    // left edge.
    const int x = m_side == PanelSide::left ? card.right() + 1 - m_handle->width() : card.left();
    m_handle->setGeometry(x, card.top(), m_handle->width(), card.height());
    // The handle overlaps the content and has to stay on top to get the mouse.
    m_handle->raise();
    reportFrame();
}

void FloatingPanel::moveEvent(QMoveEvent*) { reportFrame(); }

void FloatingPanel::enterEvent(QEnterEvent*) { m_layout.setPanelHovered(m_side, true); }

// Mouse tracking is on, so this also runs on moves with no button pressed.
void FloatingPanel::mouseMoveEvent(QMouseEvent*) { m_layout.setPanelHovered(m_side, true); }

void FloatingPanel::leaveEvent(QEvent*)
{
    m_layout.setPanelHovered(m_side, false);
    if (!isPeek())
        return;
    WindowLayout* layout = &m_layout;
    const PanelSide side = m_side;
    // Both conditions are tested when the delay ends, not now: a pointer that came back within 260
    // ms keeps the peek, and a peek that has passed to the other side is left alone.
    m_checks.after(peekEndMs, [layout, side] {
        if (layout->peeking() == side && !layout->hoveredPanels().contains(side))
            layout->setPeeking(std::nullopt);
    });
}

} // namespace wexly
