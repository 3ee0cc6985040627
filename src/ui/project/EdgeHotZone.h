// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window-edge strip from which a closed side panel peeks.

#include "models/project/WindowState.h"
#include "ui/design/Transition.h"
#include "ui/project/DelayedChecks.h"

#include <QtWidgets/QWidget>

namespace wexly {

class WindowLayout;

class EdgeHotZone : public QWidget {
public:
    static constexpr int width = 14;
    static constexpr int peekStartMs = 140;
    EdgeHotZone(PanelSide side, WindowLayout& layout, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // The pill against the window edge, in this widget's coordinates.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PanelSide m_side;
    WindowLayout& m_layout;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    DelayedChecks m_checks;
};

} // namespace wexly
