// SPDX-License-Identifier: GPL-3.0-or-later
// The layered layout on the benchmark graphs: every node placed in its layer, and no more
// straight-edge crossings than the reference tools reach (dagre: 2294 and 18522).
#include "geometry/LayoutCore.h"
#include "json/JSONValue.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <gtest/gtest.h>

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
    QFile file(QStringLiteral(WEXLY_TEST_DATA "/../bench/data/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const auto doc = JSONValue::parse(QByteArrayView(file.readAll()));
    if (!doc)
        return g;
    QHash<QString, int> index;
    for (const JSONValue& n : doc->object().value(u"nodes")->array()) {
        const auto num = [&](const char16_t* key) { return n.find(key)->number(); };
        index.insert(n.find(u"id")->string(), int(g.items.size()));
        g.items.push_back({Rect(num(u"x"), num(u"y"), num(u"width"), num(u"height")), false, std::nullopt});
    }
    for (const JSONValue& e : doc->object().value(u"edges")->array())
        g.edges.push_back({index.value(e.find(u"from")->string()), index.value(e.find(u"to")->string())});
    return g;
}

} // namespace

TEST(LayeredCrossings, NoMoreThanTheReferenceTools)
{
    struct Case {
        const char* file;
        long dagre;
    };
    for (const Case& c : {Case{"schema-173.json", 2294}, Case{"random-500.json", 18522}}) {
        SCOPED_TRACE(c.file);
        const Graph g = load(c.file);
        ASSERT_FALSE(g.items.empty());
        for (bool down : {false, true}) {
            const Placement p = layeredGraph(g.items, g.edges, {0, 0}, 16, down);
            EXPECT_TRUE(std::all_of(p.placed.begin(), p.placed.end(), [](char placed) { return placed != 0; }));
            EXPECT_LE(straightCrossings(p.rects, g.edges), c.dagre);
            // Layers stay where the longest paths put them: every edge that is not part of a
            // cycle runs forwards.
            long forwards = 0;
            for (const auto& [from, to] : g.edges) {
                const double a = down ? p.rects[size_t(from)].minY() : p.rects[size_t(from)].minX();
                const double b = down ? p.rects[size_t(to)].minY() : p.rects[size_t(to)].minX();
                forwards += b > a ? 1 : 0;
            }
            EXPECT_GT(forwards, long(g.edges.size() * 8 / 10));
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
