// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded project whose shown board gets the given nodes, and a canvas on it, offscreen.
#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/stage/StageLayers.h"

#include <memory>

namespace wexly::canvas_test {

using namespace wexly::project_test;

class CanvasFixture : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        model = &loaded();
        ASSERT_TRUE(shownBoard(*model));
    }
    void TearDown() override
    {
        view.reset();
        ProjectFixture::TearDown();
    }
    BoardModel& shown() const { return *shownBoard(*model); }
    void setNodes(QList<BoardNode> nodes)
    {
        Board b = shown().board();
        b.nodes = std::move(nodes);
        b.version += 1;
        shown().setBoard(b);
        shown().rebuildStates();
    }
    // A canvas of the given size reporting that size to the board, in the light appearance.
    BoardCanvasView& makeView(QSize size = {400, 300})
    {
        view = std::make_unique<BoardCanvasView>(*model, stageLayers());
        Appearance::set(view.get(), false);
        view->resize(size);
        shown().setCanvasSize({double(size.width()), double(size.height())});
        return *view;
    }
    QImage grab() const { return test::grabImage(view.get()); }

    ProjectHandle* model = nullptr;
    std::unique_ptr<BoardCanvasView> view;
};

} // namespace wexly::canvas_test
