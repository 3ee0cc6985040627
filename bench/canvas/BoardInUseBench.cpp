// SPDX-License-Identifier: GPL-3.0-or-later
// A board in use, as the app opens it (the generated board file with edges, through the
// project model, shown at 1440 × 900), used as a person uses it: Ctrl+wheel notches and a
// drag with the hand come through the canvas's own input, sent at their times from a thread
// of their own through a pipe the app's event loop watches, so that they wait behind a busy
// main thread as the window system's events do; the render scale settles by the input's own
// timer. A probe asks the loop over and over through another such pipe: each wait for its
// answer is time the loop kept input waiting. (The dispatcher's own signals do not bracket
// this: the glib dispatcher hands out timers and sockets without saying it woke, and a chain
// of posted slices does not block in between.)
//
// BM_BoardInUse: fitted on screen ("/0") or at 100 % over its middle ("/1"), in turns ten
// notches in 30 ms apart, ten out, one in, one out and a drag of 200 points, each followed by
// the rest until the view is sharp (the render scale at the zoom and no layer drawing
// anything later). From the first input until then: "longest_turn_ms", the longest wait of
// the probe (goals: 50 ms at 10 000, 100 ms at 100 000), and "turns_over_50", how many waits
// took longer, per cycle; "ready_ms", the median time from the last input of a step until
// the view is sharp (goal at 100 000: 1 s), and "ready_max_ms"; both of each step
// ("ten_in_turn_ms", "ten_in_ready_ms", ... the worst over the cycles); the canvas's own frame times
// by kind ("zoom_ms" while the zoom differs from the render scale, "rest_ms" after it,
// "drag_ms"), of the frames that paint the whole view: a repaint of a strip under the chrome
// costs a tenth of one and comes between them only while frames are fast, so a median over
// both would compare unlike frames ("part_frames", how many such repaints per cycle). Each
// beside the same figure at 1 000 nodes earlier in the run ("<figure>_vs1k"; for the frames
// 10 000 within 2×, 100 000 within 4×).
//
// BM_BoardInUseByHand: the board as the app opens it, then one notch in, ten notches in, ten
// out and a drag of 400 points, each followed by the rest until no answer of the probe has
// been slow for a second. After each last input: "<step>_freeze_ms", the longest wait for an
// answer, and "<step>_until_ms", how long after the last input the last answer slower than
// 50 ms came (goal at 100 000: within 1 s); "freeze_ms" and "until_ms" are the worst over the
// steps, with their ratios to 1 000 nodes.
//
// BM_BoardInUseOpen: the project model's load of the board, the canvas made and shown and its
// first frame ("first_ms"), the board stored fitted on screen ("/0") or at 100 % over its
// middle ("/1"); "vs_fitted" is the stored view's over the fitted one's earlier in the run
// (goal: at most 2).
//
// BM_BoardInUseEdit: at 100 000 nodes, opened and sharp, edits of what is in view: a note
// moved, an edge added, that edge removed, a note with its edges deleted. "edit_turn_ms" is
// the longest main-thread turn from the edit until the view is sharp again (goal: well under
// 100 ms), "act_ms" the longest of the edits' own calls; "index_ms" the longest update of an edge index kept through the edits, beside
// "index_build_ms", the median of one built afresh after each.
//
// BM_CanvasFitByKey: zoom to fit, its key's command in a turn of its own, on the board opened at
// 100 %; the longest wait of the probe and the longest turn the dispatcher brackets after it
// (goal at 100 000: 100 ms), beside 1 000 nodes.
//
// BM_BoardInUseOpenMemory: the peak resident memory of the first open at 100 000 nodes
// beside the board file's size ("x_file"; goal: at most 4). Freed memory of earlier runs is
// reused, so run it alone (--benchmark_filter=BoardInUseOpenMemory) for the figure.
// BM_BoardInUseAppMemory: the same of the whole app, as /usr/bin/time -v reports it, opening
// a project whose one board is that file, until its canvas has stayed still for 3 s; then
// opening it again, the file as the app wrote it back after the first load's repairs
// ("written_x_file").
#include "domain/board/BoardFile.h"
#include "domain/content/BoardText.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/EdgeAreaIndex.h"
#include "models/board/NodeState.h"
#include "models/board/NodeStateSignals.h"
#include "support/AppEnvironment.h"
#include "support/BoardHand.h"
#include "support/BoardJSONGenerator.h"
#include "support/BuildPaths.h"
#include "support/MainThreadTurns.h"
#include "support/ProcessMemory.h"
#include "support/OpenedBoard.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/TextsMeasuring.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/DebugCounters.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/nodes/NodesLayer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <csignal>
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

// The render scale at the zoom and no layer drawing anything later.
bool sharp(const OpenedBoard& opened)
{
    if (opened.view().renderScale() != opened.board().viewport().scale)
        return false;
    const EdgesLayer* edges = edgesOf(opened);
    return !(edges && edges->working()) && !nodesWorking(opened);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The app's event loop run while a hand's inputs come, until the view is sharp after the
// last of them; the canvas's frames and the main thread's turns timed meanwhile.
class Session {
public:
    explicit Session(OpenedBoard& opened) : m_opened(opened)
    {
        DebugCounters::setCountingForTesting(true);
        m_seenFrames = DebugCounters::frames();
        // After each turn: the frame it painted, if any, by what the view showed.
        m_afterTurn = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [this] { noteFrame(); });
        m_opened.view().installEventFilter(&m_painted);
    }
    ~Session()
    {
        QObject::disconnect(m_afterTurn);
        m_opened.view().removeEventFilter(&m_painted);
        DebugCounters::setCountingForTesting(false);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    struct Outcome {
        // From the last input's handling until the view was sharp.
        double readyMs = 0;
        double longestTurnMs = 0;
        int turnsOver = 0;
        // The probe's figures after the last input, when there was a probe.
        bench::Freeze freeze;
        bool timedOut = false;
    };

    // Plays the hand's inputs until the view is sharp; with `calm`, runs on until no answer
    // of the probe has been slow for a second. `dragging` names the frames while the button
    // is held.
    Outcome play(bench::Hand& hand, bool calm = false, bool dragging = false)
    {
        Outcome outcome;
        m_dragging = dragging;
        QEventLoop loop;
        qint64 readyNs = 0;
        const qint64 startNs = bench::nowNs();
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            const qint64 now = bench::nowNs();
            if (now - startNs > qint64(90e9)) {
                outcome.timedOut = true;
                loop.quit();
                return;
            }
            const qint64 handled = hand.lastHandledNs();
            if (!hand.done() || handled == 0)
                return;
            if (!readyNs) {
                if (!sharp(m_opened))
                    return;
                // The pass that ends here shows the last picture.
                QCoreApplication::sendPostedEvents();
                readyNs = bench::nowNs();
                outcome.readyMs = double(readyNs - handled) / 1e6;
                // Every wait of the loop from the first input on, the one under way included.
                std::vector<bench::LoopProbe::Answer> answers = m_probe.answers();
                if (const qint64 pending = m_probe.pendingSinceNs())
                    answers.push_back({pending, readyNs});
                for (const bench::LoopProbe::Answer& answer : answers) {
                    if (answer.answeredNs <= startNs)
                        continue;
                    const double waited = double(answer.answeredNs - std::max(answer.sentNs, startNs)) / 1e6;
                    outcome.longestTurnMs = std::max(outcome.longestTurnMs, waited);
                    outcome.turnsOver += waited > slowMs ? 1 : 0;
                }
                if (!calm)
                    loop.quit();
                return;
            }
            const bench::Freeze freeze = bench::freezeAfter(m_probe.answers(), hand.lastPostedNs(), slowMs);
            const qint64 pending = m_probe.pendingSinceNs();
            const bool waiting = pending && double(now - pending) / 1e6 > slowMs;
            const double sinceLast = double(now - hand.lastPostedNs()) / 1e6;
            if (!waiting && sinceLast > 1000 && sinceLast - freeze.frozenUntilMs > 1000) {
                outcome.freeze = freeze;
                loop.quit();
            }
        });
        look.start();
        hand.start();
        loop.exec();
        m_dragging = false;
        return outcome;
    }
    // Waits, as the app's loop waits, until the view is sharp.
    void untilSharp()
    {
        QElapsedTimer timer;
        timer.start();
        QTimer wake;
        wake.start(20);
        while (!sharp(m_opened) && timer.elapsed() < 90000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    std::map<std::string, std::vector<double>> frames;
    // Repaints of a part of the view.
    int partFrames = 0;
    static constexpr double slowMs = 50;

private:
    // Whether the view's last paint covered all of it.
    struct PaintedArea : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                whole = QRegion(static_cast<QWidget*>(watched)->rect())
                            .subtracted(static_cast<QPaintEvent*>(event)->region())
                            .isEmpty();
            return false;
        }
        bool whole = true;
    };

    void noteFrame()
    {
        const qint64 now = DebugCounters::frames();
        if (now == m_seenFrames)
            return;
        m_seenFrames = now;
        const double ms = double(DebugCounters::lastFrameNs()) / 1e6;
        if (!m_painted.whole) {
            ++partFrames;
            return;
        }
        const bool zooming = m_opened.view().renderScale() != m_opened.board().viewport().scale;
        frames[m_dragging ? "drag" : zooming ? "zoom" : "rest"].push_back(ms);
    }

    OpenedBoard& m_opened;
    // Its asks are read between the loop's passes, as input is: a wait for an answer is a
    // pass of the loop that kept input waiting.
    bench::LoopProbe m_probe;
    QMetaObject::Connection m_afterTurn;
    PaintedArea m_painted;
    qint64 m_seenFrames = 0;
    bool m_dragging = false;
};

// The figures of one configuration beside the same at 1 000 nodes, run earlier.
void report(benchmark::State& state, const std::string& configuration, const std::map<std::string, double>& figures)
{
    static std::map<std::string, double> anchors;
    const bool small = state.range(0) == 1000;
    for (const auto& [name, value] : figures) {
        state.counters[name] = value;
        const std::string key = configuration + '/' + name;
        if (small)
            anchors[key] = value;
        if (const auto found = anchors.find(key); found != anchors.end() && found->second > 0)
            state.counters[name.substr(0, name.rfind("_ms")) + "_vs1k"] = value / found->second;
    }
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
    Session session(opened);
    session.untilSharp();
    state.counters["zoom_percent"] = board.viewport().scale * 100;
    session.frames.clear();
    session.partFrames = 0;

    double longest = 0;
    int over = 0;
    bool timedOut = false;
    std::vector<double> ready;
    // The worst of each step over the cycles.
    std::map<std::string, double> steps;
    const auto note = [&](const std::string& step, const Session::Outcome& outcome) {
        longest = std::max(longest, outcome.longestTurnMs);
        over += outcome.turnsOver;
        timedOut = timedOut || outcome.timedOut;
        steps[step + "_turn_ms"] = std::max(steps[step + "_turn_ms"], outcome.longestTurnMs);
        steps[step + "_ready_ms"] = std::max(steps[step + "_ready_ms"], outcome.readyMs);
    };
    bool leftwards = true;
    const auto zoom = [&](const std::string& step, int notches, bool in) {
        bench::Hand hand(opened.view());
        hand.zoomSteps(0, middle, notches, in, 30);
        const Session::Outcome outcome = session.play(hand);
        note(step, outcome);
        ready.push_back(outcome.readyMs);
    };
    for (auto _ : state) {
        QElapsedTimer cycle;
        cycle.start();
        zoom("ten_in", 10, true);
        zoom("ten_out", 10, false);
        zoom("one_in", 1, true);
        zoom("one_out", 1, false);
        // A drag of 200 points with the hand, in 20 moves 16 ms apart.
        board.interaction()->setTool(CanvasTool::hand);
        {
            bench::Hand hand(opened.view());
            hand.drag(0, middle, QPointF(leftwards ? -10 : 10, 0), 20, 16);
            note("drag", session.play(hand, false, true));
        }
        board.interaction()->setTool(CanvasTool::select);
        leftwards = !leftwards;
        state.SetIterationTime(double(cycle.nsecsElapsed()) / 1e9);
    }
    if (timedOut) {
        state.SkipWithError("the view was not sharp within 90 s of an input");
        return;
    }
    std::map<std::string, double> figures{{"longest_turn_ms", longest},
                                          {"ready_ms", median(ready)},
                                          {"ready_max_ms", *std::max_element(ready.begin(), ready.end())}};
    for (const auto& [kind, times] : session.frames)
        figures[kind + "_ms"] = median(times);
    figures.insert(steps.begin(), steps.end());
    report(state, atFull ? "100" : "fit", figures);
    state.counters["turns_over_50"] = double(over) / double(state.iterations());
    state.counters["part_frames"] = double(session.partFrames) / double(state.iterations());
}
BENCHMARK(BM_BoardInUse)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

void BM_BoardInUseByHand(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    std::map<std::string, double> figures;
    bool timedOut = false;
    for (auto _ : state) {
        OpenedBoard opened(bench::generatedBoard(nodes));
        opened.open(Loading::settled);
        Session session(opened);
        session.untilSharp();
        QElapsedTimer cycle;
        cycle.start();
        const auto step = [&](const std::string& name, bench::Hand& hand, bool dragging) {
            const Session::Outcome outcome = session.play(hand, true, dragging);
            timedOut = timedOut || outcome.timedOut;
            figures[name + "_freeze_ms"] = outcome.freeze.longestMs;
            figures[name + "_until_ms"] = outcome.freeze.frozenUntilMs;
            figures["freeze_ms"] = std::max(figures["freeze_ms"], outcome.freeze.longestMs);
            figures["until_ms"] = std::max(figures["until_ms"], outcome.freeze.frozenUntilMs);
        };
        {
            bench::Hand hand(opened.view());
            hand.zoomSteps(0, middle, 1, true, 30);
            step("one", hand, false);
        }
        {
            bench::Hand hand(opened.view());
            hand.zoomSteps(0, middle, 10, true, 30);
            step("ten_in", hand, false);
        }
        {
            bench::Hand hand(opened.view());
            hand.zoomSteps(0, middle, 10, false, 30);
            step("ten_out", hand, false);
        }
        opened.board().interaction()->setTool(CanvasTool::hand);
        {
            bench::Hand hand(opened.view());
            hand.drag(0, middle + QPointF(200, 0), QPointF(-20, 0), 20, 16);
            step("drag", hand, true);
        }
        state.SetIterationTime(double(cycle.nsecsElapsed()) / 1e9);
    }
    if (timedOut) {
        state.SkipWithError("the view was not sharp within 90 s of an input");
        return;
    }
    report(state, "hand", figures);
}
BENCHMARK(BM_BoardInUseByHand)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The generated board of `nodes` stored at the view it opens with: fitted on screen as the
// canvas fits it, or at 100 % over its middle.
Board storedAt(int nodes, bool zoomedIn)
{
    std::optional<Board> board = bench::generatedBoard(nodes);
    static std::map<int, Viewport> fitted;
    if (!fitted.contains(nodes)) {
        OpenedBoard opened(board);
        opened.open(Loading::settled);
        opened.board().fitAll();
        const CanvasViewport& v = opened.board().viewport();
        fitted[nodes] = Viewport{v.offset.width, v.offset.height, v.scale};
    }
    // The board point in the middle of the fitted view, in the middle at 100 %.
    const Viewport& f = fitted[nodes];
    const QPointF centre((middle.x() - f.offsetX) / f.scale, (middle.y() - f.offsetY) / f.scale);
    board->viewport = zoomedIn ? Viewport{middle.x() - centre.x(), middle.y() - centre.y(), 1} : f;
    return *board;
}

void BM_BoardInUseOpen(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const bool zoomedIn = state.range(1) != 0;
    double firstNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        OpenedBoard opened(storedAt(nodes, zoomedIn));
        BoardText::clearCaches();
        TableMetrics::releaseKeptMeasures();
        timer.start();
        opened.open(Loading::asTheApp);
        const qint64 ns = timer.nsecsElapsed();
        firstNs += double(ns);
        state.SetIterationTime(double(ns) / 1e9);
        state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
    }
    const double first = firstNs / double(state.iterations()) / 1e6;
    state.counters["first_ms"] = first;
    static std::map<int, double> fittedMs;
    if (!zoomedIn)
        fittedMs[nodes] = first;
    else if (fittedMs[nodes] > 0)
        state.counters["vs_fitted"] = first / fittedMs[nodes];
}
BENCHMARK(BM_BoardInUseOpen)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

void BM_BoardInUseEdit(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    double longestTurn = 0, longestIndex = 0, longestAct = 0;
    std::vector<double> builds;
    for (auto _ : state) {
        OpenedBoard opened(bench::generatedBoard(nodes));
        opened.open(Loading::settled);
        BoardModel& board = opened.board();
        Session(opened).untilSharp();
        EdgeAreaIndex kept;
        const QMetaObject::Connection touches =
            QObject::connect(&stateSignals(board), &NodeStateSignals::stateChanged,
                             [&kept](NodeState* state, int) { kept.touch(state->id()); });
        kept.update(board);
        // Two notes in view with edges.
        const Rect view = board.visibleBoardRect();
        QList<QUuid> shown;
        for (const BoardEdge& edge : board.board().edges) {
            const NodeState* from = board.state(edge.from);
            if (from && from->node().kind == NodeKind::note && view.intersects(from->displayFrame()) &&
                !shown.contains(edge.from))
                shown.append(edge.from);
            if (shown.size() == 2)
                break;
        }
        if (shown.size() < 2) {
            state.SkipWithError("no notes with edges in view");
            return;
        }
        const Rect frame = board.state(shown[0])->displayFrame();
        BoardEdge added;
        added.id = QUuid::createUuid();
        added.from = shown[0];
        added.to = shown[1];
        QList<QList<BoardCommand>> edits;
        edits.append({BoardCommand::update(shown[0], JSONObject{}, Rect(frame.origin + Point{40, 30}, frame.size))});
        edits.append({
BoardCommand::connect(added)});
        edits.append({BoardCommand::disconnect({added.id})});
        edits.append({BoardCommand::delete_({shown[1]})});
        QElapsedTimer timer;
        for (const QList<BoardCommand>& edit : edits) {
            {
                bench::MainThreadTurns turns;
                turns.begin();
                timer.start();
                (void)board.act(edit, QStringLiteral("Edit"));
                longestAct = std::max(longestAct, double(timer.nsecsElapsed()) / 1e6);
                for (int pass = 0; pass < 3; ++pass)
                    QCoreApplication::processEvents();
                Session(opened).untilSharp();
                longestTurn = std::max(longestTurn, turns.longestWithTheCurrent());
            }
            timer.start();
            kept.update(board);
            longestIndex = std::max(longestIndex, double(timer.nsecsElapsed()) / 1e6);
            timer.start();
            EdgeAreaIndex fresh;
            fresh.update(board);
            builds.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        QObject::disconnect(touches);
        state.SetIterationTime(1);
    }
    state.counters["edit_turn_ms"] = longestTurn;
    state.counters["act_ms"] = longestAct;
    state.counters["index_ms"] = longestIndex;
    state.counters["index_build_ms"] = median(builds);
}
BENCHMARK(BM_BoardInUseEdit)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Zoom to fit as its key's command runs it, in a turn of its own, on the board opened as the app
// opens it at the view stored with it (100 % at the origin) and drawn, the loop then run as
// the app's runs. From the command on: "turn_ms", the longest main-thread turn as the
// dispatcher brackets it (awake to aboutToBlock); "freeze_ms", the longest wait of the loop
// probe, which also sees what the dispatcher hands out without waking (goal at 100 000: both
// within 100 ms); "until_ms", how long after the command the last wait over 50 ms ended;
// "sharp_ms", when the view was sharp at the fitted zoom and every text fit had landed; each
// beside 1 000 nodes earlier in the run. WEXLY_BENCH_TURNS=1 lists the probe's waits over 20 ms
// (from the command, with its CLOCK_MONOTONIC time), WEXLY_BENCH_PERF=FILE records the main
// thread with perf from just before the command.
void BM_CanvasFitByKey(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    std::map<std::string, double> figures;
    bool timedOut = false;
    for (auto _ : state) {
        OpenedBoard opened(bench::generatedBoard(nodes));
        opened.open(Loading::asTheApp);
        BoardModel& board = opened.board();
        Session(opened).untilSharp();
        // What the open left queued (the write-back of its repairs, texts measured aside) done.
        {
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < 1500)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        Session(opened).untilSharp();
        // WEXLY_BENCH_PERF=FILE: the main thread's samples from just before the command to the end.
        QProcess perf;
        if (const QString perfFile = qEnvironmentVariable("WEXLY_BENCH_PERF"); !perfFile.isEmpty()) {
            perf.start(QStringLiteral("perf"), {QStringLiteral("record"), QStringLiteral("-t"), QString::number(gettid()),
                                                QStringLiteral("-F"), QStringLiteral("2000"), QStringLiteral("-k"), QStringLiteral("CLOCK_MONOTONIC"),
                                                QStringLiteral("--call-graph"), QStringLiteral("dwarf,32768"),
                                                QStringLiteral("-o"), perfFile});
            perf.waitForStarted();
            QThread::msleep(1500);
        }
        const bench::LoopProbe probe;
        std::vector<std::pair<double, double>> turns; // start after the command, length; ms
        qint64 commandNs = 0;
        double commandMonotonic = 0;
        bool working = false;
        qint64 turnNs = 0;
        const auto begin = [&] {
            if (working)
                return;
            working = true;
            turnNs = bench::nowNs();
        };
        const auto end = [&] {
            if (!working)
                return;
            working = false;
            if (commandNs)
                turns.emplace_back(double(std::max(turnNs, commandNs) - commandNs) / 1e6,
                                   double(bench::nowNs() - std::max(turnNs, commandNs)) / 1e6);
        };
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const QMetaObject::Connection woke = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, begin);
        const QMetaObject::Connection blocks = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, end);
        QTimer::singleShot(0, &opened.view(), [&] {
            begin();
            commandNs = bench::nowNs();
            commandMonotonic = double(std::chrono::steady_clock::now().time_since_epoch().count()) / 1e9;
            turnNs = commandNs;
            board.fitAll();
        });
        double sharpMs = 0;
        bench::Freeze freeze;
        QEventLoop loop;
        QTimer look;
        look.start(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!commandNs)
                return;
            const qint64 now = bench::nowNs();
            const double since = double(now - commandNs) / 1e6;
            if (sharpMs == 0 && sharp(opened) && !TextsMeasuring::underWay(board) &&
                board.caches().pendingFits.isEmpty())
                sharpMs = since;
            freeze = bench::freezeAfter(probe.answers(), commandNs, Session::slowMs);
            const qint64 pending = probe.pendingSinceNs();
            const bool waiting = pending && double(now - pending) / 1e6 > Session::slowMs;
            if (sharpMs > 0 && !waiting && since - freeze.frozenUntilMs > 1000)
                loop.quit();
            if (since > 60000) {
                timedOut = true;
                loop.quit();
            }
        });
        loop.exec();
        if (perf.state() == QProcess::Running) {
            ::kill(pid_t(perf.processId()), SIGINT);
            perf.waitForFinished(60000);
        }
        QObject::disconnect(woke);
        QObject::disconnect(blocks);
        double longestTurn = 0;
        for (const auto& [at, length] : turns)
            longestTurn = std::max(longestTurn, length);
        if (qEnvironmentVariableIntValue("WEXLY_BENCH_TURNS")) {
            std::fprintf(stderr, "command at %.6f s\n", commandMonotonic);
            for (const bench::LoopProbe::Answer& answer : probe.answers()) {
                const double waited = double(answer.answeredNs - std::max(answer.sentNs, commandNs)) / 1e6;
                if (answer.answeredNs > commandNs && waited > 20)
                    std::fprintf(stderr, "wait until %.1f ms: %.1f ms\n", double(answer.answeredNs - commandNs) / 1e6,
                                 waited);
            }
        }
        state.SetIterationTime(sharpMs / 1e3);
        figures["turn_ms"] = std::max(figures["turn_ms"], longestTurn);
        figures["freeze_ms"] = std::max(figures["freeze_ms"], freeze.longestMs);
        figures["until_ms"] = std::max(figures["until_ms"], freeze.frozenUntilMs);
        figures["sharp_ms"] = std::max(figures["sharp_ms"], sharpMs);
        state.counters["zoom_percent"] = board.viewport().scale * 100;
    }
    if (timedOut) {
        state.SkipWithError("the view was not sharp within 60 s of the command");
        return;
    }
    report(state, "fit", figures);
}
BENCHMARK(BM_CanvasFitByKey)->Arg(1000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
        Session(opened).untilSharp();
        peakMB = double(bench::residentKB("VmHWM:") - before) / 1024;
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["file_MB"] = fileMB;
    state.counters["x_file"] = fileMB > 0 ? peakMB / fileMB : 0;
}
BENCHMARK(BM_BoardInUseOpenMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The app's own process under /usr/bin/time -v, opening the project at `project` with its own
// home and XDG folders under `root`; its peak resident kB once it has drawn a frame of the
// canvas (which it writes to its trace log) and then neither drawn nor worked for 3 s;
// negative when that failed.
long appPeakKB(const QString& root, const QString& project)
{
    const QProcessEnvironment environment = wexly::bench::appEnvironment(root);
    const QString log = root + QStringLiteral("/runtime/tsry-dev.log");
    const QString report = root + QStringLiteral("/time.txt");
    QProcess timed;
    timed.setProcessEnvironment(environment);
    timed.setStandardOutputFile(QProcess::nullDevice());
    timed.setStandardErrorFile(QProcess::nullDevice());
    timed.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-v"), QStringLiteral("-o"), report,
                                                  build::program("wexly"), QStringLiteral("--project"), project,
                                                  QStringLiteral("--count")});
    if (!timed.waitForStarted(10000))
        return -1;
    // The app is the child of time: ended on its own, so that time reports it.
    const auto appID = [&]() -> long {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(timed.processId()));
        return children.open(QIODevice::ReadOnly) ? children.readAll().trimmed().split(' ').value(0).toLong() : 0;
    };
    // The clock ticks the app's threads have worked.
    const auto worked = [](long app) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(app));
        if (!stat.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong();
    };
    QElapsedTimer clock;
    clock.start();
    long app = 0;
    std::pair<qint64, qint64> seen{-1, -1};
    QElapsedTimer still;
    still.start();
    while (clock.elapsed() < 180000 && timed.state() == QProcess::Running) {
        QThread::msleep(100);
        if (!app)
            app = appID();
        const std::pair<qint64, qint64> now{QFileInfo(log).size(), app ? worked(app) : -1};
        if (now != seen) {
            seen = now;
            still.restart();
        } else if (now.first > 0 && still.elapsed() > 3000) {
            break;
        }
    }
    if (app > 0)
        ::kill(pid_t(app), SIGTERM);
    if (!timed.waitForFinished(60000)) {
        timed.kill();
        timed.waitForFinished(5000);
        return -1;
    }
    QFile figures(report);
    if (!figures.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"));
    const QRegularExpressionMatch peak = line.match(QString::fromUtf8(figures.readAll()));
    return peak.hasMatch() ? peak.captured(1).toLong() : -1;
}

void BM_BoardInUseAppMemory(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    const QByteArray& file = bench::generatedBoardFile(nodes);
    const auto read = readBoard(file);
    if (!read) {
        state.SkipWithError("the generated board does not read");
        return;
    }
    const double fileMB = double(file.size()) / (1024 * 1024);
    double peakMB = 0;
    double writtenMB = 0;
    double writtenPeakMB = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        const QString project = root.filePath(QStringLiteral("project"));
        const QString boards = project + QStringLiteral("/.tessary/boards");
        QDir().mkpath(boards);
        QFile out(boards + u'/' + read->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
            state.SkipWithError("the board file could not be written");
            return;
        }
        out.close();
        const long kb = appPeakKB(root.path(), project);
        // Opened again: the file as the app wrote it back, its load's repairs done.
        const double written = double(QFileInfo(out.fileName()).size()) / (1024 * 1024);
        const long again = appPeakKB(root.path(), project);
        if (kb < 0 || again < 0) {
            state.SkipWithError("the app did not open the board or time gave no figure");
            return;
        }
        peakMB = double(kb) / 1024;
        writtenMB = written;
        writtenPeakMB = double(again) / 1024;
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["file_MB"] = fileMB;
    state.counters["x_file"] = fileMB > 0 ? peakMB / fileMB : 0;
    state.counters["written_file_MB"] = writtenMB;
    state.counters["written_peak_MB"] = writtenPeakMB;
    state.counters["written_x_file"] = writtenMB > 0 ? writtenPeakMB / writtenMB : 0;
}
BENCHMARK(BM_BoardInUseAppMemory)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace board_in_use_bench
