// SPDX-License-Identifier: GPL-3.0-or-later
// The agents' board reading beside reading the same board's file, on generated boards of 1k
// and 10k nodes: read_board in full, its summary and describe_board. Counters give the
// fastest time of each as a multiple of the fastest file read ("x_file"). And a command
// printing 100 MB through the shell tool beside the same command writing to /dev/null
// ("x_devnull"), with the growth of the resident memory over the run ("rss_growth_mb").
#include "domain/board/BoardFile.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommandRun.h"
#include "services/tools/FakeToolHost.h"
#include "support/BoardJSONGenerator.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace agent_tools_bench {

using namespace wexly;

namespace {

const QByteArray& document(int nodes)
{
    static std::map<int, QByteArray> documents;
    auto it = documents.find(nodes);
    if (it == documents.end())
        it = documents.emplace(nodes, bench::generateBoardFile(nodes)).first;
    return it->second;
}

template <typename Body>
double bestSeconds(int runs, Body body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_BoardReading(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const int form = int(state.range(1)); // 0 full, 1 summary, 2 describe
    test::FakeToolHost host;
    host.value = *readBoard(QByteArrayView(document(nodes)));
    const JSONValue full{JSONObject{}};
    const JSONValue summary{JSONObject{{QStringLiteral("summary"), JSONValue(true)}}};
    const auto run = [&] {
        BoardTools::Outcome outcome = form == 2 ? BoardTools::describe(host)
                                                : BoardTools::read(form == 1 ? summary : full, host, std::nullopt);
        benchmark::DoNotOptimize(outcome);
    };
    for (auto _ : state)
        run();
    const double file = bestSeconds(5, [&] {
        auto board = readBoard(QByteArrayView(document(nodes)));
        benchmark::DoNotOptimize(board);
    });
    state.counters["x_file"] = bestSeconds(5, run) / file;
}
BENCHMARK(BM_BoardReading)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2}})
    ->ArgNames({"nodes", "form"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

double runCommand(const QString& command, qint64* peakGrowthKiB)
{
    QTemporaryDir folder;
    CommandRun run(command, folder.path(), 600);
    QEventLoop loop;
    const qint64 before = residentKiB();
    qint64 peak = before;
    int reports = 0;
    // Sampled: reading the process status on every report would be most of the work.
    run.onOutput = [&] {
        if (++reports % 64 == 0)
            peak = std::max(peak, residentKiB());
    };
    run.onFinished = [&](const CommandTool::Result&) { loop.quit(); };
    const auto start = std::chrono::steady_clock::now();
    run.start();
    loop.exec();
    peak = std::max(peak, residentKiB());
    if (peakGrowthKiB)
        *peakGrowthKiB = std::max(*peakGrowthKiB, peak - before);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CommandOutput(benchmark::State& state)
{
    qputenv("SHELL", "/bin/bash");
    const QString printing = QStringLiteral("head -c 100000000 /dev/zero | tr '\\0' 'y'");
    qint64 growth = 0;
    double best = 1e9;
    for (auto _ : state)
        best = std::min(best, runCommand(printing, &growth));
    double anchor = 1e9;
    for (int i = 0; i < 3; ++i)
        anchor = std::min(anchor, runCommand(printing + QStringLiteral(" > /dev/null"), nullptr));
    state.counters["x_devnull"] = best / anchor;
    state.counters["rss_growth_mb"] = double(growth) / 1024.0;
}
BENCHMARK(BM_CommandOutput)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace agent_tools_bench
