// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/chart/ChartProps.h"

#include "domain/edit/EditTestSupport.h"

#include "domain/board/BoardNode.h"
#include "domain/table/TableMetrics.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace chart_props_tests {

using namespace wexly;
using namespace wexly::edit_test;

namespace {

BoardNode chartNode(unsigned n, JSONObject props) { return node(n, NodeKind::chart, std::nullopt, {0, 0, 440, 280}, std::move(props)); }

} // namespace

TEST(ChartProps, TableAndValuesReadTheirStoredForms)
{
    const Board b = board({node(5, NodeKind::note), node(6, NodeKind::table), node(7, NodeKind::table)});
    const QString six = id(6).toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        JSONValue table;
        std::optional<QUuid> expected;
    } tables[] = {
        {"full id", six, id(6)},
        {"braced id", id(9).toString(), id(9)},
        {"lower-case prefix of 6 characters", six.left(6).toLower(), id(6)},
        {"prefix of a note only", id(5).toString(QUuid::WithoutBraces).left(36 - 1), std::nullopt},
        {"too short", six.left(5), std::nullopt},
        {"not a string", 6.0, std::nullopt},
    };
    for (const auto& c : tables)
        EXPECT_EQ(chartTable(chartNode(1, JSONObject{{"table", c.table}}), b), c.expected) << c.name;

    const JSONObject props{{"cells", TableMetrics::encode({{"a", "b", "c"}, {"x", "1", "2"}})}};
    const struct {
        const char* name;
        std::optional<JSONValue> values;
        QList<qint64> expected;
    } values[] = {
        {"text", JSONValue(" 2, x ,0,,-1,1.5"), {2, 0}},
        {"numbers and numeric texts", JSONValue(JSONArray{2.0, "1", 0.5, -3.0, true}), {2, 1}},
        {"nothing usable", JSONValue(", ,"), {1, 2}},
        {"absent", std::nullopt, {1, 2}},
        {"huge", JSONValue(JSONArray{1e300}), {1, 2}},
    };
    for (const auto& c : values) {
        JSONObject chartProps;
        if (c.values)
            chartProps.insert("values", *c.values);
        EXPECT_EQ(chartValues(chartNode(1, chartProps), props), c.expected) << c.name;
    }
}

} // namespace chart_props_tests
