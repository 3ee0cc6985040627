// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"
#include "support/BuildPaths.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace heap_settings_tests {

namespace {

// The page faults the heap child counts for `mode`, which it prints as its one line.
void faultsOfChild(const QString& mode, long& faults)
{
    QProcess child;
    child.start(wexly::build::program("heap_faults_child"), {mode});
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    bool ok = false;
    faults = child.readAllStandardOutput().trimmed().toLong(&ok);
    ASSERT_TRUE(ok);
}

} // namespace

// A board-sized block freed and asked for again comes back from the heap with its pages
// already there, instead of faulting on each one anew. Measured in a child built without the
// sanitizers, whose heap is the C library's as the application's is.
TEST(HeapSettings, LargeBlocksAreReusedWithoutFaults)
{
    QProcess child;
    child.start(wexly::build::program("heap_faults_child"), {});
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QList<QByteArray> rounds = child.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(rounds.size(), 3);
    for (qsizetype round = 0; round < rounds.size(); ++round) {
        bool ok = false;
        EXPECT_LT(rounds[round].toLong(&ok), 200) << "round " << round;
        EXPECT_TRUE(ok) << rounds[round].toStdString();
    }
}

// Threads that live side by side reuse what another freed: four threads each filling 40 MiB
// of small blocks after the main thread freed as many fault in little more than one thread's
// worth of pages, not four (10,240 pages each).
TEST(HeapSettings, ThreadsReuseFreedBlocks)
{
    long faults = -1;
    ASSERT_NO_FATAL_FAILURE(faultsOfChild(QStringLiteral("threads"), faults));
    EXPECT_LT(faults, 16'000);
}

// Work whose results the main thread keeps runs where the main thread's freed blocks are:
// with the next thread due the other heap, 40 MiB of small blocks after the main thread freed
// as much fault in a fraction of their 10,240 pages.
TEST(HeapSettings, MainHeapWorkReusesTheMainThreadsFreedBlocks)
{
    long faults = -1;
    ASSERT_NO_FATAL_FAILURE(faultsOfChild(QStringLiteral("main-heap"), faults));
    EXPECT_LT(faults, 2'000);
}

// Each run of the work has a thread of its own, and they run at once: here the heap is the
// sanitizers', never the main one, so the runs are those started once the misses ran out.
TEST(HeapSettings, MainHeapWorkRunsOnceOnEachOfItsThreads)
{
    for (const int threads : {1, 3}) {
        std::mutex mutex;
        std::condition_variable changed;
        std::set<std::thread::id> ran;
        wexly::runOnMainHeap(threads, [&] {
            std::unique_lock lock(mutex);
            ran.insert(std::this_thread::get_id());
            changed.notify_all();
            // Every run waits for all of them: runs one after another would never return.
            changed.wait(lock, [&] { return int(ran.size()) == threads; });
        });
        EXPECT_EQ(int(ran.size()), threads);
        EXPECT_FALSE(ran.contains(std::this_thread::get_id()));
    }
}

} // namespace heap_settings_tests
