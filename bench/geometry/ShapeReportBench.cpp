// SPDX-License-Identifier: GPL-3.0-or-later
// The layout report after one agent edit: a few touched items on a large board. The report
// reads what the edit touched and what lies near it; the sizes show how its cost grows with
// the board and with the number of touched items.
#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/ShapeReport.h"

#include <benchmark/benchmark.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace shape_report_bench {

using namespace wexly;

namespace {

// Frames of 20 notes and texts on a loose grid, edges mostly between neighbours (some with
// labels), and `touched` items spread over the board.
struct Scene {
    Board board;
    IdSet touched;
};

Scene makeScene(int nodes, int edges, int touched, bool spread)
{
    std::mt19937 rng(5);
    Scene scene;
    QList<QUuid> items;
    const int perFrame = 20, framesPerRow = 10;
    int made = 0, frame = 0;
    while (made < nodes) {
        BoardNode f;
        f.id = QUuid::createUuid();
        f.kind = NodeKind::frame;
        const double fx = double(frame % framesPerRow) * 1200, fy = double(frame / framesPerRow) * 1000;
        f.frame = Rect(fx, fy, 1100, 900);
        f.props.insert(QStringLiteral("title"), JSONValue(QStringLiteral("まとまり %1").arg(frame)));
        scene.board.nodes.append(f);
        ++made;
        for (int i = 0; i < perFrame && made < nodes; ++i, ++made) {
            BoardNode n;
            n.id = QUuid::createUuid();
            n.kind = i % 5 == 4 ? NodeKind::text : NodeKind::note;
            n.parent = f.id;
            n.frame = Rect(fx + 20 + double(i % 5) * 215, fy + 40 + double(i / 5) * 210, 200, 120);
            n.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("項目 %1：確かめること").arg(made)));
            scene.board.nodes.append(n);
            items.append(n.id);
        }
        ++frame;
    }
    std::uniform_int_distribution<int> pick(0, int(items.size()) - 1), near(-6, 6), kind(0, 9);
    for (int i = 0; i < edges; ++i) {
        const int a = pick(rng);
        const int b = kind(rng) == 0 ? pick(rng) : std::clamp(a + near(rng), 0, int(items.size()) - 1);
        BoardEdge e;
        e.id = QUuid::createUuid();
        e.from = items[a];
        e.to = items[b == a ? (a + 1) % int(items.size()) : b];
        e.kind = kind(rng) < 2 ? EdgeKind::hierarchy : EdgeKind::flow;
        if (kind(rng) < 3)
            e.label = QStringLiteral("次へ");
        scene.board.edges.append(e);
    }
    // Spread: one item in each of `touched` frames. Gathered: neighbouring items, as one
    // agent edit touches them.
    for (int i = 0; i < touched; ++i)
        scene.touched.insert(items[spread ? qsizetype(i) * items.size() / touched : items.size() / 2 + i]);
    return scene;
}

void BM_ShapeReportMake(benchmark::State& state)
{
    const Scene scene = makeScene(int(state.range(0)), int(state.range(1)), int(state.range(2)), state.range(3) != 0);
    ShapeReport::make(scene.board, scene.touched); // text measures are cached after the first report
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeReport::make(scene.board, scene.touched).text());
    state.counters["nodes"] = double(state.range(0));
    state.counters["edges"] = double(state.range(1));
    state.counters["touched"] = double(state.range(2));
    state.counters["spread"] = double(state.range(3));
}
// nodes, edges, touched, spread over that many frames (1) or gathered in a few (0)
BENCHMARK(BM_ShapeReportMake)
    ->ArgNames({"nodes", "edges", "touched", "spread"})
    ->Args({1000, 700, 50, 0})
    ->Args({3000, 2000, 50, 0})
    ->Args({10000, 7000, 50, 0})
    ->Args({3000, 2000, 5, 0})
    ->Args({3000, 2000, 500, 0})
    ->Args({3000, 2000, 50, 1})
    ->Args({10000, 7000, 50, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace shape_report_bench
