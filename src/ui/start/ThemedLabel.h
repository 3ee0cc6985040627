// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain-text labels and symbols of the start panel whose colours are theme colours, resolved
// when they are shown in the appearance they are shown in (a panel is built before it has a
// window).

#include "domain/content/ThemeColor.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace wexly {

class ThemedLabel : public QLabel {
public:
    ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent = nullptr);
    void setColor(const ThemeColor& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyColor();
    ThemeColor m_color;
};

// A system symbol at a font size, drawn in a theme colour.
class SymbolLabel final : public QWidget {
public:
    SymbolLabel(const QString& symbol, const ThemeColor& color, double size, QFont::Weight weight = QFont::Normal,
                QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_color;
    double m_size;
    QFont::Weight m_weight;
};

} // namespace wexly
