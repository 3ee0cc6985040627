// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/chart/ChartData.h"

#include "domain/content/ContentTestSupport.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace chart_data_tests {

using namespace wexly;
using namespace wexly::ChartData;
using ChartData::Point;

namespace {

// Checks the chart data layer: reading numbers from cell texts, splitting a table into column
// names and rows, proposing a chart, computing its points and formatting values. Tables enter as
// JSON text, which table() turns into the props object the calls take, while q() decodes UTF-8 for
// inputs and expected strings. Several tests walk a list of cases in one loop and print the input
// on a mismatch, so one failing row does not hide the next. Two tests change process-wide locale
// settings and put them back before they end.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

JSONObject table(const char* json) { return test::propsOf(json); }

// Restores the default locale when a test leaves.
struct DefaultLocale {
    // saved has no initialiser here, so it is default-constructed before this body runs, and a
    // default-constructed QLocale is the default locale of that moment. The old locale is
    // therefore already kept when setDefault() replaces it.
    explicit DefaultLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
    QLocale saved;
};

} // namespace

TEST(ChartData, ReadsNumbersFromCellTexts)
{
    struct Case {
        const char* text;
        // An empty optional means the text is no number, which differs from a text that reads as
        // 0.
        std::optional<double> number;
    };
    // Beyond the range of doubles either way: too large is no number, too small reads as 0.
    static const std::string huge = "1" + std::string(400, '0');
    // This is 1e-401, far below the smallest positive double, as huge is 1e400, above the largest.
    // Both are named objects because the cases store their c_str() pointers, which must stay valid
    // until the loop ends.
    static const std::string tiny = "0." + std::string(400, '0') + "1";
    // Marks of a negative number do not cancel each other: "△(3)" and "△-3" are both -3. A percent
    // sign is dropped without dividing, so "50%" is 50. Some counters may follow the digits, as in
    // "3件", but "12月" is no number, which keeps month names from passing as values.
    const Case cases[] = {
        {"1,234円", 1234},
        {"▲500", -500},
        {"(1,200)", -1200},
        {"△(3)", -3},
        {"△-3", -3},
        {"-7", -7},
        {"+7", 7},
        {"１２．５％", 12.5},
        {"－１，０００", -1000},
        {"（２）", -2},
        {"50%", 50},
        {"¥1,000", 1000},
        {"￥1,000", 1000},
        {"$3.5", 3.5},
        {"€ 2", 2},
        {"£2", 2},
        {"3件", 3},
        {"12人", 12},
        {"4 個", 4},
        {"2回", 2},
        {" \t1.5e3\n", 1500},
        {"1e-2", 0.01},
        {".5", 0.5},
        {"5.", 5},
        {"\u30001\u3000", 1},
        {"約5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"()", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"−7", std::nullopt}, // U+2212 is not a sign here
        {"٣", std::nullopt},  // digits of other scripts are not read
        {"-.5", -0.5},
        {"0001", 1},
        {"項目12", std::nullopt},
        {"12月", std::nullopt},
        {huge.c_str(), std::nullopt},
        {tiny.c_str(), 0},
    };
    // A decimal comma in the process locale changes nothing.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale() may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const std::string restore = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases)
        EXPECT_EQ(number(q(c.text)), c.number) << c.text;
    // EXPECT_EQ records a failure and goes on, so this line is reached after a mismatch too. An
    // ASSERT in the loop would leave the test early with the other locale still in force for later
    // tests.
    std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(ChartData, SplitsNamesAndRows)
{
    struct Case {
        const char* props;
        QStringList names;
        Rows rows;
    };
    // Without a "header" the first row gives the names, while "column" and "none" keep that row as
    // data and number the columns from 1. An empty name is filled in by position, so the second
    // column becomes 列2. The widest row sets the width: beside a row of three cells, ["a"] is
    // padded to "a", "", "". A table without cells still has one column and no rows.
    const Case cases[] = {
        {R"({"cells":[["地域","売上"],["東京","10"]]})", {"地域", "売上"}, {{"東京", "10"}}},
        {R"({"cells":[["a",""],["1","2"]],"header":"both"})", {"a", "列2"}, {{"1", "2"}}},
        {R"({"cells":[["a","b"],["1","2"]],"header":"column"})", {"列1", "列2"}, {{"a", "b"}, {"1", "2"}}},
        {R"({"cells":[["a"],["1","2","3"]],"header":"none"})", {"列1", "列2", "列3"}, {{"a", "", ""}, {"1", "2", "3"}}},
        {R"({"cells":[["x","y"]]})", {"x", "y"}, {}},
        {R"({})", {"列1"}, {}},
    };
    for (const Case& c : cases) {
        const Split split = ChartData::split(table(c.props));
        EXPECT_EQ(split.names, c.names) << c.props;
        EXPECT_EQ(split.rows, c.rows) << c.props;
    }
}

TEST(ChartData, NumericColumnsNeedSixtyPercent)
{
    // The rows differ in length on purpose: a missing cell is left out like a blank one. Column 0
    // has 3 numbers in 5 cells, exactly 60 percent, which is enough. Column 1 has no cell in the
    // last row, so it counts 2 of 4, or 50 percent.
    const Rows rows = {{"1", "1", "a"}, {"2", "x", " "}, {"3", "2", ""}, {"x", "y"}, {"y"}};
    EXPECT_TRUE(isNumeric(rows, 0));  // 3 of 5
    EXPECT_FALSE(isNumeric(rows, 1)); // 2 of 4
    EXPECT_FALSE(isNumeric(rows, 2)); // no number, blanks left out
    // Column indexes outside the rows answer false on either side, up to the largest 64-bit value,
    // so callers may pass an unchecked index.
    EXPECT_FALSE(isNumeric(rows, 3));
    EXPECT_FALSE(isNumeric(rows, -1));
    EXPECT_FALSE(isNumeric(rows, std::numeric_limits<qint64>::max()));
    // With no rows there is no share to compute, and the answer is false.
    EXPECT_FALSE(isNumeric({}, 0));
}

TEST(ChartData, ProposesDefaults)
{
    struct Case {
        const char* props;
        Defaults defaults;
    };
    // Each expectation holds kind, label column and value columns. In the row with six columns the
    // label is 5, the one that is not numeric, and the values stop at three although five columns
    // are numeric. In the year table both columns are numeric, so the label falls back to 0 and
    // that column is kept out of the values. Labels that read as periods choose a line, even in
    // mixed forms such as "Q1" and "24-05".
    const Case cases[] = {
        {R"({"cells":[["月","売上"],["1月","10"],["2月","20"],["3月","30"]]})", {Kind::line, 0, {1}}},
        {R"({"cells":[["都市","人口"],["東京","10"],["大阪","8"]]})", {Kind::bar, 0, {1}}},
        {R"({"cells":[["年","売上"],["2023","10"],["2024","12"]]})", {Kind::line, 0, {1}}},
        {R"({"cells":[["期","売上"],["Q1","10"],["2024/04","12"],["24-05","1"]]})", {Kind::line, 0, {1}}},
        {R"({"cells":[["a","b","c","d","e","名"],["1","2","3","4","5","x"]]})", {Kind::bar, 5, {0, 1, 2}}},
        // An empty label cell is no period.
        {R"({"cells":[["月","売上"],["1月","10"],["","20"]]})", {Kind::bar, 0, {1}}},
        // No data rows: no label cell, so bar.
        {R"({"cells":[["a","b"]]})", {Kind::bar, 0, {}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaults(table(c.props)), c.defaults) << c.props;
}

TEST(ChartData, ComputesPointsPerLabelAndSeries)
{
    const JSONObject sales = table(R"({"cells":[["店","売上","客"],["A","1","5"],["A","2",""],["B","x","1"]]})");

    // A has 1 + 2 = 3. The "x" of B is no number, so it adds 1 to skipped and B gets no point, yet
    // B stays in labels.
    Result sum = compute(sales, Kind::bar, 0, {1}, Aggregate::sum);
    EXPECT_EQ(sum.points, (QList<Point>{{"A", "売上", 3}}));
    EXPECT_EQ(sum.labels, (QStringList{"A", "B"}));
    EXPECT_EQ(sum.series, (QStringList{"売上"}));
    EXPECT_EQ(sum.skipped, 1);
    EXPECT_FALSE(sum.total);
    EXPECT_EQ(sum.caption, QString());

    // Counting takes filled cells, numeric or not: the "x" now gives B a point of 1 and nothing is
    // skipped.
    Result count = compute(sales, Kind::bar, 0, {1}, Aggregate::count);
    EXPECT_EQ(count.points, (QList<Point>{{"A", "売上", 2}, {"B", "売上", 1}}));
    EXPECT_EQ(count.skipped, 0);

    // Label-major, two series; out-of-range and repeated columns are dropped.
    Result both = compute(sales, Kind::line, 0, {2, 1, 7, -1, 2}, Aggregate::max);
    EXPECT_EQ(both.points, (QList<Point>{{"A", "客", 5}, {"A", "売上", 2}, {"B", "客", 1}}));
    // The series keep the order of the requested columns, 2 before 1, not their order in the
    // table.
    EXPECT_EQ(both.series, (QStringList{"客", "売上"}));
    // The control character U+0001 stands between label and series, so pairs such as "AB" with "C"
    // and "A" with "BC" get different ids.
    EXPECT_EQ(both.points[0].id(), QStringLiteral("A\u0001客"));

    // Column 5 does not exist, so no series is left, but the labels are still listed.
    EXPECT_EQ(compute(sales, Kind::bar, 0, {5}, Aggregate::sum), (Result{{}, {"A", "B"}, {}, std::nullopt, {}, 0}));
}

TEST(ChartData, EmptyLabelsAndBlankRows)
{
    // Rows two and three are blank in each cell and drop out. The first row has a blank label but
    // a value, so it is kept under the empty label. The last row has a label and no value cell, so
    // it adds the label x without a point.
    const JSONObject props = table(R"({"cells":[["名","値"],[" ","4"],["",""],["\t"," "],["b","1"],["x"]]})");
    const Result result = compute(props, Kind::bar, 0, {1}, Aggregate::sum);
    EXPECT_EQ(result.labels, (QStringList{"（空）", "b", "x"}));
    EXPECT_EQ(result.points, (QList<Point>{{"（空）", "値", 4}, {"b", "値", 1}}));
    // A label column outside the table gives every non-blank row the empty label.
    const Result outside = compute(props, Kind::bar, std::numeric_limits<qint64>::min(), {1}, Aggregate::count);
    // The kept rows hold "4", "1" and a missing value, so the count is 2.
    EXPECT_EQ(outside.points, (QList<Point>{{"（空）", "値", 2}}));
    // Canonically equal spellings are one label.
    const Result accents = compute(table("{\"cells\":[[\"n\",\"v\"],[\"\u00e9\",\"1\"],[\"e\u0301\",\"2\"]]}"), Kind::bar, 0,
                                   {1}, Aggregate::sum);
    EXPECT_EQ(accents.labels, (QStringList{q("\u00e9")}));
    // The values of both spellings meet in one point: 1 + 2 = 3.
    EXPECT_EQ(accents.points, (QList<Point>{{q("\u00e9"), "v", 3}}));
}

TEST(ChartData, NumberKindTotalsTheFirstValueColumn)
{
    const JSONObject props = table(R"({"cells":[["名","売上","他"],["a","2","9"],["","4",""],["c","x",""],["",""]]})");
    // Just the first listed column counts: (2 + 4) / 2 = 3, and the 9 of the second has no effect.
    // The row without a label still contributes its 4, while "x" is skipped.
    const Result avg = compute(props, Kind::number, 0, {1, 2}, Aggregate::avg);
    EXPECT_EQ(avg.total, 3.0);
    EXPECT_EQ(avg.caption, q("売上 の平均"));
    EXPECT_EQ(avg.skipped, 1);
    // The count is 3 because "x" is a filled cell; the blank last row is left out.
    EXPECT_EQ(compute(props, Kind::number, 0, {1}, Aggregate::count).total, 3.0);
    EXPECT_EQ(compute(props, Kind::number, 0, {1}, Aggregate::sum).caption, q("売上 の合計"));
    // Without a value column the total is absent, not 0, and there is no caption to build from a
    // column name.
    const Result none = compute(props, Kind::number, 0, {}, Aggregate::sum);
    EXPECT_FALSE(none.total);
    EXPECT_EQ(none.caption, QString());
    EXPECT_FALSE(compute(props, Kind::pie, 0, {1}, Aggregate::sum).total);
}

TEST(ChartData, Aggregates)
{
    const QList<double> values = {3, -1, 4};
    struct Case {
        Aggregate aggregate;
        double ofValues;
        double ofEmpty;
    };
    const Case cases[] = {
        {Aggregate::sum, 6, 0}, {Aggregate::avg, 2, 0}, {Aggregate::count, 3, 0},
        {Aggregate::min, -1, 0}, {Aggregate::max, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apply(c.aggregate, values), c.ofValues) << toString(c.aggregate).toStdString();
        // An empty list gives 0 for each aggregate, so avg must not divide by the size and min and
        // max must not read a first element.
        EXPECT_EQ(apply(c.aggregate, {}), c.ofEmpty) << toString(c.aggregate).toStdString();
    }
    // A new aggregate makes this size check fail, a reminder to add its row to the cases above.
    EXPECT_EQ(allCases<Aggregate>().size(), 5);
    EXPECT_EQ(label(Aggregate::avg), q("平均"));
    EXPECT_EQ(allCases<Kind>(), (QList<Kind>{Kind::bar, Kind::line, Kind::pie, Kind::number}));
    EXPECT_EQ(label(Kind::line), q("折れ線"));
    // The variable starts at a value other than the expected one, so the check below proves that
    // fromString() wrote to it.
    Kind kind = Kind::bar;
    EXPECT_TRUE(fromString(u"number", kind));
    EXPECT_EQ(kind, Kind::number);
    // Names match by exact case, so "Number" is refused.
    EXPECT_FALSE(fromString(u"Number", kind));
    Aggregate aggregate = Aggregate::sum;
    EXPECT_TRUE(fromString(u"avg", aggregate));
    EXPECT_EQ(aggregate, Aggregate::avg);
}

TEST(ChartData, FormatsInTheCurrentLocale)
{
    struct Case {
        const char* locale;
        double value;
        const char* text;
    };
    // At most two decimals are kept, and trailing zeros go: 1.005 rounds to 1.00 and prints as
    // "1". Ties go to the even digit, so 2.345 gives 2.34 but 2.355 gives 2.36. Rounding may carry
    // into a new group, as 999.999 becomes 1,000. Large values are written out in full, without an
    // exponent.
    const Case cases[] = {
        {"ja_JP", 3.0, "3"},
        {"ja_JP", 1234567, "1,234,567"},
        {"en_US", -1234567, "-1,234,567"},
        {"ja_JP", 1234.5, "1,234.5"},
        {"ja_JP", 2.345, "2.34"}, // the shortest digits 2.345, rounded half to even
        {"ja_JP", 2.355, "2.36"},
        {"ja_JP", 0.125, "0.12"},
        {"ja_JP", 1.005, "1"},
        {"ja_JP", 999.999, "1,000"},
        {"ja_JP", -0.5, "-0.5"},
        {"ja_JP", 1e15, "1,000,000,000,000,000"},
        {"ja_JP", 999999999999999.0, "999,999,999,999,999"},
        {"ja_JP", 1e21, "1,000,000,000,000,000,000,000"},
        {"de_DE", 1234.5, "1.234,5"},
        {"de_DE", 1e21, "1.000.000.000.000.000.000.000"},
        {"ja_JP", std::numeric_limits<double>::infinity(), "∞"},
        {"ja_JP", std::nan(""), "NaN"},
    };
    for (const Case& c : cases) {
        // The object lives for one pass of the loop, so the earlier default is back before the
        // next row sets its own.
        DefaultLocale locale(c.locale);
        EXPECT_EQ(format(c.value).toStdString(), std::string(c.text)) << c.locale << " " << c.value;
    }
    DefaultLocale locale("ja_JP");
    // The largest double has every digit and grouping, and nothing overflows.
    EXPECT_EQ(format(std::numeric_limits<double>::max()).count(u','), 102);
}

} // namespace chart_data_tests
