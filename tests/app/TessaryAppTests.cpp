// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/AppLinks.h"
#include "app/AppMenuBar.h"
#include "app/LaunchChannel.h"
#include "app/TessaryApp.h"
#include "app/harness/DebugSnapshot.h"
#include "app/harness/WidgetHarnessHost.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelPlacement.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "services/images/BoardImageCache.h"
#include "services/platform/AppRelauncher.h"
#include "services/platform/StartupWork.h"
#include "services/platform/TraceLog.h"
#include "services/project/DroppedItem.h"
#include "ui/design/Appearance.h"
#include "ui/design/Environment.h"
#include "ui/design/NoticeBand.h"
#include "ui/home/HomeWindow.h"
#include "ui/project/ProjectWindow.h"
#include "ui/project/ProjectWindowView.h"
#include "ui/project/WindowChrome.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QDesktopServices>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTextBrowser>

#include <csignal>
#include <memory>
#include <optional>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tessary_app_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Runs TessaryApp inside the test process and checks what a person or a script would meet: windows
// opened by id or by project, launch arguments, requests handed over by a later start, relaunching
// and quitting. A test builds the app from an argument list, acts through openWindow(), launch()
// or handle(), then reads the windows and models back. Much of the state is process-wide, such as
// the StartupWork hold, the traced names, the https handler and ProjectLocalStore's root override,
// so tests reset it or restore it through scope guards. Activation, loading and deletion finish
// later, so they are waited for or flushed before anything is checked.
class TessaryAppTest : public ProjectFixture {
protected:
    // Both options are off here; the SIGTERM test is the one that passes {false, true} instead.
    static constexpr TessaryApp::Options quiet{false, false};
};

} // namespace

// Settings and report are single windows, so a second request returns the same pointer, while
// "home" makes another window. An id that names no window gives null.
TEST_F(TessaryAppTest, WindowsOpenByIdAtTheirSizesAndTheOpenOneComesForward)
{
    TessaryApp app({"wexly"}, quiet);
    // Qt would by default end the event loop with the last window, which would leave no chance to
    // bring the home window back.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    QWidget* home = app.openWindow(QStringLiteral("home"));
    EXPECT_EQ(home->size(), QSize(880, 560));
    EXPECT_EQ(home->minimumSize(), QSize(720, 480));
    EXPECT_NE(app.openWindow(QStringLiteral("home")), home) << "the home window group holds more than one";

    QWidget* settings = app.openWindow(QStringLiteral("settings"));
    EXPECT_EQ(settings->size(), QSize(900, 620));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("設定"));
    EXPECT_EQ(app.openWindow(QStringLiteral("settings")), settings);
    QWidget* report = app.openWindow(QStringLiteral("report"));
    EXPECT_EQ(report->windowTitle(), QStringLiteral("お問い合わせ"));
    EXPECT_EQ(app.openWindow(QStringLiteral("report")), report);
    EXPECT_EQ(app.openWindow(QStringLiteral("nothing")), nullptr);

    ProjectWindow* window = app.openWindow(project);
    // 1440 × 900 where the screen has room for it, shrunk to the free area where not.
    const QSize room = window->screen()->availableGeometry().size();
    // The free area caps the size and the minimum wins over both. With 1280 × 720 free the window
    // is 1280 × 720; with 800 × 500 free it is 960 × 600, larger than the area.
    EXPECT_EQ(window->size(), QSize(std::max(960, std::min(1440, room.width())), std::max(600, std::min(900, room.height()))));
    EXPECT_EQ(window->minimumSize(), QSize(960, 600));
    EXPECT_EQ(app.openWindow(project), window);
    // The second openWindow(project) must not have added an entry to the list.
    EXPECT_EQ(app.projectWindows(), QList<ProjectWindow*>{window});
    EXPECT_EQ(window->boardArea()->parts().releaseNotes(), AppLinks::releaseNotes())
        << "the update band links the site's release notes";

    // Every window has its menu bar; closing the last window does not quit.
    for (QWidget* w : {home, settings, report, static_cast<QWidget*>(window)})
        EXPECT_TRUE(AppMenuBar::of(w));
    settings->close();
    // A deferred delete waits for the event loop to come round, and none runs here. Sending those
    // events by hand destroys the closed window now, so the next request can't be answered with
    // the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only visibility is checked, not a pointer different from the first: a new window may be
    // given the freed address.
    QWidget* again = app.openWindow(QStringLiteral("settings"));
    EXPECT_TRUE(again->isVisible());
}

// The help menu's entries of a project window reach the application: the site's pages go to
// the browser, and the report window is made holding the topic chosen before it opened; the
// main menu's report entries choose theirs the same way.
TEST_F(TessaryAppTest, HelpEntriesOpenTheSiteAndTheReportWindowOnItsTopic)
{
    TessaryApp app({"wexly"}, quiet);
    ProjectWindow* window = app.openWindow(project);
    ProjectWindowParts& parts = window->boardArea()->parts();
    // The browser's stand-in: a text browser takes every https address handed to the desktop.
    QTextBrowser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "setSource");
    // The handler belongs to the whole process. This guard is declared after the browser, so it
    // runs first on the way out and no handler is left pointing at a destroyed object.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    // The window's parts pass on a path within the site; what reaches the browser must equal the
    // full address from AppLinks.
    parts.openSite(QStringLiteral("/docs/changelog/"));
    EXPECT_EQ(browser.source(), AppLinks::changelog());
    parts.openSite(QStringLiteral("/docs/"));
    EXPECT_EQ(browser.source(), AppLinks::docs());

    // The topic has to be set before the window opens, because the window takes it when it is
    // made. The openWindow() call on the app then returns the window already open, so its property
    // can be read.
    parts.setReportTopic(QStringLiteral("question"));
    parts.openWindow(QStringLiteral("report"));
    QWidget* report = app.openWindow(QStringLiteral("report"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->property("openingTopic").toString(), QStringLiteral("question"));
    report->close();
    // The report window is really destroyed between topics. Were it still open, the next request
    // would return it with its earlier topic.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const struct {
        const char* label;
        const char* topic;
    } entries[] = {{"不具合を報告…", "bug"}, {"お問い合わせ…", "question"}};
    for (const auto& entry : entries) {
        // The entries are found by their visible label and run with the app's own command context,
        // as a click in the main menu would run them.
        for (const CommandMenu& menu : AppCommands::menus())
            for (const CommandItem& item : menu.items)
                if (item.label == QString::fromUtf8(entry.label))
                    item.action(app.commandContext());
        QWidget* made = app.openWindow(QStringLiteral("report"));
        ASSERT_TRUE(made) << entry.label;
        EXPECT_EQ(made->property("openingTopic").toString(), QString::fromUtf8(entry.topic)) << entry.label;
        made->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The active window decides both projectModel() and the window of the command context; having a
// project window open is not enough.
TEST_F(TessaryAppTest, FocusedProjectAndGlassStyle)
{
    TessaryApp app({"wexly"}, quiet);
    QWidget* home = app.openWindow(QStringLiteral("home"));
    ProjectWindow* window = app.openWindow(project);
    window->activateWindow();
    // Activation is granted by the window system some time after the request, so the checks below
    // would read the earlier state without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(app.projectModel(), &window->model());
    EXPECT_EQ(app.commandContext().window, window);
    home->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(home));
    // The project window is still open here, but with the home window in front no project is
    // current.
    EXPECT_EQ(app.projectModel(), nullptr);
    EXPECT_EQ(app.commandContext().window, home);

    // The panel look follows the setting in project windows only.
    app.settings().setGlassStyle(GlassStyle::solid);
    // The setting reaches the open window within the setter call: no events are processed in
    // between.
    EXPECT_EQ(glassStyle(window), GlassStyle::solid);
    EXPECT_EQ(glassStyle(home), GlassStyle::regular);
    app.settings().setGlassStyle(GlassStyle::regular);
    EXPECT_EQ(glassStyle(window), GlassStyle::regular);
}

// A relaunch for a new language comes back to the project window it was asked from (the
// settings window in front of it), not to the home window; a scripted run keeps its options.
TEST_F(TessaryAppTest, ARelaunchComesBackToTheFrontmostProject)
{
    {
        TessaryApp app({"wexly"}, quiet);
        QWidget* home = app.openWindow(QStringLiteral("home"));
        home->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(home));
        // With no project window open there is nothing to come back to, so the relaunch gets no
        // arguments.
        EXPECT_EQ(AppRelauncher::relaunchArguments(), QStringList());
        ProjectWindow* window = app.openWindow(project);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* settings = app.openWindow(QStringLiteral("settings"));
        settings->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
        // The settings window is active, yet the project window behind it still decides the
        // arguments.
        EXPECT_EQ(AppRelauncher::relaunchArguments(), (QStringList{"--project", root}));
        window->close();
        // The app drops a closed project window from its list some time after close(), and the
        // arguments follow that list, so the wait comes first.
        ASSERT_TRUE(waitFor([&] { return app.projectWindows().isEmpty(); }));
        EXPECT_EQ(AppRelauncher::relaunchArguments(), QStringList());
    }
    // relaunchArguments() takes no app, so the block above ends the first app before this one is
    // made. "--project" and "--script" are carried over with their values, while "--demo-seed" is
    // dropped.
    TessaryApp scripted({"wexly", "--project", root, "--script", "watchWindows", "--demo-seed"}, quiet);
    EXPECT_EQ(AppRelauncher::relaunchArguments(), (QStringList{"--project", root, "--script", "watchWindows"}));
}

// Only the exact argument "--fresh-layout" counts, whether it comes first or after "--project" and
// its value. A value joined with "=", a single dash or an extra letter leaves the folders alone.
TEST_F(TessaryAppTest, FreshLayoutClearsItsFoldersWithoutFollowingLinks)
{
    app_test::AppFolders folders;
    // The folders to be cleared are looked up under this variable, so the test points it at a
    // directory of its own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folders.runtime));
    QTemporaryDir outside;
    const QString kept = outside.filePath("kept");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(kept).open(QIODevice::WriteOnly);

    struct Case {
        QStringList arguments;
        bool fresh;
    };
    const Case cases[] = {
        {{"wexly", "--fresh-layout"}, true},
        {{"wexly", "--project", "/p", "--fresh-layout"}, true},
        {{"wexly", "--fresh-layout=1"}, false},
        {{"wexly", "-fresh-layout"}, false},
        {{"wexly", "--fresh-layouts"}, false},
    };
    for (const Case& c : cases) {
        // The override outlives the app that set it. Without this reset the cases that are not
        // fresh would still see the one left by a fresh case.
        ProjectLocalStore::setRootOverride(std::nullopt);
        QDir(folders.runtime).mkpath("tsry-dev-local/old");
        // On a link, remove() takes away the link itself and not its target. It has to go first
        // because link() fails when the name already exists, as it does after a case that kept it.
        QFile::remove(folders.runtime + "/tsry-dev-backups");
        QFile::link(outside.path(), folders.runtime + "/tsry-dev-backups");
        {
            // Making the app is enough to clear the folders; launch() is not called.
            TessaryApp app(c.arguments, quiet);
        }
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(QFileInfo::exists(folders.runtime + "/tsry-dev-local/old"), !c.fresh) << name;
        // A fresh run removes the link as an entry of the runtime folder; the file it leads to
        // must survive, which the next check covers.
        EXPECT_EQ(QFileInfo(folders.runtime + "/tsry-dev-backups").isSymLink(), !c.fresh) << name;
        EXPECT_TRUE(QFileInfo::exists(kept)) << "nothing behind a link is removed: " << name;
        EXPECT_EQ(ProjectLocalStore::rootOverride(),
                  c.fresh ? std::optional<QString>(folders.runtime + "/tsry-dev-local") : std::nullopt)
            << name;
    }
}

TEST_F(TessaryAppTest, RenderSwitchPinsPdfTiers)
{
    {
        // The value of "--off" is a comma-separated list, so "pdfTiers" must be found behind
        // "grid". With it, a request for 4000 gets tier 1024.
        TessaryApp app({"wexly", "--off", "grid,pdfTiers"}, quiet);
        EXPECT_EQ(BoardImageCache::tier("/p/a.pdf", 4000), 1024);
    }
    // tier() is static and reads a switch the app sets, so this second app, which does not name
    // "pdfTiers", must also undo what the first one left. The same 4000 now gets 4096.
    TessaryApp app({"wexly", "--off", "grid"}, quiet);
    EXPECT_EQ(BoardImageCache::tier("/p/a.pdf", 4000), 4096);
}

// Case is ignored, as "DarkAqua" and "Aqua" show, but the whole name must match: "dark" alone and
// the prefixed name give no answer.
TEST(AppDelegate, AppearanceOption)
{
    struct Case {
        const char* name;
        // Three outcomes: true and false force a look, and an empty value forces neither.
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"aqua", false},
        {"darkAqua", true},
        {"vibrantDark", true},
        {"DarkAqua", true},
        {"Aqua", false},
        {"dark", std::nullopt}, // not a platform name: the system's
        {"", std::nullopt},
        {"NSAppearanceNameAqua", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppDelegate::requestedDark(QString::fromUtf8(c.name)), c.dark) << c.name;
}

// The home window is presented at every launch; as it appears it takes "--project" once.
TEST_F(TessaryAppTest, LaunchAppliesTheAppearanceAndRoutesTheFirstWindow)
{
    // Hidden home windows are left out, since a closed window can stay among the top-level widgets
    // until its deferred delete has run.
    const auto homes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && qobject_cast<HomeWindow*>(w) ? 1 : 0;
        return n;
    };
    {
        TessaryApp app({"wexly", "--appearance", "aqua", "--project"}, quiet);
        ASSERT_TRUE(app.launch());
        EXPECT_FALSE(Appearance::applicationIsDark());
        EXPECT_TRUE(app.projectWindows().isEmpty()) << "no value after --project: nothing to open";
        EXPECT_EQ(homes(), 1);
    }
    {
        // The path is tidied before it becomes the project's root: "/tmp/p/sub/.." must come out
        // as "/tmp/p", or the same folder could count as two projects.
        TessaryApp app({"wexly", "--appearance", "darkAqua", "--project", root + "/sub/.."}, quiet);
        ASSERT_TRUE(app.launch());
        EXPECT_TRUE(Appearance::applicationIsDark()) << "dark whatever is stored";
        EXPECT_EQ(homes(), 1);
        ASSERT_EQ(app.projectWindows().size(), 1);
        EXPECT_EQ(app.projectWindows().first()->model().project().rootURL, root);
        // Later windows do not take the request again.
        app.openWindow(QStringLiteral("home"));
        // Showing the window a second time must not be mistaken for the first appearance that
        // takes the request.
        app.projectWindows().first()->hide();
        app.projectWindows().first()->show();
        EXPECT_EQ(app.projectWindows().size(), 1);
    }
}

// With a folder on the command line its window is the first on screen and takes "--project";
// the home window follows the first frame, unless the scripted run has closed the launch's
// other windows by then.
TEST_F(TessaryAppTest, ALaunchWithAProjectShowsItsWindowFirstAndTheHomeWindowAfterTheFirstFrame)
{
    const auto homes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && qobject_cast<HomeWindow*>(w) ? 1 : 0;
        return n;
    };
    // Both the hold and the flag for a finished scripted run outlive the test. The guard resets
    // them even when an ASSERT returns early, so later tests do not find their start-up work held
    // back.
    const auto released = qScopeGuard([] {
        StartupWork::release();
        DebugSnapshot::resetScriptedRanForTesting();
    });
    const QStringList arguments{"wexly", "--project", root};
    {
        // The hold is set before the app exists, so the home window is queued with the other
        // start-up work. The release() below then plays the part of the first frame.
        StartupWork::hold();
        TessaryApp app(arguments, quiet);
        ASSERT_TRUE(app.launch());
        ASSERT_EQ(app.projectWindows().size(), 1);
        EXPECT_EQ(app.projectWindows().first()->model().project().rootURL, root);
        EXPECT_EQ(homes(), 0) << "the home window waits for the first frame";
        // The person is typing into the project's window when the home window comes.
        ProjectWindow* window = app.projectWindows().first();
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
        // release() runs the queued work before it returns, which is why the home window can be
        // counted on the very next line.
        StartupWork::release();
        EXPECT_EQ(homes(), 1);
        EXPECT_EQ(app.projectWindows().size(), 1) << "the request is taken once";
        // Lets a change of activation caused by the new home window arrive; checked earlier, the
        // project window would look active in any case.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), window) << "the home window came in front of the keyboard's window";
    }
    {
        // Cleared so that the wait for scriptedRan() below can't be satisfied by an earlier run.
        DebugSnapshot::resetScriptedRanForTesting();
        StartupWork::hold();
        WidgetHarnessHost host;
        TessaryApp app(arguments, quiet);
        // The hook refers to the host and the arguments, and both are declared before the app so
        // that they outlive it.
        app.runScriptedActions = [&](ProjectWindow& window) {
            DebugSnapshot::runScriptedActions(window.model(), host, arguments);
        };
        ASSERT_TRUE(app.launch());
        // The scripted run must finish before release(), since the order is the point: the home
        // window is still queued when the run closes the launch's other windows, and must not turn
        // up afterwards.
        ASSERT_TRUE(waitFor([] { return DebugSnapshot::scriptedRan(); }));
        StartupWork::release();
        QCoreApplication::processEvents();
        EXPECT_EQ(homes(), 0) << "the scripted run closed the other windows before it";
        EXPECT_EQ(app.projectWindows().size(), 1);
    }
}

// What the home window's buttons ask for reaches the shell.
TEST_F(TessaryAppTest, HomeWindowOpensProjectsAndSettings)
{
    TessaryApp app({"wexly"}, quiet);
    auto* home = qobject_cast<HomeWindow*>(app.openWindow(QStringLiteral("home")));
    ASSERT_TRUE(home);
    EXPECT_TRUE(AppMenuBar::of(home)) << "the menu bar sits in the home content's layout";
    EXPECT_EQ(home->size(), HomeWindow::defaultSize);
    home->open(root);
    ASSERT_EQ(app.projectWindows().size(), 1);
    EXPECT_EQ(app.projectWindows().first()->model().project().rootURL, QFileInfo(root).absoluteFilePath());
    home->open(root);
    EXPECT_EQ(app.projectWindows().size(), 1) << "the open one comes forward";
    // Emitting the signal stands for pressing the button.
    emit home->settingsRequested();
    bool settingsOpen = false;
    // The settings window is searched for by object name. Asking openWindow("settings") would open
    // it and so prove nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        settingsOpen = settingsOpen || (w->isVisible() && w->objectName() == "settingsWindow");
    EXPECT_TRUE(settingsOpen);
}

// Project models hold the settings of the app that made them: none outlives that app.
TEST_F(TessaryAppTest, ProjectModelsGoWithTheAppWhoseSettingsTheyHold)
{
    {
        TessaryApp first({"wexly"}, quiet);
        first.openWindow(project);
        // The registry is shared by the whole process, so a model left in it would be handed to
        // the next app along with a reference to settings that no longer exist.
        ASSERT_EQ(ProjectRegistry::shared().allModels().size(), 1);
    }
    EXPECT_TRUE(ProjectRegistry::shared().allModels().isEmpty());
    TessaryApp second({"wexly"}, quiet);
    ProjectWindow* window = second.openWindow(project);
    // Addresses are compared: the model must refer to this app's settings object, not to one with
    // equal values.
    EXPECT_EQ(&window->model().settings(), &second.settings());
    ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
}

// A later start's "show" raises a window, or opens the home window when none is open.
TEST_F(TessaryAppTest, HandedOverRequests)
{
    TessaryApp app({"wexly"}, quiet);
    QList<QUrl> signIns;
    app.delegate().receiveAuthCallback = [&](const QUrl& url) { signIns.append(url); };
    app.handle(LaunchRequest{});
    // Counts the visible windows that carry a menu bar, which leaves out other top-level widgets
    // such as menus.
    const auto visible = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && AppMenuBar::of(w) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(visible(), 1);
    app.handle(LaunchRequest{});
    EXPECT_EQ(visible(), 1) << "an open window comes forward instead";

    // Only the exact host "auth" goes to the sign-in. "authx" and "auth.example" begin with the
    // same letters and must not pass, so a comparison by prefix would fail here.
    for (const char* url : {"wexly://auth?code=1", "wexly://board/x", "wexly://authx", "wexly://auth.example"})
        app.handle(LaunchRequest{QUrl(QString::fromUtf8(url))});
    EXPECT_EQ(signIns, QList<QUrl>{QUrl("wexly://auth?code=1")});
}

// With "url" traced, the links a later start hands over, where each goes and the pages opened
// in the browser write their lines; the lines name scheme and host only.
TEST_F(TessaryAppTest, TheURLTraceFollowsLinksAndOpenedPages)
{
    const QSet<QString> before = TraceLog::traced();
    const auto restore = qScopeGuard([&] { TraceLog::setTracedForTesting(before); });
    TraceLog::setTracedForTesting({QStringLiteral("url")});
    const std::optional<QString> log = TraceLog::logPath();
    ASSERT_TRUE(log.has_value());
    // The log may already hold lines from before. Its present size is kept, and written() reads
    // from that offset on.
    const qint64 start = QFileInfo(*log).size();
    const auto written = [&] {
        QFile file(*log);
        QStringList lines;
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        file.seek(start);
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
            lines.append(line.section(u' ', 1)); // after the time of day
        return lines;
    };

    TessaryApp app({"wexly"}, quiet);
    QList<QUrl> signIns;
    app.delegate().receiveAuthCallback = [&](const QUrl& url) { signIns.append(url); };
    app.handle(LaunchRequest{QUrl(QStringLiteral("wexly://auth?code=hidden"))});
    app.handle(LaunchRequest{QUrl(QStringLiteral("wexly://board/x"))});
    QTextBrowser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "setSource");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    EXPECT_TRUE(AppLinks::open(AppLinks::docs()));
    EXPECT_EQ(signIns.size(), 1);
    // Each handed-over link writes three lines (received, seen, where it goes) and the page writes
    // one, seven in all. The whole list is compared, so a query such as "code=hidden" or a page's
    // path appearing in the log would fail the test.
    EXPECT_EQ(written(), (QStringList{
                             "[trace:url] handed over by a later start: wexly://auth",
                             "[trace:url] wexly://auth",
                             "[trace:url] wexly://auth goes to the sign-in",
                             "[trace:url] handed over by a later start: wexly://board",
                             "[trace:url] wexly://board",
                             "[trace:url] wexly://board has no handler",
                             "[trace:url] page opened: https://wexly.io",
                         }));

    // Switched off, nothing more is written.
    TraceLog::setTracedForTesting({QStringLiteral("lsp")});
    // Counted after the switch to another name, so the link handled next must leave the number
    // unchanged.
    const qsizetype lines = written().size();
    app.handle(LaunchRequest{QUrl(QStringLiteral("wexly://auth?code=2"))});
    EXPECT_EQ(written().size(), lines);
}

// A later start's folder opens its project window, or brings the open one forward.
TEST_F(TessaryAppTest, AHandedOverFolderOpensItsProject)
{
    TessaryApp app({"wexly"}, quiet);
    // The request carries no link, only a folder, and its window is open by the time handle()
    // returns.
    app.handle(LaunchRequest{std::nullopt, root});
    ASSERT_EQ(app.projectWindows().size(), 1);
    EXPECT_EQ(app.projectWindows().first()->model().project().rootURL, root);
    app.handle(LaunchRequest{std::nullopt, root});
    EXPECT_EQ(app.projectWindows().size(), 1);
}

// The last window closing, whichever it is, brings the home window back; one closing while
// another stays does not.
TEST_F(TessaryAppTest, TheLastWindowClosingShowsTheHomeWindow)
{
    TessaryApp app({"wexly"}, quiet);
    const auto homes = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && qobject_cast<HomeWindow*>(w) ? 1 : 0;
        return n;
    };
    // Closed windows are destroyed first, as processEvents() does not run deferred deletes here;
    // after that, whatever the closing queued gets its turn.
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    QWidget* home = app.openWindow(QStringLiteral("home"));
    ProjectWindow* window = app.openWindow(project);
    home->close();
    settle();
    EXPECT_EQ(homes(), 0) << "the project window is still open";
    window->close();
    settle();
    EXPECT_EQ(homes(), 1);
    // topLevelWidgets() returns a copy of the list, so closing windows and having a new home
    // window appear does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HomeWindow*>(w) && w->isVisible())
            w->close();
    settle();
    EXPECT_EQ(homes(), 1) << "closing the home window itself";
}

// SIGTERM 0.2 s after a board edit: the quit path writes the edit and the loop ends with 0.
TEST_F(TessaryAppTest, SigtermFlushesAndExitsWithZero)
{
    // The second option is on here, unlike in quiet, and the signal below has to reach the quit
    // path.
    TessaryApp app({"wexly"}, {false, true});
    ASSERT_TRUE(app.launch());
    ProjectWindow* window = app.openWindow(project);
    ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
    BoardModel& board = *window->model().boards().boardModel();
    const QUuid boardID = board.board().id;
    const QUuid note = *addNode(board, NodeKind::note, {}, Rect(0, 0, 100, 80), false);

    // Raised from a timer so that the signal arrives while exec() is running.
    QTimer::singleShot(200, [] { ::raise(SIGTERM); });
    // If the quit never comes, the loop ends with 99 instead of hanging, and the check for 0
    // fails.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    // The board is read back from its file, so an edit held only by the model would not pass.
    const std::optional<Board> onDisk = fileBoard(boardID);
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->nodes.size(), 1);
    EXPECT_EQ(onDisk->nodes.first().id, note);
}

// Ctrl+Q from any window of ours takes the same quit path.
TEST_F(TessaryAppTest, TheQuitKeyEndsTheLoopWithZero)
{
    TessaryApp app({"wexly"}, quiet);
    ASSERT_TRUE(app.launch());
    // activeWindow() is null until the window system has activated something; in that case a home
    // window is opened to receive the key.
    QWidget* home = QApplication::topLevelWidgets().isEmpty() ? nullptr : QApplication::activeWindow();
    if (!home)
        home = app.openWindow(QStringLiteral("home"));
    home->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(home));
    // The key is sent once the loop runs. Qt ignores an exit requested before exec(), so an
    // earlier key press would be lost.
    QTimer::singleShot(0, [home] { QTest::keyClick(home, Qt::Key_Q, Qt::ControlModifier); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
}

// A quit while files are copied into the tree asks first: the copy would be given up.
TEST_F(TessaryAppTest, QuittingDuringACopyIntoTheTreeAsksFirst)
{
    TessaryApp app({"wexly"}, quiet);
    ASSERT_TRUE(app.launch());
    ProjectWindow* window = app.openWindow(project);
    ASSERT_TRUE(waitFor([&] { return window->model().boards().loadState() == ProjectBoards::LoadState::loaded; }));
    FileTreeModel& tree = window->model().fileTree();
    QTemporaryDir outside;
    // Two files of 1 << 20 bytes, 1 MiB each, one for each answer. Each QFile closes at the end of
    // its turn, so the contents are on disk before a copy starts.
    for (const char* name : {"/a.bin", "/b.bin"}) {
        QFile source(outside.path() + QString::fromLatin1(name));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(QByteArray(1 << 20, 'x'));
    }

    // The copy counts as running until its report reaches the main thread.
    ASSERT_TRUE(tree.receiveDropped({DroppedItem::fromFile(outside.path() + QStringLiteral("/a.bin"))}, root));
    ASSERT_TRUE(tree.isCopying());
    // Must be called before the quit is requested. The question blocks its caller in a loop of its
    // own, and the timer set here fires inside that loop and presses the button.
    const auto answer = [&](const QString& text) {
        QTimer::singleShot(0, [text] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || box->objectName() != QStringLiteral("quitDuringCopyAlert"))
                    continue;
                EXPECT_EQ(box->text(), QStringLiteral("ファイルをコピーしています"));
                // Returning after the click skips the failure below, which is reached only when no
                // alert has a button with this text.
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == text)
                        return button->click();
            }
            ADD_FAILURE() << "no question with " << text.toStdString();
        });
    };
    answer(QStringLiteral("キャンセル"));
    // The cancel answer refuses the quit and leaves the copy running, so the file still arrives in
    // the tree.
    EXPECT_EQ(app.delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::cancel);
    ASSERT_TRUE(waitFor([&] { return !tree.isCopying(); }));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/a.bin"))) << "the copy went on";
    ASSERT_TRUE(tree.receiveDropped({DroppedItem::fromFile(outside.path() + QStringLiteral("/b.bin"))}, root));
    answer(QStringLiteral("終了"));
    EXPECT_EQ(app.delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::now);
    // The last request must find no copy running. No answer is prepared for it, so a question
    // would block the test.
    ASSERT_TRUE(waitFor([&] { return !tree.isCopying(); }));
    EXPECT_EQ(app.delegate().applicationShouldTerminate(), AppDelegate::TerminateReply::now) << "nothing to ask";
}

// Warm-ups held at the start go once the window has painted what its first load brought.
TEST_F(TessaryAppTest, HeldStartUpWorkWaitsForThePaintAfterTheFirstLoad)
{
    // A board that takes a while to read: the window paints before it is loaded.
    Board big;
    big.id = QUuid::createUuid();
    big.name = QStringLiteral("大きい");
    for (int i = 0; i < 20000; ++i) {
        BoardNode note;
        note.id = QUuid::createUuid();
        note.kind = NodeKind::note;
        // Notes lie in 100 columns and 200 rows. Number 250 is in column 50 and row 2 (integer
        // division), at x = 7500 and y = 240. The steps of 150 and 120 exceed the size of 120 ×
        // 96, so none overlap.
        note.frame = {double(i % 100) * 150, double(i / 100) * 120, 120, 96};
        note.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("付箋 %1").arg(i)));
        big.nodes.append(note);
    }
    writeOutside(big);

    // The limit is 60 seconds, set before the app is made so that the window opens with the hold
    // already in place.
    StartupWork::hold(60'000);
    TessaryApp app({"wexly"}, quiet);
    ProjectWindow* window = app.openWindow(project);
    // Stays empty until the held work runs, so one variable tells both whether it ran and how far
    // the load had come by then.
    std::optional<ProjectBoards::LoadState> stateWhenRun;
    // Whatever fails below, later tests run their work at once again; released while the
    // window and the state the held work writes still stand.
    const std::shared_ptr<void> released(nullptr, [](void*) { StartupWork::release(); });
    StartupWork::later([&] { stateWhenRun = window->model().boards().loadState(); });
    EXPECT_FALSE(stateWhenRun) << "held while the window opens";
    // A busy machine reads the board for many seconds; the hold's own limit is twice as long.
    ASSERT_TRUE(waitFor([&] { return stateWhenRun.has_value(); }, 30'000)) << "never released by a paint";
    // A release by an earlier paint, made while the board was still being read, would have
    // recorded another state here.
    EXPECT_EQ(*stateWhenRun, ProjectBoards::LoadState::loaded);
    // The hold itself has ended, so work handed in from now on is not kept waiting.
    EXPECT_FALSE(StartupWork::held());
}

TEST_F(TessaryAppTest, ProjectWindowLoadsOnceShownAndOffersARetry)
{
    QDir().mkpath(project.tessaryURL());
    QFile manifest(project.manifestURL());
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The broken manifest is in place before the window opens, which makes the first load fail.
    manifest.write("{ not json");
    manifest.close();

    TessaryApp app({"wexly"}, quiet);
    int afterLoad = 0;
    app.runScriptedActions = [&](ProjectWindow&) { ++afterLoad; };
    ProjectWindow* window = app.openWindow(project);
    ProjectModel& model = window->model();
    ASSERT_TRUE(waitFor([&] { return model.boards().loadState() == ProjectBoards::LoadState::failed; }));
    // The hook runs once the first load has ended, even though it ended in failure.
    ASSERT_TRUE(waitFor([&] { return afterLoad == 1; }));
    NoticeBand* band = window->failureBand();
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->content().text.startsWith(QStringLiteral("読み込みに失敗しました：")));
    EXPECT_EQ(band->content().actionTitle, QStringLiteral("再試行"));

    // With the broken file gone the retry meets a project without a manifest, which loads with a
    // single board, as the list shows further down.
    ASSERT_TRUE(manifest.remove());
    // Calls the action the band's button carries. The band is gone after a load that succeeds, so
    // its pointer is not used again.
    band->content().action();
    ASSERT_TRUE(waitFor([&] { return model.boards().loadState() == ProjectBoards::LoadState::loaded; }));
    EXPECT_FALSE(window->failureBand());
    EXPECT_EQ(afterLoad, 1) << "the scripted steps run after the first load only";
    EXPECT_EQ(model.boards().list().size(), 1);
    EXPECT_EQ(model.layout().window, window->windowHandle());

    // A failed board save shows an alert over the window and keeps it running.
    emit model.boards().saveFailureAlert(QStringLiteral("「x」を保存できませんでした"), QStringLiteral("why"));
    // The alert is there as soon as the signal returns and does not block: a box run in its own
    // loop would stop the test at the emit. It is found as a child of the window.
    auto* alert = window->findChild<QMessageBox*>(QStringLiteral("saveFailureAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("「x」を保存できませんでした"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("why"));
    EXPECT_TRUE(alert->isVisible());
}

TEST(WindowChrome, ReportsTheWindowAndFullScreen)
{
    QWidget window;
    WindowChrome chrome(&window);
    QList<QWidget*> windows;
    QList<bool> fullScreen;
    chrome.onWindow = [&](QWidget* w) { windows.append(w); };
    chrome.onFullScreenChange = [&](bool on) { fullScreen.append(on); };
    window.show();
    window.hide();
    window.show();
    // Shown twice but reported once: the first show delivers the window and the starting state,
    // and showing it again adds nothing to either list.
    EXPECT_EQ(windows, QList<QWidget*>{&window});
    EXPECT_EQ(fullScreen, QList<bool>{false});
    window.showFullScreen();
    window.showNormal();
    window.showMaximized();
    // Only real changes are added: false from the first show, true on entering full screen, false
    // on leaving it. Maximizing is not full screen and adds no entry.
    EXPECT_EQ(fullScreen, (QList<bool>{false, true, false}));
}

} // namespace tessary_app_tests
