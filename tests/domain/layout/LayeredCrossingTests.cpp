// SPDX-License-Identifier: GPL-3.0-or-later
// The layered layout on the benchmark graphs: every node placed in its layer, and each layer
// but the last left in the order of the upward sweep, the last step of the ordering.
#include "domain/geometry/LayoutCore.h"
#include "domain/json/JSONValue.h"
#include "support/BuildPaths.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layered_crossing_tests {

using namespace wexly;
using namespace wexly::LayoutCore;

namespace {

struct Graph {
    std::vector<Item> items;
    std::vector<IndexEdge> edges;
};

Graph load(const char* name)
{
    Graph g;
    QFile file(wexly::build::testData("/../bench/data/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const auto doc = JSONValue::parse(QByteArrayView(file.readAll()));
    if (!doc)
        return g;
    QHash<QString, int> index;
    // value() gives a copy: the lists are held here, not iterated inside a dropped temporary.
    const std::optional<JSONValue> nodes = doc->object().value(u"nodes");
    const std::optional<JSONValue> edges = doc->object().value(u"edges");
    if (!nodes || !edges)
        return g;
    for (const JSONValue& n : nodes->array()) {
        const auto num = [&](const char16_t* key) { return n.find(key)->number(); };
        index.insert(n.find(u"id")->string(), int(g.items.size()));
        g.items.push_back({Rect(num(u"x"), num(u"y"), num(u"width"), num(u"height")), false, std::nullopt});
    }
    for (const JSONValue& e : edges->array())
        g.edges.push_back({index.value(e.find(u"from")->string()), index.value(e.find(u"to")->string())});
    return g;
}

} // namespace

// The upward sweep sorts each layer but the last by the mean index of each item's successors
// in the layers after it, which no later step changes. Successors run to later layers (an
// edge to an earlier layer closes a cycle and does not count). Items without successors keep
// the place the downward sweep gave them, so only items with successors are compared.
TEST(LayeredCrossings, EachLayerButTheLastEndsInTheOrderOfTheUpwardSweep)
{
    for (const char* name : {"schema-173.json", "random-500.json"}) {
        SCOPED_TRACE(name);
        const Graph g = load(name);
        ASSERT_FALSE(g.items.empty());
        for (bool down : {false, true}) {
            SCOPED_TRACE(down);
            const Placement p = layeredGraph(g.items, g.edges, {0, 0}, 16, down);
            ASSERT_TRUE(std::all_of(p.placed.begin(), p.placed.end(), [](char placed) { return placed != 0; }));
            // Layers by their cross offset, items in a layer by their place along it.
            const auto cross = [&](size_t i) { return down ? p.rects[i].minY() : p.rects[i].minX(); };
            const auto along = [&](size_t i) { return down ? p.rects[i].minX() : p.rects[i].minY(); };
            std::map<double, std::vector<size_t>> byOffset;
            for (size_t i = 0; i < g.items.size(); ++i)
                byOffset[cross(i)].push_back(i);
            std::vector<int> layer(g.items.size());
            std::vector<double> index(g.items.size());
            std::vector<std::vector<size_t>> layers;
            for (auto& [offset, members] : byOffset) {
                std::sort(members.begin(), members.end(), [&](size_t a, size_t b) { return along(a) < along(b); });
                for (size_t k = 0; k < members.size(); ++k) {
                    layer[members[k]] = int(layers.size());
                    index[members[k]] = double(k);
                }
                layers.push_back(members);
            }
            ASSERT_GE(layers.size(), 3u);

            std::set<IndexEdge> seen;
            std::vector<std::vector<size_t>> successors(g.items.size());
            long forwards = 0;
            for (const auto& [from, to] : g.edges) {
                if (from == to || !seen.insert({from, to}).second)
                    continue;
                if (layer[size_t(to)] > layer[size_t(from)]) {
                    successors[size_t(from)].push_back(size_t(to));
                    ++forwards;
                }
            }
            // Layers stay where the longest paths put them: most edges run forwards.
            EXPECT_GT(forwards, long(seen.size() * 8 / 10));
            int misplaced = 0;
            std::string first;
            for (size_t k = 0; k + 1 < layers.size(); ++k) {
                double previous = -1;
                for (const size_t i : layers[k]) {
                    if (successors[i].empty())
                        continue;
                    double sum = 0;
                    for (const size_t s : successors[i])
                        sum += index[s];
                    const double key = sum / double(successors[i].size());
                    if (key < previous && misplaced++ == 0)
                        first = "layer " + std::to_string(k) + ", item " + std::to_string(i);
                    previous = std::max(previous, key);
                }
            }
            EXPECT_EQ(misplaced, 0) << "first at " << first;
        }
    }
}

TEST(LayeredCrossings, CountsProperCrossingsOfStraightEdges)
{
    const std::vector<Rect> rects{Rect(0, 0, 2, 2), Rect(10, 10, 2, 2), Rect(0, 10, 2, 2), Rect(10, 0, 2, 2)};
    EXPECT_EQ(straightCrossings(rects, {{0, 1}, {2, 3}}), 1);
    EXPECT_EQ(straightCrossings(rects, {{0, 1}, {1, 2}}), 0); // a shared end
    EXPECT_EQ(straightCrossings(rects, {{0, 3}, {2, 1}}), 0); // parallel
    EXPECT_EQ(straightCrossings(rects, {{0, 9}, {2, 3}}), 0); // an end that does not exist
}

} // namespace layered_crossing_tests
