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

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_apply_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

BoardNode makeNode(quint32 n, NodeKind kind, Rect frame, std::optional<QUuid> parent = {})
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}, {"color", "yellow"}};
    node.author = Author::human(QStringLiteral("佐藤"));
    return node;
}

// One frame in ten holds nine notes; the other nodes are notes on the canvas.
Board makeBoard(int count)
{
    Board board;
    board.id = numbered(0xB0A4D);
    board.name = QStringLiteral("ベンチ");
    quint32 next = 1;
    while (int(board.nodes.size()) < count) {
        const double x = (next % 100) * 300.0, y = (next / 100) * 300.0;
        if (next % 10 == 0 && count - board.nodes.size() >= 10) {
            const BoardNode frame = makeNode(next++, NodeKind::frame, {x, y, 600, 400});
            board.nodes.append(frame);
            for (int i = 0; i < 9; ++i)
                board.nodes.append(makeNode(next++, NodeKind::note, {x + 20 + i * 10, y + 40 + i * 10, 180, 96}, frame.id));
        } else {
            board.nodes.append(makeNode(next++, NodeKind::note, {x, y, 180, 96}));
        }
    }
    for (int i = 0; i + 1 < count; i += 2) {
        BoardEdge edge;
        edge.id = numbered(0x10000000 + quint32(i));
        edge.from = board.nodes[i].id;
        edge.to = board.nodes[i + 1].id;
        edge.author = Author::human(QStringLiteral("佐藤"));
        board.edges.append(edge);
    }
    return board;
}

const Author person = Author::human(QStringLiteral("佐藤"));

void updateOne(benchmark::State& state, bool inFrame)
{
    Board board = makeBoard(int(state.range(0)));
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
        paste.append(BoardCommand::create(makeNode(base + i, NodeKind::note, {i * 20.0, -2000, 180, 96})));
    for (quint32 i = 0; i + 1 < 200; i += 2) {
        BoardEdge edge;
        edge.id = numbered(base + 500 + i);
        edge.from = numbered(base + i);
        edge.to = numbered(base + i + 1);
        edge.author = person;
        paste.append(BoardCommand::connect(edge));
    }
    return paste;
}

void BM_Paste200(benchmark::State& state)
{
    Board board = makeBoard(int(state.range(0)));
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
    Board board = makeBoard(int(state.range(0)));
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
