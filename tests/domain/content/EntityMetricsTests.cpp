// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/EntityMetrics.h"
#include "domain/json/JSONValue.h"
#include "domain/layout/ContentSizes.h"

#include "../content/TextTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace entity_metrics_tests {

using namespace wexly;

namespace {

// Fixed measuring: a 14-point title character is 7 wide, a 13-point name character 6.5 and
// an 11.5-point type character 5.75, each measured width taken up to the next whole point.
class EntityMetricsTest : public test::FixedTextTest {};

// Needs well-formed JSON, since the parse result is dereferenced without a check.
JSONObject props(const QByteArray& json)
{
    return JSONValue::parse(QByteArrayView(json))->object();
}

QByteArray repeated(char c, int count) { return QByteArray(count, c); }

} // namespace

// The expected sizes follow two rules. Height is 68 with up to one row and 26 more for each
// further row, so ten columns give 68 + 9 × 26 = 302. Width is the larger of the title's and the
// widest row's, held between 200 and 420.
TEST_F(EntityMetricsTest, SizeFollowsTitleAndRows)
{
    const QByteArray name30 = repeated('n', 30); // 195 wide
    const QByteArray columns10 = R"(["a","b","c","d","e","f","g","h","i","j"])";
    // A wide title needs its text plus 24; a row needs its name plus 58 plus its type. A nullable
    // column without a type still pays for the "?": 195 + 58 + ceil(5.75) = 259. In the case with
    // unreadable columns at most one of the four entries may count, or the height would be 94. The
    // two capped cases would otherwise reach 520 + 58 + 18 = 596 and 200 × 7 + 24 = 1424.
    const struct {
        const char* name;
        QByteArray props;
        Size size;
    } cases[] = {
        {"nothing", "{}", {200, 68}},
        {"no columns is one row high", R"({"title":"t","columns":[]})", {200, 68}},
        {"one column", R"({"columns":["id int pk"]})", {200, 68}},
        {"two columns", R"({"columns":["id int pk",{"name":"x"}]})", {200, 94}},
        {"ten columns", R"({"columns":)" + columns10 + "}", {200, 302}},
        {"unreadable columns count for nothing", R"({"columns":["pk",3,{"name":"  "},"id"]})", {200, 68}},
        {"columns that are no array", R"({"columns":"id int"})", {200, 68}},
        // 42 × 7 + 24.
        {"wide title", R"({"title":")" + repeated('t', 42) + R"("})", {318, 68}},
        {"title that is no string", R"({"title":12345678901234567890123456789012345678901234567890})", {200, 68}},
        // 195 + 58 + ceil(12 × 5.75).
        {"wide row", R"({"columns":[")" + name30 + R"x( varchar(255)"]})x", {322, 68}},
        // The "?" of a nullable column is measured with its type: ceil(13 × 5.75).
        {"nullable type", R"({"columns":[")" + name30 + R"x( varchar(255)?"]})x", {328, 68}},
        {"nullable without a type", R"({"columns":[{"name":")" + name30 + R"(","null":true}]})", {259, 68}},
        {"no type", R"({"columns":[")" + name30 + R"("]})", {253, 68}},
        {"the widest of title and rows",
         R"({"title":")" + repeated('t', 42) + R"(","columns":[")" + name30 + R"x( varchar(255)"]})x",
         {322, 68}},
        {"too wide a row stops at 420", R"({"columns":[")" + repeated('n', 80) + R"( int"]})", {420, 68}},
        {"too wide a title stops at 420", R"({"title":")" + repeated('t', 200) + R"("})", {420, 68}},
        // Wide characters are 14 points each at 14 points.
        {"wide characters", R"({"title":")" + QByteArray("顧客台帳").repeated(5) + R"("})", {304, 68}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, as the loop goes on after a mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EntityMetrics::size(props(c.props)), c.size);
    }
}

TEST_F(EntityMetricsTest, RelayoutSizesEntitiesWithIt)
{
    // ContentSizes has to agree with the metrics above: two short columns stay at the least width
    // and are 68 + 26 = 94 high.
    EXPECT_EQ(ContentSizes::entitySize(props(R"({"columns":["id int pk","name text"]})")), (Size{200, 94}));
}

TEST_F(EntityMetricsTest, HeightCountsAtLeastOneRow)
{
    // A negative count is treated like zero, so it cannot shrink the entity below its one-row
    // height.
    EXPECT_EQ(EntityMetrics::height(-3), 68);
    EXPECT_EQ(EntityMetrics::height(0), 68);
    EXPECT_EQ(EntityMetrics::height(1), 68);
    EXPECT_EQ(EntityMetrics::height(10), 302);
}

// Uses plain TEST instead of the fixture, so the fixed character widths do not apply. The long
// title is therefore checked against limits and not against an exact width.
TEST(EntityMetrics, SizeWithTheInstalledFonts)
{
    // Real text stays inside the width limits and widens with the title.
    const Size plain = EntityMetrics::size(props(R"({"title":"users","columns":["id int pk"]})"));
    const Size longTitle = EntityMetrics::size(
        props(R"({"title":"an extraordinarily long table name for the order history","columns":["id int pk"]})"));
    EXPECT_EQ(plain, (Size{200, 68}));
    EXPECT_GT(longTitle.width, 200);
    EXPECT_LE(longTitle.width, 420);
    // A width equal to its own ceiling is a whole number of points.
    EXPECT_EQ(longTitle.width, std::ceil(longTitle.width));
}

TEST(EntityMetrics, RowsAndAnchors)
{
    // The band takes 36, so 36 + 4 × 26 + 6 = 146. Row 2 then starts at 100 + 36 + 2 × 26 = 188.
    const Rect frame(10, 100, 240, 146); // a title band and four rows of 26, 6 below
    EXPECT_EQ(EntityMetrics::rowRect(2, frame), Rect(10, 188, 240, 26));

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A row owns its top edge but not its bottom one: rows start at 136, so 161.9 is still row 0
    // and 162 is row 1. The fourth row ends at 136 + 4 × 26 = 240, which is already outside, as is
    // the band above 136. Huge, infinite and NaN values must give no row either.
    const struct {
        double y;
        std::optional<qsizetype> row;
    } rows[] = {
        {135.9, std::nullopt}, {136, 0},  {161.9, 0},     {162, 1},          {239.9, 3},
        {240, std::nullopt},   {-1e300, std::nullopt},    {nan, std::nullopt}, {inf, std::nullopt},
    };
    for (const auto& c : rows)
        EXPECT_EQ(EntityMetrics::row(c.y, frame, 4), c.row) << c.y;

    // The names test case and duplicates: "name" occurs twice and "Name" is a different column.
    const JSONObject columns = props(R"({"columns": ["id int pk", "name text", "Name text", "name int"]})");
    // A column anchors at the middle of its row: 136 + 13 = 149 for row 0, then 26 more per row.
    // For the duplicate "name" the first match wins, 175 and not 227. An unknown, empty or absent
    // name falls back to the middle of the title band, 100 + 36 / 2 = 118.
    const struct {
        std::optional<QString> column;
        double y;
    } anchors[] = {
        {QStringLiteral("id"), 149},          {QStringLiteral("name"), 175}, {QStringLiteral("Name"), 201},
        {QStringLiteral("NAME"), 118},        {QString(), 118},              {std::nullopt, 118},
    };
    for (const auto& c : anchors)
        EXPECT_EQ(EntityMetrics::anchorY(c.column, columns, frame), c.y) << c.column.value_or(QStringLiteral("none")).toStdString();
}

} // namespace entity_metrics_tests
