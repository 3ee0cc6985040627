// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "services/account/FakeWexlyAccount.h"
#include "ui/UiTestSupport.h"
#include "ui/project/ProjectWindow.h"
#include "ui/settings/AIPage.h"
#include "ui/settings/EditorPage.h"
#include "ui/settings/ProjectFrontmost.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsWindow.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace settings_window_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Drives a real settings window through its widgets, keys and accessibility interfaces and checks
// what it selects, stores, finds, scrolls to and shows. Each test builds its window from the
// fixture's settings, and the page choice travels through the preferences under
// SettingsWindow::pageKey, so a test can write it before construction or read it back after a
// click. Timed behaviour runs on a clock that the tests advance by hand, while queued Qt work
// needs processEvents(). The shared account and the project registry are global, so the teardown
// resets them between tests.
class SettingsWindowTest : public ProjectFixture {
protected:
    void TearDown() override
    {
        // A test may have shared an account that lived on its own stack. That object is already
        // gone when the teardown runs, so the global pointer is cleared before anything else can
        // reach it.
        WexlyAccount::setShared(nullptr);
        // The models were made from the fixture's project and settings, so they are released
        // before the base class takes its own state down.
        ProjectRegistry::shared().releaseAll();
        ProjectFixture::TearDown();
    }
    // Time stands still until a test calls clock.advance(), which lets the delays be checked to
    // the millisecond.
    test::ClockScope time;
};

TEST_F(SettingsWindowTest, TheStoredPageAndTheSelectedRow)
{
    // An unknown name, a name in the wrong case, a number and a boolean all fall back to the
    // general page: page names match exactly, and a stored value of the wrong type is tolerated.
    for (const JSONValue& stored : {JSONValue(QStringLiteral("nowhere")), JSONValue(QStringLiteral("Editor")), JSONValue(4.0),
                                    JSONValue(true)}) {
        preferences.setObject(SettingsWindow::pageKey, stored);
        SettingsWindow window(*settings);
        EXPECT_EQ(window.currentPage(), SettingsPage::general);
        EXPECT_TRUE(window.isRowSelected(SettingsPage::general));
    }
    preferences.setString(SettingsWindow::pageKey, QStringLiteral("editor"));
    SettingsWindow window(*settings);
    EXPECT_EQ(window.currentPage(), SettingsPage::editor);
    EXPECT_TRUE(qobject_cast<EditorPage*>(window.pageView()->pageWidget()));
    // Choosing a row stores the page; the about and account rows are pages too.
    for (const char* name : {"settings.page.ai", "settings.page.about", "settings.account", "settings.page.keys"}) {
        // The rows are clicked in turn in one window, so the last name in the list, keys, is the
        // one that must remain stored and current.
        auto* row = window.findChild<QAbstractButton*>(QString::fromUtf8(name));
        ASSERT_TRUE(row) << name;
        row->click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(preferences.stringValue(SettingsWindow::pageKey), QStringLiteral("keys"));
    EXPECT_EQ(window.currentPage(), SettingsPage::keys);
    // A reader hears the same: the current page's row is the one selected row.
    const auto selectedRows = [&] {
        QStringList names;
        for (QAbstractButton* row : window.findChildren<QAbstractButton*>()) {
            const QString name = row->objectName();
            // The account row's object name lacks the page prefix, so it is let through by its
            // full name; other buttons in the window are skipped.
            if (!name.startsWith(u"settings.page.") && name != u"settings.account")
                continue;
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(row);
            EXPECT_TRUE(reader->state().selectable) << name.toStdString();
            if (reader->state().selected)
                names << name;
        }
        return names;
    };
    // Comparing the whole list rather than looking for one name also proves that no second row
    // reports itself as selected.
    EXPECT_EQ(selectedRows(), QStringList{QStringLiteral("settings.page.keys")});
    window.findChild<QAbstractButton*>(QStringLiteral("settings.account"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedRows(), QStringList{QStringLiteral("settings.account")});
    window.findChild<QAbstractButton*>(QStringLiteral("settings.page.keys"))->click();
    QCoreApplication::processEvents();
    // Written by someone else (the application opening it on a page): the window follows.
    preferences.setString(SettingsWindow::pageKey, QStringLiteral("about"));
    // Writing the preference directly does not go through the window, so syncPage() is called to
    // make it take up the stored value.
    window.syncPage();
    EXPECT_EQ(window.currentPage(), SettingsPage::about);
}

TEST_F(SettingsWindowTest, SearchModeHitsAndNoHits)
{
    SettingsWindow window(*settings);
    window.show();
    QLineEdit* field = window.searchField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("設定を検索"));
    auto* clear = window.findChild<QToolButton*>(QStringLiteral("settings.search.clear"));
    EXPECT_TRUE(clear->isHidden());

    // Blanks only: search mode with nothing found; Return does nothing.
    QTest::keyClicks(field, QStringLiteral("   "));
    // The query is not trimmed: three blanks count as a search that matches nothing, not as an
    // empty field.
    EXPECT_TRUE(window.isSearching());
    EXPECT_FALSE(clear->isHidden());
    EXPECT_FALSE(clear->icon().isNull());
    auto* none = window.findChild<QLabel*>(QStringLiteral("settings.noHits"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), QStringLiteral("見つかりません"));
    for (SettingsPage page : allSettingsPages())
        EXPECT_FALSE(window.isRowSelected(page));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(window.currentPage(), SettingsPage::general);
    EXPECT_EQ(window.query(), QStringLiteral("   "));
    clear->click();
    // Leaving the search brings back the row selection, which was off for all pages while the
    // query stood; the current page itself never changed.
    EXPECT_FALSE(window.isSearching());
    EXPECT_TRUE(window.isRowSelected(SettingsPage::general));

    window.setQuery(QStringLiteral("git"));
    QStringList ids;
    for (const SettingsEntry& hit : window.hits())
        ids << hit.id();
    // An id is the page name, a slash and the entry's key. None of these keys contains "git", so a
    // hit does not depend on the visible title alone. The order counts too: the ai hit comes
    // before the editor ones.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("ai/コミットメッセージを提案"), QStringLiteral("editor/変更の一覧"),
                                QStringLiteral("editor/プッシュ前に確認")}));
    for (const QString& id : ids)
        EXPECT_TRUE(window.findChild<QAbstractButton*>(QStringLiteral("settings.hit.") + id)) << id.toStdString();
    EXPECT_EQ(window.currentPage(), SettingsPage::general) << "the detail pane keeps its page while searching";
}

TEST_F(SettingsWindowTest, ReturnJumpsHighlightsAfter30msAndCentresAfter80ms)
{
    SettingsWindow window(*settings);
    // The height must stay below that of the editor page, or there is nothing to scroll in the
    // second half of the test.
    window.resize(900, 560);
    window.show();
    QCoreApplication::processEvents();
    QTest::keyClicks(window.searchField(), QStringLiteral("font"));
    QTest::keyClick(window.searchField(), Qt::Key_Return);
    // Return acts at once on the query, the page and the stored preference; the highlight alone
    // waits for the clock.
    EXPECT_EQ(window.query(), QString());
    EXPECT_EQ(window.currentPage(), SettingsPage::editor);
    EXPECT_EQ(preferences.stringValue(SettingsWindow::pageKey), QStringLiteral("editor"));
    EXPECT_FALSE(window.highlighted());
    QCoreApplication::processEvents();
    // Stopping one millisecond short and then adding it pins the delay from both sides: neither an
    // earlier nor a later highlight passes.
    time.clock.advance(SettingsWindow::highlightDelayMs - 1);
    EXPECT_FALSE(window.highlighted());
    time.clock.advance(1);
    EXPECT_EQ(window.highlighted(), QStringLiteral("フォントサイズ"));
    QWidget* row = SettingAnchor::find(window.pageView(), QStringLiteral("フォントサイズ"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(SettingAnchor::of(row)->isGlowing());

    // The last entry of a long page: scrolled so its row sits in the middle, clamped at the end.
    window.select(SettingsPage::editor);
    window.setQuery(QStringLiteral("push"));
    QTest::keyClick(window.searchField(), Qt::Key_Return);
    // Nested layouts settle one level per pass.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QScrollBar* bar = window.detail()->verticalScrollBar();
    // With a maximum of 0 the wanted position would be clamped to 0 as well, and the scroll checks
    // below would say nothing.
    ASSERT_GT(bar->maximum(), 0) << "the editor page is taller than the window " << window.pageView()->height() << " "
                                 << window.pageView()->minimumSizeHint().height() << " " << window.detail()->viewport()->height();
    // The two delays run one after the other, so the bar must still rest at the top one
    // millisecond before their sum.
    time.clock.advance(SettingsWindow::highlightDelayMs + SettingsWindow::scrollDelayMs - 1);
    EXPECT_EQ(bar->value(), 0);
    // The first millisecond ends the delay and the rest covers half the animation, so the bar is
    // caught on its way and a jump without animation could be told from a scroll.
    time.clock.advance(1 + SettingsWindow::scrollDurationMs / 2);
    const int midway = bar->value();
    EXPECT_GT(midway, 0);
    // Half the duration would be enough to finish; a full one leaves room to spare.
    time.clock.advance(SettingsWindow::scrollDurationMs);
    QWidget* push = SettingAnchor::find(window.pageView(), QStringLiteral("プッシュ前に確認"));
    const int centre = push->mapTo(window.pageView(), QPoint(0, 0)).y() + push->height() / 2;
    // The row's centre goes to the middle of the viewport, within the bar's range. With a centre
    // at 900, a viewport of 500 and a maximum of 600, 900 - 250 = 650 is clamped to 600.
    const int wanted = std::clamp(centre - window.detail()->viewport()->height() / 2, 0, bar->maximum());
    EXPECT_EQ(bar->value(), wanted);
    EXPECT_LE(midway, wanted);
    // Scrolling never lights it again; it faded on its own time.
    time.clock.advance(SettingAnchor::holdMs + SettingAnchor::fadeMs);
    EXPECT_FALSE(SettingAnchor::of(push)->isGlowing());

    // Choosing the same hit again scrolls and lights again: the highlight passes through none.
    bar->setValue(0);
    window.setQuery(QStringLiteral("push"));
    QTest::keyClick(window.searchField(), Qt::Key_Return);
    // The extra 20 ms step past the end of the animation. The glow began after the first delay, so
    // it must outlast the scroll delay, the scroll and these 20 ms for the last check to hold.
    time.clock.advance(SettingsWindow::highlightDelayMs + SettingsWindow::scrollDelayMs + SettingsWindow::scrollDurationMs + 20);
    EXPECT_EQ(bar->value(), wanted);
    EXPECT_TRUE(SettingAnchor::of(SettingAnchor::find(window.pageView(), QStringLiteral("プッシュ前に確認")))->isGlowing());
}

TEST_F(SettingsWindowTest, ProjectScopedHitsNeedAFrontmostProjectWindow)
{
    SettingsEntry scoped;
    scoped.page = SettingsPage::editor;
    scoped.key = QStringLiteral("このプロジェクトの書式");
    scoped.synonyms = {QStringLiteral("style")};
    scoped.projectScoped = true;
    SettingsWindow window(*settings);
    // The catalog is cut down to one real entry and the scoped one, so the results do not depend
    // on what else the real catalog holds.
    window.setCatalog({SettingsCatalog::entries().first(), scoped});
    window.show();
    window.setQuery(QStringLiteral("style"));
    // The synonym matches, yet the entry is held back because the window has no project.
    EXPECT_TRUE(window.hits().isEmpty());
    EXPECT_EQ(window.project(), nullptr);

    ProjectModel& model = ProjectRegistry::shared().model(project, *settings);
    auto* projectWindow = new ProjectWindow(model);
    projectWindow->show();
    projectWindow->activateWindow();
    // activateWindow() merely asks the window system, whereas this sets Qt's active window
    // directly, so the test does not wait on a window manager.
    QApplication::setActiveWindow(projectWindow);
    QCoreApplication::processEvents();
    EXPECT_EQ(ProjectFrontmost::frontmost(ProjectRegistry::shared()), &model);
    // The settings window becoming the active one adopts the project behind it.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.project(), &model);
    // The query was not typed again: adopting a project by itself lets the scoped entry into the
    // hits.
    ASSERT_EQ(window.hits().size(), 1);
    auto* hit = window.findChild<QAbstractButton*>(QStringLiteral("settings.hit.") + scoped.id());
    ASSERT_TRUE(hit);
    auto* where = hit->findChild<QLabel*>(QStringLiteral("settings.hit.page"));
    EXPECT_EQ(where->text(), QStringLiteral("エディタ · このプロジェクト"));

    // No project window left: the project adopted before stays until the content shows anew.
    delete projectWindow;
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.project(), &model);
    window.hide();
    window.show();
    // Showing the window again looks for the frontmost project afresh, and with its window deleted
    // there is none.
    EXPECT_EQ(window.project(), nullptr);
}

TEST_F(SettingsWindowTest, TheAccountRowShowsTheNameOrTheSignIn)
{
    settings->setHumanName(QStringLiteral("ann"));
    {
        SettingsWindow window(*settings);
        EXPECT_EQ(window.accountBadge(), QStringLiteral("A"));
        // With no shared account there is a single line, the human name, and the badge is its
        // first letter in upper case.
        EXPECT_EQ(window.accountLines(), QStringList{QStringLiteral("ann")});
    }
    settings->setHumanName(QString());
    {
        SettingsWindow window(*settings);
        EXPECT_EQ(window.accountBadge(), QString());
        // An empty name still gives one line, an empty string, rather than an empty list.
        EXPECT_EQ(window.accountLines(), QStringList{QString()});
    }
    // Declared before the window, the account is destroyed after it, so the window never outlives
    // the account it shows.
    FakeWexlyAccount account;
    account.setServer(WexlyServer{QUrl(QStringLiteral("https://example.invalid/f"))});
    WexlyAccount::setShared(&account);
    SettingsWindow window(*settings);
    EXPECT_EQ(window.accountLines(), (QStringList{QStringLiteral("サインイン"), QStringLiteral("Wexly アカウントで")}));
    account.setSignedIn(true);
    settings->setHumanName(QStringLiteral("émile"));
    // The window already open follows both changes, and the badge's upper-casing covers letters
    // beyond ASCII: é becomes É.
    EXPECT_EQ(window.accountBadge(), QStringLiteral("É"));
    auto* title = window.findChild<QLabel*>(QStringLiteral("settings.account.title"));
    EXPECT_EQ(title->text(), QStringLiteral("émile"));
}

// The page list is a list of named items that Tab enters at the selected page: Up, Down, Home
// and End move along it and show the page they reach; the account and about rows are stops
// of their own, and the list's scroll area is none.
TEST_F(SettingsWindowTest, TheKeysMoveAlongThePageList)
{
    // Starting on a page other than the first shows that Tab enters the list at the selected row
    // and not simply at its top.
    preferences.setString(SettingsWindow::pageKey, QStringLiteral("ai"));
    SettingsWindow window(*settings);
    window.resize(900, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window QApplication::focusWidget() can be null, and the key clicks below
    // would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto row = [&](const char* page) {
        return window.findChild<QAbstractButton*>(QStringLiteral("settings.page.") + QString::fromLatin1(page));
    };
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QStringLiteral("settings.list")));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row("general"))->role(), QAccessible::ListItem);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row("general"))->text(QAccessible::Name), QStringLiteral("一般"));
    // Tab from the search field comes to the selected page's row, then to the about row.
    window.findChild<QLineEdit*>(QStringLiteral("settings.search"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row("ai"));
    struct Step {
        Qt::Key key;
        const char* page;
    };
    // The steps build on each other, starting from ai. Down on keys and Up on general stay where
    // they are, so the list does not wrap around, and End stops at keys without running on into
    // the about row.
    for (const Step& step : {Step{Qt::Key_Down, "integrations"}, Step{Qt::Key_Down, "editor"}, Step{Qt::Key_Up, "integrations"},
                             Step{Qt::Key_End, "keys"}, Step{Qt::Key_Down, "keys"}, Step{Qt::Key_Home, "general"},
                             Step{Qt::Key_Up, "general"}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QCoreApplication::processEvents();
        // Focus, shown page and stored page must move together on each key, with no separate step
        // to confirm the choice.
        EXPECT_EQ(QApplication::focusWidget(), row(step.page)) << step.page;
        EXPECT_EQ(toString(window.currentPage()), QString::fromLatin1(step.page));
        EXPECT_EQ(preferences.stringValue(SettingsWindow::pageKey), QString::fromLatin1(step.page));
    }
    // One Tab from the top row leaves the list, so its rows together form a single tab stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row("about"));
    // Shift+Tab back into the list lands on the selected page again.
    row("editor")->click();
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), row("editor"));
}

} // namespace

} // namespace settings_window_tests
