// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/PanelToggle.h"

#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/project/ChromePainting.h"
#include "ui/project/ProjectWindowParts.h"

#include <QtGui/QPainter>

namespace wexly {

// A button that opens, closes or pins one side panel, with its icon, name and corner mark worked
// out from the layout and the window parts. Nothing is cached: isOpen() and isPeek() read the
// layout on each call, and help(), mark() and the painting build on them. The class does not
// subscribe to the layout or the parts, so refresh() has to run after they change for the symbol,
// name and painting to follow.
PanelToggle::PanelToggle(PanelSide side, WindowLayout& layout, ProjectWindowParts& parts, QWidget* parent)
    : SymbolButton(QString(), 28, 13, parent), m_side(side), m_layout(layout), m_parts(parts)
{
    setObjectName(side == PanelSide::left ? QStringLiteral("leftToggle") : QStringLiteral("rightToggle"));
    connect(this, &QAbstractButton::clicked, this, [this] { m_layout.togglePanel(m_side); });
    refresh();
}

bool PanelToggle::isOpen() const { return m_side == PanelSide::left ? m_layout.leftOpen() : m_layout.rightOpen(); }

// Open wins over peeking, so the two are never true together and the pin symbol cannot appear on
// an open panel.
bool PanelToggle::isPeek() const { return m_layout.peeking() == m_side && !isOpen(); }

bool PanelToggle::showsUpdate() const
{
    // Only the left toggle announces an update, and only while its panel is fully out of view.
    return m_side == PanelSide::left && !isOpen() && !isPeek() && m_parts.updatePending();
}

QString PanelToggle::help() const
{
    if (isPeek())
        return UIText::l(QStringLiteral("固定する"));
    QString text = UIText::l(isOpen() ? QStringLiteral("閉じる：") : QStringLiteral("開く：")) +
                   UIText::l(m_side == PanelSide::left ? QStringLiteral("左パネル（⌥⇧⌘S）")
                                                      : QStringLiteral("右パネル（⌥⇧⌘R）"));
    if (showsUpdate())
        text += QStringLiteral(" · ") + UIText::l(QStringLiteral("アップデートがあります"));
    return text;
}

PanelToggle::Mark PanelToggle::mark() const
{
    // The two sides never share marks: left has the update dot or nothing, right has the badge or
    // the state dot.
    if (m_side == PanelSide::left)
        return showsUpdate() ? Mark::updateDot : Mark::none;
    // On the closed right side unseen placements outrank the session state: with 2 unseen and a
    // running session the badge shows, not the dot. Once the panel is open the count is passed
    // over and the dot can appear.
    if (m_parts.unseenPlacements() >= 1 && !isOpen())
        return Mark::badge;
    const SessionState state = m_parts.currentSessionState();
    if (state == SessionState::running || state == SessionState::waiting)
        return Mark::stateDot;
    return Mark::none;
}

void PanelToggle::refresh()
{
    setSymbol(isPeek() ? QStringLiteral("pin")
                       : (m_side == PanelSide::left ? QStringLiteral("sidebar.left") : QStringLiteral("sidebar.right")));
    const QString name = help();
    // The hover name is installed once; later calls rename the existing one.
    HoverName* hover = HoverName::of(this);
    if (!hover)
        HoverName::install(this, name);
    else
        hover->setName(name);
    setAccessibleNameIfChanged(this, HoverName::accessibleName(name));
    update();
}

void PanelToggle::paintEvent(QPaintEvent* event)
{
    {
        // This painter ends with the block, before the base class paints, because a widget takes
        // one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (showsChip())
            paintCapsule(painter, QRectF(rect()), 8, this);
        if (isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(chromeColor(Theme::ink(), this, 0.08));
            painter.drawRoundedRect(QRectF(rect()), 7, 7);
        }
    }
    SymbolButton::paintEvent(event);
}

void PanelToggle::paintOver(QPainter& painter)
{
    const QPointF corner(width(), 0);
    switch (mark()) {
    case Mark::none:
        break;
    case Mark::badge:
        // Offsets are from the top right corner. At a width of 28 the badge is placed at (25.5,
        // 3.5), and the dots below at (25.5, 6.5).
        paintBadge(painter, this, corner + QPointF(4 - 6.5, -3 + 6.5), m_parts.unseenPlacements(), 8.5, 3.5, 13);
        break;
    case Mark::stateDot:
        paintDot(painter, this, corner + QPointF(1 - 3.5, 3 + 3.5),
                 chromeColor(Theme::stateColor(m_parts.currentSessionState()), this));
        break;
    case Mark::updateDot:
        paintDot(painter, this, corner + QPointF(1 - 3.5, 3 + 3.5), chromeColor(Theme::aiFill(), this));
        break;
    }
}

} // namespace wexly
