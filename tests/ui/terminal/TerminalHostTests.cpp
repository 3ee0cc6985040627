// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/AppSupport.h"
#include "services/terminal/TerminalScreen.h"
#include "ui/design/Appearance.h"
#include "ui/terminal/TerminalHost.h"
#include "ui/terminal/TerminalPeerFixture.h"
#include "ui/terminal/TerminalSurface.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <csignal>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_host_tests {

using namespace wexly;
using namespace wexly::project_test;
using namespace wexly::terminal_peer;

namespace {

// The tests run real shells inside a TerminalHost and check how they start, end, take their
// colours and fall back to a plain shell. A tab made by the terminals model is given to a host,
// which launches the shell; the surface carries typed text in and screen text out, and the exit
// code comes back to the tab in the model. Home and app data lie in a temporary folder, so HOME
// and SHELL are set before a host is made. Shells answer in their own time, hence the waits. The
// last test checks text functions without a shell.
class TerminalHostTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        // The app's data goes under the temporary home. The link test below relies on this path to
        // find the start-up files.
        AppSupport::setOverride(home.path() + QStringLiteral("/data/Tessary"));
    }
    void TearDown() override
    {
        // Only the override is taken back here; the folder itself lasts until the fixture is
        // destroyed, after TearDown.
        AppSupport::setOverride(std::nullopt);
        ProjectFixture::TearDown();
    }
    QTemporaryDir home;
};

} // namespace

TEST_F(TerminalHostTest, RealShellsStartInTheProjectWithTheirVariablesAndLeaveTheEndLine)
{
    // Each probe shows that the app's start-up files took effect: bash must know claude as a
    // function, and zsh must have ZDOTDIR pointing to the home folder once it takes commands.
    struct Case {
        const char* shell;
        QString probe;
        QString expected;
    } cases[] = {
        {"/bin/bash", QStringLiteral("type claude | head -n 1"), QStringLiteral("claude is a function")},
        {"/usr/bin/zsh", QStringLiteral("echo \"zdot=$ZDOTDIR\""), QStringLiteral("zdot=") + QString()},
    };
    const EnvScope homeScope("HOME", home.path().toUtf8());
    ProjectModel& model = make();
    TerminalsModel& terminals = model.terminals();
    for (Case& c : cases) {
        SCOPED_TRACE(c.shell);
        // The home path is added here, giving "zdot=" and the path. The bare "zdot=" would already
        // match the echoed command line and prove nothing.
        if (c.expected == QLatin1String("zdot="))
            c.expected += home.path();
        // Set anew for each case before its host is made, and undone at the end of the round.
        const EnvScope shell("SHELL", QByteArray(c.shell));
        const auto tab = terminals.newTab();
        TerminalHost host(tab, model);
        host.resize(640, 240);
        host.show();
        ASSERT_TRUE(waitFor([&] { return host.started(); }));
        // The tab returned by newTab() is a copy from before the start, so the state is read from
        // the model's own list, where the new tab is last.
        EXPECT_TRUE(terminals.tabs().last().started);
        EXPECT_EQ(host.launch().directory, root);
        TerminalSurface& surface = *host.surface();
        surface.send(QStringLiteral("echo \"project=$TSRY_PROJECT\"\r"));
        // The typed line also shows on the screen, but with $TSRY_PROJECT in it. Only the shell's
        // output has the project's path after "project=".
        ASSERT_TRUE(waitFor([&] { return screenText(surface).contains(QStringLiteral("project=") + root); }, 20000))
            << screenText(surface).toStdString();
        surface.send(c.probe + QLatin1Char('\r'));
        ASSERT_TRUE(waitFor([&] { return screenText(surface).contains(c.expected); }, 20000))
            << screenText(surface).toStdString();
        // The model types into the running tab; nothing submits it.
        terminals.type(QStringLiteral("exit 3"), tab.id);
        // The carriage return submits the "exit 3" typed above, which ends the shell with code 3.
        surface.send(QStringLiteral("\r"));
        ASSERT_TRUE(waitFor([&] { return terminals.tabs().last().finished; }, 20000));
        EXPECT_EQ(terminals.tabs().last().exitCode, std::optional(3));
        // The end line is waited for separately, because the tab can be marked finished before the
        // line is on the screen.
        ASSERT_TRUE(waitFor([&] {
            return screenText(surface).contains(QStringLiteral("終わりました（終了コード 3）。× で閉じられます"));
        }));
    }
}

TEST_F(TerminalHostTest, ASmallViewWaitsAndAGoneViewStopsItsShell)
{
    const EnvScope homeScope("HOME", home.path().toUtf8());
    const EnvScope shell("SHELL", QByteArray("/bin/sh"));
    ProjectModel& model = make();
    TerminalsModel& terminals = model.terminals();
    const auto tab = terminals.newTab();
    qint32 pid = 0;
    {
        TerminalHost host(tab, model);
        // A width of 120 holds the start back although the height is ample; at 121 by 41 the shell
        // starts.
        host.resize(120, 200);
        host.show();
        // Gives the host its chance to start, so that the check below means more than "not yet".
        QCoreApplication::processEvents();
        EXPECT_FALSE(host.started());
        host.resize(121, 41);
        ASSERT_TRUE(waitFor([&] { return host.started(); }));
        // Kept beyond the block for the kill() below. Signal 0 sends nothing and only asks whether
        // the process exists; an ended shell that was not yet reaped would still be found.
        pid = host.surface()->shellPid();
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(terminals.isPolling());
    }
    // The shell is gone and reaped, and the model forgot the tab's typer and shell.
    EXPECT_NE(::kill(pid, 0), 0);
    // With no typer left the text goes nowhere, so there is nothing to take back and
    // retractTyped() returns false.
    terminals.type(QStringLiteral("x"), tab.id);
    EXPECT_FALSE(terminals.retractTyped(QStringLiteral("x"), tab.id));
}

TEST_F(TerminalHostTest, ColoursFollowTheAppearanceOfTheAppAndTheWindowAsItChanges)
{
    const EnvScope homeScope("HOME", home.path().toUtf8());
    ProjectModel& model = make();
    const bool wasDark = Appearance::applicationIsDark();
    // Setting the appearance back sets the theme's palette, not the one the run had: a later
    // test's picture would show this test's scroll bars.
    const QPalette palette = QApplication::palette();
    const QColor darkBackground = QColor::fromRgbF(0.07f, 0.07f, 0.07f);
    const QColor lightBackground = QColor::fromRgbF(0.985f, 0.985f, 0.985f);

    // Set before the host is made, so the first checks cover the colours it starts with; the later
    // ones cover changes while it lives.
    Appearance::setApplicationDark(true);
    QWidget window;
    // The window owns the host and deletes it when the test ends.
    TerminalHost* host = new TerminalHost(model.terminals().newTab(), model, &window);
    TerminalSurface& surface = *host->surface();
    EXPECT_EQ(host->isDark(), std::optional(true));
    EXPECT_EQ(surface.background(), darkBackground);
    EXPECT_EQ(surface.foreground(), QColor::fromRgbF(0.9f, 0.9f, 0.9f));

    // The application's appearance, live.
    Appearance::setApplicationDark(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.background(), lightBackground);
    EXPECT_EQ(surface.foreground(), QColor::fromRgbF(0.12f, 0.12f, 0.12f));

    // A window of its own appearance, and back.
    Appearance::set(&window, true);
    // The application is light at this point, so a dark background shows that the window's own
    // appearance wins.
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.background(), darkBackground);
    Appearance::set(&window, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(surface.background(), lightBackground);
    // The order matters: setting the appearance replaces the palette, so the saved palette has to
    // come last.
    Appearance::setApplicationDark(wasDark);
    QApplication::setPalette(palette);
}

TEST_F(TerminalHostTest, APlantedLinkInTheStartUpFolderStartsThePlainShellWithANotice)
{
    const EnvScope homeScope("HOME", home.path().toUtf8());
    const EnvScope shell("SHELL", QByteArray("/bin/bash"));
    ProjectModel& model = make();
    TerminalsModel& terminals = model.terminals();
    {
        // Making this host writes the start-up files, which the removal below depends on. Neither
        // host in this test is shown: the launch and the notice are settled on construction.
        TerminalHost host(terminals.newTab(), model);
        EXPECT_EQ(terminals.notice(), std::nullopt) << "usable start-up files say nothing";
    }
    const QString folder = home.path() + QStringLiteral("/data/Tessary/shell");
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/bashrc")));
    // The link takes the place of the removed file, since a link cannot be made over an existing
    // one. Its target is never created.
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/elsewhere"), folder + QStringLiteral("/bashrc")));
    TerminalHost host(terminals.newTab(), model);
    // A plain interactive login shell, with no start-up file of the app among its arguments.
    EXPECT_EQ(host.launch().arguments, (QStringList{"-l", "-i"}));
    ASSERT_TRUE(terminals.notice());
    EXPECT_TRUE(terminals.notice()->contains(QStringLiteral("claude と codex はボードにつながりません")));
    EXPECT_TRUE(terminals.notice()->endsWith(folder + QStringLiteral("/bashrc"))) << terminals.notice()->toStdString();
}

TEST(TerminalSurfaceText, ShellQuotingOfDroppedNamesAndPaths)
{
    // Spaces, brackets, quotes, $, backticks and semicolons each get a backslash, while a leading
    // ~ and letters beyond ASCII stay as they are. Empty text stays empty.
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("/Users/a/My File (1).txt"), QStringLiteral("/Users/a/My\\ File\\ \\(1\\).txt")},
        {QStringLiteral("~/a-b_c.d:e%g+h=i,j"), QStringLiteral("~/a-b_c.d:e%g+h=i,j")},
        {QStringLiteral("資料 2.pdf"), QStringLiteral("資料\\ 2.pdf")},
        {QString(), QString()},
        {QStringLiteral("it's $HOME `id` \"q\"\n"), QStringLiteral("it\\'s\\ \\$HOME\\ \\`id\\`\\ \\\"q\\\"\\\n")},
        {QStringLiteral("ls -l a;b"), QStringLiteral("ls\\ -l\\ a\\;b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalSurface::shellEscaped(c.in), c.out) << c.in.toStdString();
    // Each path is escaped by itself and followed by a space, the last one too, so more can be
    // typed right after it.
    EXPECT_EQ(TerminalSurface::pathsText({QStringLiteral("/tmp/a b"), QStringLiteral("/tmp/c")}),
              QStringLiteral("/tmp/a\\ b /tmp/c "));
    EXPECT_EQ(TerminalSurface::pathsText({QStringLiteral("/tmp/x")}), QStringLiteral("/tmp/x "));
    // ESC and Ctrl+C are dropped, while tab and line ends stay. Without its ESC the "[201~" is
    // plain text and can no longer end a bracketed paste early.
    EXPECT_EQ(TerminalSurface::cleanedForPaste(QStringLiteral("a\x1b[201~\tb\r\nc\x03")),
              QStringLiteral("a[201~\tb\r\nc"));
    EXPECT_EQ(TerminalHost::endLine(0), QStringLiteral("終わりました（終了コード 0）。× で閉じられます"));
    // Without an exit code the bracketed part is left out; code 0 is still shown.
    EXPECT_EQ(TerminalHost::endLine(std::nullopt), QStringLiteral("終わりました。× で閉じられます"));
}

} // namespace terminal_host_tests
