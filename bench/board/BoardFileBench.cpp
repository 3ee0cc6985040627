// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a generated board file of 10k nodes, beside simdjson's raw DOM parse
// of the same bytes (the floor any reader built on it can reach). The read benchmarks also
// report their time as a multiple of that parse ("x_simdjson").
#include "board/BoardFile.h"
#include "support/BoardJSONGenerator.h"
#include "support/SimdjsonBaseline.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>

using namespace wexly;

namespace {

const QByteArray& document()
{
    static const QByteArray bytes = bench::generateBoardFile(10000);
    return bytes;
}

// The best of a few raw parses, in seconds.
double simdjsonSeconds()
{
    static const double seconds = [] {
        simdjson::dom::parser parser;
        const simdjson::padded_string padded(document().constData(), size_t(document().size()));
        double best = 1e9;
        for (int i = 0; i < 15; ++i) {
            const auto start = std::chrono::steady_clock::now();
            simdjson::dom::element root;
            if (parser.parse(padded).get(root) != simdjson::SUCCESS)
                return 0.0;
            benchmark::DoNotOptimize(root);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

// Runs `body` per iteration and reports its mean time against the raw parse.
template <typename Body>
void timedAgainstSimdjson(benchmark::State& state, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0 && simdjsonSeconds() > 0)
        state.counters["x_simdjson"] = total / double(state.iterations()) / simdjsonSeconds();
    bench::setBytes(state, document());
}

void BM_BoardFileSimdjsonDOMParse(benchmark::State& state) { bench::runSimdjsonDOMParse(state, document()); }
BENCHMARK(BM_BoardFileSimdjsonDOMParse)->Unit(benchmark::kMillisecond);

// Bytes to a board: JSON parse, typed decode and the database checks.
void BM_BoardFileRead(benchmark::State& state)
{
    if (!readBoard(QByteArrayView(document()))) {
        state.SkipWithError("the board file did not read");
        return;
    }
    timedAgainstSimdjson(state, [] {
        auto board = readBoard(QByteArrayView(document()));
        benchmark::DoNotOptimize(board);
    });
    state.counters["nodes"] = 10000;
}
BENCHMARK(BM_BoardFileRead)->Unit(benchmark::kMillisecond);

// The two halves of reading: the JSON value tree, then the typed board from it.
void BM_BoardFileReadJSONValue(benchmark::State& state)
{
    timedAgainstSimdjson(state, [] {
        auto json = JSONValue::parse(QByteArrayView(document()));
        benchmark::DoNotOptimize(json);
    });
}
BENCHMARK(BM_BoardFileReadJSONValue)->Unit(benchmark::kMillisecond);

void BM_BoardFileReadTyped(benchmark::State& state)
{
    const JSONValue json = *JSONValue::parse(QByteArrayView(document()));
    timedAgainstSimdjson(state, [&] {
        auto board = readBoard(json);
        benchmark::DoNotOptimize(board);
    });
}
BENCHMARK(BM_BoardFileReadTyped)->Unit(benchmark::kMillisecond);

void BM_BoardFileWrite(benchmark::State& state)
{
    const Board board = *readBoard(QByteArrayView(document()));
    for (auto _ : state) {
        auto text = boardFileText(board);
        benchmark::DoNotOptimize(text);
    }
    bench::setBytes(state, document());
}
BENCHMARK(BM_BoardFileWrite)->Unit(benchmark::kMillisecond);

} // namespace
