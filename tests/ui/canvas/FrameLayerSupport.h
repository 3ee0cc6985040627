// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board model shown on a canvas for the frame layers: the project model stays unloaded
// so the canvas makes no layers of its own, and each test makes the layer it checks.

#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/design/Appearance.h"

#include <QtCore/QCoreApplication>

#include <memory>

namespace wexly::frames_test {

using namespace project_test;

inline JSONArray strings(const QStringList& list)
{
    JSONArray out;
    for (const QString& each : list)
        out.append(each);
    return out;
}

class FrameLayerFixture : public ProjectFixture {
protected:
    // Shows `nodes` on an 800 × 600 canvas at a viewport of scale `scale` and no offset.
    void show(QList<BoardNode> nodes, double scale = 1, Size offset = {});
    void TearDown() override
    {
        layerHolder.reset();
        context.reset();
        boardModel.reset();
        view.reset();
        ProjectFixture::TearDown();
    }
    static void settleEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void setScale(double scale, Size offset = {}) { boardModel->setViewport(CanvasViewport(offset, scale)); }
    NodeState& state(unsigned n) const { return *boardModel->state(id(n)); }

    std::unique_ptr<BoardCanvasView> view;
    std::unique_ptr<BoardModel> boardModel;
    std::unique_ptr<CanvasContext> context;
    std::unique_ptr<QObject> layerHolder;
};

} // namespace wexly::frames_test
