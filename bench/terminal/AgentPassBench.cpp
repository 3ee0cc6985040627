// SPDX-License-Identifier: GPL-3.0-or-later
// The terminals' agent pass (one look at /proc, then the walk below each of 20 shells) beside
// one `ps -e -o pid=,ppid=,args=`, which lists the same processes, over the same table: 20
// shells with 25 processes each below them.
#include "services/platform/ProcessTree.h"
#include "services/terminal/AgentProcess.h"

#include <benchmark/benchmark.h>

#include <QtCore/QProcess>

#include <csignal>

#include <memory>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace agent_pass_bench {

using namespace wexly;

namespace {

constexpr int shells = 20;

// Shells that each hold 24 sleeping children, there for the whole run.
struct Table {
    std::vector<std::unique_ptr<QProcess>> running;
    QList<qint32> shellPids;
    Table()
    {
        for (int i = 0; i < shells; ++i) {
            auto shell = std::make_unique<QProcess>();
            shell->start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("for i in $(seq 24); do sleep 600 & done; wait")});
            shell->waitForStarted();
            shellPids.append(qint32(shell->processId()));
            running.push_back(std::move(shell));
        }
        // Until every child is there.
        for (int tries = 0; tries < 200; ++tries) {
            const ProcessTree::Snapshot snapshot;
            int count = 0;
            for (qint32 pid : shellPids)
                count += int(snapshot.children(pid).size());
            if (count >= shells * 24)
                break;
            QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.05")});
        }
    }
    ~Table()
    {
        for (qint32 pid : shellPids)
            for (qint32 child : ProcessTree::Snapshot().descendants(pid, 2))
                ::kill(child, SIGKILL);
        for (auto& shell : running) {
            shell->kill();
            shell->waitForFinished();
        }
    }
};

Table& table()
{
    static Table instance;
    return instance;
}

void BM_AgentPassOverTwentyShells(benchmark::State& state)
{
    const Table& t = table();
    for (auto _ : state) {
        const ProcessTree::Snapshot snapshot;
        int found = 0;
        for (qint32 pid : t.shellPids)
            found += AgentProcess::below(snapshot, pid, QStringLiteral("wexly")) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["processes"] = double(ProcessTree::all().size());
}
BENCHMARK(BM_AgentPassOverTwentyShells)->Unit(benchmark::kMillisecond);

// The anchor: ps listing every process with its parent and arguments.
void BM_PsListingAll(benchmark::State& state)
{
    table();
    for (auto _ : state) {
        QProcess ps;
        ps.start(QStringLiteral("ps"), {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pid=,ppid=,args=")});
        ps.waitForFinished();
        benchmark::DoNotOptimize(ps.readAllStandardOutput().size());
    }
    state.counters["processes"] = double(ProcessTree::all().size());
}
BENCHMARK(BM_PsListingAll)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace agent_pass_bench
