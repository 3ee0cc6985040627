// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SimdjsonBaseline.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace wexly::bench {

// Reports throughput for document benchmarks; call it after the timing loop, when the iteration
// count is final.
void setBytes(benchmark::State& state, const QByteArray& document)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * document.size());
    state.counters["MB"] = double(document.size()) / (1024 * 1024);
}

void runSimdjsonDOMParse(benchmark::State& state, const QByteArray& document)
{
    // Parser and padded copy are made outside the loop, so iterations reuse the parser's buffers
    // and copying is not timed.
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(document.constData(), size_t(document.size()));
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS)
            state.SkipWithError("simdjson refused the document");
        benchmark::DoNotOptimize(root);
    }
    setBytes(state, document);
}

} // namespace wexly::bench
