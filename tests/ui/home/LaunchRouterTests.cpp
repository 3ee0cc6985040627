// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/HomeSize.h"
#include "ui/home/LaunchRouter.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace launch_router_tests {

using namespace wexly;

TEST(LaunchRouter, DecidesFromTheArgumentsTheCallerAndWhetherItWasTaken)
{
    // One call of decide. The expected decision holds whether the request is now taken and which
    // project to open; the two are separate, as a request can be taken with nothing left to open.
    struct Case {
        const char* name;
        bool done;
        QStringList arguments;
        std::optional<Project> current;
        LaunchRouter::Decision expected;
    };
    // The current folder is passed in, so the relative case does not depend on where the tests
    // run: ../q from /work/here gives /work/q.
    const QString cwd = QStringLiteral("/work/here");
    const Project p{QStringLiteral("/data/p")};
    for (const Case& c : {
             Case{"no option", false, {"wexly"}, std::nullopt, {}},
             Case{"option without value", false, {"wexly", "--project"}, std::nullopt, {}},
             Case{"absolute", false, {"wexly", "--project", "/data/p"}, std::nullopt, {true, p}},
             Case{"standardised", false, {"wexly", "--project", "/data/./x/../p/"}, std::nullopt, {true, p}},
             Case{"relative to the current folder", false, {"wexly", "--project", "../q"}, std::nullopt,
                  {true, Project{"/work/q"}}},
             Case{"first occurrence counts", false, {"wexly", "--project", "/data/p", "--project", "/other"},
                  std::nullopt, {true, p}},
             Case{"already taken", true, {"wexly", "--project", "/data/p"}, std::nullopt, {}},
             Case{"caller shows it already", false, {"wexly", "--project", "/data/p"}, Project{"/data/x/../p"},
                  {true, std::nullopt}},
             Case{"caller shows another", false, {"wexly", "--project", "/data/p"}, Project{"/data/q"}, {true, p}},
             Case{"folder that does not exist", false, {"wexly", "--project", "/no/such"}, std::nullopt,
                  {true, Project{"/no/such"}}},
         }) {
        // No path in the table needs to exist, because decide works on the text. /data/./x/../p/
        // loses the dot, the x with its .. and the last slash, and becomes /data/p. The caller's
        // own project is tidied the same way, so /data/x/../p counts as already shown.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchRouter::decide(c.done, c.arguments, c.current, cwd), c.expected);
    }
}

TEST(LaunchRouter, OnlyTheFirstCallerWithTheRequestTakesIt)
{
    QStringList opened;
    // Stands in for opening a window, so opened counts the real openings and not the calls of
    // openIfRequested.
    auto open = [&](const Project& p) { opened << p.rootURL; };
    LaunchRouter::State state;
    // Without the option a later caller still checks.
    LaunchRouter::openIfRequested(state, std::nullopt, open, {"wexly"});
    // A start without the option must not use up the state, or a request seen by a later caller
    // would be lost.
    EXPECT_FALSE(state.done);
    // A project window that already shows the folder takes the request without opening.
    LaunchRouter::openIfRequested(state, Project{"/data/p"}, open, {"wexly", "--project", "/data/p"});
    EXPECT_TRUE(state.done);
    // This caller shows no project and would open the folder, but the state was taken by the one
    // before. That is why opened is still empty.
    LaunchRouter::openIfRequested(state, std::nullopt, open, {"wexly", "--project", "/data/p"});
    EXPECT_TRUE(opened.isEmpty());

    // With a new state and no window showing the folder, the first call opens it and the second
    // finds the request taken.
    LaunchRouter::State fresh;
    LaunchRouter::openIfRequested(fresh, std::nullopt, open, {"wexly", "--project", "/data/p"});
    LaunchRouter::openIfRequested(fresh, std::nullopt, open, {"wexly", "--project", "/data/p"});
    EXPECT_EQ(opened, QStringList{"/data/p"});
}

TEST(HomeSize, ExactlyTwoSoundNumbersSetTheSize)
{
    struct Case {
        const char* value;
        std::optional<QSize> size;
    };
    // The value is split at each lower-case x, and parts that are no number drop out; exactly two
    // numbers must be left. 1200xx800 loses its empty part and 1200x800xwide its word, so both
    // pass. 1200x800x600 keeps three and fails, and 1200x 800 keeps one, as a part with a space is
    // no number. Fractions are rounded: 1200.6x799.5 gives 1201 by 800. Negative or non-finite
    // sides give no size, nor does a side of 16777216, while 16777215 is still accepted.
    for (const Case& c : {
             Case{"1200x800", QSize(1200, 800)},
             Case{"1200xx800", QSize(1200, 800)},
             Case{"x1200x800x", QSize(1200, 800)},
             Case{"1200.6x799.5", QSize(1201, 800)},
             Case{"0x0", QSize(0, 0)},
             Case{"1200x800xwide", QSize(1200, 800)},
             Case{"1200X800", std::nullopt},
             Case{"1200", std::nullopt},
             Case{"1200x800x600", std::nullopt},
             Case{"wide", std::nullopt},
             Case{"", std::nullopt},
             Case{"1200x 800", std::nullopt},
             Case{"-1200x800", std::nullopt},
             Case{"1200x-0.5", std::nullopt},
             Case{"infx800", std::nullopt},
             Case{"nanx800", std::nullopt},
             Case{"1e300x800", std::nullopt},
             Case{"16777216x800", std::nullopt},
             Case{"16777215x800", QSize(16777215, 800)},
         }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(HomeSize::parse(QString::fromUtf8(c.value)), c.size);
    }
    // The option as the last argument has no value to read, which counts as no request and must
    // not read past the end of the list.
    EXPECT_EQ(HomeSize::requested({"wexly", "--home-size"}), std::nullopt);
    EXPECT_EQ(HomeSize::requested({"wexly", "--home-size", "900x600"}), QSize(900, 600));
}

TEST(HomeSize, TheWindowWithTheTitleIsResizedAfterThePass)
{
    QWidget other;
    // The window is found by its title, so a second one is there to show that it stays untouched.
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(300, 200);
    QWidget home;
    home.setWindowTitle(QStringLiteral("HomeTitle"));
    home.resize(880, 560);
    HomeSize::applyLater({"wexly", "--home-size", "1200x800"}, QStringLiteral("HomeTitle"));
    // Still the old size: applyLater only queues the change, and the resize happens when the
    // events are processed next.
    EXPECT_EQ(home.size(), QSize(880, 560));
    QApplication::processEvents();
    EXPECT_EQ(home.size(), QSize(1200, 800));
    EXPECT_EQ(other.size(), QSize(300, 200));
    // Nothing asked or nobody by that name: nothing changes.
    HomeSize::applyLater({"wexly", "--home-size", "wide"}, QStringLiteral("HomeTitle"));
    HomeSize::applyLater({"wexly", "--home-size", "640x480"}, QStringLiteral("Nobody"));
    // Runs whatever the two calls queued, so the unchanged size below is a result and not just a
    // resize still waiting.
    QApplication::processEvents();
    EXPECT_EQ(home.size(), QSize(1200, 800));
}

} // namespace launch_router_tests
