// SPDX-License-Identifier: GPL-3.0-or-later
// Comment threads on a large board. A pan of the canvas over 10,000 notes each holding a
// thread beside the same pan over the notes alone: only the pins near the visible area get
// views, so the two should stay within 1.2× of each other. And
// the tray's list over 10,000 threads beside sorting 10,000 dates (within 3×).
#include "app/harness/PerfProbe.h"
#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "domain/core/Date.h"
#include "models/board/BoardModel.h"
#include "support/ShownCanvas.h"
#include "ui/comments/CommentPlacement.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace comments_bench {

using namespace wexly;

namespace {

// 10,000 notes, with a thread on each of the first `threads` of them.
void fillThreads(BoardModel& b, int threads)
{
    (void)b.apply(PerfProbe::seedCommands(10000, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
    b.changeComments([&](Board& board) {
        const QList<BoardNode> nodes = board.nodes;
        for (int i = 0; i < threads && i < nodes.size(); ++i)
            (void)addComment(board, QStringLiteral("確認 %1").arg(i), b.humanAuthor(),
                             {nodes[i].frame.maxX(), nodes[i].frame.minY()}, nodes[i].id, false, Date{double(i)});
        return threads > 0;
    });
}

void BM_CommentsPan(benchmark::State& state)
{
    const int threads = int(state.range(0));
    bench_support::ShownCanvas canvas([&](BoardModel& b) { fillThreads(b, threads); }, CanvasViewport(Size{0, 0}, 1));
    double step = 300;
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        canvas.frame();
    }
}
BENCHMARK(BM_CommentsPan)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CommentsTrayList(benchmark::State& state)
{
    Board board;
    const Author person = Author::human(QStringLiteral("佐藤"));
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i)
        (void)addComment(board, QStringLiteral("確認"), person, {double(i), 0}, std::nullopt, false,
                         Date{double(random() % 100000)});
    BoardModel model(board, person, QStringLiteral("/tmp/project"), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(CommentPlacement::trayThreads(model));
}
BENCHMARK(BM_CommentsTrayList)->Unit(benchmark::kMillisecond);

void BM_CommentsSortDates(benchmark::State& state)
{
    std::mt19937 random(7);
    QList<Date> dates;
    for (int i = 0; i < 10000; ++i)
        dates.append(Date{double(random() % 100000)});
    for (auto _ : state) {
        QList<Date> sorted = dates;
        std::stable_sort(sorted.begin(), sorted.end(), [](Date a, Date b) { return a > b; });
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_CommentsSortDates)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace comments_bench
