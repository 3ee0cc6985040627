// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The look of a card-like button while pressed: everything it draws, background included,
// shrinks slightly about its centre; nothing else changes.

#include "ui/design/ButtonStyle.h"

#include <QtCore/QRectF>

class QPainter;

namespace wexly {

class PressSinkStyle final : public ButtonStyle {
public:
    static constexpr double pressedScale = 0.985;

    // The scale at a press amount from 0 (released) to 1 (pressed).
    static double scale(double press);
    // Scales the painter about the centre of `shape` for a press amount; what is painted after
    // sinks with it.
    static void apply(QPainter& painter, const QRectF& shape, double press);

    void paintBehind(QPainter& painter, const QRectF& shape, const QWidget* button, const ButtonLook& look) const override;
    Curve pressCurve() const override { return Curve::easeOut(0.12); }
};

} // namespace wexly
