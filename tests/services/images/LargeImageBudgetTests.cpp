// SPDX-License-Identifier: GPL-3.0-or-later
#include "../project/ProjectTestSupport.h"

#include "services/images/LargeImageBudget.h"
#include "services/platform/FakeClock.h"
#include "services/platform/FakeMemoryPressure.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace large_image_budget_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Widened before the shift, so that products such as 300 * MiB are worked out in 64 bits.
constexpr qint64 MiB = qint64(1) << 20;

// A budget over a fake machine that records which pictures were evicted.
struct Budget {
    // Declared before the budget, which is built on a reference to it and is destroyed first.
    FakeMemoryPressure memory;
    LargeImageBudget budget{memory};
    QStringList evicted;

    void add(const QString& key, qint64 bytes)
    {
        // The callback holds a pointer to this struct, so a Budget must stay where it was made
        // while it has entries.
        budget.add(QVariant(key), bytes, [this, key] { evicted.append(key); });
    }
    QStringList keys() const
    {
        // The tests read this order as least recently used first, newest last.
        QStringList result;
        for (const QVariant& key : budget.keys())
            result.append(key.toString());
        return result;
    }
};

TEST(LargeImageBudget, tracksPicturesFromEightMiBAndTrimsOverTheLimit)
{
    Budget b;
    // Tracking starts at exactly 8 MiB: one byte less leaves the list and the total untouched.
    b.add(QStringLiteral("small"), 8 * MiB - 1);
    EXPECT_TRUE(b.keys().isEmpty());
    EXPECT_EQ(b.budget.total(), 0);
    b.add(QStringLiteral("a"), 8 * MiB);
    EXPECT_EQ(b.keys(), QStringList{QStringLiteral("a")});

    // 8 + 248 MiB meets the limit without passing it, so nothing goes.
    b.add(QStringLiteral("b"), 248 * MiB); // exactly 256 MiB in all
    EXPECT_EQ(b.budget.total(), 256 * MiB);
    EXPECT_TRUE(b.evicted.isEmpty());
    b.add(QStringLiteral("c"), 1);
    EXPECT_TRUE(b.evicted.isEmpty()) << "one byte is not tracked";
    // Takes 8 MiB off without evicting, which leaves "b" with 248 MiB. Adding 8 MiB + 1 then makes
    // 256 MiB + 1, and "b", now the oldest, has to go.
    b.budget.forget(QVariant(QStringLiteral("a")));
    b.add(QStringLiteral("a"), 8 * MiB + 1); // one byte over
    EXPECT_EQ(b.evicted, QStringList{QStringLiteral("b")});
    EXPECT_EQ(b.keys(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(b.budget.total(), 8 * MiB + 1);
}

TEST(LargeImageBudget, theMostRecentPictureStaysWhateverItsSize)
{
    Budget b;
    b.add(QStringLiteral("old"), 100 * MiB);
    // 400 MiB in all is over the limit, so "old" goes. The 300 MiB left are still too many, but
    // the newest entry is exempt, even from the trim to 0 below.
    b.add(QStringLiteral("huge"), 300 * MiB);
    EXPECT_EQ(b.evicted, QStringList{QStringLiteral("old")});
    EXPECT_EQ(b.keys(), QStringList{QStringLiteral("huge")});
    b.budget.trim(0);
    EXPECT_EQ(b.keys(), QStringList{QStringLiteral("huge")});
}

TEST(LargeImageBudget, useReordersAndReplacingAKeyDropsNothing)
{
    Budget b;
    b.add(QStringLiteral("a"), 100 * MiB);
    b.add(QStringLiteral("b"), 100 * MiB);
    b.budget.use(QVariant(QStringLiteral("a")));
    // Using a key that is not tracked must neither add it nor disturb the order.
    b.budget.use(QVariant(QStringLiteral("unknown")));
    EXPECT_EQ(b.keys(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    // Replacing "b" swaps its 100 MiB for 50, so the total falls to 150 MiB, and it makes "b" the
    // newest again.
    b.add(QStringLiteral("b"), 50 * MiB);
    EXPECT_TRUE(b.evicted.isEmpty()) << "the replaced entry is not evicted";
    EXPECT_EQ(b.budget.total(), 150 * MiB);
    EXPECT_EQ(b.keys(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // 150 + 120 = 270 MiB is over 256. Dropping "a" brings it to 170, so "b" stays.
    b.add(QStringLiteral("c"), 120 * MiB);
    EXPECT_EQ(b.evicted, QStringList{QStringLiteral("a")}) << "the least recently used goes first";

    // Unlike forget, drop runs the entry's eviction callback.
    b.budget.drop(QVariant(QStringLiteral("b")));
    EXPECT_EQ(b.evicted, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    b.budget.forget(QVariant(QStringLiteral("c")));
    EXPECT_EQ(b.evicted.size(), 2) << "forget does not evict";
    EXPECT_EQ(b.budget.total(), 0);
}

TEST(LargeImageBudget, keysOfDifferentTypesNeverMatch)
{
    Budget b;
    b.budget.add(QVariant(QStringLiteral("7")), 10 * MiB, [&] { b.evicted.append(QStringLiteral("text")); });
    // QVariant's own equality finds an int 7 and a qint64 7 equal, so the budget has to compare
    // the types of keys as well.
    b.budget.add(QVariant(7), 10 * MiB, [&] { b.evicted.append(QStringLiteral("number")); });
    b.budget.add(QVariant(qint64(7)), 10 * MiB, [&] { b.evicted.append(QStringLiteral("wide number")); });
    EXPECT_EQ(b.budget.total(), 30 * MiB);
    b.budget.drop(QVariant(7));
    EXPECT_EQ(b.evicted, QStringList{QStringLiteral("number")});
    EXPECT_TRUE(b.budget.tracks(QVariant(QStringLiteral("7"))));
}

TEST(LargeImageBudget, presentingRaisesTheLimitByTheMachinesMemory)
{
    struct Case {
        qint64 physical;
        qint64 limit;
    };
    // The expected limits fit an eighth of the physical memory, held between 256 MiB and 1 GiB. 16
    // GiB would give 2 GiB and is cut to 1; 8 bytes less than 8 GiB gives one byte less than 1
    // GiB; 1 GiB would give 128 MiB and is raised to 256.
    const Case cases[] = {
        {qint64(16) << 30, qint64(1) << 30}, {qint64(8) << 30, qint64(1) << 30},
        {(qint64(8) << 30) - 8, (qint64(1) << 30) - 1}, {qint64(4) << 30, 512 * MiB},
        {qint64(2) << 30, 256 * MiB},        {(qint64(2) << 30) - 1, 256 * MiB},
        {qint64(1) << 30, 256 * MiB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargeImageBudget::presentingLimit(c.physical), c.limit) << c.physical;

    Budget b;
    b.memory.setPhysicalMemory(qint64(4) << 30);
    EXPECT_EQ(b.budget.limit(), 256 * MiB);
    b.budget.setPresenting(true);
    EXPECT_EQ(b.budget.limit(), 512 * MiB);
    for (int i = 0; i < 5; ++i)
        b.add(QStringLiteral("p%1").arg(i), 100 * MiB);
    EXPECT_TRUE(b.evicted.isEmpty());
    // Leaving the presentation trims at once: from 500 MiB, three pictures have to go before the
    // total, 200, is within 256.
    b.budget.setPresenting(false);
    EXPECT_EQ(b.evicted, QStringList({QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_EQ(b.budget.total(), 200 * MiB);
}

TEST(LargeImageBudget, memoryPressureGivesBackHalfOrAllButTheNewest)
{
    Budget b;
    b.budget.setPresenting(true); // 1 GiB on the fake machine's 16 GiB
    for (int i = 0; i < 6; ++i)
        b.add(QStringLiteral("p%1").arg(i), 100 * MiB);
    b.memory.send(MemoryPressure::Level::warning);
    // Half of the 600 MiB held, not half of the 1 GiB limit, which would have left five pictures.
    EXPECT_EQ(b.budget.total(), 300 * MiB);
    EXPECT_EQ(b.evicted, QStringList({QStringLiteral("p0"), QStringLiteral("p1"), QStringLiteral("p2")}));
    b.memory.send(MemoryPressure::Level::critical);
    EXPECT_EQ(b.keys(), QStringList{QStringLiteral("p5")});
}

TEST(SystemMemoryPressure, readsTheKernelsStallTable)
{
    struct Case {
        const char* table;
        // Empty means that the table could not be read, which is not the same as a reading of no
        // pressure.
        std::optional<MemoryPressure::Level> level;
    };
    using Level = MemoryPressure::Level;
    // The short average decides: 9.99 is normal even with avg60 at 50, and 10.00 is a warning.
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", Level::normal},
        {"some avg10=9.99 avg60=50.00 avg300=0.00 total=1\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", Level::normal},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=2.50 avg60=0.00 avg300=0.00 total=0\n", Level::warning},
        {"some avg10=40.00 avg60=0.00 avg300=0.00 total=1\nfull avg10=12.00 avg60=0.00 avg300=0.00 total=0\n", Level::critical},
        {"some avg10=12.00 avg60=0.00 avg300=0.00 total=1\n", Level::warning}, // older kernels: no "full" line
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"some avg10=x avg60=0.00\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemMemoryPressure::level(c.table), c.level) << c.table;
}

TEST(SystemMemoryPressure, pollsEveryTwoSecondsAndReportsEachRiseOnce)
{
    FakeClock clock;
    // The source is never handed the clock, so the scope has to be in place before the source is
    // built.
    SharedClockScope scope(clock);
    TempTree tree;
    const auto table = [&](const char* some, const char* full) {
        tree.write(QStringLiteral("memory"), QByteArray("some avg10=") + some + " avg60=0.00 avg300=0.00 total=1\nfull avg10="
                                                 + full + " avg60=0.00 avg300=0.00 total=1\n");
    };
    table("0.00", "0.00");
    SystemMemoryPressure source(tree.path(QStringLiteral("memory")));
    EXPECT_GT(source.physicalMemory(), qint64(256) << 20);
    QList<MemoryPressure::Level> events;
    QObject::connect(&source, &MemoryPressure::pressure, [&](MemoryPressure::Level level) { events.append(level); });

    const struct {
        const char* some;
        const char* full;
    } steps[] = {{"15.00", "0.00"}, {"20.00", "0.00"}, {"30.00", "11.00"}, {"0.00", "0.00"}, {"15.00", "0.00"}};
    // The table is written before the clock moves, so the poll at the end of each two seconds
    // reads this step's figures.
    for (const auto& step : steps) {
        table(step.some, step.full);
        clock.advance(2000);
    }
    using Level = MemoryPressure::Level;
    // 15 reports a warning, 20 stays at that level and is silent, 30 with 11 rises to critical.
    // The fall to 0 is silent too, but it lets the next 15 count as a new rise.
    EXPECT_EQ(events, QList<Level>({Level::warning, Level::critical, Level::warning}));
    SystemMemoryPressure missing(tree.path(QStringLiteral("none")));
    // The one timer belongs to the first source, which is still alive.
    EXPECT_EQ(clock.activeTimerCount(), 1) << "no stall figures: nothing to poll";
}

} // namespace

} // namespace large_image_budget_tests
