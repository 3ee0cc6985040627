// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardTestSupport.h"
#include "domain/core/IdHash.h"
#include "domain/er/ERSchema.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace er_layered_tests {

using namespace wexly;
using wexly::test::uid;

namespace {

using Pairs = QList<std::pair<QUuid, QUuid>>;

// The map is keyed by id, so the order in which a case lists its tables is lost.
IdMap<Size> sized(std::initializer_list<std::pair<unsigned, Size>> tables)
{
    IdMap<Size> sizes;
    for (const auto& [n, size] : tables)
        sizes.insert(uid(n), size);
    return sizes;
}

// Each pair reads from, to: the first table holds the reference and the second is the one
// referenced, which stands further left.
Pairs refs(std::initializer_list<std::pair<unsigned, unsigned>> pairs)
{
    Pairs result;
    for (const auto& [from, to] : pairs)
        result.append({uid(from), uid(to)});
    return result;
}

} // namespace

TEST(ERLayered, Columns)
{
    const Size box{200, 100};
    const struct {
        const char* name;
        IdMap<Size> sizes;
        Pairs references;
        // May name only some of the tables. With a width of 200 and a gap of 140 the columns start
        // at 0, 340, 680 and 1020; a table of height 100 and a gap of 48 put the next one 148
        // lower. In the last case the mean heights are 50 for table 4, (50 + 198) / 2 = 124 for
        // table 5 and 198 for table 3, hence the order 4, 5, 3.
        QList<std::pair<unsigned, Point>> expected;
    } cases[] = {
        {"no references: one column in id order, row gap between",
         sized({{3, box}, {1, {100, 50}}, {2, box}}),
         {},
         {{1, {0, 0}}, {2, {0, 98}}, {3, {0, 246}}}},
        {"a chain reads right to left",
         sized({{1, box}, {2, box}, {3, box}}),
         refs({{3, 2}, {2, 1}}),
         {{1, {0, 0}}, {2, {340, 0}}, {3, {680, 0}}}},
        {"right of the deeper of two referenced tables",
         sized({{1, box}, {2, box}, {3, box}, {4, box}}),
         refs({{2, 1}, {3, 2}, {4, 1}, {4, 3}}),
         {{1, {0, 0}}, {2, {340, 0}}, {3, {680, 0}}, {4, {1020, 0}}}},
        {"a table referenced by two stands left of both",
         sized({{1, box}, {2, box}, {3, box}}),
         refs({{1, 3}, {2, 3}}),
         {{3, {0, 0}}, {1, {340, 0}}, {2, {340, 148}}}},
        {"mutual references: the first id goes right",
         sized({{1, box}, {2, box}}),
         refs({{1, 2}, {2, 1}}),
         {{2, {0, 0}}, {1, {340, 0}}}},
        {"references to unknown tables and to itself are ignored",
         sized({{1, box}, {2, box}}),
         refs({{1, 9}, {2, 2}, {9, 1}}),
         {{1, {0, 0}}, {2, {0, 148}}}},
        {"first column: most referenced first, unreferenced last",
         sized({{1, box}, {2, box}, {3, box}, {4, box}, {5, box}, {6, box}, {7, box}}),
         refs({{4, 3}, {5, 3}, {6, 3}, {7, 2}}),
         {{3, {0, 0}}, {2, {0, 148}}, {1, {0, 296}}}},
        {"second column by the mean height of related placed tables",
         // Column 0 holds 1 (centre 50) and 2 (centre 198); 3 relates to 2, 4 to 1, 5 to both.
         sized({{1, box}, {2, box}, {3, box}, {4, box}, {5, box}}),
         refs({{3, 2}, {4, 1}, {5, 1}, {5, 2}}),
         {{1, {0, 0}}, {2, {0, 148}}, {4, {340, 0}}, {5, {340, 148}}, {3, {340, 296}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IdMap<Point> placed = ERSchema::layered(c.sizes, c.references, {0, 0}, 140, 48);
        // Looking up a missing id gives a default point, which could pass for an expected origin.
        // The count also covers tables that a case does not list.
        EXPECT_EQ(placed.size(), c.sizes.size());
        for (const auto& [n, point] : c.expected) {
            EXPECT_EQ(placed.value(uid(n)), point) << n;
        }
    }
}

TEST(ERLayered, OriginAndWidestTableSetTheColumns)
{
    const IdMap<Size> sizes = sized({{1, {300, 80}}, {2, {120, 40}}, {3, {200, 60}}});
    // Tables 1 and 2 share the first column. Table 2 starts at 10 + 80 + 5 = 95, and the next
    // column at -50 + 300 + 20 = 270, past the widest table and not past the narrow one. Each
    // column starts again at the origin's y of 10.
    const IdMap<Point> placed = ERSchema::layered(sizes, refs({{3, 1}}), {-50, 10}, 20, 5);
    EXPECT_EQ(placed.value(uid(1)), (Point{-50, 10}));
    EXPECT_EQ(placed.value(uid(2)), (Point{-50, 95}));
    EXPECT_EQ(placed.value(uid(3)), (Point{270, 10}));
    // Without tables nothing is placed, even when references name some.
    EXPECT_TRUE(ERSchema::layered({}, refs({{1, 2}}), {0, 0}, 140, 48).isEmpty());
}

// A reference chain far longer than any call stack could follow.
TEST(ERLayered, LongChains)
{
    IdMap<Size> sizes;
    Pairs references;
    // Deep enough that a depth search calling itself once per table would risk running out of
    // stack, so the walk has to keep its own.
    const unsigned count = 50000;
    for (unsigned n = 1; n <= count; ++n) {
        sizes.insert(uid(n), {10, 10});
        if (n > 1)
            references.append({uid(n - 1), uid(n)}); // each references the next
    }
    // Following the references from table 1 leads through all the others before it comes back, so
    // this one closes the cycle and must not add to the depth.
    references.append({uid(count), uid(1)}); // and the last closes a cycle
    // With both gaps at 0 and each table 10 wide, x is ten times the depth: table 1 has depth
    // 49999 and stands at 499990.
    const IdMap<Point> placed = ERSchema::layered(sizes, references, {0, 0}, 0, 0);
    ASSERT_EQ(placed.size(), qsizetype(count));
    // The first id takes the greatest depth of the cycle; the one it reaches last gets 0.
    EXPECT_EQ(placed.value(uid(1)).x, 10.0 * (count - 1));
    EXPECT_EQ(placed.value(uid(count)).x, 0.0);
}

} // namespace er_layered_tests
