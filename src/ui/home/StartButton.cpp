// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/StartButton.h"

#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

namespace {

// Paints a rounded button whose symbol and title are centred as one group. Hover events lead to
// setHovered, which sends the m_hover transition towards 1 or 0; the transition is given a
// callback that asks for a repaint, and paintEvent takes the blended colour from fill. sizeHint
// and paintEvent measure the same text in the same font, so their symbol width and gap must stay
// equal.
constexpr double radius = 10;
constexpr double symbolSize = 13;
constexpr double gap = 8;

QFont titleFont() { return Theme::font(13.5, QFont::DemiBold); }

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

StartButton::StartButton(const QString& symbol, const QString& title, bool primary, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_primary(primary), m_hover(0, [this] { update(); })
{
    setText(UIText::l(title));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor StartButton::fill() const
{
    const double hover = m_hover.value();
    if (m_primary)
        return withOpacity(Theme::resolve(Theme::aiFill(), this), 1.0 - 0.08 * hover);
    return withOpacity(Theme::resolve(Theme::ink(), this), 0.06 + 0.04 * hover);
}

QSize StartButton::sizeHint() const
{
    // A title 100 wide gives about 17.3 + 8 + 100 + 32 = 157.3, rounded up to 158 so that the
    // title is not cut.
    const double width = symbolSize / 0.75 + gap + QFontMetricsF(titleFont()).horizontalAdvance(text()) + 2 * 16;
    return QSize(int(std::ceil(width)), buttonHeight);
}

QSize StartButton::minimumSizeHint() const { return QSize(0, buttonHeight); }

void StartButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(shape, radius, radius);
    if (!m_primary) {
        painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the outline moves in by half to stay inside the
        // widget; the radius shrinks by the same half to keep the corners parallel to the fill.
        painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    const QColor color = Theme::resolve(m_primary ? Theme::onAI() : Theme::text(), this);
    const QFontMetricsF metrics(titleFont());
    const double symbolWidth = symbolSize / 0.75;
    // In a button 200 wide, a title of 100 makes a group of about 125.3, which starts at 100 -
    // 62.7 = 37.3. When the button is narrower than the symbol and the gap this goes below zero,
    // hence the floor of 0 on the title's rectangle.
    const double titleWidth = std::min(metrics.horizontalAdvance(text()), shape.width() - symbolWidth - gap);
    const double left = shape.center().x() - (symbolWidth + gap + titleWidth) / 2;
    SymbolIcon::paint(painter, QRectF(left, 0, symbolWidth, shape.height()), m_symbol, color, symbolSize, QFont::DemiBold);
    painter.setFont(titleFont());
    painter.setPen(color);
    painter.drawText(QRectF(left + symbolWidth + gap, 0, std::max(0.0, titleWidth), shape.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text(), Qt::ElideRight, titleWidth));
}

bool StartButton::hitButton(const QPoint& pos) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // Tests the centre of the pixel. The corner pixel (0, 0) becomes (0.5, 0.5), about 13.4 from
    // the arc's centre at (10, 10), so it lies outside the radius and does not click.
    return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

bool StartButton::event(QEvent* event)
{
    if (const std::optional<bool> hovered = hoverChange(*event))
        setHovered(*hovered);
    return QAbstractButton::event(event);
}

void StartButton::setHovered(bool hovered)
{
    // A repeated enter or leave must not start the transition again.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hover.animateTo(hovered ? 1 : 0, Curve::easeOut(0.12));
}

} // namespace wexly
