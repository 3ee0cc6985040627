// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One starter card of the start panel's grid: the starter's drawing, its name and one more
// line. It lifts while hovered or highlighted by the panel's arrow keys; a click chooses the
// starter, or opens the AI settings when the starter needs a key that is not set.

#include "domain/project/Starter.h"
#include "ui/design/Transition.h"

#include <QtCore/QMargins>
#include <QtWidgets/QAbstractButton>

class QPainter;

namespace wexly {

class OriginTile final : public QAbstractButton {
    Q_OBJECT
public:
    // The card is this high; the widget leaves `margin` around it for the lift and shadow.
    static constexpr double cardHeight = 132;
    static constexpr double horizontalMargin = 4;
    static constexpr double verticalMargin = 5;

    OriginTile(const Starter& starter, bool needsKey, QWidget* parent = nullptr);
    ~OriginTile() override;

    const Starter& starter() const { return m_starter; }
    bool needsKey() const { return m_needsKey; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    bool isHovered() const { return m_hovered; }
    bool isLifted() const { return m_hovered || m_highlighted; }
    // How far the lifted look has come (0 to 1; a spring may pass 1).
    double liftAmount() const { return m_lift.value(); }

    // The border as drawn now: its colour key ("selection", "aiLine", "line") and width.
    struct Border {
        QString color;
        double width;
        friend bool operator==(const Border&, const Border&) = default;
    };
    Border border() const;
    // The second line as it reads once settled.
    QString secondLine() const;
    // The card's rectangle inside the widget, before the lift.
    QRectF cardRect() const;
    // A tile in the panel's grid leaves its shadow to the grid, which draws it behind every
    // card and whole, where the tile's margin would cut it off.
    void setShadowDrawnBehind(bool behind);
    void paintShadow(QPainter& painter, bool dark) const;
    // How far the shadow reaches around the widget's rectangle.
    static QMargins shadowReach();

signals:
    void chosen(const Starter& starter);
    void settingsRequested();
    // The lift or the press moved, and with them the shadow.
    void shadowMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void liftChanged(bool animated);
    void paintCard(QPainter& painter, bool dark);

    Starter m_starter;
    bool m_needsKey;
    bool m_highlighted = false;
    bool m_hovered = false;
    bool m_shadowBehind = false;
    Transition m_lift;
    Transition m_lineFade;
    Transition m_press;
    QString m_previousLine;
};

} // namespace wexly
