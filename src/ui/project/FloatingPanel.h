// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The side panels' card. Which panel is open, peeking or hovered lives in the window's layout.

#include "models/project/WindowState.h"
#include "ui/project/DelayedChecks.h"
#include "ui/project/ResizeHandle.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace wexly {

class WindowLayout;

class FloatingPanel : public QWidget {
public:
    static constexpr int margin = 8;
    static constexpr int peekEndMs = 260;
    FloatingPanel(PanelSide side, WindowLayout& layout, QWidget* content, QWidget* parent = nullptr);
    ~FloatingPanel() override;

    PanelSide side() const { return m_side; }
    bool isPeek() const;
    QWidget* content() const { return m_content; }
    ResizeHandle* handle() const { return m_handle; }
    // Reports the card's rectangle as this side's scroll exclusion.
    void reportFrame();
    // On its way out while a new card of the side may already be in: gives up its exclusion
    // now and never reports again.
    void retire();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QString exclusionName() const;
    PanelSide m_side;
    WindowLayout& m_layout;
    QPointer<WindowLayout> m_alive; // the window may outlive its model at shutdown
    QWidget* m_content;
    ResizeHandle* m_handle;
    DelayedChecks m_checks;
    bool m_retired = false;
};

} // namespace wexly
