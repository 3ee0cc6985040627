// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small line drawing of the board a starter makes, drawn in a 40 × 28 design space and
// fitted into whatever rectangle it is given, keeping its proportions. Decoration only.

#include "domain/project/Starter.h"

#include <QtCore/QRectF>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

class QPainter;

namespace wexly {

namespace StarterGlyph {

// How the design space sits in a target: scaled by `scale`, then moved by (dx, dy).
struct Fit {
    double scale = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const Fit&, const Fit&) = default;
};
// The fitting for a target of w × h; a zero scale for a target that cannot hold a drawing
// (empty, negative, infinite or not a number).
Fit fit(double width, double height);
// A rounded rectangle with continuous corners, as every shape of the start panel uses.
QPainterPath rounded(const QRectF& rect, double radius);
// Draws `form` into `target` on a transparent background in one appearance.
void paint(QPainter& painter, const QRectF& target, StarterForm form, bool dark);

} // namespace StarterGlyph

// The drawing as a view that fills its own rectangle; hidden from screen readers.
class StarterGlyphView final : public QWidget {
public:
    explicit StarterGlyphView(StarterForm form, QWidget* parent = nullptr);
    StarterForm form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StarterForm m_form;
};

} // namespace wexly
