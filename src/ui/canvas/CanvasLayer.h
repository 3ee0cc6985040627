// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One layer of the board canvas: it paints in the canvas's own coordinates over the whole
// stage and asks for a repaint when what it shows changes. The stage makes a layer while the
// layer's condition holds and destroys it when the condition fails, so a layer never checks
// its own presence. Layers with controls that take input parent them to the canvas widget.

#include <QtCore/QObject>

class QPainter;

namespace wexly {

class BoardCanvasView;
class BoardModel;
class ProjectSeams;
class WindowLayout;

// What every layer is given: the window's layout and the project's seams, the shown board's
// model and the canvas. All outlive the layer (the stage remakes its layers when the shown
// board changes).
struct CanvasContext {
    WindowLayout& layout;
    ProjectSeams& seams;
    BoardModel& board;
    BoardCanvasView& view;
};

class CanvasLayer : public QObject {
public:
    explicit CanvasLayer(const CanvasContext& context);
    ~CanvasLayer() override;

    // Paints the layer; the painter is in canvas coordinates, clipped to the stage.
    virtual void paint(QPainter& painter) = 0;
    // Brings the layer's own widgets up to date; layers without widgets have nothing to do.
    virtual void sync() {}

protected:
    // Asks the canvas for a repaint; connect model signals to this.
    void changed();
    // Runs sync() once at the next turn of the event loop, however often asked until then.
    // A sync() in between takes its place: it calls syncDone() first.
    void syncLater();
    void syncDone() { m_syncPending = false; }

    CanvasContext m_context;

private:
    bool m_syncPending = false;
};

} // namespace wexly
