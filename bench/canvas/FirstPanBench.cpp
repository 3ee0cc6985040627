// SPDX-License-Identifier: GPL-3.0-or-later
// BM_CanvasFirstPan: the first pan of a person who opens the generated board at the view stored
// with it (100 % at the origin), as the app opens it: the canvas shown and left alone for 15 s,
// a click on it and Escape, then Space held and a drag of 400 points to the left in 20 moves
// 20 ms apart; a second such pan 4 s later. The hand's inputs come from a thread of their own
// through a pipe the loop watches, so that they wait behind a busy main thread as the window
// system's do. A probe asks the loop over and over through another such pipe, read where the
// loop reads input: each wait for its answer is time the loop kept input waiting (the
// dispatcher's awake and aboutToBlock do not bracket this: the glib dispatcher hands out
// timers and sockets without saying it woke). From the pan's first input until no answer has
// been slow for a second: "freeze_ms", the longest wait (goal at 100 000: 100 ms), "until_ms",
// how long after the pan's first input the last wait over 50 ms ended; "second_freeze_ms" the
// longest wait of the second pan; each beside 1 000 nodes earlier in the run ("<figure>_vs1k").
// WEXLY_BENCH_TURNS=1 lists the probe's waits over 20 ms of the first pan (from its first
// input, with the CLOCK_MONOTONIC time of that input); WEXLY_BENCH_PERF=FILE records the main
// thread with perf from just before the first pan.
#include "models/board/BoardModel.h"
#include "support/BoardHand.h"
#include "support/BoardJSONGenerator.h"
#include "support/OpenedBoard.h"
#include "ui/canvas/BoardCanvasView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace first_pan_bench {

using namespace wexly;

namespace {

using bench_support::OpenedBoard;

const QPointF middle(OpenedBoard::width * 0.5, OpenedBoard::height * 0.5);
constexpr double slowMs = 50;

// The loop run as the app's for `ms`.
void idle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

struct Outcome {
    bench::Freeze freeze;
    std::vector<bench::LoopProbe::Answer> answers;
    qint64 fromNs = 0;
    bool timedOut = false;
};

// Plays the hand's inputs, then runs the loop until no answer of the probe has been slow for a
// second after the last of them; the figures from the hand's start on.
Outcome play(bench::Hand& hand)
{
    Outcome outcome;
    const bench::LoopProbe probe;
    outcome.fromNs = bench::nowNs();
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const qint64 now = bench::nowNs();
        if (now - outcome.fromNs > qint64(60e9)) {
            outcome.timedOut = true;
            loop.quit();
            return;
        }
        if (!hand.done())
            return;
        const bench::Freeze after = bench::freezeAfter(probe.answers(), hand.lastPostedNs(), slowMs);
        const qint64 pending = probe.pendingSinceNs();
        const bool waiting = pending && double(now - pending) / 1e6 > slowMs;
        const double sinceLast = double(now - hand.lastPostedNs()) / 1e6;
        if (!waiting && sinceLast > 1000 && sinceLast - after.frozenUntilMs > 1000)
            loop.quit();
    });
    look.start();
    hand.start();
    loop.exec();
    outcome.answers = probe.answers();
    outcome.freeze = bench::freezeAfter(outcome.answers, outcome.fromNs, slowMs);
    return outcome;
}

// Space held, a press 200 ms later, 20 moves of 20 points to the left 20 ms apart, the release
// and Space let go.
void spaceDrag(bench::Hand& hand, QPointF from)
{
    hand.key(0, Qt::Key_Space, true);
    hand.drag(200, from, QPointF(-20, 0), 20, 20);
    hand.key(200 + 22 * 20, Qt::Key_Space, false);
}

void BM_CanvasFirstPan(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    std::map<std::string, double> figures;
    bool timedOut = false;
    for (auto _ : state) {
        OpenedBoard opened(bench::generatedBoard(nodes));
        opened.open(OpenedBoard::Loading::asTheApp);
        opened.view().setFocus();
        idle(15000);
        {
            // A click on the canvas and Escape, as a person gives the canvas the keys.
            bench::Hand hand(opened.view());
            hand.drag(0, middle, QPointF(), 0, 60);
            hand.key(400, Qt::Key_Escape, true);
            hand.key(460, Qt::Key_Escape, false);
            timedOut = play(hand).timedOut || timedOut;
        }
        QProcess perf;
        if (const QString perfFile = qEnvironmentVariable("WEXLY_BENCH_PERF"); !perfFile.isEmpty()) {
            perf.start(QStringLiteral("perf"),
                       {QStringLiteral("record"), QStringLiteral("-t"), QString::number(gettid()), QStringLiteral("-F"),
                        QStringLiteral("2000"), QStringLiteral("-k"), QStringLiteral("CLOCK_MONOTONIC"),
                        QStringLiteral("--call-graph"), QStringLiteral("dwarf,32768"), QStringLiteral("-o"), perfFile});
            perf.waitForStarted();
            QThread::msleep(1500);
        }
        const double firstMonotonic = double(std::chrono::steady_clock::now().time_since_epoch().count()) / 1e9;
        Outcome first;
        {
            bench::Hand hand(opened.view());
            spaceDrag(hand, middle + QPointF(200, 0));
            first = play(hand);
        }
        if (perf.state() == QProcess::Running) {
            ::kill(pid_t(perf.processId()), SIGINT);
            perf.waitForFinished(60000);
        }
        idle(3000);
        Outcome second;
        {
            bench::Hand hand(opened.view());
            spaceDrag(hand, middle + QPointF(200, 0));
            second = play(hand);
        }
        timedOut = timedOut || first.timedOut || second.timedOut;
        if (qEnvironmentVariableIntValue("WEXLY_BENCH_TURNS")) {
            std::fprintf(stderr, "first pan at %.6f s\n", firstMonotonic);
            for (const bench::LoopProbe::Answer& answer : first.answers) {
                const double waited = double(answer.answeredNs - std::max(answer.sentNs, first.fromNs)) / 1e6;
                if (answer.answeredNs > first.fromNs && waited > 20)
                    std::fprintf(stderr, "wait until %.1f ms: %.1f ms\n",
                                 double(answer.answeredNs - first.fromNs) / 1e6, waited);
            }
        }
        figures["freeze_ms"] = std::max(figures["freeze_ms"], first.freeze.longestMs);
        figures["until_ms"] = std::max(figures["until_ms"], first.freeze.frozenUntilMs);
        figures["second_freeze_ms"] = std::max(figures["second_freeze_ms"], second.freeze.longestMs);
        state.SetIterationTime(first.freeze.longestMs / 1e3);
        state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
    }
    if (timedOut) {
        state.SkipWithError("the window still froze 60 s after an input");
        return;
    }
    static std::map<std::string, double> anchors;
    for (const auto& [name, value] : figures) {
        state.counters[name] = value;
        if (nodes == 1000)
            anchors[name] = value;
        else if (anchors[name] > 0)
            state.counters[name.substr(0, name.rfind("_ms")) + "_vs1k"] = value / anchors[name];
    }
}
BENCHMARK(BM_CanvasFirstPan)->Arg(1000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

} // namespace first_pan_bench
