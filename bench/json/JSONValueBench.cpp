// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding and writing a ~10 MB board-shaped document, beside simdjson's raw DOM parse
// of the same bytes (the floor any decoder built on it can reach).
#include "json/JSONValue.h"
#include "support/BoardJSONGenerator.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace wexly;

namespace {

const QByteArray& document()
{
    static const QByteArray bytes = bench::generateBoardJSON(10 * 1024 * 1024);
    return bytes;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * document().size());
    state.counters["MB"] = double(document().size()) / (1024 * 1024);
}

void BM_SimdjsonDOMParse(benchmark::State& state)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(document().constData(), size_t(document().size()));
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refused the document");
        benchmark::DoNotOptimize(root);
    }
    setBytes(state);
}
BENCHMARK(BM_SimdjsonDOMParse)->Unit(benchmark::kMillisecond);

void BM_JSONValueParse(benchmark::State& state)
{
    for (auto _ : state) {
        auto value = JSONValue::parse(QByteArrayView(document()));
        if (!value)
            state.SkipWithError("the document did not parse");
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}
BENCHMARK(BM_JSONValueParse)->Unit(benchmark::kMillisecond);

void BM_JSONValueWritePretty(benchmark::State& state)
{
    const JSONValue value = *JSONValue::parse(QByteArrayView(document()));
    for (auto _ : state) {
        auto text = value.encoded(true);
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}
BENCHMARK(BM_JSONValueWritePretty)->Unit(benchmark::kMillisecond);

void BM_JSONValueRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        auto text = JSONValue::parse(QByteArrayView(document()))->encoded(true);
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}
BENCHMARK(BM_JSONValueRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
