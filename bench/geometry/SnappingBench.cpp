// SPDX-License-Identifier: GPL-3.0-or-later
// One drag event: a moved rectangle snapped against every other item of the board. The
// cost is linear in the number of candidates; sizes show the slope.
#include "domain/geometry/Snapping.h"

#include <benchmark/benchmark.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace snapping_bench {

using namespace wexly;

namespace {

// Items on a loose grid with jitter, so that some anchors and gaps lie within reach.
QList<Rect> candidates(int count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-6, 6), size(60, 240);
    QList<Rect> rects;
    rects.reserve(count);
    const int columns = 80;
    for (int i = 0; i < count; ++i)
        rects.append(Rect(double(i % columns) * 280 + jitter(rng), double(i / columns) * 200 + jitter(rng),
                          size(rng), size(rng) / 2));
    return rects;
}

void BM_SnappingMove(benchmark::State& state)
{
    const QList<Rect> rects = candidates(int(state.range(0)));
    Rect moving(2805, 1003, 180, 90);
    for (auto _ : state) {
        moving.origin.x += 0.25; // every event a slightly different position, as in a drag
        benchmark::DoNotOptimize(Snapping::move(moving, rects, 8));
    }
    state.counters["candidates"] = double(rects.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SnappingMove)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

} // namespace snapping_bench
