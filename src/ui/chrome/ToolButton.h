// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A button of the tool bar: a 36-point square with the tool's symbol, the pill of the active
// tool behind it, and the lock and count badges at its top trailing corner. It remembers the
// click count of the press that triggered it.

#include "models/board/CanvasTool.h"
#include "ui/design/Button.h"

#include <functional>

namespace wexly {

class ToolButton final : public Button {
    Q_OBJECT
public:
    ToolButton(CanvasTool tool, QWidget* parent = nullptr);

    CanvasTool tool() const { return m_tool; }
    int clickCount() const { return m_clickCount; }

    // What the button shows, set by the bar.
    void setActive(bool active, bool locked, bool highlighted);
    bool isActive() const { return m_active; }
    bool showsLock() const { return m_active && m_locked; }
    void setCount(int count);
    int count() const { return m_count; }

    // Runs on a right click; none shows no menu.
    std::function<void()> onContextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CanvasTool m_tool;
    int m_clickCount = 1;
    bool m_active = false;
    bool m_locked = false;
    int m_count = 0;
};

} // namespace wexly
