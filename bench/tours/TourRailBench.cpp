// SPDX-License-Identifier: GPL-3.0-or-later
// The tour rail's repaint while a tour plays (its current stop's progress moving every frame,
// under the dimming, the card, the rail and the minimap, over a board of 1 000 notes) beside an
// idle repaint of the same 1280 × 800 window with the tour shown and nothing moving, both in one
// run ("ratio", goal ≤ 1.2); "no_tour_ms" is the same window without a tour, for reference.
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "support/ShownCanvas.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QUuid>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_rail_bench {

using namespace wexly;

namespace {

Tour railBenchTour(const BoardModel& board)
{
    const QList<QUuid> ids = board.orderedIDs();
    Tour tour;
    tour.id = QUuid::createUuid();
    tour.subject = QStringLiteral("全体の要点");
    for (int i = 0; i < 8; ++i) {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.targets = {ids.value(i * 7), ids.value(i * 7 + 1)};
        stop.title = QStringLiteral("見どころ %1").arg(i + 1);
        stop.body = QStringLiteral("ここでは受付の流れを見ます。書類がそろうと審査に回ります。最後に結果を知らせます。");
        stop.points = {QStringLiteral("待ちを短くする"), QStringLiteral("書類の不足を早く知らせる")};
        tour.stops.append(stop);
    }
    return tour;
}

} // namespace

static void BM_TourRailPlayingRepaint(benchmark::State& state)
{
    bench_support::ShownCanvas canvas(
        [](BoardModel& b) { (void)b.apply(PerfProbe::seedCommands(1000, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用")); },
        CanvasViewport(Size{0, 0}, 1));
    TourPlayer& player = canvas.board().tour();
    player.setVoiceOn(false);
    player.setReduceMotion(true);
    qint64 idleNs = 0;
    qint64 playingNs = 0;
    qint64 withoutNs = 0;
    const Tour tour = railBenchTour(canvas.board());
    for (auto _ : state) {
        state.PauseTiming();
        player.end(false);
        canvas.frame();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 20; ++i)
            canvas.frame();
        withoutNs += timer.nsecsElapsed();
        state.PauseTiming();
        player.play(tour);
        player.setAuto(false);
        canvas.frame();
        state.ResumeTiming();
        // The same window with the tour on screen and nothing moving.
        timer.restart();
        for (int i = 0; i < 20; ++i)
            canvas.frame();
        idleNs += timer.nsecsElapsed();
        // The current stop's progress moving every frame, as while it is read.
        timer.restart();
        for (int i = 0; i < 20; ++i) {
            player.reading(0, double(i + 1) / 21.0);
            canvas.frame();
        }
        playingNs += timer.nsecsElapsed();
    }
    player.end(false);
    const double frames = double(state.iterations()) * 20;
    state.counters["playing_ms"] = double(playingNs) / frames / 1e6;
    state.counters["idle_ms"] = double(idleNs) / frames / 1e6;
    state.counters["no_tour_ms"] = double(withoutNs) / frames / 1e6;
    state.counters["ratio"] = double(playingNs) / double(std::max<qint64>(idleNs, 1));
}

BENCHMARK(BM_TourRailPlayingRepaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace tour_rail_bench
