// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableColorScale.h"

#include "domain/table/TableTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_color_scale_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Amounts written compactly: "-" for none, numbers otherwise; cells by ",", rows by "|".
std::string amountsText(const std::optional<TableColorScale::Amounts>& amounts)
{
    if (!amounts)
        return "none";
    QStringList rows;
    for (const auto& row : *amounts) {
        QStringList entries;
        // QString::number() writes at most six significant digits and no trailing zeros, so 1.0
        // reads "1" and 0.25 reads "0.25".
        for (const std::optional<double>& a : row)
            entries.append(a ? QString::number(*a) : QStringLiteral("-"));
        rows.append(entries.join(u','));
    }
    return rows.join(u'|').toStdString();
}

} // namespace

// Reads each scale, compares what it writes with the expected text, and reads that again, so the
// written form must lead back to an equal scale.
TEST(TableColorScale, ReadingAndWriting)
{
    struct Case {
        const char* json;
        const char* written; // null: no scale
    };
    // Both low and high must be readable colours, or there is no scale. The optional entries are
    // more lenient: a bad mid or an infinite min is dropped alone, and the text "2" becomes the
    // number 2. Raw strings holding "var(--accent)" need the delimiter j, because the )" after it
    // would end a plain raw string.
    const Case cases[] = {
        {R"j({"low": "#fff", "high": "var(--accent)"})j", R"j({"high":"var(--accent)","low":"#FFFFFF"})j"},
        {R"({"low": "white", "high": "black", "mid": "nothing", "min": "2", "max": 9, "extra": 1})",
         R"({"high":"#000000","low":"#FFFFFF","max":9,"min":2})"},
        {R"({"low": "white", "high": "black", "mid": "#808080", "min": "inf"})",
         R"({"high":"#000000","low":"#FFFFFF","mid":"#808080"})"},
        {R"({"low": "white"})", nullptr},
        {R"({"low": "white", "high": "not a colour"})", nullptr},
        {R"({"low": "white", "high": 3})", nullptr},
        {R"(["white", "black"])", nullptr},
        {R"(null)", nullptr},
    };
    for (const Case& c : cases) {
        const JSONValue json = parseJSON(c.json);
        const std::optional<TableColorScale> scale = TableColorScale::fromJSON(&json);
        // A null expectation stands for no scale; the continue keeps the null pointer from
        // reaching parseJSON() below.
        if (!c.written) {
            EXPECT_FALSE(scale.has_value()) << c.json;
            continue;
        }
        ASSERT_TRUE(scale.has_value()) << c.json;
        const JSONValue written = scale->json();
        EXPECT_EQ(jsonText(written), jsonText(parseJSON(c.written))) << c.json;
        EXPECT_EQ(TableColorScale::fromJSON(&written), scale) << c.json;
    }
    const JSONValue standard = TableColorScale::standard().json();
    EXPECT_EQ(jsonText(standard), std::string(R"j({"high":"var(--accent)","low":"var(--paper)"})j"));
    EXPECT_EQ(TableColorScale::fromJSON(&standard), TableColorScale::standard());
    EXPECT_FALSE(TableColorScale::fromJSON(nullptr).has_value());
}

TEST(TableColorScale, CellNumbers)
{
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // The text must be a number as a whole, so "3 apples" gives nothing. Thousands commas, outer
    // white space and the percent sign are dropped without scaling: "12.5%" is 12.5, not 0.125.
    // The minus sign U+2212 and the full-width plus U+FF0B count as signs. "1e999" overflows a
    // double and gives nothing.
    const Case cases[] = {
        {QStringLiteral("1,234"), 1234},         {QStringLiteral("12.5%"), 12.5},
        {QStringLiteral("\u22123"), -3},         {QStringLiteral("\uFF0B4"), 4},
        {QStringLiteral(" \t7\n"), 7},           {QStringLiteral("1e3"), 1000},
        {QStringLiteral(""), std::nullopt},      {QStringLiteral("  "), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},   {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},   {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("1e999"), std::nullopt}, {QStringLiteral("3 apples"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableColorScale::number(c.text), c.value) << c.text.toStdString();
}

TEST(TableColorScale, Amounts)
{
    struct Case {
        const char* props;
        const char* amounts;
    };
    // An amount is (value - min) / (max - min), held between 0 and 1: for 1, 2, 3 and 5 without
    // headers, 2 gives (2 - 1) / 4 = 0.25. When min and max are equal or the wrong way round, the
    // numbers here get 1. Header cells get no amount and do not widen the range; an unknown header
    // value acts like the default, a header row. "none" means there is no valid scale, while
    // dashes alone mean a scale without numbers to colour.
    const Case cases[] = {
        {R"({"cells": [["10","20"],["x","y"]]})", "none"},
        {R"({"cells": [["h"]], "colorScale": {"low": "white"}})", "none"},
        {R"({"cells": [["1","2","3"],["10","20","30"]], "colorScale": {"low": "white", "high": "black"}})",
         "-,-,-|0,0.5,1"},
        {R"({"cells": [["h"],["5"],["5"]], "colorScale": {"low": "white", "high": "black"}})", "-|1|1"},
        {R"({"cells": [["h"],["5"],["7"]], "colorScale": {"low": "white", "high": "black", "min": 9, "max": 1}})",
         "-|1|1"},
        {R"({"cells": [["h","h"],["15","-5"],["5","n/a"]], "colorScale": {"low": "white", "high": "black", "min": 0, "max": 10}})",
         "-,-|1,0|0.5,-"},
        {R"({"cells": [["h","h"],["a","b"]], "colorScale": {"low": "white", "high": "black"}})", "-,-|-,-"},
        {R"({"cells": [["h","h"],["a","b"]], "colorScale": {"low": "white", "high": "black", "min": 0}})", "-,-|-,-"},
        {R"({"cells": [["1","2"],["3","4"]], "header": "column", "colorScale": {"low": "white", "high": "black"}})",
         "-,0|-,1"},
        {R"({"cells": [["1","2"],["3","5"]], "header": "none", "colorScale": {"low": "white", "high": "black"}})",
         "0,0.25|0.5,1"},
        {R"({"cells": [["1","2"],["3","5"]], "header": "both", "colorScale": {"low": "white", "high": "black"}})",
         "-,-|-,1"},
        {R"({"cells": [["1","2"],["3","5"]], "header": "sideways", "colorScale": {"low": "white", "high": "black"}})",
         "-,-|0,1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountsText(TableColorScale::amounts(propsOf(c.props))), std::string(c.amounts)) << c.props;

    const auto amounts = TableColorScale::amounts(propsOf(
        R"({"cells": [["h"],["1"],["2"]], "colorScale": {"low": "white", "high": "black"}})"));
    // Rows and columns count from zero with the header included, so row 2 is the cell "2", the
    // largest value. A place outside the table, a header cell and a missing table of amounts each
    // give no amount, so a caller need not check them beforehand.
    EXPECT_EQ(TableColorScale::amount(amounts, 2, 0), 1.0);
    EXPECT_FALSE(TableColorScale::amount(amounts, 3, 0).has_value());
    EXPECT_FALSE(TableColorScale::amount(amounts, 1, -1).has_value());
    EXPECT_FALSE(TableColorScale::amount(amounts, 0, 0).has_value());
    EXPECT_FALSE(TableColorScale::amount(std::nullopt, 1, 0).has_value());
}

} // namespace table_color_scale_tests
