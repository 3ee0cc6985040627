// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in claude on the official MCP SDK, typed into a real login shell of a tab: through
// the shell's function it reaches the board with the tab's token; run past the function it
// does not, the unconnected band shows on the next pass and reconnecting opens a new tab.
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/terminals/TerminalsModel.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/platform/AppSupport.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Keychain.h"
#include "services/terminal/TerminalScreen.h"
#include "support/BuildPaths.h"
#include "ui/design/NoticeBand.h"
#include "ui/terminal/ConnectionButton.h"
#include "ui/terminal/TerminalHost.h"
#include "ui/terminal/TerminalPanelView.h"
#include "ui/terminal/TerminalPeerFixture.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_agent_tests {

using namespace wexly;
using namespace wexly::project_test;
using namespace wexly::terminal_peer;

namespace {

const QString standIn = build::testData("/ui/terminal/peers/claude_standin.mjs");

class TerminalAgentTest : public TerminalPeerFixture {
protected:
    TerminalAgentTest() : TerminalPeerFixture(standIn) {}
};

} // namespace

TEST_F(TerminalAgentTest, aTypedStandInConnectsAndOneRunPastTheFunctionGetsTheBand)
{
    const EnvScope homeScope("HOME", home.path().toUtf8());
    const EnvScope shell("SHELL", QByteArray("/bin/bash"));
    FakeClock clock;
    const SharedClockScope scope(clock);
    ProjectModel& model = loaded();
    TerminalsModel& terminals = model.terminals();
    bool prepared = false;
    model.prepareBoardConnection([&](const std::optional<QString>& url) { prepared = url.has_value(); });
    ASSERT_TRUE(waitFor([&] { return prepared; }));

    TerminalPanelView panel(model);
    panel.resize(900, 400);
    panel.show();
    const auto typedTab = terminals.newTab();
    ASSERT_TRUE(waitFor([&] { return panel.host(typedTab.id) && panel.host(typedTab.id)->started(); }));
    TerminalSurface& typed = *panel.host(typedTab.id)->surface();
    typed.send(QStringLiteral("claude\r"));
    ASSERT_TRUE(waitFor([&] { return screenText(typed).contains(QStringLiteral("stand-in boards: ボード:")); }, 30000))
        << screenText(typed).toStdString();
    EXPECT_TRUE(screenText(typed).contains(QStringLiteral("stand-in flags: --mcp-config")));
    EXPECT_FALSE(screenText(typed).contains(QStringLiteral("stand-in error")));
    // The client came with the tab's token, so the tab's agent counts as connected at once.
    ASSERT_TRUE(waitFor([&] { return panel.connectionButton()->labelText() == QStringLiteral("接続中 1"); }));
    ASSERT_TRUE(terminals.runningAgents().contains(typedTab.id));
    EXPECT_TRUE(terminals.runningAgents().value(typedTab.id).connected);
    clock.advance(TerminalsModel::pollIntervalMs);
    EXPECT_FALSE(panel.agentBand());

    // Past the function the tool gets no board.
    const auto plainTab = terminals.newTab();
    ASSERT_TRUE(waitFor([&] { return panel.host(plainTab.id) && panel.host(plainTab.id)->started(); }));
    TerminalSurface& plain = *panel.host(plainTab.id)->surface();
    plain.send(QStringLiteral("command claude\r"));
    ASSERT_TRUE(waitFor([&] { return screenText(plain).contains(QStringLiteral("stand-in flags:")); }, 30000))
        << screenText(plain).toStdString();
    EXPECT_FALSE(panel.agentBand());
    clock.advance(TerminalsModel::pollIntervalMs);
    ASSERT_TRUE(panel.agentBand());
    EXPECT_EQ(panel.agentBand()->objectName(), QStringLiteral("terminal.band.unconnected"));
    EXPECT_EQ(panel.connectionButton()->labelText(), QStringLiteral("接続中 1"));

    const qsizetype before = terminals.tabs().size();
    panel.agentBand()->content().action();
    ASSERT_TRUE(waitFor([&] { return terminals.tabs().size() == before + 1; }));
    const TerminalsModel::Tab resumed = terminals.tabs().last();
    EXPECT_EQ(resumed.title, QStringLiteral("Claude Code"));
    ASSERT_TRUE(waitFor([&] { return panel.host(resumed.id) && panel.host(resumed.id)->started(); }));
    TerminalSurface& again = *panel.host(resumed.id)->surface();
    ASSERT_TRUE(waitFor([&] { return screenText(again).contains(QStringLiteral("stand-in boards: ボード:")); }, 30000))
        << screenText(again).toStdString();
    const QString flags = screenText(again).section(QStringLiteral("stand-in flags: "), 1).section(u'\n', 0, 0);
    EXPECT_TRUE(flags.startsWith(QStringLiteral("--mcp-config")) && flags.endsWith(QStringLiteral("--continue")))
        << flags.toStdString();
    EXPECT_FALSE(panel.agentBand());
}

} // namespace terminal_agent_tests
