// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/design/ButtonStyle.h"

namespace wexly {

class Button;

// Small icon buttons of the panels: a 20 × 20 square whose rounded fill of the ink colour is
// stronger while pressed, faint while hovered, and absent otherwise; the label darkens to the
// text colour while hovered.
class IconButtonStyle : public ButtonStyle {
public:
    static constexpr double side = 20;
    static constexpr double radius = 4;
    void paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const override;
    // The fill's opacity for a look.
    static double fillOpacity(const ButtonLook& look);
    std::optional<ThemeColor> labelColor(const ButtonLook& look) const override;
    // A button of this style showing `symbol` at `fontSize`.
    static Button* make(const QString& symbol, double fontSize, QWidget* parent);
};

} // namespace wexly
