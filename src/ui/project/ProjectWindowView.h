// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The root view of a project window: one widget laying out every layer by hand, children
// raised back to front. A layer the state does not show is absent (deleted), except the
// editor, which stays and is hidden on the board surface. Child views come from
// ProjectWindowParts, so later work replaces the placeholders.

#include "ProjectWindowParts.h"
#include "WindowGeometry.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace wexly {

class BottomPanel;
class CenterBand;
class EdgeHotZone;
class FloatingPanel;
class PanelToggle;
class ProjectModel;

class ProjectWindowView : public QWidget {
public:
    // Back to front.
    enum class Layer {
        centre,
        centerBand,
        leftHotZone,
        rightHotZone,
        activityEdge,
        terminalPanel,
        leftPanel,
        rightPanel,
        leftToggle,
        rightToggle,
        slideShow,
        palette,
        morphGhost,
        fileDropBadge,
        updateBand,
        notice,
        settingsSheet,
    };

    // `parts`: the child views and outside values; the placeholders when none.
    explicit ProjectWindowView(ProjectModel& model, std::shared_ptr<ProjectWindowParts> parts = {},
                               QWidget* parent = nullptr);
    ~ProjectWindowView() override;

    ProjectModel& model() const { return m_model; }
    ProjectWindowParts& parts() const { return *m_parts; }
    // The layer's widget; nullptr while absent.
    QWidget* layer(Layer layer) const;
    QWidget* editor() const { return m_editor; }
    QWidget* canvas() const { return m_canvas; }
    CenterBand* centerBand() const;
    FloatingPanel* panel(PanelSide side) const;
    EdgeHotZone* hotZone(PanelSide side) const;
    PanelToggle* toggle(PanelSide side) const;
    BottomPanel* terminalPanel() const;

    // The layers present now, back to front.
    QList<Layer> presentLayers() const;

    // Re-reads the model and the parts' values: layers come and go, then everything is placed.
    void refresh();
    // The bottom notice (at most one); the view places it, and deletes an earlier one.
    void setNotice(QWidget* notice);
    // A morph ghost has finished: clears the model's morph when it is still that one.
    void morphDone(const QUuid& id);

    WindowGeometry::Inputs geometryInputs() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void react(WindowGeometry::Event event);
    void watchBoard();
    void syncLayers();
    void placeLayers();
    void raiseInOrder();
    bool presenting() const;
    static bool endsItself(Layer which);
    Size size2() const;

    ProjectModel& m_model;
    std::shared_ptr<ProjectWindowParts> m_parts;
    QWidget* m_centre;
    QWidget* m_editor;
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_layers[int(Layer::settingsSheet) + 1];
    std::optional<QUuid> m_morphID;
    bool m_edgeWaiting = false;
    bool m_appeared = false;
    QMetaObject::Connection m_boardConnections[4];
};

} // namespace wexly
