// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board canvas: one widget painting the stack of layers of the shown board, back to
// front, and passing pointer, wheel, pinch, key and drop input to the board's interaction
// controller, board model and viewport. It keeps no board state: everything it shows is read
// from the project model and the models it owns.

#include "domain/core/IdHash.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
struct BoardNode;
class CanvasInput;
class CanvasInteraction;
class CanvasLayer;
class ProjectModel;
struct CanvasContext;
struct ChromePlacement;
struct Rect;
struct StageState;

class BoardCanvasView final : public QWidget {
    Q_OBJECT
public:
    // The stack's slots, back to front. A slot holds a layer only while its condition holds.
    enum class Slot {
        background,
        backdropNodes,
        edges,
        frontNodes,
        liveNodes,
        accessibility,
        presentationMask,
        frameGuides,
        frameLabels,
        frameFiles,
        slideNotes,
        slideAffordances,
        slideElements,
        slideLiveEditor,
        islands,
        gitMarks,
        review,
        ripples,
        selection,
        nodeAffordances,
        modeAffordances,
        askPins,
        comments,
        echo,
        agentCursors,
        previews,
        placementGhost,
        startPanel,
        catchupCard,
        tourOverlay,
        contextBar,
        toolsBar,
        reviewBar,
        notice,
        zoomChip,
    };
    static constexpr int slotCount = int(Slot::zoomChip) + 1;

    // What the folders above the canvas add to the stack (the node layers, the chrome, the
    // mode aids, the start panel) and answer about it; the stage (ui/stage) knows them all.
    struct Contributions {
        // The layer of a slot the canvas has no class of its own for; none leaves it empty.
        std::function<std::unique_ptr<CanvasLayer>(Slot, const CanvasContext&)> makeLayer;
        // Whether the empty board's start panel shows; it never does without an answer.
        std::function<bool(const ProjectModel&)> originShown;
        // A slide's picture at a scale for the low-zoom stand-ins; without one, slides are
        // always drawn live.
        std::function<QImage(BoardModel&, const BoardNode&, double)> slidePicture;
    };

    BoardCanvasView(ProjectModel& model, Contributions contributions, QWidget* parent = nullptr);
    ~BoardCanvasView() override;

    ProjectModel& model() const { return m_model; }
    // The shown board's model; none while the project has no board loaded.
    BoardModel* board() const;
    CanvasInteraction* interaction() const;

    // The settled viewport scale the node layers are rasterised at.
    double renderScale() const { return m_renderScale; }
    void setRenderScale(double value);
    // The measured widths of the tool bar and the review bar.
    double toolbarWidth() const { return m_toolbarWidth; }
    void setToolbarWidth(double value);
    double reviewWidth() const { return m_reviewWidth; }
    void setReviewWidth(double value);
    // The horizontal centre of the tool bar for a canvas of this width.
    double toolbarX(double width) const;

    // The slots holding a layer now, back to front (slots without a layer class of their own
    // count when their condition holds).
    QList<Slot> presentSlots() const;
    // The layer in a slot, if it has one now.
    CanvasLayer* layer(Slot slot) const;
    // Re-evaluates which slots are present and makes or drops their layers.
    void refreshSlots();

    CanvasInput& input() const { return *m_input; }
    // The nanoseconds since the frame being painted began; none outside a paint. Layers that
    // draw owed work within a budget count it from here, so that the frame has one budget
    // whatever the number of layers spending it.
    std::optional<qint64> frameElapsedNs() const
    {
        return m_frameClock.isValid() ? std::optional<qint64>(m_frameClock.nsecsElapsed()) : std::nullopt;
    }

    // What the stage reads to choose its layers; a default state without a board.
    StageState stageState() const;
    // Where the bars, the notice, the start panel and the catch-up card sit now.
    ChromePlacement chrome() const;
    // The ids the backdrop (or front) node layer draws for a board area, in drawing order:
    // where slides are drawn from their pictures, without what those cover. The backdrop
    // layer's call asks for the pictures of the slides in the area.
    QList<QUuid> layerIDs(const Rect& area, bool backdrop, double scale, double renderScale) const;
    // The nodes inside slides drawn from their pictures at this zoom, left out of live drawing.
    IdSet picturedIDs(double scale) const;
    // The nodes drawn live, in drawing order.
    QList<QUuid> liveIDs() const;
    // The "--off" render switches the stage obeys: the process's unless replaced.
    const QSet<QString>& off() const;
    void setOff(const std::optional<QSet<QString>>& value);
    // Opens a page of the settings window ("ai" ...); the window's parts fill it in.
    void setOpenSettingsPage(std::function<void(const QString&)> open) { m_openSettingsPage = std::move(open); }
    void openSettingsPage(const QString& page) const
    {
        if (m_openSettingsPage)
            m_openSettingsPage(page);
    }

signals:
    void renderScaleChanged();
    // Every setRenderScale, also one that keeps the value: the zoom came to rest.
    void settled();

protected:
    // Painting and the stack: BoardCanvasView.cpp.
    void paintEvent(QPaintEvent* event) override;
    // Input, geometry reports and lifecycle: CanvasInput.cpp.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ProjectModel& m_model;
    Contributions m_contributions;
    double m_renderScale = 1;
    QElapsedTimer m_frameClock; // valid while a frame paints
    double m_toolbarWidth = 330;
    double m_reviewWidth = 0;
    std::array<std::unique_ptr<CanvasLayer>, slotCount> m_layers;
    std::unique_ptr<CanvasInput> m_input;
    class Watch;
    std::array<bool, slotCount> m_present{}; // the slots whose condition holds
    std::optional<QSet<QString>> m_off;
    std::function<void(const QString&)> m_openSettingsPage;
    std::unique_ptr<QObject> m_boardWatch; // connections to the shown board, dropped with it
    std::unique_ptr<Watch> m_watch;        // the assistive technology's activation
    // The last answer of layerIDs for each node layer, given again while the board model
    // answers with the list it gave before over the same sets: a fitted large board is most
    // of its nodes in each layer, and filtering them again was much of every frame. The lists
    // and sets are held, so a buffer met again is still the same content.
    struct LayerIDs {
        QList<QUuid> inArea;
        IdSet backdrops;
        IdSet covered;
        QList<QUuid> ids;
    };
    mutable std::array<std::optional<LayerIDs>, 2> m_layerIDs;

    void watchBoard();
};

} // namespace wexly
