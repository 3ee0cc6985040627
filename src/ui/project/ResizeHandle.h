// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The handle on a side panel's inner edge that widens or narrows the panel.

#include "models/project/WindowState.h"
#include "ui/design/Transition.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class WindowLayout;

class ResizeHandle : public QWidget {
public:
    static constexpr double leftMin = 200, leftMax = 420, rightMin = 300, rightMax = 560;
    ResizeHandle(PanelSide side, WindowLayout& layout, QWidget* parent = nullptr);

    // The width a drag from `startWidth` by `dx` asks for on `side`, clamped.
    static double draggedWidth(PanelSide side, double startWidth, double dx);
    bool isDragging() const { return m_startWidth.has_value(); }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PanelSide m_side;
    WindowLayout& m_layout;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    std::optional<double> m_startWidth;
    std::optional<QPointF> m_pressAt;
};

} // namespace wexly
