// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/SymbolButton.h"

#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/project/ChromePainting.h"

#include <QtGui/QPainter>

namespace wexly {

// Paints one named symbol in a tint driven by a hover transition, then calls paintOver() with the
// same painter, so whatever that draws lies on top. Entering and leaving only give the transition
// a new target, and the paint reads its current value.
SymbolButton::SymbolButton(const QString& symbol, double size, double fontSize, QWidget* parent)
    : QAbstractButton(parent), m_fontSize(fontSize), m_symbol(symbol), m_size(size)
{
    // The widget's side is cut to whole pixels, while `m_size` keeps the fraction.
    setFixedSize(int(size), int(size));
    setCursor(Qt::ArrowCursor);
}

void SymbolButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Eases from the tool colour to the text colour as the pointer arrives.
    const QColor rest = chromeColor(Theme::toolIcon(), this), hovered = chromeColor(Theme::text(), this);
    const double t = m_hover.value();
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    // Alpha is mixed like the colour channels: halfway between alphas 0.5 and 1.0 the symbol is
    // drawn at 0.75.
    const QColor tint = QColor::fromRgbF(mix(rest.redF(), hovered.redF()), mix(rest.greenF(), hovered.greenF()),
                                         mix(rest.blueF(), hovered.blueF()), mix(rest.alphaF(), hovered.alphaF()));
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, tint, m_fontSize);
    paintOver(painter);
}

void SymbolButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    m_hover.animateTo(1, Motion::hover());
}

void SymbolButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    m_hover.animateTo(0, Motion::hover());
}

} // namespace wexly
