// SPDX-License-Identifier: GPL-3.0-or-later
// When the first-run intro shows: once, 1.2 s after a project window's content is on screen,
// never under automation or for a returning user, again on request in the active window only.
#include "services/platform/Preferences.h"
#include "services/platform/NotificationCenter.h"
#include "services/project/RecentProjects.h"
#include "ui/UiTestSupport.h"
#include "ui/intro/IntroHost.h"
#include "ui/intro/PlanWelcomeSheet.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace intro_host_tests {

using namespace wexly;

namespace {

const QString seen = QStringLiteral("intro.seen");

// A project window's stand-in: a window whose content carries a host.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* content = new QWidget(window.get());
    IntroHost* host = nullptr;
    bool active = false;

    Window()
    {
        window->resize(800, 600);
        host = IntroHost::install(content);
        host->isAutomated = [] { return false; };
        host->appearsActive = [this] { return active; };
    }
};

class IntroHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = &Preferences::standard();
        Preferences::setStandard(&preferences);
    }
    void TearDown() override { Preferences::setStandard(previous); }

    int sheetsShown() const
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += qobject_cast<PlanWelcomeSheet*>(widget) && widget->isVisible() ? 1 : 0;
        return count;
    }

    test::ClockScope time;
    MemoryPreferences preferences;
    Preferences* previous = nullptr;
};

} // namespace

TEST(IntroHostAutomated, WholeOptionsOrTheTestRunnerMeanAutomation)
{
    struct Row {
        QStringList arguments;
        bool testRun;
        bool automated;
    };
    const QString app = QStringLiteral("/usr/bin/wexly");
    const QList<Row> rows{
        {{app}, false, false},
        {{app, QStringLiteral("--checks")}, false, true},
        {{app, QStringLiteral("--project"), QStringLiteral("/p"), QStringLiteral("--script"), QStringLiteral("x")}, false, true},
        {{app, QStringLiteral("--snapshot"), QStringLiteral("a.png")}, false, true},
        {{app, QStringLiteral("--shot-file")}, false, true},
        {{app, QStringLiteral("--showcase")}, false, true},
        // Only whole arguments count: a value or a longer argument does not.
        {{app, QStringLiteral("--project"), QStringLiteral("--checksum")}, false, false},
        {{app, QStringLiteral("--script=x")}, false, false},
        {{app, QStringLiteral("--project"), QStringLiteral("/p")}, true, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IntroHost::automated(row.arguments, row.testRun), row.automated) << row.arguments.join(u' ').toStdString();
}

TEST_F(IntroHostTest, ReturningUsersCountAsHavingSeenIt)
{
    IntroHost::skipForReturningUsers();
    EXPECT_FALSE(preferences.storedBool(seen).has_value()) << "no recents: left unset";
    RecentProjects::record(preferences, Project{QStringLiteral("/tmp/somewhere")}, std::nullopt, Date{700000000.0});
    IntroHost::skipForReturningUsers();
    EXPECT_EQ(preferences.storedBool(seen), std::optional(true));
}

TEST_F(IntroHostTest, TheFirstWindowShowsItAfterItsWaitAndNoLaterOne)
{
    Window first;
    first.window->show();
    time.clock.advance(IntroHost::waitMs - 1);
    EXPECT_EQ(sheetsShown(), 0);
    EXPECT_FALSE(preferences.boolValue(seen));
    time.clock.advance(1);
    EXPECT_TRUE(first.host->shown());
    EXPECT_EQ(sheetsShown(), 1);
    EXPECT_TRUE(preferences.boolValue(seen));
    // The sheet is the window's own, window-modal.
    EXPECT_EQ(first.host->sheet()->parentWidget(), first.window.get());
    EXPECT_EQ(first.host->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(first.host->sheet()->page(), 0);

    Window second;
    second.window->show();
    time.clock.advance(5000);
    EXPECT_FALSE(second.host->shown());
    EXPECT_EQ(sheetsShown(), 1);
}

// A window that goes away during the wait ends it early, and the wait's end marks the intro
// seen though nothing was shown: no later window shows it.
TEST_F(IntroHostTest, AWindowGoneDuringTheWaitCountsTheIntroAsSeenUnshown)
{
    for (const bool destroyedUnhidden : {false, true}) {
        preferences.removeObject(seen);
        {
            Window gone;
            gone.window->show();
            time.clock.advance(600);
            EXPECT_FALSE(preferences.storedBool(seen).has_value()) << "not before the wait ends";
            if (destroyedUnhidden)
                gone.window.reset();
            else
                gone.window->close();
            EXPECT_EQ(preferences.storedBool(seen), std::optional<bool>(true)) << destroyedUnhidden;
            EXPECT_EQ(sheetsShown(), 0);
        }
        time.clock.advance(5000);
        EXPECT_EQ(sheetsShown(), 0);
        Window next;
        next.window->show();
        time.clock.advance(5000);
        EXPECT_FALSE(next.host->shown()) << destroyedUnhidden;
    }
}

TEST_F(IntroHostTest, NoAutomaticIntroUnderAutomationOrOnceSeen)
{
    {
        Window automated;
        automated.host->isAutomated = [] { return true; };
        automated.window->show();
        time.clock.advance(5000);
        EXPECT_FALSE(automated.host->shown());
        EXPECT_FALSE(preferences.storedBool(seen).has_value());
    }
    preferences.setBool(seen, true);
    Window returning;
    returning.window->show();
    time.clock.advance(5000);
    EXPECT_FALSE(returning.host->shown());
}

TEST_F(IntroHostTest, AStoredSeenOfAnotherTypeReadsByThePreferencesRules)
{
    struct Row {
        const char* stored;
        JSONValue value;
        bool shows;
    };
    const QList<Row> rows{
        {"a list", JSONValue(JSONArray{JSONValue(true)}), true},
        {"a text of no", JSONValue(QStringLiteral("no")), true},
        {"the number 0", JSONValue(0.0), true},
        {"a text of yes", JSONValue(QStringLiteral("yes")), false},
        {"the number 2", JSONValue(2.0), false},
    };
    for (const Row& row : rows) {
        preferences.setObject(seen, row.value);
        Window window;
        window.window->show();
        time.clock.advance(IntroHost::waitMs);
        EXPECT_EQ(window.host->shown(), row.shows) << row.stored;
        if (row.shows) {
            EXPECT_EQ(preferences.storedBool(seen), std::optional(true)) << row.stored;
        }
    }
}

TEST_F(IntroHostTest, TwentyWindowsAtOnceShowOneIntro)
{
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < 20; ++i) {
        windows.push_back(std::make_unique<Window>());
        windows.back()->window->show();
    }
    time.clock.advance(IntroHost::waitMs);
    EXPECT_EQ(sheetsShown(), 1);
}

TEST_F(IntroHostTest, TheHelpItemShowsItInTheActiveWindowOnly)
{
    preferences.setBool(seen, true);
    Window a, b, c;
    for (Window* w : {&a, &b, &c})
        w->window->show();
    const auto post = [] { NotificationCenter::defaultCenter().post(QStringLiteral("wexly.showIntro")); };

    // In the background (no window active), nothing; nothing is remembered either.
    post();
    time.clock.advance(100);
    EXPECT_EQ(sheetsShown(), 0);

    b.active = true;
    post();
    EXPECT_FALSE(a.host->shown());
    EXPECT_TRUE(b.host->shown());
    EXPECT_FALSE(c.host->shown());
    EXPECT_EQ(sheetsShown(), 1);

    // Already up in that window: the same sheet stays.
    PlanWelcomeSheet* const up = b.host->sheet();
    post();
    EXPECT_EQ(b.host->sheet(), up);
    EXPECT_EQ(sheetsShown(), 1);

    // Closed, it can be asked for again, each time from the first slide.
    up->reject();
    EXPECT_FALSE(b.host->shown());
    post();
    ASSERT_TRUE(b.host->shown());
    EXPECT_EQ(b.host->sheet()->page(), 0);

    // Requests leave the preference alone.
    preferences.removeObject(seen);
    b.host->sheet()->reject();
    post();
    EXPECT_FALSE(preferences.storedBool(seen).has_value());
}

} // namespace intro_host_tests
