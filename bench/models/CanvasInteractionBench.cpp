// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas interaction on boards of 100, 1 000 and 10 000 notes (one edge each, 20 frames):
// a hover and a hit test through the buckets beside the one-pass reference chain and a
// graphics scene's items(point) over the same rectangles, a drag step with 1 and 100 notes
// selected and a marquee step, which should cost about the same whatever the board's size,
// beside the marquee step as a pass over every node; and the routes of an ER board of 200
// entities and 300 relations, through the buckets and as a pass over everything, beside the
// same board routed without the relationship elbows.
#include "domain/board/Board.h"
#include "domain/content/EntityMetrics.h"
#include "domain/entity/Cardinality.h"
#include "domain/entity/EntityColumn.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace canvas_interaction_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

const Author person = Author::human(QStringLiteral("佐藤"));

BoardNode makeNode(quint32 n, NodeKind kind, Rect frame)
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = kind;
    node.frame = frame;
    node.author = person;
    node.createdAt = node.updatedAt = Date{800000000};
    return node;
}

// Notes on a grid, each joined to the next, and 20 frames spread over them.
std::unique_ptr<BoardModel> notesBoard(int count)
{
    Board board;
    board.id = numbered(0xB0A4D);
    const int across = 100;
    for (int i = 0; i < 20; ++i)
        board.nodes.append(makeNode(quint32(1000000 + i), NodeKind::frame,
                                    {double(i % 5) * 6000 - 100, double(i / 5) * 6000 - 100, 3000, 3000}));
    for (int i = 0; i < count; ++i)
        board.nodes.append(makeNode(quint32(i + 1), NodeKind::note,
                                    {double(i % across) * 240, double(i / across) * 200, 180, 96}));
    for (int i = 0; i < count; ++i) {
        BoardEdge edge;
        edge.id = numbered(quint32(2000000 + i));
        edge.from = numbered(quint32(i + 1));
        edge.to = numbered(quint32((i + 1) % count + 1));
        edge.author = person;
        board.edges.append(edge);
    }
    auto model = std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/bench"), QStringList{});
    model->rebuildStates();
    model->setCanvasSize({1400, 900});
    model->setViewport(CanvasViewport({0, 0}, 1));
    return model;
}

// Points over the first rows of notes, between them and over empty canvas.
QList<Point> probes()
{
    QList<Point> out;
    for (int i = 0; i < 64; ++i)
        out.append({double(i * 37 % 2400), double(i * 53 % 800)});
    return out;
}

void Hover(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    CanvasInteraction& i = *model->interaction();
    const QList<Point> points = probes();
    i.hover(points.first()); // the buckets are filled once, at the first look
    qsizetype n = 0;
    for (auto _ : state)
        i.hover(points.at(n++ % points.size()));
}

void HitTest(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    const CanvasInteraction& i = *model->interaction();
    const QList<Point> points = probes();
    i.hitTest(points.first()); // the buckets are filled once, at the first look
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(i.hitTest(points.at(n++ % points.size())));
}

// The reference: the chain as one pass over every node and edge.
void HitTestChain(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    const CanvasInteraction& i = *model->interaction();
    const QList<Point> points = probes();
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(i.hitTestChain(points.at(n++ % points.size())));
}

// A graphics scene's own index over the same node rectangles.
void SceneItemsAtPoint(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    QGraphicsScene scene;
    for (const BoardNode& node : model->board().nodes)
        scene.addRect(node.frame.origin.x, node.frame.origin.y, node.frame.size.width, node.frame.size.height);
    const QList<Point> points = probes();
    qsizetype n = 0;
    for (auto _ : state) {
        const Point p = points.at(n++ % points.size());
        benchmark::DoNotOptimize(scene.items(QPointF(p.x, p.y)));
    }
}

// One step of a move of `selected` notes, after the move has started.
void DragStep(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    CanvasInteraction& i = *model->interaction();
    QList<QUuid> selection;
    for (int n = 0; n < state.range(1); ++n)
        selection.append(numbered(quint32(n + 1)));
    model->select(selection);
    i.mouseDown({90, 48}, {90, 48}, 1, false, false);
    i.mouseDragged({120, 60}, {120, 60}, false);
    double x = 120;
    for (auto _ : state) {
        x = x > 400 ? 120 : x + 3;
        i.mouseDragged({x, 60}, {x, 60}, false);
    }
    i.cancel();
}

void MarqueeStep(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    CanvasInteraction& i = *model->interaction();
    // Above the frames, which start 100 points above the notes: a press inside one would
    // carry the frame instead of drawing a marquee.
    i.mouseDown({-20, -150}, {-20, -150}, 1, false, false);
    i.mouseDragged({100, 150}, {100, 150}, false);
    if (!i.brushRect()) {
        state.SkipWithError("the press did not start a marquee");
        return;
    }
    // Over the first row, which every board has: the same notes at every size.
    double x = 100;
    for (auto _ : state) {
        x = x > 1000 ? 100 : x + 7;
        i.mouseDragged({x, 150}, {x, 150}, false);
    }
    i.cancel();
}

// The same step as the board model's pass over every node found the hits before the buckets.
void MarqueeStepByPass(benchmark::State& state)
{
    auto model = notesBoard(int(state.range(0)));
    double x = 100;
    for (auto _ : state) {
        x = x > 1000 ? 100 : x + 7;
        const QList<QUuid> hits = model->brushHits(Rect{-20, -150, x + 20, 300});
        if (hits != model->selection())
            model->select(hits);
    }
}

// 200 entities of 6 columns on a grid, 300 relations between them.
std::unique_ptr<BoardModel> erBoard()
{
    Board board;
    board.id = numbered(0xE4);
    QList<EntityColumn> columns;
    for (const char* line : {"id int pk", "owner int", "name text", "kind text", "at date", "ref int"})
        columns.append(*EntityColumn::fromLine(QString::fromLatin1(line)));
    for (int i = 0; i < 200; ++i) {
        BoardNode node = makeNode(quint32(i + 1), NodeKind::entity, {double(i % 20) * 320, double(i / 20) * 260, 220, 200});
        node.props.insert(QStringLiteral("columns"), EntityMetrics::encode(columns));
        board.nodes.append(node);
    }
    const Cardinality marks[] = {Cardinality::one, Cardinality::many, Cardinality::zeroOrMany};
    for (int i = 0; i < 300; ++i) {
        BoardEdge edge;
        edge.id = numbered(quint32(5000 + i));
        edge.from = numbered(quint32(i % 200 + 1));
        edge.to = numbered(quint32((i * 7 + 3) % 200 + 1));
        edge.fromColumn = QStringLiteral("id");
        edge.toColumn = i % 2 ? QStringLiteral("owner") : QStringLiteral("ref");
        edge.fromEnd = marks[i % 3];
        edge.toEnd = Cardinality::many;
        edge.author = person;
        board.edges.append(edge);
    }
    auto model = std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/bench"), QStringList{});
    model->rebuildStates();
    model->setCanvasSize({1400, 900});
    return model;
}

void ERRoutes(benchmark::State& state)
{
    auto model = erBoard();
    const CanvasInteraction& i = *model->interaction();
    for (auto _ : state) {
        for (const BoardEdge& edge : model->board().edges)
            benchmark::DoNotOptimize(i.route(edge));
    }
}

// The same routes with every edge and entity looked at for each.
void ERRoutesByPass(benchmark::State& state)
{
    auto model = erBoard();
    const CanvasInteraction& i = *model->interaction();
    for (auto _ : state) {
        for (const BoardEdge& edge : model->board().edges)
            benchmark::DoNotOptimize(i.routeByPass(edge));
    }
}

// The same board's edges as plain relations: no columns, no end marks, no elbows.
void ERRoutesWithoutEntityRoute(benchmark::State& state)
{
    auto model = erBoard();
    Board board = model->board();
    for (BoardNode& node : board.nodes)
        node.kind = NodeKind::note;
    model->setBoard(board);
    model->rebuildStates();
    const CanvasInteraction& i = *model->interaction();
    for (auto _ : state) {
        for (const BoardEdge& edge : model->board().edges)
            benchmark::DoNotOptimize(i.route(edge));
    }
}

} // namespace

BENCHMARK(Hover)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(HitTest)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(HitTestChain)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SceneItemsAtPoint)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(DragStep)->Args({100, 1})->Args({1000, 1})->Args({10000, 1})->Args({100, 100})->Args({1000, 100})->Args({10000, 100});
BENCHMARK(MarqueeStep)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(MarqueeStepByPass)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(ERRoutes);
BENCHMARK(ERRoutesByPass);
BENCHMARK(ERRoutesWithoutEntityRoute);

} // namespace canvas_interaction_bench
