// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The root view of a project window: one widget laying out every layer by hand, children
// raised back to front. A layer the state does not show is absent (deleted), except the
// editor, which stays and is hidden on the board surface. Child views come from
// ProjectWindowParts, so later work replaces the placeholders.

#include "ui/canvas/ShowStarter.h"
#include "ui/design/Motion.h"
#include "ui/design/Transition.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/project/WindowGeometry.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace wexly {

class BottomPanel;
class LayerMotion;
class CenterBand;
class EdgeHotZone;
class FloatingPanel;
class PanelToggle;
class ProjectModel;

class ProjectWindowView : public QWidget, public ShowStarter {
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
        exportSheet,
        historySheet,
    };
    static constexpr int layerCount = int(Layer::historySheet) + 1;

    // `parts`: the child views and outside values; the placeholders when none.
    explicit ProjectWindowView(ProjectModel& model, std::shared_ptr<ProjectWindowParts> parts = {},
                               QWidget* parent = nullptr);
    ~ProjectWindowView() override;

    ProjectModel& model() const { return m_model; }
    ProjectWindowParts& parts() const { return *m_parts; }
    // The canvas's shows go to the parts.
    void startFullScreenShow(const QUuid& from) override
    {
        parts().startPresentation(from, ProjectWindowParts::ShowStyle::fullScreen);
    }
    // The layer's widget; nullptr while absent.
    QWidget* layer(Layer layer) const;
    // Built on the first call when the window has not needed it yet.
    QWidget* editor() const;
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
    // Window chrome moves with the window spring, hover feedback eases; switched off, every
    // change lands at once (tests that look only at end states).
    void setAnimated(bool animated) { m_animated = animated; }
    bool isAnimated() const { return m_animated; }
    // Layers on their way out: still drawn while they fade or slide, without input.
    int leavingCount() const;
    // The content of a sheet layer (the layer itself is the dimming host); nullptr while absent.
    QWidget* sheet(Layer which) const;
    // A morph ghost has finished: clears the model's morph when it is still that one.
    void morphDone(const QUuid& id);

    WindowGeometry::Inputs geometryInputs() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    // Tab and Shift+Tab go through the areas in the order the screen reads: the left panel,
    // the top band, the board or the editor, the right panel, the terminal, then round again.
    bool focusNextPrevChild(bool next) override;

private:
    enum class Entrance { none, fade, fromLeading, fromTrailing, fromTop, sheet, terminal };
    struct Leaving {
        QPointer<QWidget> widget;
        Entrance entrance;
        std::unique_ptr<LayerMotion> motion;
    };

    void react(WindowGeometry::Event event);
    void takeKeysFromHiddenTerminal();
    void syncNotice();
    void retire(Layer which);
    void frameTick();
    Curve windowSpring() const;
    static Entrance entrance(Layer which);
    QRectF offstage(Entrance entrance, const QRectF& frame) const;
    // Sets a layer's targets; an entering layer starts from its offstage look.
    // `frameCurve`, when given, moves the frame while the opacity follows `curve`.
    void move(Layer which, const QRectF& target, double opacity, const Curve& curve,
              std::optional<Curve> frameCurve = std::nullopt);
    void syncCentre(bool board);
    QWidget* ensureEditor();
    void placeEditor();
    void endTour();
    QRectF terminalFrame(const WindowGeometry::Inputs& in) const;
    void watchBoard();
    void syncLayers();
    void placeLayers();
    void raiseInOrder();
    bool presenting() const;
    static bool endsItself(Layer which);
    // The palette and the sheets: each takes the keys while it is in front and gives them
    // back when it goes.
    static bool isModal(Layer which);
    QWidget* frontModal() const;
    // Whether a widget can have the keys now: shown, enabled, in this window, in no layer
    // on its way out, and inside the modal layer in front when there is one.
    bool takesKeys(const QWidget* widget) const;
    QList<QWidget*> tabStops() const;
    QPoint unscrolledPlace(const QWidget* widget) const;
    // Where the keys go back to when a modal layer goes, and where they go when something
    // behind the modal layer in front takes them.
    void returnFocus(Layer closing);
    void focusInto(QWidget* modal);
    void keepFocusInFront(QWidget* now);
    void keepKeysOnTheBoard(QWidget* old);
    Size size2() const;

    ProjectModel& m_model;
    std::shared_ptr<ProjectWindowParts> m_parts;
    QWidget* m_centre;
    QWidget* m_editor = nullptr;
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_layers[layerCount];
    std::unique_ptr<LayerMotion> m_motions[layerCount];
    bool m_entering[layerCount] = {};
    // When each layer was last made: the palette and the sheets stack in the order they opened.
    quint64 m_madeAt[layerCount] = {};
    quint64 m_madeCount = 0;
    std::unique_ptr<LayerMotion> m_centreMotion;
    // The editor's presence: 1 on the editor surface, 0 at rest on the board surface.
    Transition m_editorPresence;
    std::unique_ptr<LayerMotion> m_canvasMotion;
    bool m_canvasEntering = false;
    std::vector<Leaving> m_leaving;
    QString m_noticeKey;
    std::optional<QString> m_dismissedFailure;
    std::optional<QUuid> m_exportID;
    bool m_animated = true;
    bool m_jump = false;
    bool m_placing = false;
    std::optional<QUuid> m_morphID;
    bool m_edgeWaiting = false;
    bool m_appeared = false;
    QMetaObject::Connection m_boardConnections[7];
    // What had the keys when each modal layer opened, and what that one would give them back to.
    QList<QPointer<QWidget>> m_returnFocus[layerCount];
    // The keys' widget when the layers were last synced, before a surface switch moved them.
    QPointer<QWidget> m_focusBeforeSync;
    // The last widget of the window's areas that had the keys.
    QPointer<QWidget> m_focusInside;
    // Each modal layer's widget while it lives, on its way out too.
    QPointer<QWidget> m_modalShown[layerCount];
    bool m_trapping = false;
};

} // namespace wexly
