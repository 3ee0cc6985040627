// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "services/project/RecentProjects.h"
#include "ui/home/FolderChooser.h"
#include "ui/home/HomeWindow.h"
#include "ui/home/LaunchRouter.h"
#include "ui/home/RecentRow.h"
#include "ui/home/StartButton.h"
#include "ui/home/WelcomeView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace home_window_tests {

using namespace wexly;

namespace {

// Answers the panels from a script, and counts how often each was run.
class FakeFolderChooser final : public FolderChooser {
public:
    // The parent window is ignored. An answer left unset is returned as nullopt, which is what a
    // cancelled panel gives.
    std::optional<QString> newProjectFolder(QWidget*) override
    {
        ++newRuns;
        return newAnswer;
    }
    std::optional<QString> existingFolder(QWidget*) override
    {
        ++existingRuns;
        return existingAnswer;
    }

    std::optional<QString> newAnswer;
    std::optional<QString> existingAnswer;
    int newRuns = 0;
    int existingRuns = 0;
};

// Builds a home window on stores kept in memory and on a temporary folder, so a test touches
// neither the user's preferences nor their keychain. Tests put entries in with remember, drive
// home, then read opened, recentPaths and the alerts.
class HomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is shared by the whole process. setStore hands back the one it replaces, which
        // TearDown puts back so that later tests do not use a member of a destroyed fixture.
        previousSecrets = Keychain::setStore(&secrets);
        ASSERT_TRUE(dir.isValid());
        // Nothing opens a project window here: the signal is the whole outcome, and opened keeps
        // every requested path in order, repeats included.
        QObject::connect(&home, &HomeWindow::openProject, [this](const Project& p) { opened << p.rootURL; });
    }
    void TearDown() override
    {
        // Lets the settings' key check finish before its store goes.
        BlockingWork::pool().waitForDone();
        // Runs after the pool is idle, so whatever the finished work queued for this thread is
        // delivered while the store and the fixture still exist.
        QCoreApplication::processEvents();
        Keychain::setStore(previousSecrets);
    }

    // Makes the folder on disk, since home checks for it before opening. The returned path uses
    // forward slashes and no trailing slash, so it can be compared directly with the stored and
    // opened paths.
    QString folder(const QString& name)
    {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(path);
        return path;
    }
    // Writes straight to the preferences, past home, which sees the entry only when it next loads
    // the list. A larger secondsAgo is an older entry and stands lower: 60 for a and 30 for b
    // gives b, a.
    void remember(const QString& path, double secondsAgo)
    {
        RecentProjects::record(defaults, Project{path}, std::nullopt, Date{Date::now().secondsSince2001 - secondsAgo});
    }
    QStringList recentPaths() const
    {
        QStringList paths;
        for (const RecentProject& recent : home.recents())
            paths << recent.path;
        return paths;
    }
    // Finds a button by its exact text and returns null if none has it, so callers check the
    // pointer before they use it.
    static QAbstractButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // Qt gives the label of a message box's informative text this object name. A box without such
    // a label reads as an empty string, so a comparison with a real path fails instead of
    // crashing.
    static QString informative(QMessageBox* box)
    {
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        return label ? label->text() : QString();
    }

    MemorySecretStore secrets;
    SecretStore* previousSecrets = nullptr;
    MemoryPreferences defaults;
    AppSettings settings{defaults};
    FakeFolderChooser chooser;
    int relaunches = 0;
    // Members are built from top to bottom and destroyed in reverse. The settings, preferences and
    // chooser handed over here must therefore stay declared above home, so that they exist before
    // it and outlast it.
    HomeWindow home{settings, defaults, chooser, [this] { ++relaunches; }};
    QTemporaryDir dir;
    QStringList opened;
    // One state for all the appear calls of a test: once a project request is taken, done stays
    // set and later appearances skip it.
    LaunchRouter::State launch;
};

} // namespace

TEST_F(HomeWindowTest, AppearingReloadsTheStoredListIntoTheWelcomeScreen)
{
    home.appear({}, &launch);
    EXPECT_TRUE(home.recents().isEmpty());
    // isHidden reads the widget's own flag. The window is never shown in this test, so isVisible
    // would be false whatever the list held.
    EXPECT_TRUE(home.welcome()->recentSection()->isHidden());
    EXPECT_EQ(home.missingAlert(), nullptr);

    const QString a = folder("a");
    const QString b = folder("b");
    remember(a, 60);
    remember(b, 30);
    // The entries went into the preferences behind the window's back; this second appearance is
    // what brings them to the screen.
    home.appear({}, &launch);
    EXPECT_EQ(recentPaths(), (QStringList{b, a}));
    ASSERT_EQ(home.welcome()->rows().size(), 2);
    EXPECT_EQ(home.welcome()->rows()[0]->recent().path, b);
}

TEST_F(HomeWindowTest, TabAndShiftTabWalkTheStartButtonsAndTheRecentRows)
{
    remember(folder("a"), 60);
    remember(folder("b"), 30);
    home.appear({}, &launch);
    home.show();
    // Tab moves the focus only within an active window, and focusWidget is null without one, so
    // activation and exposure come before the first key press.
    QApplication::setActiveWindow(&home);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    const QList<StartButton*> starts = home.findChildren<StartButton*>();
    ASSERT_FALSE(starts.isEmpty());
    starts.first()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), starts.first());
    QList<QWidget*> forward;
    // Collects each stop until the focus is back on the first start button. The cap of 30 ends the
    // loop if the chain never returns there, and the isEmpty test guards last() on the first pass.
    for (int press = 0; press < 30 && (forward.isEmpty() || forward.last() != starts.first()); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget();
    }
    ASSERT_EQ(forward.last(), starts.first()) << "Tab comes round";
    for (StartButton* start : starts)
        EXPECT_TRUE(forward.contains(start));
    for (RecentRow* row : home.welcome()->rows())
        EXPECT_TRUE(forward.contains(row));
    // Shift+Tab goes the same way back.
    for (qsizetype i = forward.size() - 2; i >= -1; --i) {
        // The last entry of forward is the starting button itself, so the way back begins one
        // before it. With A as the start and forward = B, C, A, the expected stops are C (i = 1),
        // B (i = 0) and then A again, for which i = -1 stands.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), i >= 0 ? forward[i] : starts.first());
    }
}

TEST_F(HomeWindowTest, TheProjectRequestOfTheCommandLineOpensOnce)
{
    const QString project = folder("p");
    // The extra parts cancel out, so the opened path has to be the plain one. The folder sub is
    // never created: the path is tidied as text, without asking the disk.
    const QStringList arguments{"wexly", "--project", project + "/./sub/.."};
    home.appear(arguments, &launch);
    // The same arguments with the same state: done is already set, so opened keeps a single entry.
    home.appear(arguments, &launch);
    EXPECT_EQ(opened, QStringList{project});
    EXPECT_TRUE(launch.done);
}

TEST_F(HomeWindowTest, OpeningAFolderAsksForItsWindowAndKeepsHome)
{
    const QString a = folder("a");
    remember(a, 10);
    home.show();
    // Opens by path alone. No appear has run yet, so opening does not depend on the list being on
    // screen.
    home.open(a);
    EXPECT_EQ(opened, QStringList{a});
    EXPECT_FALSE(home.missing());
    EXPECT_TRUE(home.isVisible());
    // A click on a row opens its folder.
    home.appear({}, &launch);
    // The appear above fills the rows from the store; the click then goes through the same open
    // request and adds a second, equal entry.
    home.welcome()->rows().first()->click();
    EXPECT_EQ(opened, (QStringList{a, a}));
}

TEST_F(HomeWindowTest, AMissingFolderAlertOffersRemovalOrLeavingTheList)
{
    const QString kept = folder("kept");
    const QString gone = folder("gone");
    remember(kept, 20);
    remember(gone, 10);
    // Removed only after it was recorded, so the list still names it. At 10 seconds old it is
    // newer than kept, which makes it the first row.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    home.show();
    home.appear({}, &launch);
    ASSERT_FALSE(home.welcome()->rows().first()->exists());

    // "そのまま" leaves the list as it is, and the same click raises the alert again.
    for (int round = 0; round < 2; ++round) {
        // Round 0 leaves the entry and round 1 removes it. The order matters: after a removal the
        // first row would be kept, which exists, and no alert would come up.
        home.welcome()->rows().first()->click();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(home.missing(), gone);
        QMessageBox* box = home.missingAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("フォルダが見つかりません"));
        EXPECT_EQ(informative(box), gone);
        ASSERT_EQ(box->buttons().size(), 2);
        QAbstractButton* remove = button(box, QStringLiteral("一覧から取り除く"));
        QAbstractButton* leave = button(box, QStringLiteral("そのまま"));
        ASSERT_TRUE(remove && leave);
        // The removal is marked destructive and the other button carries the reject role, the one
        // Qt looks to when a box is dismissed with Escape.
        EXPECT_EQ(box->buttonRole(remove), QMessageBox::DestructiveRole);
        EXPECT_EQ(box->buttonRole(leave), QMessageBox::RejectRole);
        if (round == 0) {
            leave->click();
            EXPECT_EQ(recentPaths(), (QStringList{gone, kept}));
        } else {
            remove->click();
            EXPECT_EQ(recentPaths(), QStringList{kept});
            // The list on screen and the stored one are separate copies; reading the preferences
            // again shows that the entry will not return at the next load.
            EXPECT_EQ(RecentProjects::load(defaults).size(), 1);
        }
        // Either button ends the alert fully: both the missing path and the box are gone, so the
        // next click starts afresh.
        EXPECT_FALSE(home.missing());
        EXPECT_EQ(home.missingAlert(), nullptr);
    }
}

TEST_F(HomeWindowTest, APathThatNamesAFileIsMissingAndShownAsPlainText)
{
    // The name doubles as markup. Something does exist at this path, but a plain file does not
    // count as a project folder.
    const QString path = dir.path() + QStringLiteral("/<b>not a folder<i>");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    home.show();
    home.open(path);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_NE(home.missingAlert(), nullptr);
    const auto* label = home.missingAlert()->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), path);
    // Left to Qt's automatic detection, a label would take the tags in this name for rich text and
    // drop them from view, and the user would read a different path.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A second failure while the alert is up shows the newer path.
    home.open(dir.path() + QStringLiteral("/other"));
    // The path kept by home and the text in the box have to change together, or the box would name
    // one folder while home holds another.
    EXPECT_EQ(home.missing(), dir.path() + QStringLiteral("/other"));
    EXPECT_EQ(informative(home.missingAlert()), dir.path() + QStringLiteral("/other"));
}

TEST_F(HomeWindowTest, ANewProjectFolderIsMadeEmptyAndOpened)
{
    home.show();
    // Only a path so far: the chooser makes nothing, and home has to create the folder before it
    // asks for the window.
    chooser.newAnswer = dir.path() + QStringLiteral("/新しいプロジェクト");
    home.welcome()->newProjectButton()->click();
    EXPECT_EQ(chooser.newRuns, 1);
    EXPECT_EQ(opened, QStringList{*chooser.newAnswer});
    EXPECT_TRUE(QDir(*chooser.newAnswer).exists());
    // Hidden and system entries are asked for as well, since the default filter would miss a dot
    // file placed in the new folder.
    EXPECT_TRUE(QDir(*chooser.newAnswer).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(home.createError());
    EXPECT_TRUE(home.isVisible());
}

TEST_F(HomeWindowTest, AFolderThatCannotBeMadeRaisesTheCreateErrorAlert)
{
    home.show();
    struct Case {
        const char* name;
        QString path;
    };
    const QString taken = folder("taken");
    // Two ways for the creation to fail. An existing folder is refused and not reused, and a path
    // whose parent is missing is refused because only the last folder is ever made.
    for (const Case& c : {Case{"exists already", taken},
                          // Intermediate folders are never made.
                          Case{"parent missing", dir.path() + QStringLiteral("/no/such")}}) {
        SCOPED_TRACE(c.name);
        chooser.newAnswer = c.path;
        home.newProject();
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_TRUE(home.createError());
        // The wording of the reason is left open; it only has to be present and to be the text the
        // box shows.
        EXPECT_FALSE(home.createError()->isEmpty());
        QMessageBox* box = home.createErrorAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("プロジェクトを作れませんでした"));
        EXPECT_EQ(informative(box), *home.createError());
        ASSERT_EQ(box->buttons().size(), 1);
        QAbstractButton* ok = box->buttons().first();
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_EQ(box->buttonRole(ok), QMessageBox::RejectRole);
        // Dismissing clears the error and the box, so the second case begins with no alert and
        // what it finds is its own.
        ok->click();
        EXPECT_FALSE(home.createError());
        EXPECT_EQ(home.createErrorAlert(), nullptr);
    }
    // The failed second case must not leave half of its path behind: not even the outer folder may
    // appear.
    EXPECT_FALSE(QDir(dir.path() + QStringLiteral("/no")).exists());
}

TEST_F(HomeWindowTest, CancelledPanelsDoNothing)
{
    home.show();
    // Neither answer has been set, so both panels come back with nullopt. The run counts prove
    // that the panels were asked, and that the quiet outcome is not just a click that went
    // nowhere.
    home.welcome()->newProjectButton()->click();
    home.welcome()->openFolderButton()->click();
    EXPECT_EQ(chooser.newRuns, 1);
    EXPECT_EQ(chooser.existingRuns, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(home.missing() || home.createError());

    // The same button with an answer set does open the folder, so the silence before came from the
    // cancelled panel.
    chooser.existingAnswer = folder("chosen");
    home.welcome()->openFolderButton()->click();
    EXPECT_EQ(opened, QStringList{*chooser.existingAnswer});
}

TEST_F(HomeWindowTest, RemovingARowDropsItFromTheStoreAndTheScreenAtOnce)
{
    const QString a = folder("a");
    const QString b = folder("b");
    remember(a, 20);
    remember(b, 10);
    home.appear({}, &launch);
    const QList<PopUpItem> items = home.welcome()->rows().first()->menuItems();
    // The first menu item is the removal, and its action is run directly, without popping up a
    // menu. The first row is b, recorded 10 seconds ago against 20 for a, so a is what remains.
    std::get<PopUpItem::Action>(items.first().kind).run();
    EXPECT_EQ(recentPaths(), QStringList{a});
    EXPECT_EQ(RecentProjects::load(defaults).size(), 1);
    ASSERT_EQ(home.welcome()->rows().size(), 1);
    EXPECT_EQ(home.welcome()->rows().first()->recent().path, a);
}

TEST_F(HomeWindowTest, TheRestartButtonCallsTheRelauncher)
{
    // The restart is offered only while the choice differs from the language at launch. This picks
    // one that differs in each case: Japanese if the launch was in English, otherwise English.
    settings.setLanguage(settings.languageAtLaunch() == AppLanguage::english ? AppLanguage::japanese : AppLanguage::english);
    home.welcome()->languageMenu()->restartButton()->click();
    EXPECT_EQ(relaunches, 1);
}

TEST_F(HomeWindowTest, TheHomeSizeRequestAppliesOnEveryAppearance)
{
    home.resize(HomeWindow::defaultSize);
    home.show();
    const QStringList arguments{"wexly", "--home-size", "1000x700"};
    home.appear(arguments, &launch);
    QApplication::processEvents();
    EXPECT_EQ(home.size(), QSize(1000, 700));
    // Back to the default size, so the second appearance has something to change. Unlike a project
    // request, the size request is not used up by the shared launch state.
    home.resize(HomeWindow::defaultSize);
    home.appear(arguments, &launch);
    QApplication::processEvents();
    EXPECT_EQ(home.size(), QSize(1000, 700));
    // A value that is no size leaves the window as it is.
    home.appear({"wexly", "--home-size", "1000X700"}, &launch);
    QApplication::processEvents();
    // The capital X is no separator, so the value gives no size and the window keeps the one it
    // had.
    EXPECT_EQ(home.size(), QSize(1000, 700));
}

} // namespace home_window_tests
