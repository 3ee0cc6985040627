// SPDX-License-Identifier: GPL-3.0-or-later
// Pans at rest over a board of untitled frames fitted on screen, where each frame's tab is wider
// than its frame and reaches into the canvas before the frame does.
#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "support/FramedNotesBoard.h"
#include "support/ShownCanvas.h"
#include "ui/canvas/BoardCanvasView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace frame_tabs_bench {

using namespace wexly;

namespace {

// `frames` untitled 600 × 400 frames scattered over 20 000 × 5 000 points, each holding 25
// notes, as a large board of notes gathered in frames is.
void fillFrames(BoardModel& b, int frames)
{
    QRandomGenerator random(7);
    Board board = b.board();
    board.nodes.clear();
    board.edges.clear();
    quint32 n = 1;
    for (int f = 0; f < frames; ++f) {
        const double x = random.bounded(20000) - 10000.0, y = random.bounded(5000) * 1.0;
        const BoardNode frame = bench_support::numberedNode(n++, NodeKind::frame, {x, y, 600, 400});
        BoardNode untitled = frame;
        untitled.props = {};
        board.nodes.append(untitled);
        for (int k = 0; k < 25; ++k)
            board.nodes.append(bench_support::numberedNode(
                n++, NodeKind::note, {x + 10 + (k % 5) * 86, y + 10 + (k / 5) * 58.0, 160, 96}, frame.id));
    }
    board.version += 1;
    b.setBoard(board);
    b.rebuildStates();
}

// The board fitted on a 1280 × 800 canvas at rest (the render scale at the zoom, as the input's
// settle timer sets it), then drags in steps of 20 points as a hand moves: 20 steps left and 20
// back, 20 down and 20 back, each step with its frame. The time is a step's with its frame.
void BM_CanvasFramedPanAtRest(benchmark::State& state)
{
    const int frames = int(state.range(0));
    bench_support::ShownCanvas canvas([&](BoardModel& b) { fillFrames(b, frames); }, CanvasViewport(Size{0, 0}, 1));
    BoardModel& board = canvas.board();
    board.fitAll();
    canvas.view().setRenderScale(board.viewport().scale);
    canvas.frame();
    const Size steps[] = {{-20, 0}, {20, 0}, {0, 20}, {0, -20}};
    qint64 moves = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const Size& step : steps) {
            for (int i = 0; i < 20; ++i) {
                CanvasViewport v = board.viewport();
                v.offset.width += step.width;
                v.offset.height += step.height;
                board.setViewport(v);
                canvas.frame();
                ++moves;
            }
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / 80);
    }
    state.counters["zoom_percent"] = board.viewport().scale * 100;
    state.counters["moves"] = double(moves);
}
BENCHMARK(BM_CanvasFramedPanAtRest)->Arg(400)->Arg(4000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace frame_tabs_bench
