// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/design/Transition.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

namespace wexly {

// A flat button drawing one symbol centred in its square, with a hover fill.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, double size, double fontSize, QWidget* parent = nullptr);
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {int(m_size), int(m_size)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    // Drawn over the symbol: marks and badges.
    virtual void paintOver(QPainter&) {}

    double m_fontSize;

private:
    QString m_symbol;
    double m_size;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
};

} // namespace wexly
