// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/StartupWork.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace startup_work_tests {

using namespace wexly;

TEST(StartupWork, HeldWorkWaitsForTheReleaseAndRunsInOrderAndLaterWorkRunsAtOnce)
{
    QStringList ran;
    StartupWork::later([&] { ran << "unheld"; });
    EXPECT_EQ(ran, QStringList{"unheld"}) << "a process that holds nothing runs work at once";

    StartupWork::hold(60'000);
    StartupWork::later([&] {
        ran << "first";
        // Work that a held piece gives runs at once: the hold is over.
        StartupWork::later([&] { ran << "given by first"; });
    });
    StartupWork::later({});
    StartupWork::later([&] { ran << "second"; });
    EXPECT_TRUE(StartupWork::held());
    EXPECT_EQ(ran, QStringList{"unheld"});

    StartupWork::release();
    EXPECT_FALSE(StartupWork::held());
    EXPECT_EQ(ran, (QStringList{"unheld", "first", "given by first", "second"}));
    StartupWork::release();
    StartupWork::later([&] { ran << "after"; });
    EXPECT_EQ(ran.size(), 5) << "a second release runs nothing twice";
}

TEST(StartupWork, AHoldThatNothingReleasesEndsAtItsLimit)
{
    // An earlier hold's limit, released early, leaves the next hold alone.
    StartupWork::hold(10);
    StartupWork::release();
    bool ran = false;
    StartupWork::hold(300);
    StartupWork::later([&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    while (!ran && clock.elapsed() < 5000)
        wexly::test::awaitEvents(50);
    EXPECT_TRUE(ran);
    EXPECT_GE(clock.elapsed(), 250) << "ended by the earlier hold's limit";
    EXPECT_FALSE(StartupWork::held());
}

} // namespace startup_work_tests
