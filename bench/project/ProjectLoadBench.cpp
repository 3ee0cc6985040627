// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a project for the first time: every board file is an older board that the load
// migrates and writes back. 1k, 5k and 10k files in one boards folder, so the time per file
// shows whether the load stays linear.
#include "domain/content/TextMeasurer.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace project_load_bench {

using namespace wexly;

namespace {

// An older board: a box, which the load turns into a frame and writes back.
QByteArray olderBoard(int n)
{
    const QByteArray id = QStringLiteral("%1-0000-4000-8000-00000000b0a4").arg(n, 8, 16, QLatin1Char('0')).toUpper().toLatin1();
    return R"({"createdAt":"2024-05-01T09:00:00Z","edges":[],"id":")" + id +
           R"(","kind":"free","name":"古い箱 )" + QByteArray::number(n) +
           R"(","nodes":[{"author":{"human":{"name":"佐藤"}},"createdAt":"2024-05-01T09:00:00Z",)"
           R"("frame":[[0,0],[220,120]],"id":"00000001-0000-4000-8000-000000000000","kind":"box",)"
           R"("props":{"title":"見出しだけ"},"updatedAt":"2024-05-02T09:00:00Z"}],)"
           R"("version":7,"viewport":{"offsetX":0,"offsetY":0,"scale":1}})";
}

void BM_FirstLoadOfOlderBoards(benchmark::State& state)
{
    const int count = int(state.range(0));
    const ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
    QTemporaryDir local;
    ProjectLocalStore::setRootOverride(local.path());
    bool loadedAll = true;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh folder each time: a first load, with nothing of the process's own writes
        // remembered for it.
        auto folder = std::make_unique<QTemporaryDir>();
        const QString boards = folder->path() + QStringLiteral("/.tessary/boards");
        QDir().mkpath(boards);
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = olderBoard(i);
            QFile file(boards + u'/' + QStringLiteral("%1-0000-4000-8000-00000000B0A4").arg(i, 8, 16, QLatin1Char('0')).toUpper() +
                       QStringLiteral(".json"));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        ProjectStore store(Project{folder->path()});
        state.ResumeTiming();
        const auto loaded = store.loadBoards();
        store.waitForPosted(); // the write-backs, which follow the load
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        loadedAll = loadedAll && loaded && loaded->boards.size() == count;
        folder.reset();
        state.ResumeTiming();
    }
    if (!loadedAll)
        state.SkipWithError("not every board loaded");
    ProjectLocalStore::setRootOverride(std::nullopt);
    state.counters["per_file"] =
        benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstLoadOfOlderBoards)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

} // namespace project_load_bench
