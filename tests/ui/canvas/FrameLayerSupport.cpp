// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameLayerSupport.h"
#include "ui/stage/StageLayers.h"


namespace wexly::frames_test {

// The context is made last because it takes the board model and the view by dereferencing them, so
// both must exist first. TearDown releases them in the opposite direction, context before model
// before view. Another call replaces all three.
void FrameLayerFixture::show(QList<BoardNode> nodes, double scale, Size offset)
{
    ProjectHandle& project = make();
    view = std::make_unique<BoardCanvasView>(project, stageLayers());
    view->resize(800, 600);
    Appearance::set(view.get(), false); // pictures are checked on the light appearance
    boardModel = std::make_unique<BoardModel>(board(std::move(nodes)), person, root, QStringList{});
    boardModel->setCanvasSize({800, 600});
    boardModel->setViewport(CanvasViewport(offset, scale));
    context = std::make_unique<CanvasContext>(CanvasContext{project.layout(), project.seams(), *boardModel, *view});
}

} // namespace wexly::frames_test
