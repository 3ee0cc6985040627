// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/start/ThemedLabel.h"

#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>

#include <cmath>

namespace wexly {

// Keeps theme colours unresolved until the widget is shown or painted. ThemedLabel writes the
// resolved colour into its palette on each show, whereas SymbolLabel resolves its colour at every
// paint.
ThemedLabel::ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
    : QLabel(parent), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
}

void ThemedLabel::setColor(const ThemeColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    // While hidden, the colour is only stored; showEvent resolves it later.
    if (isVisible())
        applyColor();
}

void ThemedLabel::showEvent(QShowEvent* event)
{
    applyColor();
    QLabel::showEvent(event);
}

void ThemedLabel::applyColor()
{
    const QColor color = Theme::resolve(m_color, this);
    // Skips setPalette, and the change event it brings, when the text already has this colour.
    if (palette().color(QPalette::WindowText) == color)
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

SymbolLabel::SymbolLabel(const QString& symbol, const ThemeColor& color, double size, QFont::Weight weight,
                         QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_size(size), m_weight(weight)
{
    // Leaves a fifth more than the font size, rounded up to whole pixels: size 11 gives 14.
    const int side = int(std::ceil(size * 1.2));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, Theme::resolve(m_color, this), m_size, m_weight);
}

} // namespace wexly
