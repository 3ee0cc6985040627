// SPDX-License-Identifier: GPL-3.0-or-later
// A board in use, as the app opens it (the generated board file with edges, through the
// project model, shown at 1440 × 900): fitted on screen ("/0") or at 100 % over its middle
// ("/1"), then in turns a zoom step of 5 % in about the middle, the rest after it (the
// render scale settled as the input's settle timer does), a step back out, the rest after
// it, and a drag of 200 points with the hand through the canvas's own input (press, moves,
// release). Each frame kind reports its median in milliseconds ("<kind>_ms") and its ratio
// to the same kind at 1 000 nodes earlier in the run ("<kind>_vs1k"; goals: 10 000 within 2×,
// 100 000 within 4×). A rest's figure is the worse of its first frame and the frame that
// shows the pictures drawn anew, once the layers have finished them; "ready_ms" is how long
// that took. "longest_turn_ms" is the longest stretch the main thread worked without
// waiting for events over all of it (goals: 50 ms at 10 000, 100 ms at 100 000), read off
// the event dispatcher's own signals.
//
// BM_BoardInUseOpenMemory: the peak resident memory of the first open at 100 000 nodes
// beside the board file's size ("x_file"; goal: at most 4). Freed memory of earlier runs is
// reused, so run it alone (--benchmark_filter=BoardInUseOpenMemory) for the figure.
#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "support/BoardJSONGenerator.h"
#include "support/ProcessMemory.h"
#include "support/MainThreadTurns.h"
#include "support/OpenedBoard.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/nodes/NodesLayer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_in_use_bench {

using namespace wexly;

namespace {

using bench_support::OpenedBoard;
using Loading = OpenedBoard::Loading;

const QPointF middle(OpenedBoard::width * 0.5, OpenedBoard::height * 0.5);

const EdgesLayer* edgesOf(const OpenedBoard& opened)
{
    return dynamic_cast<const EdgesLayer*>(opened.view().layer(BoardCanvasView::Slot::edges));
}

bool nodesWorking(const OpenedBoard& opened)
{
    for (const BoardCanvasView::Slot slot : {BoardCanvasView::Slot::backdropNodes, BoardCanvasView::Slot::frontNodes})
        if (const auto* nodes = dynamic_cast<const NodesLayer*>(opened.view().layer(slot)); nodes && nodes->working())
            return true;
    return false;
}

class Run {
public:
    explicit Run(OpenedBoard& opened) : m_opened(opened) {}

    // One synchronous frame, timed, as one turn of the main thread.
    double frame()
    {
        m_turns.begin();
        QElapsedTimer timer;
        timer.start();
        m_opened.frame();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        m_turns.end();
        return ms;
    }
    // Lets the layers finish what they draw later, waiting for events as the app does; then
    // the frame that shows it. Answers that frame.
    double settle()
    {
        QElapsedTimer timer;
        timer.start();
        const auto busy = [&] {
            const EdgesLayer* edges = edgesOf(m_opened);
            return (edges && edges->working()) || nodesWorking(m_opened);
        };
        // Waiting as the app's loop waits, so that the dispatcher's turns end where it blocks;
        // a timer wakes the wait now and then to look again.
        QTimer wake;
        wake.start(20);
        while (busy() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // What is left posted (owed node tiles, repaints).
        QCoreApplication::processEvents();
        m_readyMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        return frame();
    }
    void zoom(double factor)
    {
        CanvasViewport v = m_opened.board().viewport();
        v.zoomBy(factor, Point{middle.x(), middle.y()});
        m_opened.board().setViewport(v);
        m_opened.board().noteViewportMoved();
    }
    void rest() { m_opened.view().setRenderScale(m_opened.board().viewport().scale); }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        BoardCanvasView& view = m_opened.view();
        QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    bench::MainThreadTurns m_turns;
    std::vector<double> m_readyMs;

private:
    OpenedBoard& m_opened;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_BoardInUse(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const bool atFull = state.range(1) != 0;
    OpenedBoard opened(bench::generatedBoard(nodes));
    opened.open(Loading::settled);
    BoardModel& board = opened.board();
    board.fitAll();
    if (atFull) {
        CanvasViewport v = board.viewport();
        v.zoomBy(1 / v.scale, Point{middle.x(), middle.y()});
        board.setViewport(v);
    }
    Run run(opened);
    run.rest();
    run.frame();
    run.settle();
    state.counters["zoom_percent"] = board.viewport().scale * 100;
    // The turns of the setup (the first picture at the view) are not the board in use.
    run.m_turns.restart();
    run.m_readyMs.clear();

    std::map<std::string, std::vector<double>> frames;
    bool leftwards = true;
    for (auto _ : state) {
        QElapsedTimer cycle;
        cycle.start();
        run.zoom(1.05);
        frames["zoom_in"].push_back(run.frame());
        run.rest();
        double first = run.frame();
        double settled = run.settle();
        frames["rest_in"].push_back(std::max(first, settled));
        frames["rest_in_first"].push_back(first);
        frames["rest_in_settled"].push_back(settled);

        run.zoom(1 / 1.05);
        frames["zoom_out"].push_back(run.frame());
        run.rest();
        first = run.frame();
        settled = run.settle();
        frames["rest_out"].push_back(std::max(first, settled));
        frames["rest_out_first"].push_back(first);
        frames["rest_out_settled"].push_back(settled);

        // A drag of 200 points with the hand, in 20 moves, a frame each.
        board.interaction()->setTool(CanvasTool::hand);
        const double step = leftwards ? -10 : 10;
        run.mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
        frames["drag"].push_back(run.frame());
        for (int i = 1; i <= 20; ++i) {
            run.mouse(QEvent::MouseMove, middle + QPointF(step * i, 0), Qt::NoButton, Qt::LeftButton);
            frames["drag"].push_back(run.frame());
        }
        run.mouse(QEvent::MouseButtonRelease, middle + QPointF(step * 20, 0), Qt::LeftButton, Qt::NoButton);
        first = run.frame();
        frames["drag_end"].push_back(std::max(first, run.settle()));
        board.interaction()->setTool(CanvasTool::select);
        leftwards = !leftwards;
        state.SetIterationTime(double(cycle.nsecsElapsed()) / 1e9);
    }

    static std::map<std::string, double> anchors;
    for (const auto& [kind, times] : frames) {
        const std::string name = kind + (atFull ? "@100" : "@fit");
        const double m = median(times);
        state.counters[kind + "_ms"] = m;
        if (nodes == 1000)
            anchors[name] = m;
        if (const auto found = anchors.find(name); found != anchors.end() && found->second > 0)
            state.counters[kind + "_vs1k"] = m / found->second;
    }
    state.counters["ready_ms"] = median(run.m_readyMs);
    state.counters["longest_turn_ms"] = run.m_turns.longest();
}
BENCHMARK(BM_BoardInUse)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

void BM_BoardInUseOpenMemory(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const double fileMB = double(bench::generatedBoardFile(nodes).size()) / (1024 * 1024);
    double peakMB = 0;
    for (auto _ : state) {
        OpenedBoard opened(bench::generatedBoard(nodes));
        if (!bench::resetPeak()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        const long before = bench::residentKB("VmRSS:");
        opened.open(Loading::asTheApp);
        Run run(opened);
        run.settle();
        peakMB = double(bench::residentKB("VmHWM:") - before) / 1024;
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["file_MB"] = fileMB;
    state.counters["x_file"] = fileMB > 0 ? peakMB / fileMB : 0;
}
BENCHMARK(BM_BoardInUseOpenMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace board_in_use_bench
