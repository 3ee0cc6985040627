// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/ButtonStyle.h"

#include "ui/design/Appearance.h"
#include "ui/design/Shadow.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

namespace wexly {

namespace {

// Paints what surrounds a button's label. A style is given the shape and a look whose hover and
// press run from 0 to 1, paints one layer behind the label and one over it, and keeps nothing
// between calls, so one style object can serve many buttons. Colours are resolved from the theme
// for the given widget at each paint, and the two helpers here scale or blend them before they
// reach the painter.
QColor withAlpha(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

// Blends each channel, alpha included, in a straight line: t = 0 gives `from`, t = 1 gives `to`,
// and 0.25 moves a quarter of the way.
QColor mix(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace

ButtonStyle::~ButtonStyle() = default;

// The empty defaults let a style override only the layer it needs; PlainButtonStyle overrides
// neither and so paints nothing.
void ButtonStyle::paintBehind(QPainter&, const QRectF&, const QWidget*, const ButtonLook&) const {}
void ButtonStyle::paintOver(QPainter&, const QRectF&, const QWidget*, const ButtonLook&) const {}

std::shared_ptr<const ButtonStyle> HoverButtonStyle::shared()
{
    static const auto style = std::make_shared<HoverButtonStyle>();
    return style;
}

void HoverButtonStyle::paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button,
                                   const ButtonLook& look) const
{
    // Any press above 0 gives the full 0.1 at once and ignores the hover; otherwise a hover of 0.5
    // gives 0.03.
    const double opacity = look.press > 0 ? 0.1 : 0.06 * look.hover;
    if (opacity <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Theme::resolve(Theme::ink(), button), opacity));
    painter.drawRoundedRect(shape, radius, radius);
}

void RaisedButtonStyle::paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button,
                                    const ButtonLook& look) const
{
    const bool dark = Appearance::isDark(button);
    const QColor fill = Theme::resolve(Theme::raised(), dark);
    // Ink over the fill: 0.08 pressed, else 0.035 hovered.
    const double inkOpacity = 0.08 * look.press + 0.035 * look.hover * (1 - look.press);
    // Fully hovered and half pressed, the factor is 0.08 * 0.5 + 0.035 * 0.5 = 0.0575: the hover's
    // share fades out as the press grows.
    const QColor ink = withAlpha(Theme::resolve(Theme::ink(), dark), inkOpacity);
    // Lifted while hovered and not pressed. The two fills together cast the shadow, so it is
    // as strong as they are opaque.
    const double lifted = look.hover * (1 - look.press);
    // Opacity of ink laid over the fill: with a fill alpha of 0.5 and an ink alpha of 0.04 it is
    // 0.5 + 0.04 * 0.5 = 0.52.
    const double coverage = fill.alphaF() + ink.alphaF() * (1 - fill.alphaF());
    const QColor shadow = withAlpha(Theme::resolve(Theme::shadowSmall(), dark), lifted * coverage);
    // Painted before the fill, so that the fill lies on top of it. RaisedButtonStyle::outset()
    // keeps the room for it around the shape, so a larger or further shifted shadow needs a larger
    // outset.
    Shadow::paintRoundedRect(painter, shape, m_radius, shadow, 3, QPointF(0, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, m_radius, m_radius);
    if (inkOpacity > 0) {
        painter.setBrush(ink);
        painter.drawRoundedRect(shape, m_radius, m_radius);
    }
}

void RaisedButtonStyle::paintOver(QPainter& painter, const QRectF& shape, const QWidget* button,
                                  const ButtonLook& look) const
{
    const bool dark = Appearance::isDark(button);
    const QColor border = mix(Theme::resolve(Theme::line(), dark), Theme::resolve(Theme::pillLine(), dark), look.hover);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Inside the edge, so the hairline stays one pixel sharp.
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5, m_radius - 0.5);
}

} // namespace wexly
