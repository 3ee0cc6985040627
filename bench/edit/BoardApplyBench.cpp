// SPDX-License-Identifier: GPL-3.0-or-later
// The edit path on boards of 200, 5 000 and 20 000 nodes: one update of a free node, one
// update of a node inside a frame (which lays that frame out again), and a paste of 200
// new nodes with 100 edges between them, and its undo. A one-node update should cost about the same
// whatever the board's size.
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"

#include "support/FramedNotesBoard.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_apply_bench {

using namespace wexly;

namespace {

using bench_support::framedNotesBoard;
using bench_support::numberedId;
using bench_support::numberedNode;

const Author person = Author::human(QStringLiteral("佐藤"));

void updateOne(benchmark::State& state, bool inFrame)
{
    Board board = framedNotesBoard(int(state.range(0)));
    // The middle of the board: a free note, or the first note of a frame there.
    qsizetype at = board.nodes.size() / 2;
    while (board.nodes[at].kind != NodeKind::note || board.nodes[at].parent.has_value() != inFrame)
        ++at;
    const QUuid target = board.nodes[at].id;
    const Rect start = board.nodes[at].frame;
    double dx = 0;
    for (auto _ : state) {
        dx = dx == 0 ? 8 : 0;
        auto result = board.apply({BoardCommand::update(target, {}, start.offsetBy(dx, 0))}, person);
        if (!result)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(result);
    }
}

void BM_UpdateFreeNode(benchmark::State& state) { updateOne(state, false); }
void BM_UpdateNodeInFrame(benchmark::State& state) { updateOne(state, true); }

// 200 new notes with 100 edges between them, ids unique per round.
QList<BoardCommand> pasteCommands(quint32 round)
{
    QList<BoardCommand> paste;
    const quint32 base = 0x20000000 + round * 1000;
    for (quint32 i = 0; i < 200; ++i)
        paste.append(BoardCommand::create(numberedNode(base + i, NodeKind::note, {i * 20.0, -2000, 180, 96})));
    for (quint32 i = 0; i + 1 < 200; i += 2) {
        BoardEdge edge;
        edge.id = numberedId(base + 500 + i);
        edge.from = numberedId(base + i);
        edge.to = numberedId(base + i + 1);
        edge.author = person;
        paste.append(BoardCommand::connect(edge));
    }
    return paste;
}

void BM_Paste200(benchmark::State& state)
{
    Board board = framedNotesBoard(int(state.range(0)));
    quint32 round = 0;
    for (auto _ : state) {
        const QList<BoardCommand> paste = pasteCommands(round++);
        auto result = board.apply(paste, person);
        if (!result) {
            state.SkipWithError("refused");
            break;
        }
        state.PauseTiming();
        board.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
        state.ResumeTiming();
    }
}

// Undo of that paste: its 300 removals written back.
void BM_UndoPaste200(benchmark::State& state)
{
    Board board = framedNotesBoard(int(state.range(0)));
    quint32 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto result = board.apply(pasteCommands(round++), person);
        state.ResumeTiming();
        if (!result) {
            state.SkipWithError("refused");
            break;
        }
        board.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
    }
}

} // namespace

BENCHMARK(BM_UpdateFreeNode)->Arg(200)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateNodeInFrame)->Arg(200)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paste200)->Arg(200)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoPaste200)->Arg(200)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace board_apply_bench
