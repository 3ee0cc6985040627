// SPDX-License-Identifier: GPL-3.0-or-later
// Deletion repairs for 500 steps of a 20 000-step flowchart beside the edit that deletes
// them (the repairs should cost no more than the delete), and the drop target under one
// pointer position over flowcharts of 500 and 5 000 flow edges (linear in the edges).
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/diagrams/DiagramDrops.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace diagram_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x2000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

// Steps in rows of 100, each joined to the next by a flow edge.
Board flowchart(int steps)
{
    Board board;
    board.id = numbered(0xB0A4D);
    const Author author = Author::human(QStringLiteral("佐藤"));
    for (int i = 0; i < steps; ++i) {
        BoardNode node;
        node.id = numbered(quint32(i + 1));
        node.kind = NodeKind::shape;
        node.frame = Rect((i % 100) * 200.0, (i / 100) * 150.0, 120, 72);
        node.props = JSONObject{{"shape", "rounded"}, {"text", QStringLiteral("処理 %1").arg(i)}};
        node.author = author;
        board.nodes.append(node);
        if (i > 0) {
            BoardEdge edge;
            edge.id = numbered(quint32(0x100000 + i));
            edge.from = numbered(quint32(i));
            edge.to = numbered(quint32(i + 1));
            edge.kind = EdgeKind::flow;
            edge.author = author;
            board.edges.append(edge);
        }
    }
    return board;
}

QList<QUuid> everyFortieth(int steps)
{
    QList<QUuid> ids;
    for (int i = 20; i < steps && ids.size() < 500; i += 40)
        ids.append(numbered(quint32(i)));
    return ids;
}

const PlanContext context{Author::human(QStringLiteral("佐藤")), Date{800000000}, {}};

void BM_DeletionRepairs(benchmark::State& state)
{
    const Board board = flowchart(20000);
    const QList<QUuid> ids = everyFortieth(20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(modeDeletionRepairs(board, context, ids));
}
BENCHMARK(BM_DeletionRepairs)->Unit(benchmark::kMillisecond);

void BM_DeleteSteps(benchmark::State& state)
{
    const Board board = flowchart(20000);
    const QList<BoardCommand> commands{BoardCommand::delete_(everyFortieth(20000))};
    for (auto _ : state) {
        state.PauseTiming();
        Board copy = board;
        state.ResumeTiming();
        benchmark::DoNotOptimize(copy.apply(commands, context.author, QStringLiteral("消す")));
    }
}
BENCHMARK(BM_DeleteSteps)->Unit(benchmark::kMillisecond);

void BM_DiagramDrop(benchmark::State& state)
{
    const int steps = int(state.range(0)) + 1;
    Board board = flowchart(steps);
    BoardNode dragged = board.nodes.first();
    dragged.id = numbered(0xFFFFF);
    dragged.frame = Rect(-500, -500, 120, 72);
    board.nodes.append(dragged);
    const IdSet moving{dragged.id};
    for (auto _ : state)
        benchmark::DoNotOptimize(diagramDrop(board, {10150, 5000}, moving, 1));
}
BENCHMARK(BM_DiagramDrop)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace diagram_bench
