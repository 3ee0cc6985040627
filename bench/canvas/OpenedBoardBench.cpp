// SPDX-License-Identifier: GPL-3.0-or-later
// The board as the app opens it: a generated board file of 1 000, 10 000 or 100 000 nodes of
// every kind (nested frames, about two edges for three nodes) written into a project folder,
// loaded through the project model and shown in the canvas at the view it opens with, in a
// shown window of 1440 × 900 with the pointer resting over the canvas, each frame painted
// into the window with repaint().
//
// Each frame family reports beside its anchor, the same family at 1 000 nodes earlier in the
// same run ("vs1k" for the median, "p90_vs1k" for the 90th percentile):
// - BM_OpenedBoardPan: the wheel pans by 8 points a frame, always the same way, crossing tile
//   borders as a person's pan does (goals: 10 000 within 2×, 100 000 within 3×; the frames
//   that cross a border show in "mean_ms" and "max_ms");
// - BM_OpenedBoardZoomStep: fitted on screen and at rest, then zoomed by 2 % about the
//   pointer, in and out in turn, the render scale left to settle by itself (goals: 10 000
//   within 2×, 100 000 within 4×); "settled_ms" is the frame after the render scale settles
//   at 2 % out, "pan_ms" the median of a pan of 8 points of the same view after each step and
//   "vs_pan" the zoom's median over it (goal: at most 1.5×); "in_ms" and "out_ms" the steps in
//   and out apart, with their "in_vs1k" and "out_vs1k";
// - BM_OpenedBoardFitted: fitted on screen, a frame with nothing changed.
// BM_OpenedBoardFirstFrame times the project model's load of the board, the canvas made and
// shown and its first frame ("first_ms"), beside an empty project's same start ("empty_ms")
// plus reading the board file and repairing what it read ("read_repair_ms"), all in the same
// iteration: "ratio" is the opening over that anchor (goal at 100 000: at most 8×), "vs_empty"
// over the empty start alone. All start with the text measures of earlier runs let go, as a
// started app has none.
#include "domain/board/BoardFile.h"
#include "domain/content/BoardText.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "support/BoardJSONGenerator.h"
#include "support/OpenedBoard.h"
#include "ui/canvas/BoardCanvasView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace opened_board_bench {

using namespace wexly;

namespace {

using bench_support::OpenedBoard;
using Loading = OpenedBoard::Loading;

const QPointF pointer(OpenedBoard::width * 0.55, OpenedBoard::height * 0.45);

// The generated board of `nodes` nodes, none for 0.
std::optional<Board> generated(int nodes)
{
    return nodes > 0 ? bench::generatedBoard(nodes) : std::nullopt;
}

void wheel(OpenedBoard& opened, QPoint pixels) { opened.wheel(pointer, pixels, pixels); }

// The pointer comes in over the canvas and rests there.
void pointerIn(OpenedBoard& opened)
{
    BoardCanvasView& view = opened.view();
    QEnterEvent enter(pointer, pointer, view.mapToGlobal(pointer));
    QCoreApplication::sendEvent(&view, &enter);
    QMouseEvent move(QEvent::MouseMove, pointer, view.mapToGlobal(pointer), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    opened.frame();
}

// Fitted on screen, and left there until the render scale settles, as when a person stops.
void fit(OpenedBoard& opened)
{
    opened.board().fitAll();
    opened.frame();
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    opened.frame();
}

void boards(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// Frame times of one family: median and 90th percentile, each over those of 1 000 nodes run
// earlier in this process.
class FrameTimes {
public:
    FrameTimes(benchmark::State& state, std::string family) : m_state(state), m_family(std::move(family)) {}
    ~FrameTimes()
    {
        if (m_ns.empty())
            return;
        std::sort(m_ns.begin(), m_ns.end());
        const double median = m_ns[m_ns.size() / 2] / 1e6;
        const double p90 = m_ns[std::min(m_ns.size() - 1, m_ns.size() * 9 / 10)] / 1e6;
        static std::map<std::string, std::pair<double, double>> anchors;
        if (m_state.range(0) == 1000)
            anchors[m_family] = {median, p90};
        double sum = 0;
        for (double ns : m_ns)
            sum += ns;
        // A frame that crosses a tile border shows in the mean and the worst, not the median.
        m_state.counters["mean_ms"] = sum / double(m_ns.size()) / 1e6;
        m_state.counters["max_ms"] = m_ns.back() / 1e6;
        m_state.counters["median_ms"] = median;
        m_state.counters["p90_ms"] = p90;
        if (const auto found = anchors.find(m_family); found != anchors.end() && found->second.first > 0) {
            m_state.counters["vs1k"] = median / found->second.first;
            m_state.counters["p90_vs1k"] = p90 / found->second.second;
        }
    }
    // The step's nanoseconds, also kept for the counters.
    template<typename Step>
    double time(Step&& step)
    {
        QElapsedTimer timer;
        timer.start();
        step();
        const qint64 ns = timer.nsecsElapsed();
        m_ns.push_back(double(ns));
        m_state.SetIterationTime(double(ns) / 1e9);
        return double(ns);
    }

private:
    benchmark::State& m_state;
    std::string m_family;
    std::vector<double> m_ns;
};

void BM_OpenedBoardPan(benchmark::State& state)
{
    OpenedBoard opened(generated(int(state.range(0))));
    opened.open(Loading::settled);
    pointerIn(opened);
    state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
    FrameTimes times(state, "pan");
    for (auto _ : state) {
        times.time([&] {
            wheel(opened, QPoint(-8, 0));
            opened.frame();
        });
    }
}
// 100 frames: 800 points, across two tile borders at 100 %.
BENCHMARK(BM_OpenedBoardPan)->Apply(boards)->Iterations(100);

void BM_OpenedBoardZoomStep(benchmark::State& state)
{
    OpenedBoard opened(generated(int(state.range(0))));
    opened.open(Loading::settled);
    pointerIn(opened);
    fit(opened);
    state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
    // 2 % in, then back out, about the pointer, as the wheel's zoom does; after each step a
    // pan of 8 points of the same view, back and forth, timed apart from the zoom.
    bool inwards = true;
    std::vector<double> panNs;
    // The steps in and out apart, each beside the same at 1 000 nodes ("in_vs1k", "out_vs1k").
    std::vector<double> inNs, outNs;
    QElapsedTimer pan;
    {
        FrameTimes times(state, "zoom");
        for (auto _ : state) {
            const double stepNs = times.time([&] {
                CanvasViewport v = opened.board().viewport();
                v.zoomBy(inwards ? 1.02 : 1 / 1.02, Point{pointer.x(), pointer.y()});
                opened.board().setViewport(v);
                opened.board().noteViewportMoved();
                opened.frame();
            });
            (inwards ? inNs : outNs).push_back(stepNs);
            pan.start();
            wheel(opened, QPoint(inwards ? -8 : 8, 0));
            opened.frame();
            panNs.push_back(double(pan.nsecsElapsed()));
            inwards = !inwards;
        }
    }
    static std::map<std::string, double> stepAnchors;
    for (auto& [name, ns] : {std::pair<std::string, std::vector<double>&>{"in", inNs}, {"out", outNs}}) {
        if (ns.empty())
            continue;
        std::sort(ns.begin(), ns.end());
        const double median = ns[ns.size() / 2] / 1e6;
        state.counters[name + "_ms"] = median;
        if (state.range(0) == 1000)
            stepAnchors[name] = median;
        if (const auto found = stepAnchors.find(name); found != stepAnchors.end() && found->second > 0)
            state.counters[name + "_vs1k"] = median / found->second;
    }
    if (!panNs.empty()) {
        std::sort(panNs.begin(), panNs.end());
        const double panMedian = panNs[panNs.size() / 2] / 1e6;
        state.counters["pan_ms"] = panMedian;
        if (panMedian > 0)
            state.counters["vs_pan"] = state.counters["median_ms"] / panMedian;
    }
    // At rest after a step out: the pictures drawn anew at the zoom.
    CanvasViewport v = opened.board().viewport();
    v.zoomBy(1 / 1.02, Point{pointer.x(), pointer.y()});
    opened.board().setViewport(v);
    opened.frame();
    QElapsedTimer timer;
    opened.view().setRenderScale(v.scale);
    timer.start();
    opened.frame();
    state.counters["settled_ms"] = double(timer.nsecsElapsed()) / 1e6;
}
BENCHMARK(BM_OpenedBoardZoomStep)->Apply(boards)->Iterations(20);

void BM_OpenedBoardFitted(benchmark::State& state)
{
    OpenedBoard opened(generated(int(state.range(0))));
    opened.open(Loading::settled);
    pointerIn(opened);
    fit(opened);
    state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
    FrameTimes times(state, "fitted");
    for (auto _ : state)
        times.time([&] { opened.frame(); });
}
BENCHMARK(BM_OpenedBoardFitted)->Apply(boards)->Iterations(50);

// The text measures that earlier loads kept.
void forgetMeasures()
{
    BoardText::clearCaches();
    TableMetrics::releaseKeptMeasures();
}

void BM_OpenedBoardFirstFrame(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    double emptyNs = 0, readNs = 0, firstNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        {
            OpenedBoard empty;
            timer.start();
            empty.open(Loading::asTheApp);
            emptyNs += double(timer.nsecsElapsed());
        }
        forgetMeasures();
        timer.start();
        {
            auto read = readBoard(QByteArrayView(bench::generatedBoardFile(nodes)));
            if (read)
                benchmark::DoNotOptimize(repairAfterReading(*read));
        }
        readNs += double(timer.nsecsElapsed());
        OpenedBoard opened(generated(nodes));
        forgetMeasures();
        timer.start();
        opened.open(Loading::asTheApp);
        const qint64 ns = timer.nsecsElapsed();
        firstNs += double(ns);
        state.SetIterationTime(double(ns) / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["first_ms"] = firstNs / n / 1e6;
    state.counters["empty_ms"] = emptyNs / n / 1e6;
    state.counters["read_repair_ms"] = readNs / n / 1e6;
    state.counters["anchor_ms"] = (emptyNs + readNs) / n / 1e6;
    state.counters["ratio"] = emptyNs + readNs > 0 ? firstNs / (emptyNs + readNs) : 0;
    state.counters["vs_empty"] = emptyNs > 0 ? firstNs / emptyNs : 0;
}
BENCHMARK(BM_OpenedBoardFirstFrame)->Apply(boards)->Iterations(2);

} // namespace

} // namespace opened_board_bench
