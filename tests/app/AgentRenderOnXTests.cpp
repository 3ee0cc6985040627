// SPDX-License-Identifier: GPL-3.0-or-later
// The in-app agent's board pictures in a real project window on an X server, with a person's
// real pointer and keys from xdotool: a picture of the computed size while the board is left
// alone; none while a drag is held or a note is being edited, or when another board is shown.
// Run elsewhere, the test runs itself again under a private bus and X server.
#include "AppTestSupport.h"
#include "app/TessaryApp.h"
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/tools/BoardRenderTool.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/project/ProjectWindow.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_render_on_x_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class AgentRenderOnXTest : public ProjectFixture {};

// Runs xdotool with these arguments to its end; whether it ended with 0.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The one reply of a call of the agent's render function, the event loop run until it came.
std::optional<RenderResult> rendered(ProjectModel& model, const QUuid& board, const Rect& area)
{
    std::optional<RenderResult> answer;
    model.agentRenderFunction()(board, area, 1, [&](RenderResult result) { answer = std::move(result); });
    app_test::waitUntil([&] { return answer.has_value(); }, 5000);
    return answer;
}

QString screenPoint(const BoardCanvasView& canvas, const BoardModel& board, Point at)
{
    const Point local = board.viewport().toScreen(at);
    const QPoint global = canvas.mapToGlobal(QPoint(int(local.x), int(local.y)));
    return QString::number(global.x()) + u' ' + QString::number(global.y());
}

} // namespace

TEST_F(AgentRenderOnXTest, picturesOnlyWhileThePersonLeavesTheShownBoardAlone)
{
    if (QGuiApplication::platformName() != u"xcb") {
        // Again in a child on a private bus and X server, with folders of its own.
        app_test::AppFolders folders;
        QProcessEnvironment environment = folders.environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"),
                     QStringLiteral("-screen 0 1600x1000x24"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=AgentRenderOnXTest.picturesOnlyWhileThePersonLeavesTheShownBoardAlone")});
        ASSERT_TRUE(child.waitForStarted(10000)) << "dbus-run-session and xvfb-run are needed (scripts/setup installs them)";
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        return;
    }

    BoardNode note = node(1, NodeKind::note, {}, {200, 200, 160, 100}, JSONObject{{QStringLiteral("text"), JSONValue("付箋")}});
    const Board first = namedBoard(QStringLiteral("一枚目"), 800000000, {note});
    writeOutside(first);
    TessaryApp app({"wexly"}, {false, false});
    ProjectWindow* window = app.openWindow(project);
    ASSERT_TRUE(window);
    ProjectModel& model = window->model();
    ASSERT_TRUE(waitFor([&] { return model.boards().loadState() == ProjectBoards::LoadState::loaded; }));
    BoardModel* board = model.boards().boardModel();
    ASSERT_TRUE(board);
    ASSERT_EQ(board->board().id, first.id);
    auto* canvas = window->findChild<BoardCanvasView*>();
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(waitFor([&] { return canvas->isVisible() && board->interaction(); }));
    const Rect area{100, 144, 800, 656};

    // Left alone: a picture of the area with its margin, at the asked scale.
    const std::optional<RenderResult> picture = rendered(model, first.id, area);
    ASSERT_TRUE(picture && *picture) << (picture ? picture->error().toStdString() : "no reply");
    const std::optional<QByteArray> png = BoardRenderTool::png(picture->value());
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(864, 720));

    const QString busy = message(BoardRenderError::busy);
    // A drag held down on the empty canvas.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), screenPoint(*canvas, *board, {600, 500}).section(u' ', 0, 0),
                         screenPoint(*canvas, *board, {600, 500}).section(u' ', 1, 1), QStringLiteral("mousedown"),
                         QStringLiteral("1")}));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), screenPoint(*canvas, *board, {700, 580}).section(u' ', 0, 0),
                         screenPoint(*canvas, *board, {700, 580}).section(u' ', 1, 1)}));
    EXPECT_TRUE(waitFor([&] { return !board->interaction()->isIdle(); }));
    const std::optional<RenderResult> dragging = rendered(model, first.id, area);
    ASSERT_TRUE(dragging);
    EXPECT_FALSE(*dragging);
    EXPECT_EQ(dragging->error(), busy);
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return board->interaction()->isIdle(); }));

    // A note being edited: a double click on it, then typing.
    const QString onNote = screenPoint(*canvas, *board, {280, 250});
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), onNote.section(u' ', 0, 0), onNote.section(u' ', 1, 1),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return board->interaction()->isEditing(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
    const std::optional<RenderResult> editing = rendered(model, first.id, area);
    ASSERT_TRUE(editing);
    EXPECT_EQ(editing->error(), busy);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return !board->interaction()->isEditing(); }));

    // Another board shown: the agent's board is not the one in the window.
    model.boards().createBoard(BoardKind::free);
    ASSERT_TRUE(waitFor([&] { return model.boards().boardModel() && model.boards().boardModel()->board().id != first.id; }));
    const std::optional<RenderResult> other = rendered(model, first.id, area);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->error(), message(BoardRenderError::notShown));
}

} // namespace agent_render_on_x_tests
