// SPDX-License-Identifier: GPL-3.0-or-later
// Table geometry on a table of the largest size an import makes (300 rows of 40 columns):
// the first measuring of widths and heights, then the memoised paths that drawing and
// every pointer event take (size, cell rectangles, the cell under the pointer).
#include "domain/table/TableMetrics.h"
#include "domain/table/TableSizing.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringList>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace table_metrics_bench {

using namespace wexly;
namespace TM = wexly::TableMetrics;

namespace {

constexpr int rowCount = 300;
constexpr int columnCount = 40;

// Mixed cell texts: numbers, short words, now and then a long sentence, a few merges.
JSONObject largeTable()
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> kind(0, 9), number(0, 99999);
    TM::Rows rows;
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < columnCount; ++c) {
            const int k = kind(rng);
            if (r == 0)
                row.append(QStringLiteral("列 %1").arg(c));
            else if (k < 5)
                row.append(QString::number(number(rng)));
            else if (k < 9)
                row.append(QStringLiteral("項目 %1-%2").arg(r).arg(c));
            else
                row.append(QStringLiteral("a longer cell text that wraps inside its column %1").arg(r));
        }
        rows.append(row);
    }
    JSONArray merges;
    for (int r = 10; r < rowCount; r += 40)
        merges.append(JSONValue(JSONObject{{QStringLiteral("row"), JSONValue(r)},
                                           {QStringLiteral("column"), JSONValue(3)},
                                           {QStringLiteral("rows"), JSONValue(2)},
                                           {QStringLiteral("columns"), JSONValue(2)}}));
    return JSONObject{{QStringLiteral("cells"), TM::encode(rows)}, {QStringLiteral("merges"), JSONValue(merges)}};
}

const JSONObject& table()
{
    static const JSONObject props = largeTable();
    return props;
}

// Every iteration a new revision of the props, so the memo misses and everything is
// measured again (cell texts may still come from the text measuring caches).
void BM_TableFirstMeasure(benchmark::State& state)
{
    JSONObject props = table();
    double revision = 0;
    for (auto _ : state) {
        props.insert(QStringLiteral("revision"), JSONValue(++revision));
        benchmark::DoNotOptimize(TM::size(props));
    }
    state.counters["cells"] = rowCount * columnCount;
}
BENCHMARK(BM_TableFirstMeasure)->Unit(benchmark::kMillisecond);

void BM_TableSizeMemoised(benchmark::State& state)
{
    const JSONObject& props = table();
    TM::size(props);
    for (auto _ : state)
        benchmark::DoNotOptimize(TM::size(props));
}
BENCHMARK(BM_TableSizeMemoised)->Unit(benchmark::kMicrosecond);

// Fitted to a frame width other than the natural one, as a resized table is drawn.
void BM_TableRect(benchmark::State& state)
{
    const JSONObject& props = table();
    const double frameWidth = TM::size(props).width * 1.25;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> row(0, rowCount - 1), column(0, columnCount - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(TM::rect(row(rng), column(rng), props, frameWidth));
}
BENCHMARK(BM_TableRect)->Unit(benchmark::kMicrosecond);

// The cell under the pointer, at points spread over the whole table.
void BM_TableCellAt(benchmark::State& state)
{
    const JSONObject& props = table();
    const Size size = TM::size(props);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, size.width), y(0, size.height);
    for (auto _ : state)
        benchmark::DoNotOptimize(TM::cell({x(rng), y(rng)}, props, size.width));
}
BENCHMARK(BM_TableCellAt)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace table_metrics_bench
