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

// Checks how a chart node's stored props become a source table, value columns, a label column, a
// kind and an aggregate. chartNode() builds a chart with the given props, and each test passes it
// to the readers along with a board or the table's props. Stored values may have an unexpected
// JSON type or be absent, so the cases pin down which forms are used, which are dropped piece by
// piece and which fall back to the defaults proposed for the table.
BoardNode chartNode(unsigned n, JSONObject props) { return node(n, NodeKind::chart, std::nullopt, {0, 0, 440, 280}, std::move(props)); }

} // namespace

TEST(ChartProps, TableAndValuesReadTheirStoredForms)
{
    // The note is there to show that a prefix of its id finds nothing. Two tables are present, so
    // a resolved prefix has to pick one.
    const Board b = board({node(5, NodeKind::note), node(6, NodeKind::table), node(7, NodeKind::table)});
    const QString six = id(6).toString(QUuid::WithoutBraces);
    // A full id is returned as stored, even if the board has no such node; the board matters for
    // shortened ids. These need at least 6 characters and may differ in case. Cutting the note's
    // id to 35 characters, one short of a full id, sends it down the prefix path.
    const struct {
        const char* name;
        JSONValue table;
        std::optional<QUuid> expected;
    } tables[] = {
        {"full id", six, id(6)},
        {"an id of a node the board lacks", id(9).toString(QUuid::WithoutBraces), id(9)},
        {"braced id is no strict id", id(6).toString(), std::nullopt},
        {"lower-case prefix of 6 characters", six.left(6).toLower(), id(6)},
        {"prefix of a note only", id(5).toString(QUuid::WithoutBraces).left(36 - 1), std::nullopt},
        {"too short", six.left(5), std::nullopt},
        {"not a string", 6.0, std::nullopt},
    };
    for (const auto& c : tables)
        EXPECT_EQ(chartTable(chartNode(1, JSONObject{{"table", c.table}}), b), c.expected) << c.name;

    // Columns 1 and 2 hold numbers, so {1, 2} is the default when the chart stores no values.
    const JSONObject props{{"cells", TableMetrics::encode({{"a", "b", "c"}, {"x", "1", "2"}})}};
    // Pieces of a text are split at commas and those that are no integer are dropped: " 2, x
    // ,0,,-1,1.5" leaves 2, 0 and -1. The stored order is kept, and so is -1, since the reader
    // does not check columns against the table. Numbers in an array are cut toward zero, 0.5 to 0,
    // while true and 1e300 are dropped. A list that ends up empty stays empty and does not bring
    // back the defaults.
    const struct {
        const char* name;
        std::optional<JSONValue> values;
        QList<qint64> expected;
    } values[] = {
        {"text", JSONValue(" 2, x ,0,,-1,1.5"), {2, 0, -1}},
        {"numbers and numeric texts", JSONValue(JSONArray{2.0, "1", 0.5, -3.0, true}), {2, 1, 0, -3}},
        {"nothing usable in a text", JSONValue(", ,"), {}},
        {"absent", std::nullopt, {1, 2}},
        {"huge", JSONValue(JSONArray{1e300}), {}},
    };
    for (const auto& c : values) {
        JSONObject chartProps;
        // The key is left out when there is no value, which tests an absent key and not a stored
        // null.
        if (c.values)
            chartProps.insert("values", *c.values);
        EXPECT_EQ(chartValues(chartNode(1, chartProps), props), c.expected) << c.name;
    }
}

TEST(ChartProps, ReadersFollowEveryStoredForm)
{
    // Columns 1 to 3 are numeric and column 0 is not, so the defaults are values {1, 2, 3} and
    // label 0.
    const JSONObject table{{"cells", TableMetrics::encode({{"店", "a", "b", "c"}, {"東", "1", "2", "3"}})}};
    const QList<qint64> defaults{1, 2, 3};
    // 300 nines still fit a double, at about 1e300, but not a 64-bit integer. The text therefore
    // tests the integer range and not a failed parse.
    const QString big300 = QString(300, u'9');
    // The same content reads differently by its container. "2.7" as a plain text is no integer and
    // leaves an empty list, but inside an array it is cut to 2. Spaces around a piece are ignored
    // in a comma text, while " 1" in an array is dropped. A lone number beyond 64 bits counts as
    // missing and brings the defaults, whereas one overflowing piece of a text is left out and the
    // rest stays.
    const struct {
        const char* name;
        std::optional<JSONValue> values;
        QList<qint64> expected;
    } values[] = {
        {"empty array decides", JSONValue(JSONArray{}), {}},
        {"letters only decide", JSONValue("a,b"), {}},
        {"empty text is missing", JSONValue(""), defaults},
        {"padded integers and a letter", JSONValue(" 2 ,x,\t3"), {2, 3}},
        {"a decimal text is no integer", JSONValue("2.7"), {}},
        {"signed pieces", JSONValue("+4,-0,-2"), {4, 0, -2}},
        {"an overflowing piece", JSONValue("9223372036854775808,1"), {1}},
        {"the largest piece", JSONValue("9223372036854775807"), {Q_INT64_C(9223372036854775807)}},
        {"a single number cut", JSONValue(2.7), {2}},
        {"a negative single number cut toward zero", JSONValue(-2.7), {-2}},
        {"a single number beyond 64 bits", JSONValue(1e19), defaults},
        {"array of a decimal text and a letter", JSONValue(JSONArray{"2.7", "x"}), {2}},
        {"array of texts that are no numbers", JSONValue(JSONArray{"inf", "-0", " 1", "1e2", "0x10", big300}), {0, 100}},
        {"boolean", JSONValue(true), defaults},
        {"object", JSONValue(JSONObject{{"a", 1.0}}), defaults},
    };
    for (const auto& c : values) {
        JSONObject props;
        if (c.values)
            props.insert("values", *c.values);
        EXPECT_EQ(chartValues(chartNode(1, props), table), c.expected) << c.name;
    }

    // A number, or a text that reads as one, is cut toward zero: "1.9" gives 1. Forms that cannot
    // be used fall back to the default label column, 0 for this table. For -0.5 the 0 comes from
    // the cut as well.
    const struct {
        const char* name;
        std::optional<JSONValue> label;
        qint64 expected;
    } labels[] = {
        {"decimal text", JSONValue("1.9"), 1},
        {"number", JSONValue(3.0), 3},
        {"negative fraction", JSONValue(-0.5), 0},
        {"boolean", JSONValue(true), 0},
        {"infinite text", JSONValue("inf"), 0},
        {"beyond 64 bits", JSONValue(big300), 0},
        {"absent", std::nullopt, 0},
    };
    for (const auto& c : labels) {
        JSONObject props;
        if (c.label)
            props.insert("label", *c.label);
        EXPECT_EQ(chartLabel(chartNode(1, props), table), c.expected) << c.name;
    }

    // Names match by exact case, so "Pie" is unknown and the kind becomes bar, as an unknown
    // aggregate becomes sum. A number or a null in place of the name has the same result.
    const struct {
        JSONValue chart;
        JSONValue aggregate;
        ChartData::Kind kind;
        ChartData::Aggregate expected;
    } names[] = {
        {"line", "avg", ChartData::Kind::line, ChartData::Aggregate::avg},
        {"pie", "count", ChartData::Kind::pie, ChartData::Aggregate::count},
        {"number", "max", ChartData::Kind::number, ChartData::Aggregate::max},
        {"Pie", "median", ChartData::Kind::bar, ChartData::Aggregate::sum},
        {2.0, JSONValue(), ChartData::Kind::bar, ChartData::Aggregate::sum},
    };
    for (const auto& c : names) {
        const BoardNode chart = chartNode(1, JSONObject{{"chart", c.chart}, {"aggregate", c.aggregate}});
        EXPECT_EQ(chartKind(chart), c.kind) << c.chart.encodedString().toStdString();
        EXPECT_EQ(chartAggregate(chart), c.expected) << c.aggregate.encodedString().toStdString();
    }
}

TEST(ChartProps, TablePrefixesResolveInBoardOrderAndOnlyToTables)
{
    BoardNode first = node(3, NodeKind::table);
    BoardNode second = node(4, NodeKind::table);
    BoardNode note = node(8, NodeKind::note);
    // Two tables sharing their first 8 characters, and a note with its own.
    first.id = QUuid::fromString(QStringLiteral("{abcdef12-0000-4000-8000-000000000002}"));
    second.id = QUuid::fromString(QStringLiteral("{abcdef12-0000-4000-8000-000000000001}"));
    note.id = QUuid::fromString(QStringLiteral("{99887766-0000-4000-8000-000000000001}"));
    // first comes before second on the board, though its id sorts after it (it ends in 2, the
    // other in 1). A lookup in id order would choose the wrong one of the two for "abcdef12".
    const Board b = board({note, first, second});
    // strict is the result without a board and resolved the one with it. The row of 35 characters
    // fits both tables and gives the first, like the short prefix. "998877" is long enough but
    // fits just the note. The last row has the length of an id but no hexadecimal digits at its
    // start, so neither way finds anything.
    const struct {
        const char* table;
        std::optional<QUuid> strict;
        std::optional<QUuid> resolved;
    } cases[] = {
        {"abcdef12", std::nullopt, first.id},
        {"ABCDEF12-0000-4000-8000-000000000001", second.id, second.id},
        {"abcde", std::nullopt, std::nullopt},
        {"998877", std::nullopt, std::nullopt},
        {"abcdef12-0000-4000-8000-00000000000", std::nullopt, first.id},
        {"zzzzzzzz-0000-4000-8000-000000000001", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const BoardNode chart = chartNode(1, JSONObject{{"table", QString::fromLatin1(c.table)}});
        // Without a board there is nothing to search, so this overload accepts complete ids and no
        // prefixes.
        EXPECT_EQ(chartTable(chart), c.strict) << c.table;
        EXPECT_EQ(chartTable(chart, b), c.resolved) << c.table;
    }
}

} // namespace chart_props_tests
