// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/toolcommands/TableFields.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_fields_tests {

using namespace wexly;
using namespace wexly::BoardTools;
using TableMetrics::CellRange;

namespace {

// The parse result is dereferenced unchecked, so the text has to be valid JSON.
JSONValue json(const char* text) { return *JSONValue::parse(QByteArrayView(text)); }

} // namespace

// Fractions are cut towards zero, so -2.9 gives -2 and not -3. Numeric text counts as a number,
// but " 7 " with its spaces doesn't, and neither do "inf", "nan" or a value such as 1e300 that no
// qint64 can hold. An operation that isn't an object has no fields and gives nothing.
TEST(TableFields, IntegersAreNumbersOrNumericTextsTruncated)
{
    const struct {
        const char* operation;
        std::optional<qint64> row;
    } cases[] = {
        {R"({"row":2})", 2},          {R"({"row":"2"})", 2},       {R"({"row":2.9})", 2},
        {R"({"row":-2.9})", -2},      {R"({"row":" 7 "})", std::nullopt},     {R"({"row":true})", std::nullopt},
        {R"({"row":null})", std::nullopt}, {R"({"row":"two"})", std::nullopt}, {R"({"row":"inf"})", std::nullopt},
        {R"({"row":"nan"})", std::nullopt}, {R"({"row":1e300})", std::nullopt}, {R"({"row":[1]})", std::nullopt},
        {R"({})", std::nullopt},      {R"([{"row":1}])", std::nullopt}, {R"(3)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableInteger(json(c.operation), u"row"), c.row) << c.operation;
}

// The focus is start + count - 1 and must stay below the table's size: column 1 with 2 columns
// ends at 2 and fits, with 3 columns it ends at 3 and is refused. "row" and "column" are required.
// A count that is missing, unreadable or below 1 is taken as 1.
TEST(TableFields, RangesLieInsideTheTable)
{
    // A table of 4 rows and 3 columns.
    const struct {
        const char* operation;
        std::optional<CellRange> range;
    } cases[] = {
        {R"({"row":1,"column":1})", CellRange({1, 1}, {1, 1})},
        {R"({"row":1,"column":1,"rows":0,"columns":-3})", CellRange({1, 1}, {1, 1})},
        {R"({"row":"0","column":0,"rows":4,"columns":3})", CellRange({0, 0}, {3, 2})},
        {R"({"row":0,"column":1,"columns":2})", CellRange({0, 1}, {0, 2})},
        {R"({"row":0,"column":1,"columns":3})", std::nullopt}, // last column equals the count
        {R"({"row":3,"column":0,"rows":2})", std::nullopt},
        {R"({"row":-1,"column":0})", std::nullopt},
        {R"({"row":0})", std::nullopt},
        {R"({"column":0})", std::nullopt},
        {R"({"row":0,"column":0,"rows":8e15,"columns":8e15})", std::nullopt},
        {R"({"row":8e15,"column":8e15,"rows":8e15})", std::nullopt},
        {R"({"row":0,"column":0,"rows":"inf"})", CellRange({0, 0}, {0, 0})},
    };
    for (const auto& c : cases) {
        const std::optional<CellRange> range = tableRange(json(c.operation), 4, 3);
        EXPECT_EQ(range, c.range) << c.operation;
        if (range) {
            // The anchor has to be the upper left corner, so that walking from anchor to focus
            // covers the range.
            EXPECT_LE(range->anchor.row, range->focus.row);
            EXPECT_LE(range->anchor.column, range->focus.column);
        }
    }
    // A table without cells has no valid range, not even (0, 0).
    EXPECT_FALSE(tableRange(json(R"({"row":0,"column":0})"), 0, 0));
}

TEST(TableFields, RowTextsAndRuns)
{
    // An element that isn't text becomes an empty cell instead of being dropped, so the cells
    // after it keep their columns; the number 1 isn't turned into "1". A value that is no array
    // gives no cells.
    EXPECT_EQ(tableRowTexts(json(R"(["a", 1, null])")), (QStringList{"a", "", ""}));
    EXPECT_EQ(tableRowTexts(json(R"([{"x":1}, ["b"], true, ""])")), (QStringList{"", "", "", ""}));
    EXPECT_EQ(tableRowTexts(json(R"("a")")), QStringList());
    EXPECT_EQ(tableRowTexts(json(R"([])")), QStringList());

    const std::optional<TextRun> bold = tableRun(json(R"({"text":"重要","bold":true,"color":"red"})"));
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->text, QStringLiteral("重要"));
    EXPECT_EQ(bold->face.bold, true);
    EXPECT_EQ(bold->face.color, QStringLiteral("red"));
    // A run needs a "text" that is a string; a face alone isn't enough.
    EXPECT_FALSE(tableRun(json(R"({"bold":true})")));
    EXPECT_FALSE(tableRun(json(R"({"text":3})")));
    EXPECT_FALSE(tableRun(json(R"("text")")));
    // Empty text is still text: the run exists, unlike the one with no "text" above.
    EXPECT_EQ(tableRun(json(R"({"text":""})"))->text, QString());
}

} // namespace table_fields_tests
