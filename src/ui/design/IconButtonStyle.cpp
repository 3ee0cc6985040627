// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/IconButtonStyle.h"

#include "ui/design/Button.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>

namespace wexly {

// Turns a button's hover and press state into a fill strength and a label colour. paintBehind()
// takes its strength from fillOpacity() and draws nothing at zero, while make() builds a button
// with this style, its symbol, font and fixed square size.
double IconButtonStyle::fillOpacity(const ButtonLook& look)
{
    // Tested first, so a button both pressed and hovered gets the stronger fill.
    if (look.press > 0)
        return 0.12;
    return look.hover > 0 ? 0.07 : 0;
}

std::optional<ThemeColor> IconButtonStyle::labelColor(const ButtonLook& look) const
{
    return look.hover > 0 ? Theme::text() : Theme::text2();
}

void IconButtonStyle::paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button,
                                  const ButtonLook& look) const
{
    const double opacity = fillOpacity(look);
    if (opacity <= 0)
        return;
    QColor fill = Theme::resolve(Theme::ink(), button);
    // Scales the ink's own alpha rather than replacing it: ink at 0.5 under a hover ends at 0.035.
    fill.setAlphaF(float(fill.alphaF() * opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

Button* IconButtonStyle::make(const QString& symbol, double fontSize, QWidget* parent)
{
    auto* button = new Button(parent);
    button->setButtonStyle(std::make_shared<IconButtonStyle>());
    button->setSymbol(symbol);
    QFont font = button->font();
    font.setPointSizeF(fontSize);
    font.setWeight(QFont::Medium);
    button->setLabelFont(font);
    button->setShapeSize(QSizeF(side, side));
    return button;
}

} // namespace wexly
