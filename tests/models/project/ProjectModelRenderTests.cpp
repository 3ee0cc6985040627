// SPDX-License-Identifier: GPL-3.0-or-later
// The in-app agent's render function over the project model: the board shown, the capture
// the window installs, and a model that is gone.
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_render_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class ProjectRenderTest : public ProjectFixture {};

// The replies one call gave, in order.
QList<RenderResult> replies(const std::function<void(const QUuid&, const Rect&, double, RenderReply)>& function,
                            const QUuid& board)
{
    QList<RenderResult> out;
    function(board, {0, 0, 400, 300}, 1, [&](RenderResult result) { out.append(std::move(result)); });
    return out;
}

} // namespace

TEST_F(ProjectRenderTest, theAgentsFunctionDrawsOnlyTheShownBoardAndOutlivesItsModel)
{
    ProjectHandle& handle = loaded();
    ProjectModel& model = handle.root();
    BoardModel* shown = shownBoard(model);
    ASSERT_TRUE(shown);
    const QUuid board = shown->board().id;
    const auto function = model.agentRenderFunction();

    const QList<RenderResult> other = replies(function, QUuid::createUuid());
    ASSERT_EQ(other.size(), 1);
    EXPECT_EQ(other.first().error(), message(BoardRenderError::notShown));

    // Without a window showing the board there is no picture, whatever else holds.
    const QList<RenderResult> windowless = replies(function, board);
    ASSERT_EQ(windowless.size(), 1);
    EXPECT_FALSE(windowless.first());

    // The model goes (its project window closed) while a runner still holds the function.
    models.clear();
    const QList<RenderResult> gone = replies(function, board);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone.first().error(), message(BoardExportError::noWindow));
}

} // namespace project_model_render_tests
