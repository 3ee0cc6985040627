// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The side panels' card, the handle that widens it and the window-edge strip from which a
// closed panel peeks. Which panel is open, peeking or hovered lives in the project model.

#include "domain/core/Geometry.h"
#include "models/project/WindowState.h"
#include "ui/design/Transition.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class ProjectModel;
class Timer;

// A widget's frame in the project window's shell space: the coordinates of the nearest
// ancestor marked as the shell (the window's content otherwise).
Rect shellFrame(const QWidget* widget);
void markShell(QWidget* root);

// Delayed checks that belong to a view: started, never cancelled while the view lives.
class DelayedChecks {
public:
    void after(int ms, std::function<void()> check);

private:
    std::vector<std::unique_ptr<Timer>> m_timers;
};

class ResizeHandle : public QWidget {
public:
    static constexpr double leftMin = 200, leftMax = 420, rightMin = 300, rightMax = 560;
    ResizeHandle(PanelSide side, ProjectModel& model, QWidget* parent = nullptr);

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
    ProjectModel& m_model;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    std::optional<double> m_startWidth;
    std::optional<QPointF> m_pressAt;
};

class FloatingPanel : public QWidget {
public:
    static constexpr int margin = 8;
    static constexpr int peekEndMs = 260;
    FloatingPanel(PanelSide side, ProjectModel& model, QWidget* content, QWidget* parent = nullptr);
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
    ProjectModel& m_model;
    QPointer<ProjectModel> m_alive; // the window may outlive its model at shutdown
    QWidget* m_content;
    ResizeHandle* m_handle;
    DelayedChecks m_checks;
    bool m_retired = false;
};

class EdgeHotZone : public QWidget {
public:
    static constexpr int width = 14;
    static constexpr int peekStartMs = 140;
    EdgeHotZone(PanelSide side, ProjectModel& model, QWidget* parent = nullptr);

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
    ProjectModel& m_model;
    bool m_hovered = false;
    Transition m_hover{0, [this] { update(); }};
    DelayedChecks m_checks;
};

} // namespace wexly
