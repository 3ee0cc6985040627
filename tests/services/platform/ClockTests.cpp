// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/Clock.h"
#include "services/platform/FakeClock.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace clock_tests {

using namespace wexly;

namespace {

// Records "name@ms" for each firing.
struct Log {
    FakeClock* clock;
    QStringList entries;
    std::function<void()> note(const QString& name)
    {
        return [this, name] { entries.append(name + u'@' + QString::number(clock->monotonicMs())); };
    }
};

} // namespace

TEST(FakeClockTest, FiresDueTimersInOrderAtTheirDueTime)
{
    FakeClock clock;
    Log log{&clock, {}};
    auto late = clock.makeTimer(300, Clock::TimerKind::singleShot, log.note("late"));
    auto early = clock.makeTimer(100, Clock::TimerKind::singleShot, log.note("early"));
    auto tieFirst = clock.makeTimer(200, Clock::TimerKind::singleShot, log.note("tieA"));
    auto tieSecond = clock.makeTimer(200, Clock::TimerKind::singleShot, log.note("tieB"));
    auto repeating = clock.makeTimer(120, Clock::TimerKind::repeating, log.note("tick"));
    late->start();
    tieSecond->start(); // started before tieA, so it goes first among the two
    tieFirst->start();
    early->start();
    repeating->start();
    const Date startWall = clock.now();

    clock.advance(299);
    EXPECT_EQ(log.entries, (QStringList{"early@100", "tick@120", "tieB@200", "tieA@200", "tick@240"}));
    EXPECT_EQ(clock.monotonicMs(), 299);
    EXPECT_NEAR(clock.now().secondsSince2001 - startWall.secondsSince2001, 0.299, 1e-6);
    EXPECT_TRUE(late->isActive());
    EXPECT_FALSE(early->isActive());

    log.entries.clear();
    clock.advance(1);
    EXPECT_EQ(log.entries, (QStringList{"late@300"}));
    EXPECT_EQ(clock.activeTimerCount(), 1); // the repeating one
}

TEST(FakeClockTest, RestartStopAndChangesMadeByCallbacks)
{
    FakeClock clock;
    Log log{&clock, {}};

    // A debounce: each start() counts again from now.
    auto debounce = clock.makeTimer(400, Clock::TimerKind::singleShot, log.note("save"));
    debounce->start();
    clock.advance(300);
    debounce->start();
    clock.advance(300);
    EXPECT_TRUE(log.entries.isEmpty());
    clock.advance(100);
    EXPECT_EQ(log.entries, (QStringList{"save@700"}));

    // Stopped timers never fire; a new interval counts from the next start.
    log.entries.clear();
    auto stopped = clock.makeTimer(50, Clock::TimerKind::singleShot, log.note("stopped"));
    stopped->start();
    stopped->stop();
    stopped->setIntervalMs(10);
    EXPECT_EQ(stopped->intervalMs(), 10);
    clock.advance(100);
    EXPECT_TRUE(log.entries.isEmpty());

    // A callback that starts another timer due within the same advance, and one that
    // destroys its own timer.
    std::unique_ptr<Timer> chained = clock.makeTimer(30, Clock::TimerKind::singleShot, log.note("chained"));
    std::unique_ptr<Timer> selfEnding;
    selfEnding = clock.makeTimer(20, Clock::TimerKind::repeating, [&] {
        log.note("self")();
        selfEnding.reset();
        chained->start();
    });
    selfEnding->start();
    clock.advance(100);
    EXPECT_EQ(log.entries, (QStringList{"self@820", "chained@850"}));
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(FakeClockTest, TimersOutlivingTheirClockStayInert)
{
    std::unique_ptr<Timer> timer;
    {
        FakeClock clock;
        timer = clock.makeTimer(10, Clock::TimerKind::singleShot, [] { FAIL(); });
        timer->start();
    }
    EXPECT_FALSE(timer->isActive());
    timer->start();
    EXPECT_FALSE(timer->isActive());
}

TEST(ClockTest, SharedClockIsReplaceableForAScope)
{
    Clock& system = Clock::shared();
    EXPECT_EQ(&system, &Clock::system());
    FakeClock fake;
    {
        SharedClockScope scope(fake);
        EXPECT_EQ(&Clock::shared(), &fake);
    }
    EXPECT_EQ(&Clock::shared(), &system);
}

TEST(ClockTest, SystemTimersRunThroughTheEventLoop)
{
    Clock& clock = Clock::system();
    const double wallDifference = clock.now().unixSeconds() * 1000 - double(QDateTime::currentMSecsSinceEpoch());
    EXPECT_LT(std::abs(wallDifference), 1000);

    int debounced = 0, ticks = 0;
    qint64 restartedAt = -1, firedAt = -1;
    auto debounce = clock.makeTimer(30, Clock::TimerKind::singleShot, [&] {
        ++debounced;
        firedAt = clock.monotonicMs();
    });
    std::unique_ptr<Timer> repeating;
    repeating = clock.makeTimer(5, Clock::TimerKind::repeating, [&] {
        // Restarting from the first tick, not from a wall-clock check in the loop, keeps the
        // case sound when a loaded machine delays the loop past the debounce's own time.
        if (++ticks == 1) {
            restartedAt = clock.monotonicMs();
            debounce->start();
        }
        if (ticks == 3)
            repeating.reset(); // a callback may end its own timer
    });
    repeating->start();
    debounce->start();
    QElapsedTimer limit;
    limit.start();
    while ((debounced == 0 || repeating) && limit.elapsed() < 5000)
        wexly::test::awaitEvents(10);
    EXPECT_EQ(debounced, 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(repeating);
    ASSERT_GE(restartedAt, 0);
    EXPECT_GE(firedAt - restartedAt, 30); // the restart counted again from the first tick
    EXPECT_FALSE(debounce->isActive());
}

} // namespace clock_tests
