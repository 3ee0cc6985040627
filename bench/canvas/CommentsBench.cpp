// SPDX-License-Identifier: GPL-3.0-or-later
// Comment threads on a large board. A pan of the canvas over 10,000 notes each holding a
// thread beside the same pan over the notes alone: only the pins near the visible area get
// views, so the two should stay within 1.2× of each other. 10,000 threads on one note in
// view, the board opened as the app opens it, beside the same board without them: 60 wheel
// steps of processor time (goal: within 1.2×). And the tray's list over 10,000 threads beside
// sorting 10,000 dates (within 3×). And a sync of the layer after a pin's hover against the
// number of pins heaped in view: a pile that holds is not touched, so the sync's cost is a
// pass over the places, without a widget shown or moved (goal: well under a frame at 1,600).
#include "app/harness/PerfProbe.h"
#include "domain/board/Board.h"
#include "domain/board/BoardComments.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Date.h"
#include "models/board/BoardModel.h"
#include "support/BoardJSONGenerator.h"
#include "support/OpenedBoard.h"
#include "support/ShownCanvas.h"
#include "support/ThreadTime.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/comments/CommentPin.h"
#include "ui/comments/CommentPlacement.h"
#include "ui/comments/CommentsLayer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QHoverEvent>

#include <algorithm>
#include <memory>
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

// The generated board of 1,000 nodes with no threads, or with `threads` of them spread over
// one note, which the board opens centred on; some threads have replies, some by an agent.
Board boardWithThreadsOnOneNote(int threads)
{
    static const QByteArray file = bench::generateBoardFile(1000);
    Board board = *readBoard(QByteArrayView(file));
    board.comments.clear();
    const auto note = std::find_if(board.nodes.cbegin(), board.nodes.cend(),
                                   [](const BoardNode& n) { return n.kind == NodeKind::note && !n.parent; });
    const Rect frame = note->frame;
    const QUuid target = note->id;
    board.viewport = {720 - frame.midX(), 450 - frame.midY(), 1};
    const Author person = Author::human(QStringLiteral("佐藤"));
    const Author agent = Author::agent(QUuid::createUuid(), QStringLiteral("Claude Code"));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < threads; ++i) {
        const Point at{frame.minX() + frame.width() * unit(random), frame.minY() + frame.height() * unit(random)};
        (void)addComment(board, QStringLiteral("確認 %1").arg(i), i % 5 == 0 ? agent : person, at, target, false,
                         Date{double(i)});
        for (int r = 0; r < i % 4; ++r)
            board.comments.last().messages.append(BoardComment::Message{
                QUuid::createUuid(), r % 2 ? agent : person, QStringLiteral("返信 %1").arg(r), Date{double(i + r)}});
    }
    return board;
}

using bench_support::OpenedBoard;

qsizetype pinViews(const OpenedBoard& opened)
{
    return static_cast<CommentsLayer*>(opened.view().layer(BoardCanvasView::Slot::comments))->pins().size();
}

// The event loop, then a paint: what a wheel step brings.
void frame(OpenedBoard& opened)
{
    QCoreApplication::processEvents();
    opened.view().repaint();
}

// 30 steps of a mouse wheel down and 30 back up, each with its frame: the note stays in view
// throughout.
double sixtySteps(OpenedBoard& opened)
{
    const double start = bench::threadSeconds();
    for (int i = 0; i < 60; ++i) {
        opened.wheel(QPointF(300, 700), QPoint(), QPoint(0, 120 * (i < 30 ? -1 : 1)));
        frame(opened);
    }
    return bench::threadSeconds() - start;
}

// Each iteration times 60 wheel steps over the board with the threads and over the one
// without, in turn; the iteration's time is the first, "none_ms" the second's best and
// "ratio" the best of the one over the best of the other.
void BM_CommentsOnOneNotePan(benchmark::State& state)
{
    const int threads = int(state.range(0));
    // Both opened as the app opens them, their canvases shown at 1440 × 900.
    OpenedBoard with(boardWithThreadsOnOneNote(threads));
    with.open(OpenedBoard::Loading::waited);
    OpenedBoard without(boardWithThreadsOnOneNote(0));
    without.open(OpenedBoard::Loading::waited);
    // The first steps warm the pictures of both.
    (void)sixtySteps(with);
    (void)sixtySteps(without);
    double best = 1e9, bestNone = 1e9;
    for (auto _ : state) {
        const double ours = sixtySteps(with);
        const double none = sixtySteps(without);
        state.SetIterationTime(ours);
        best = std::min(best, ours);
        bestNone = std::min(bestNone, none);
    }
    state.counters["threads"] = double(with.board().board().comments.size());
    state.counters["pin_views"] = double(pinViews(with));
    state.counters["ours_ms"] = best * 1e3;
    state.counters["none_ms"] = bestNone * 1e3;
    state.counters["ratio"] = bestNone > 0 ? best / bestNone : 0;
}
BENCHMARK(BM_CommentsOnOneNotePan)->Arg(10000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// `threads` point threads scattered over the shown canvas at scale 1, some with replies.
void fillScattered(BoardModel& b, int threads)
{
    b.changeComments([&](Board& board) {
        std::mt19937 random(5);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < threads; ++i) {
            (void)addComment(board, QStringLiteral("確認 %1").arg(i), b.humanAuthor(),
                             {40 + 1200 * unit(random), 60 + 700 * unit(random)}, std::nullopt, false, Date{double(i)});
            if (i % 3 == 0)
                board.comments.last().messages.append(
                    BoardComment::Message{QUuid::createUuid(), b.humanAuthor(), QStringLiteral("返信"), Date{double(i + 1)}});
        }
        return threads > 0;
    });
}

// Each iteration: the pointer enters a pin held in a pile, the layer syncs, the pointer leaves,
// the layer syncs. The time is the two syncs'.
void BM_CommentsSyncAfterHover(benchmark::State& state)
{
    const int threads = int(state.range(0));
    bench_support::ShownCanvas canvas([&](BoardModel& b) { fillScattered(b, threads); }, CanvasViewport(Size{0, 0}, 1));
    canvas.frame();
    auto* layer = static_cast<CommentsLayer*>(canvas.view().layer(BoardCanvasView::Slot::comments));
    const QList<CommentPin*> pins = layer->pins();
    const auto held = std::find_if(pins.cbegin(), pins.cend(), [](CommentPin* pin) { return pin->drawnBy(); });
    CommentPin* pin = held != pins.cend() ? *held : pins.value(0);
    if (!pin) {
        state.SkipWithError("no pin");
        return;
    }
    const QPointF at(20, 20);
    for (auto _ : state) {
        QHoverEvent enter(QEvent::HoverEnter, at, at, QPointF(-1, -1));
        QCoreApplication::sendEvent(pin, &enter);
        layer->sync();
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), at);
        QCoreApplication::sendEvent(pin, &leave);
        layer->sync();
    }
    qsizetype held_ = 0;
    for (CommentPin* each : layer->pins())
        held_ += each->drawnBy() != nullptr;
    state.counters["pins"] = double(layer->pins().size());
    state.counters["held_in_piles"] = double(held_);
}
BENCHMARK(BM_CommentsSyncAfterHover)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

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
