// SPDX-License-Identifier: GPL-3.0-or-later
// One redraw of the edge layer: the ends of every edge spread along node sides, then every
// edge routed with its offsets and sampled for bounds. The whole edge list is routed on each
// redraw, so the cost follows the number of edges.
#include "domain/board/Board.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/EdgeAnchors.h"
#include "domain/geometry/EdgeRoute.h"

#include <benchmark/benchmark.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace edge_routing_bench {

using namespace wexly;

namespace {

struct Scene {
    QList<BoardEdge> edges;
    IdMap<Rect> rects; // display frames by node id
};

Scene makeScene(int nodes, int edges)
{
    std::mt19937 rng(11);
    Scene scene;
    QList<QUuid> ids;
    const int columns = 100;
    for (int i = 0; i < nodes; ++i) {
        const QUuid id = QUuid::createUuid();
        ids.append(id);
        scene.rects.insert(id, Rect(double(i % columns) * 260, double(i / columns) * 180, 200, 100));
    }
    // Mostly near neighbours, as people connect things, with a few long edges.
    std::uniform_int_distribution<int> pick(0, nodes - 1), near(-3, 3), kind(0, 9);
    for (int i = 0; i < edges; ++i) {
        const int a = pick(rng);
        const int b = kind(rng) == 0 ? pick(rng) : std::clamp(a + near(rng) + columns * near(rng), 0, nodes - 1);
        BoardEdge e;
        e.id = QUuid::createUuid();
        e.from = ids[a];
        e.to = ids[b == a ? (a + 1) % nodes : b];
        e.kind = kind(rng) < 2 ? EdgeKind::hierarchy : EdgeKind::flow;
        scene.edges.append(e);
    }
    return scene;
}

void BM_RouteAllEdges(benchmark::State& state)
{
    const Scene scene = makeScene(int(state.range(0)), int(state.range(1)));
    auto rect = [&](const QUuid& id) -> std::optional<Rect> {
        const auto it = scene.rects.constFind(id);
        if (it == scene.rects.cend())
            return std::nullopt;
        return *it;
    };
    auto sides = [&](const BoardEdge& e) -> std::optional<std::pair<EdgeSide, EdgeSide>> {
        const auto a = rect(e.from), b = rect(e.to);
        if (!a || !b)
            return std::nullopt;
        return EdgeRoute::sides(e, *a, *b);
    };
    for (auto _ : state) {
        const IdMap<EdgeAnchors::Offsets> offsets = EdgeAnchors::compute(scene.edges, rect, sides);
        double extent = 0;
        for (const BoardEdge& e : scene.edges) {
            const Rect a = *rect(e.from), b = *rect(e.to);
            const auto [sa, sb] = EdgeRoute::sides(e, a, b);
            const EdgeAnchors::Offsets o = offsets.value(e.id);
            const EdgeRoute route =
                EdgeRoute::route(a, b, e.routeStyle(), sa, sb, 2, 8, o.start, o.end, std::nullopt);
            for (const Point& p : route.sampled(8))
                extent += p.x;
            extent += route.endAngle();
        }
        benchmark::DoNotOptimize(extent);
    }
    state.counters["nodes"] = double(state.range(0));
    state.counters["edges"] = double(state.range(1));
    state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_RouteAllEdges)
    ->Args({1250, 500})
    ->Args({5000, 2000})
    ->Args({20000, 8000})
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace

} // namespace edge_routing_bench
