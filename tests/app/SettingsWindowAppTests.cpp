// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppCommands.h"
#include "app/AppMenuBar.h"
#include "app/TessaryApp.h"
#include "models/project/ProjectModelSupport.h"
#include "services/localization/UIText.h"
#include "ui/settings/KeysPage.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsWindow.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace settings_window_app_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

class SettingsWindowAppTest : public ProjectFixture {
protected:
    static constexpr TessaryApp::Options quiet{false, false};
};

// Asks the app for the settings, then finds the window by scanning the top-level widgets, since
// the call's own result isn't used here. Hidden settings windows are passed over, and null comes
// back when none is visible, so callers assert on the pointer before using it.
SettingsWindow* openSettings(TessaryApp& app, const std::optional<QString>& page)
{
    app.openSettings(page);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SettingsWindow*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

TEST_F(SettingsWindowAppTest, TheMenuItemOpensTheLastPageAndOpeningOnAPageSwitchesTheOpenWindow)
{
    TessaryApp app({"wexly"}, quiet);
    // Stored before any settings window exists, so that an opening without a page has a remembered
    // one to land on: "editor" here, checked below as SettingsPage::editor.
    preferences.setString(QStringLiteral("settings.page"), QStringLiteral("editor"));
    QWidget* home = app.openWindow(QStringLiteral("home"));
    AppMenuBar* bar = AppMenuBar::of(home);
    ASSERT_TRUE(bar);
    QAction* settingsItem = bar->action(QStringLiteral("設定…"));
    ASSERT_TRUE(settingsItem);
    EXPECT_EQ(settingsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settingsItem->trigger();
    SettingsWindow* window = openSettings(app, std::nullopt);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->currentPage(), SettingsPage::editor);
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));
    EXPECT_TRUE(AppMenuBar::of(window)) << "the settings window has the menu bar its keys page reads";

    // Opening on a page while open switches the same window; without one keeps the page.
    EXPECT_EQ(openSettings(app, QStringLiteral("keys")), window);
    EXPECT_EQ(window->currentPage(), SettingsPage::keys);
    // With no page given, the open window has to stay on keys and not go back to the "editor"
    // stored at the start.
    EXPECT_EQ(openSettings(app, std::nullopt), window);
    EXPECT_EQ(window->currentPage(), SettingsPage::keys);
}

// Every chord of the command tables shows once on the keys page, in its menu's section, as
// chords are shown everywhere.
TEST_F(SettingsWindowAppTest, TheKeysPageListsEveryChordOfTheRealMenusOnce)
{
    TessaryApp app({"wexly"}, quiet);
    SettingsWindow* window = openSettings(app, QStringLiteral("keys"));
    ASSERT_TRUE(window);
    auto* page = qobject_cast<KeysPage*>(window->pageView()->pageWidget());
    ASSERT_TRUE(page);
    page->reload();
    const QList<ShortcutList::Group>& groups = page->groups();
    int chords = 0;
    for (const CommandMenu& menu : AppCommands::menus()) {
        const QString menuTitle = UIText::l(menu.title);
        // Groups are matched by the localized menu title. The result may be the end iterator: a
        // menu without chords needs no group, so the check for one waits until an item with a
        // chord turns up.
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const ShortcutList::Group& g) { return g.menu == menuTitle; });
        for (const CommandItem& item : menu.items) {
            if (item.separator || !item.chord)
                continue;
            ++chords;
            ASSERT_NE(group, groups.end()) << menuTitle.toStdString();
            const QString shown = AppCommands::label(item, CommandContext{});
            const ShortcutList::Item expected{shown, item.chord->shownText()};
            // Label and keys are compared as a pair within the menu's own group. A count of 0
            // means the row is missing or worded differently, 2 that it is listed twice; both
            // fail.
            EXPECT_EQ(std::count(group->items.begin(), group->items.end(), expected), 1)
                << menuTitle.toStdString() << ": " << shown.toStdString() << " " << expected.keys.toStdString();
        }
    }
    // The loop above finds missing and doubled rows but not extra ones. The totals do: with 25
    // chords in the tables and 26 rows listed, one row has no command behind it.
    int listed = 0;
    for (const ShortcutList::Group& g : groups)
        listed += int(g.items.size());
    EXPECT_EQ(listed, chords) << "nothing listed that the tables do not hold";
    // Without a lower bound, empty menus and an empty page would pass, as 0 equals 0 and the loop
    // would check nothing.
    EXPECT_GT(chords, 20);
}

} // namespace

} // namespace settings_window_app_tests
