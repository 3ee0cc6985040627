// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small capsule controls that float over the canvas beside frames: file chips, the
// overflow chip, and the present and notes buttons of a deck's title tab. A symbol and a
// one-line text on an optional fill and outline, drawn at a scale so that a control can
// follow a tab that shrinks with the zoom. The whole capsule takes the press, so the canvas
// starts no gesture underneath.

#include "domain/content/ThemeColor.h"
#include "ui/design/PopUpMenu.h"

#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <optional>

namespace wexly {

class FileChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;
        double symbolSize = 9.5;
        QFont::Weight symbolWeight = QFont::Normal;
        QFont textFont;
        ThemeColor color;
        double spacing = 3;
        double padding = 7;
        double height = 18;
        std::optional<ThemeColor> fill;
        double fillOpacity = 1;
        std::optional<ThemeColor> outline;
        double outlineOpacity = 1;
        bool hoverHighlight = false; // the rounded hover and press highlight of hover buttons
    };

    explicit FileChip(QWidget* parent = nullptr);
    ~FileChip() override;

    // The text, shown as plain text (no mnemonic: file names may hold "&").
    void setLabel(const QString& label);
    const QString& label() const { return m_label; }
    void setLook(const Look& look);
    const Look& chipLook() const { return m_look; }
    // Drawn and sized at this factor of its natural size.
    void setScale(double scale);
    double scale() const { return m_scale; }
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    // The menu a secondary click shows, and whether a click shows it instead of clicking.
    void setMenu(std::function<QList<PopUpItem>()> items, bool onClick);
    QList<PopUpItem> menuItems() const { return m_menu ? m_menu() : QList<PopUpItem>{}; }
    bool menuOnClick() const { return m_menuOnClick; }

    // The natural width at scale 1: padding, symbol, spacing and the text's width.
    double naturalWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The shown text is cut to this many characters before it is measured or drawn.
    static constexpr qsizetype textLimit = 1000;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void nextCheckState() override {}

private:
    void showMenu(QPoint global);

    Look m_look;
    QString m_label;
    double m_scale = 1;
    double m_opacity = 1;
    bool m_hovered = false;
    std::function<QList<PopUpItem>()> m_menu;
    bool m_menuOnClick = false;
};

} // namespace wexly
