// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/AppSupport.h"
#include "services/platform/FakeClock.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/platform/Keychain.h"
#include "ui/design/NoticeBand.h"
#include "ui/project/ProjectWindowParts.h"
#include "ui/terminal/ConnectionButton.h"
#include "ui/terminal/ConnectionPopover.h"
#include "ui/terminal/TerminalHost.h"
#include "ui/terminal/TerminalPanelView.h"
#include "ui/terminal/TerminalSurface.h"
#include "ui/terminal/TerminalToggle.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_panel_view_tests {

using namespace wexly;
using namespace wexly::project_test;
using Dock = TerminalsModel::Dock;

namespace {

// Tests the terminal panel against its model, mostly by changing TerminalsModel and reading back
// panes, bands, menus and child widgets, and in the toggle and popover tests by clicking and
// watching what follows. The fixture gives them a temporary data folder and a fixed shell. Menus
// are compared through this helper as plain lists: a separator with text is a section heading and
// becomes "# text", one without becomes "---", so entries and their grouping are checked in one
// comparison.
QStringList actionTexts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out << (action->isSeparator() ? (action->text().isEmpty() ? QStringLiteral("---") : QStringLiteral("# ") + action->text())
                                      : action->text());
    return out;
}

// Replaces the data folder and SHELL for the length of one test, so that tabs do not depend on the
// settings of the machine running it.
class TerminalPanelTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        AppSupport::setOverride(home.path() + QStringLiteral("/data/Tessary"));
        // The old value is kept only if the variable exists. An empty optional tells TearDown to
        // unset SHELL, which is not the same as setting it to an empty string.
        if (qEnvironmentVariableIsSet("SHELL"))
            oldShell = qgetenv("SHELL");
        qputenv("SHELL", "/bin/sh");
    }
    void TearDown() override
    {
        if (oldShell)
            qputenv("SHELL", *oldShell);
        else
            qunsetenv("SHELL");
        // The override is dropped while the folder still exists: home is a member, so it is
        // removed only after TearDown has returned.
        AppSupport::setOverride(std::nullopt);
        ProjectFixture::TearDown();
    }
    QTemporaryDir home;
    std::optional<QByteArray> oldShell;
};

} // namespace

TEST_F(TerminalPanelTest, PanesHalveTheAreaAlongThePanelsLongSide)
{
    ProjectModel& model = make();
    TerminalsModel& t = model.terminals();
    EXPECT_EQ(TerminalPanelView::paneRects(t, Size{809, 300}).first, (Rect{0, 0, 809, 300}));
    const auto a = t.newTab();
    t.splitView();
    // The panes leave a gap of 9 between them: (809 - 9) / 2 = 400, so the second starts at 400 +
    // 9 = 409.
    auto [first, second] = TerminalPanelView::paneRects(t, Size{809, 300});
    EXPECT_EQ(first, (Rect{0, 0, 400, 300}));
    EXPECT_EQ(second, (Rect{409, 0, 400, 300}));
    t.setDock(Dock::right);
    // The dock is only a wish until it is resolved against a window size. A width of 1000 is
    // enough for the right side, where the panel is tall and the halves are stacked: (609 - 9) / 2
    // = 300.
    t.resolve(Size{1000, 800});
    std::tie(first, second) = TerminalPanelView::paneRects(t, Size{500, 609});
    EXPECT_EQ(first, (Rect{0, 0, 500, 300}));
    EXPECT_EQ(second, (Rect{0, 309, 500, 300}));
    // The split tab made current: one whole pane.
    t.setSplitID(a.id);
    t.setCurrentID(a.id);
    EXPECT_FALSE(TerminalPanelView::paneRects(t, Size{500, 609}).second);

    // A fraction marks a preset only when it is close to it: 0.34 is about 0.007 from 1/3 and
    // counts, 0.345 is about 0.012 away and does not. The indices follow the order 1/3, 1/2, 2/3.
    EXPECT_EQ(TerminalPanelView::markedPreset(0.34), std::optional(0));
    EXPECT_EQ(TerminalPanelView::markedPreset(0.345), std::nullopt);
    EXPECT_EQ(TerminalPanelView::markedPreset(2.0 / 3), std::optional(2));
}

TEST_F(TerminalPanelTest, TabsHostsAndTheEmptyState)
{
    ProjectModel& model = make();
    TerminalsModel& t = model.terminals();
    TerminalPanelView panel(model);
    panel.resize(809 + 16, 400);
    // The panel has to be shown, since Qt reports a child as not visible while its window is
    // hidden, whatever the child's own state.
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.area()->findChild<QLabel*>(QStringLiteral("terminal.empty"))->isVisible());
    EXPECT_EQ(panel.area()->findChild<QLabel*>(QStringLiteral("terminal.empty"))->text(), QStringLiteral("ターミナルがありません"));

    const auto a = t.newTab();
    const auto b = t.newTab();
    ASSERT_TRUE(panel.host(a.id) && panel.host(b.id));
    // Each tab has its host from the start, but only the current tab's is shown, and a new tab
    // becomes current.
    EXPECT_FALSE(panel.host(a.id)->isVisible());
    EXPECT_TRUE(panel.host(b.id)->isVisible());
    EXPECT_EQ(panel.tabStrip()->findChildren<QWidget*>(QStringLiteral("terminal.tab")).size(), 2);
    // Switching keeps both hosts (and their shells) alive.
    TerminalHost* hostA = panel.host(a.id);
    t.select(a.id);
    // The same pointer as before proves that the host was hidden and shown again, not rebuilt.
    EXPECT_EQ(panel.host(a.id), hostA);
    EXPECT_TRUE(hostA->isVisible());
    EXPECT_FALSE(panel.host(b.id)->isVisible());
    // Split: both shown side by side with the divider between them.
    t.splitView();
    EXPECT_TRUE(panel.host(a.id)->isVisible() && panel.host(b.id)->isVisible());
    const QWidget* divider = panel.area()->findChild<QWidget*>(QStringLiteral("terminal.divider"));
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->isVisible());
    EXPECT_EQ(divider->width(), 1);
    // A finished tab shows the check mark.
    t.finished(b.id, 0);
    EXPECT_TRUE(panel.tabStrip()->findChild<QLabel*>(QStringLiteral("checkmark.circle")));
    // Closing removes the host.
    t.close(b.id);
    EXPECT_FALSE(panel.host(b.id));
    // The divider is hidden and not deleted when the split ends, so the pointer found earlier can
    // still be read.
    EXPECT_FALSE(divider->isVisible());
}

TEST_F(TerminalPanelTest, BandsForTheNoticeAndAnUnconnectedAgent)
{
    FakeClock clock;
    // Timers run on the fake clock within this scope, so the test moves time itself instead of
    // waiting.
    const SharedClockScope scope(clock);
    ProjectModel& model = make();
    TerminalsModel& t = model.terminals();
    TerminalPanelView panel(model);
    EXPECT_FALSE(panel.noticeBand());
    t.setNotice(QStringLiteral("先にターミナルを開いてください"));
    ASSERT_TRUE(panel.noticeBand());
    EXPECT_EQ(panel.noticeBand()->content().text, QStringLiteral("先にターミナルを開いてください"));
    panel.noticeBand()->content().dismiss();
    // Events run before the check, so the band may be removed after its own callback has returned.
    QCoreApplication::processEvents();
    EXPECT_FALSE(t.notice());
    EXPECT_FALSE(panel.noticeBand());

    const auto tab = t.newTab();
    // Answers with Claude Code for whatever shell it is asked about, so the process number
    // registered below need not belong to a real process.
    t.setAgentQuery([](qint32, const QString&) {
        return std::optional(TerminalsModel::FoundAgent{ExternalAgent::claudeCode, false, 42});
    });
    t.registerShell(tab.id, 4242);
    clock.advance(2000);
    ASSERT_TRUE(panel.agentBand());
    EXPECT_EQ(panel.agentBand()->objectName(), QStringLiteral("terminal.band.unconnected"));
    EXPECT_EQ(panel.agentBand()->content().text,
              QStringLiteral("Claude Code はボードに接続されていません（別名で起動したときなど）"));
    EXPECT_EQ(panel.agentBand()->content().actionTitle, std::optional(QStringLiteral("接続して再開")));
    panel.agentBand()->content().action();
    QCoreApplication::processEvents();
    // The action clears the band in the view and in the model; a band gone from only one of them
    // would come back or linger.
    EXPECT_FALSE(panel.agentBand());
    EXPECT_FALSE(t.unconnectedAgentBand());
    t.unregisterShell(tab.id);
}

TEST_F(TerminalPanelTest, MenusFollowTheModel)
{
    ProjectModel& model = make();
    TerminalsModel& t = model.terminals();
    TerminalPanelView panel(model);
    {
        // A menu made without a parent has no owner in Qt, so the test holds it.
        std::unique_ptr<QMenu> menu(panel.makeNewMenu(nullptr));
        // With no tab open there is nowhere to type a command, so the section for starting an
        // agent by hand is absent.
        EXPECT_EQ(actionTexts(*menu),
                  (QStringList{QStringLiteral("# ボードに接続して開く"),
                               QStringLiteral("Claude Code\nあなたの契約で動き、このボードを操作できます"),
                               QStringLiteral("Codex\nあなたの契約で動き、このボードを操作できます"), QStringLiteral("---"),
                               QStringLiteral("新しいターミナル")}));
    }
    t.setInstalledAgents({{ExternalAgent::claudeCode, true}, {ExternalAgent::codex, false}});
    t.newTab();
    {
        std::unique_ptr<QMenu> menu(panel.makeNewMenu(nullptr));
        const QStringList texts = actionTexts(*menu);
        EXPECT_EQ(texts[2], QStringLiteral("Codex（入っていません）\nあなたの契約で動き、このボードを操作できます"));
        // The first five entries are those of the earlier menu: heading, two agents, separator and
        // new terminal. The open tab adds the rest.
        EXPECT_EQ(texts.mid(5), (QStringList{QStringLiteral("# 手で起動するとき"),
                                             QStringLiteral("Claude Code のコマンドをこのターミナルに入れる"),
                                             QStringLiteral("Codex のコマンドをこのターミナルに入れる")}));
    }
    // A side dock in a narrow window: the note, and the split along the bottom.
    t.setDock(Dock::right);
    // At 600 wide the right dock does not fit and the panel falls back to the bottom, so the split
    // offered is left and right.
    t.resolve(Size{600, 800});
    {
        std::unique_ptr<QMenu> menu(panel.makeLayoutMenu(nullptr));
        EXPECT_EQ(actionTexts(*menu),
                  (QStringList{QStringLiteral("# 置き場所"), QStringLiteral("左に置く"), QStringLiteral("下に置く"),
                               QStringLiteral("右に置く"), QStringLiteral("窓が狭いため、下に置いています"),
                               QStringLiteral("# 大きさ"), QStringLiteral("1/3"), QStringLiteral("1/2"), QStringLiteral("2/3"),
                               QStringLiteral("# 分割"), QStringLiteral("左右に分割")}));
        menu->actions().last()->trigger();
        EXPECT_TRUE(t.split());
    }
    EXPECT_EQ(TerminalPanelView::barHeight(t.placement()), 30);
    {
        // The menu is built anew because its entries are fixed when it is made; the last one now
        // offers to end the split.
        std::unique_ptr<QMenu> menu(panel.makeLayoutMenu(nullptr));
        EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("分割をやめる"));
    }
}

TEST_F(TerminalPanelTest, TheToggleOpensAndClosesThePanel)
{
    ProjectModel& model = make();
    TerminalToggle toggle(model);
    EXPECT_EQ(toggle.objectName(), QStringLiteral("terminal.toggle"));
    EXPECT_EQ(TerminalToggle::hoverName(false), QStringLiteral("ターミナルを開く（⌘J）"));
    toggle.click();
    // Opening may finish later, so it is waited for; closing below is checked at once. Opening
    // with no tabs also starts one.
    ASSERT_TRUE(waitFor([&] { return model.terminals().isOpen(); }));
    EXPECT_EQ(model.terminals().tabs().size(), 1);
    toggle.click();
    EXPECT_FALSE(model.terminals().isOpen());
}

TEST_F(TerminalPanelTest, TheConnectionPopoverOpensTheIntegrationsSettings)
{
    MemorySecretStore secrets;
    SecretStore* previous = Keychain::setStore(&secrets);
    // Known tokens are forgotten after each change of store, so none read from one store is used
    // with the other.
    MCPExternalAccess::forgetKnownTokens();
    ProjectHandle& model = loaded();
    // Records the requested page instead of opening a settings window.
    struct Parts : ProjectWindowParts {
        QStringList pages;
        void openSettingsPage(const QString& page) override { pages.append(page); }
    } parts;
    parts.attach(model);
    {
        std::unique_ptr<QWidget> made(parts.make(ProjectWindowParts::Piece::terminalPanel, nullptr));
        auto* panel = qobject_cast<TerminalPanelView*>(made.get());
        ASSERT_NE(panel, nullptr);
        panel->connectionButton()->click();
        ConnectionPopover* popover = panel->connectionButton()->popover();
        ASSERT_NE(popover, nullptr);
        auto* open = popover->findChild<QAbstractButton*>(QStringLiteral("connection.openSettings"));
        ASSERT_NE(open, nullptr);
        open->click();
        EXPECT_EQ(parts.pages, QStringList{QStringLiteral("integrations")});
        // Going to the settings also closes the popover.
        EXPECT_FALSE(panel->connectionButton()->isOpen());
    }
    Keychain::setStore(previous);
    MCPExternalAccess::forgetKnownTokens();
}

} // namespace terminal_panel_view_tests
