// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The card of the terminal panel, at the bottom or as a side column: its content sized from
// the terminals model, a handle on its inner edge that drags the panel's share (snapping to
// thirds and a half with one tick per snap; a double-click restores a half), and its rectangle
// reported as the "bottom" scroll exclusion while the terminals are open.

#include "domain/core/Geometry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

namespace wexly {

class TerminalsModel;
class WindowLayout;

class BottomPanel : public QWidget {
public:
    static constexpr int margin = 8;
    BottomPanel(TerminalsModel& terminals, WindowLayout& layout, QWidget* content, QWidget* parent = nullptr);
    ~BottomPanel() override;

    QWidget* content() const { return m_content; }
    QWidget* handle() const;
    const std::optional<Rect>& panelRect() const { return m_panelRect; }
    // Lays content and handle out for the current placement and reports the rectangle.
    void relayout();
    // On its way out while a new card may already be in: gives up the exclusion now and
    // never reports again.
    void retire();

    // A drag of the handle: from the size at its start by the translation (points).
    void dragTo(QPointF translation);
    void endDrag();
    void restoreHalf();
    bool isDragging() const { return m_start.has_value(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;

private:
    class Handle;
    void report();
    void openChanged();
    TerminalsModel& m_terminals;
    WindowLayout& m_layout;
    QPointer<WindowLayout> m_alive; // the window may outlive its model at shutdown
    bool m_retired = false;
    QWidget* m_content;
    Handle* m_handle;
    std::optional<double> m_start;
    std::optional<Rect> m_panelRect;
};

} // namespace wexly
