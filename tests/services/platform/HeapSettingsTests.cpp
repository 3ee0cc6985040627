// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BuildPaths.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace heap_settings_tests {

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
    QProcess child;
    child.start(wexly::build::program("heap_faults_child"), {QStringLiteral("threads")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    bool ok = false;
    const long faults = child.readAllStandardOutput().trimmed().toLong(&ok);
    ASSERT_TRUE(ok);
    EXPECT_LT(faults, 16'000);
}

} // namespace heap_settings_tests
