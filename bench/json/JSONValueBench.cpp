// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding, writing and comparing a ~10 MB board-shaped document, beside simdjson's raw DOM
// parse of the same bytes (the floor any decoder built on it can reach).
#include "domain/json/JSONValue.h"
#include "support/BoardJSONGenerator.h"
#include "support/SimdjsonBaseline.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace json_value_bench {

using namespace wexly;

namespace {

const QByteArray& document()
{
    static const QByteArray bytes = bench::generateBoardJSON(10 * 1024 * 1024);
    return bytes;
}

void BM_SimdjsonDOMParse(benchmark::State& state) { bench::runSimdjsonDOMParse(state, document()); }
BENCHMARK(BM_SimdjsonDOMParse)->Unit(benchmark::kMillisecond);

void BM_JSONValueParse(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = JSONValue::parse(QByteArrayView(document()));
        if (!value)
            state.SkipWithError("the document did not parse");
        benchmark::DoNotOptimize(value);
    }
    bench::setBytes(state, document());
}
BENCHMARK(BM_JSONValueParse)->Unit(benchmark::kMillisecond);

void BM_JSONValueWritePretty(benchmark::State& state)
{
    const JSONValue value = *JSONValue::parse(QByteArrayView(document()));
    for (auto _ : state) {
        auto text = value.encoded(true);
        benchmark::DoNotOptimize(text);
    }
    bench::setBytes(state, document());
}
BENCHMARK(BM_JSONValueWritePretty)->Unit(benchmark::kMillisecond);

void BM_JSONValueRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        auto text = JSONValue::parse(QByteArrayView(document()))->encoded(true);
        benchmark::DoNotOptimize(text);
    }
    bench::setBytes(state, document());
}
BENCHMARK(BM_JSONValueRoundTrip)->Unit(benchmark::kMillisecond);

// A copy shares its payload with the original, so equality need not walk it.
void BM_JSONValueEqualCopy(benchmark::State& state)
{
    const JSONValue value = *JSONValue::parse(QByteArrayView(document()));
    const JSONValue copy = value;
    for (auto _ : state) {
        bool equal = value == copy;
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_JSONValueEqualCopy);

// The same document parsed twice shares nothing: every member is compared.
void BM_JSONValueEqualParsedTwice(benchmark::State& state)
{
    const JSONValue a = *JSONValue::parse(QByteArrayView(document()));
    const JSONValue b = *JSONValue::parse(QByteArrayView(document()));
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
    bench::setBytes(state, document());
}
BENCHMARK(BM_JSONValueEqualParsedTwice)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace json_value_bench
