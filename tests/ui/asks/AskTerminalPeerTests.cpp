// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in agent on the official MCP SDK, typed into a real login shell of a tab, places a
// question through the board tools; the person answers it by keys on the canvas. The answer is
// typed into that tab without a Return, and taking it back erases it there.
#include "domain/asks/Asks.h"
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/terminals/TerminalsModel.h"
#include "ui/asks/AskPinsLayer.h"
#include "ui/asks/AskPopover.h"
#include "ui/asks/AskViewHost.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"
#include "ui/terminal/TerminalHost.h"
#include "ui/terminal/TerminalPanelView.h"
#include "ui/terminal/TerminalPeerFixture.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ask_terminal_peer_tests {

using namespace wexly;
using namespace wexly::project_test;
using namespace wexly::terminal_peer;

namespace {

class AskTerminalPeerTest : public TerminalPeerFixture {
protected:
    AskTerminalPeerTest() : TerminalPeerFixture(build::testData("/ui/asks/peers/asking_standin.mjs")) {}
};

} // namespace

TEST_F(AskTerminalPeerTest, AnAnswerByKeysIsTypedIntoTheAskingAgentsTabWithoutReturnAndTakingItBackErasesIt)
{
    const EnvScope homeScope("HOME", home.path().toUtf8());
    const EnvScope shell("SHELL", QByteArray("/bin/bash"));
    ProjectModel& model = loaded();
    TerminalsModel& terminals = model.terminals();
    bool prepared = false;
    model.prepareBoardConnection([&](const std::optional<QString>& url) { prepared = url.has_value(); });
    ASSERT_TRUE(waitFor([&] { return prepared; }));

    TerminalPanelView panel(model);
    panel.resize(900, 400);
    panel.show();
    const auto tab = terminals.newTab();
    ASSERT_TRUE(waitFor([&] { return panel.host(tab.id) && panel.host(tab.id)->started(); }));
    TerminalSurface& surface = *panel.host(tab.id)->surface();
    surface.send(QStringLiteral("claude\r"));
    ASSERT_TRUE(waitFor([&] { return screenText(surface).contains(QStringLiteral("stand-in asked:")); }, 30000))
        << screenText(surface).toStdString();
    ASSERT_FALSE(screenText(surface).contains(QStringLiteral("stand-in error"))) << screenText(surface).toStdString();

    BoardModel& board = *model.boards().boardModel();
    const auto asked = [&]() -> const BoardNode* {
        for (const BoardNode& node : board.board().nodes)
            if (node.kind == NodeKind::question && node.text() == QStringLiteral("どちらの色"))
                return &node;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return asked() != nullptr; }));
    const QUuid id = asked()->id;
    ASSERT_TRUE(asked()->author.isAgent());

    // An agent's question stands as a pin on the canvas: a click opens it, Down goes to its first
    // option and Return answers with it.
    BoardCanvasView canvas(model, stageLayers());
    canvas.resize(1000, 700);
    board.setCanvasSize(Size{1000, 700});
    canvas.show();
    QApplication::setActiveWindow(&canvas);
    board.setViewport(CanvasViewport({0, 0}, 1));
    QCoreApplication::processEvents();
    // A press right after the viewport moved is refused.
    QThread::msleep(450);
    QCoreApplication::processEvents();
    auto* pins = static_cast<AskPinsLayer*>(canvas.layer(BoardCanvasView::Slot::askPins));
    ASSERT_TRUE(pins);
    ASSERT_TRUE(waitFor([&] { return pins->commentSpots().size() == 1; }));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, pins->commentSpots().first().rect.center());
    ASSERT_TRUE(waitFor([&] { return pins->popover() && pins->popover()->view(); }));
    AskViewWidget* asking = pins->popover()->view();
    QTest::keyClick(asking, Qt::Key_Down);
    QTest::keyClick(asking, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return asked() && asked()->props.value(QStringLiteral("answer")); }));
    EXPECT_EQ(asked()->props.value(QStringLiteral("answer"))->string(), QStringLiteral("赤"));
    // What the agent's prompt holds: the answer in the board's words, where it was asked after it.
    const QString typed = QStringLiteral("stand-in line: 問い「どちらの色」への答え：赤（");
    ASSERT_TRUE(waitFor([&] { return screenText(surface).contains(typed); }, 10000)) << screenText(surface).toStdString();
    // It waits on the agent's line: no Return went with it.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screenText(surface).contains(QStringLiteral("stand-in got:"))) << screenText(surface).toStdString();

    // Taken back before it was sent, it is gone from the line, and the question waits again.
    AskViewHost::of(board).press(id).retract();
    ASSERT_TRUE(waitFor([&] { return screenText(surface).contains(QStringLiteral("stand-in line: |")); }, 10000))
        << screenText(surface).toStdString();
    EXPECT_TRUE(asked() && Asks::status(asked()->props) == Asks::Status::waiting);
    EXPECT_FALSE(screenText(surface).contains(QStringLiteral("stand-in got:")));
}

} // namespace ask_terminal_peer_tests
