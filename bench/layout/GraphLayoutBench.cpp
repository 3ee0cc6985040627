// SPDX-License-Identifier: GPL-3.0-or-later
// The layered graph layout on the fixtures of bench/data (a 173-table schema and a random
// 500-node graph), left to right with gap 16. Its goal is speed: at least 50 times faster
// than elkjs on the same graph (bench/layout/compare_reference.sh checks it). The edge
// crossings of the result, counted on straight segments between node centres the way
// bench/layout/reference_layouts.mjs counts them for elkjs and dagre, are reported beside
// theirs for information only: the layout orders its layers by one barycentre sweep down
// and one up and makes no further effort to cross less.
#include "domain/geometry/LayoutCore.h"
#include "domain/json/JSONValue.h"
#include "support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace graph_layout_bench {

using namespace wexly;

namespace {

struct Fixture {
    std::vector<LayoutCore::Item> items;
    std::vector<LayoutCore::IndexEdge> edges;
};

Fixture load(const char* name)
{
    Fixture f;
    QFile file(wexly::build::benchData("/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        return f;
    const auto doc = JSONValue::parse(QByteArrayView(file.readAll()));
    if (!doc || !doc->isObject())
        return f;
    QHash<QString, int> index;
    for (const JSONValue& n : doc->object().value(u"nodes").value_or(JSONValue()).arrayValue().value_or(JSONArray())) {
        auto num = [&](const char16_t* key) { return n[key].value_or(JSONValue()).doubleValue().value_or(0); };
        index.insert(n[u"id"].value_or(JSONValue()).stringValue().value_or(QString()), int(f.items.size()));
        f.items.push_back({Rect(num(u"x"), num(u"y"), num(u"width"), num(u"height")), false, std::nullopt});
    }
    for (const JSONValue& e : doc->object().value(u"edges").value_or(JSONValue()).arrayValue().value_or(JSONArray())) {
        const int from = index.value(e[u"from"].value_or(JSONValue()).stringValue().value_or(QString()), -1);
        const int to = index.value(e[u"to"].value_or(JSONValue()).stringValue().value_or(QString()), -1);
        if (from >= 0 && to >= 0)
            f.edges.push_back({from, to});
    }
    return f;
}

void layered(benchmark::State& state, const char* name)
{
    const Fixture f = load(name);
    if (f.items.empty()) {
        state.SkipWithError("fixture missing");
        return;
    }
    LayoutCore::Placement p;
    for (auto _ : state) {
        p = LayoutCore::layeredGraph(f.items, f.edges, {0, 0}, 16, false);
        benchmark::DoNotOptimize(p);
    }
    state.counters["nodes"] = double(f.items.size());
    state.counters["edges"] = double(f.edges.size());
    state.counters["crossings"] = double(LayoutCore::straightCrossings(p.rects, f.edges));
}

} // namespace

BENCHMARK_CAPTURE(layered, schema173, "schema-173.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layered, random500, "random-500.json")->Unit(benchmark::kMicrosecond);

} // namespace graph_layout_bench
