// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableEditing.h"
#include "domain/table/TableReadable.h"
#include "domain/table/TableSizing.h"
#include "domain/table/TableStyles.h"

#include "domain/content/TextMeasurer.h"
#include "domain/layout/ContentSizes.h"

#include "domain/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_sizing_tests {

using namespace wexly;
using namespace wexly::test;
namespace TM = wexly::TableMetrics;

namespace {

// Exact sizes: at the table's 12 points a narrow character is 6 wide and a line 15 high
// (14.4 rounded up), so the least row is 31 high.
class TableSizing : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test starts with this measurer
    // installed. Font metrics of the machine never enter the expected numbers, which can therefore
    // be exact.
    ScopedTextMeasurer measurer{std::make_shared<FixedTextMeasurer>()};
};

using TableCellText = TableSizing;
using TableReadable = TableSizing;

// Lets a whole list be compared with one short literal such as "260,72". QString::number writes up
// to six significant digits and no trailing zeros, so 95.5 stays "95.5" and 72.0 becomes "72";
// differences beyond the sixth digit do not show.
std::string listText(const QList<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts.append(QString::number(v));
    return parts.join(u',').toStdString();
}

// Writes the origin first and the size after it, as in "100,31 200x62", so one comparison covers
// all four numbers.
std::string rectText(const Rect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.origin.x).arg(r.origin.y).arg(r.size.width).arg(r.size.height).toStdString();
}

} // namespace

TEST_F(TableSizing, LineAndLeastRowHeight)
{
    EXPECT_EQ(TM::fontSize(JSONObject()), 12);
    EXPECT_EQ(TM::line(JSONObject()), 15);
    EXPECT_EQ(TM::minRowHeight(JSONObject()), 31);
    // A named size is resolved to points, here 24. The next check gives the size as a numeric
    // string, which counts like a number: 20 points make a line of 20 x 1.2 = 24.
    EXPECT_EQ(TM::fontSize(propsOf(R"({"size": "heading"})")), 24);
    EXPECT_EQ(TM::line(propsOf(R"({"fontSize": "20"})")), 24);
    // A stored row height above the least one takes its place. A value that is not finite, as in
    // the next check, is ignored and the least height of 31 comes back.
    EXPECT_EQ(TM::minRowHeight(propsOf(R"({"rowHeight": 50})")), 50);
    EXPECT_EQ(TM::minRowHeight(propsOf(R"({"rowHeight": "inf"})")), 31);
}

// A fitted column is as wide as its longest line plus 26, held between 72 and 260. Stored widths
// replace the fitted ones only when exactly one readable width per column is left.
TEST_F(TableSizing, ColumnWidths)
{
    const QString wide(50, u'x'); // 300 wide: fitted columns stop at 260
    struct Case {
        const char* name;
        JSONObject props;
        const char* widths;
    };
    // The first column needs 300 + 26 = 326 and stops at 260; "abc" needs 18 + 26 = 44 and is
    // raised to 72. Most of the cases below start from this pair.
    const JSONObject twoColumns{{QStringLiteral("cells"), TM::encode(TM::Rows{{wide, QStringLiteral("abc")}})}};
    // Twenty characters give 120 + 26 = 146, and a longest line of 23 gives 138 + 26 = 164. A
    // stored 300 stays, since the limit of 260 holds for fitted columns only. In the case with "x"
    // one readable width remains for two columns, so both are fitted. The 26 characters in the
    // merge cases would need 182 if they counted.
    const Case cases[] = {
        {"empty 3 x 3", TM::normalized(JSONObject()), "72,72,72"},
        {"fitted", twoColumns, "260,72"},
        {"text plus 26", propsOf(R"({"cells": [["xxxxxxxxxxxxxxxxxxxx", "b"]]})"), "146,72"},
        {"stored kept, floored at 72", with(twoColumns, "widths", "[300, 40]"), "300,72"},
        {"numeric strings count", with(twoColumns, "widths", R"(["90", 95.5])"), "90,95.5"},
        {"wrong count fitted", with(twoColumns, "widths", "[100, 120, 140]"), "260,72"},
        {"unreadable entries dropped", with(twoColumns, "widths", R"([100, "x"])"), "260,72"},
        {"the longest line counts", propsOf(R"({"cells": [["aaaaaaaaaaaaaaaaaaaaaaa\nb"]]})"), "164"},
        {"merged anchors do not widen",
         propsOf(R"({"cells": [["aaaaaaaaaaaaaaaaaaaaaaaaaa", ""], ["", "b"]], "merges": [{"row": 0, "column": 0, "columns": 2}]})"),
         "72,72"},
        {"hidden cells do not widen",
         propsOf(R"({"cells": [["a", "aaaaaaaaaaaaaaaaaaaaaaaaaa"]], "merges": [{"row": 0, "column": 0, "columns": 2}]})"),
         "72,72"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listText(TM::columnWidths(c.props)), c.widths) << c.name;
    // Within 0.5 of the frame width the widths are used as they are.
    EXPECT_EQ(listText(TM::columnWidths(twoColumns, 332.4)), "260,72");
    // Scaled to a frame of 500 from a sum of 332: 260 x 500 / 332 is about 391.6 and becomes 392,
    // and 108 is left for the second column. Without a frame width, as in the next check, nothing
    // is scaled.
    EXPECT_EQ(listText(TM::columnWidths(twoColumns, 500)), "392,108");
    EXPECT_EQ(listText(TM::columnWidths(twoColumns, std::nullopt)), "260,72");
}

TEST_F(TableSizing, ColumnCountsAreTheReadGridsAndPickStoredWidths)
{
    // 601 rows with one of 2,000 cells pass the cell limit: the grid is read 1,000 wide.
    JSONArray huge(600, JSONValue(JSONArray{}));
    // The long row goes first, since the column count checked below is the length of the first row
    // of the grid as read.
    huge.prepend(JSONValue(JSONArray(2000, JSONValue(QStringLiteral("x")))));
    const JSONObject overLimit{{QStringLiteral("cells"), JSONValue(huge)}};
    // Besides well-formed cells these hold a missing or non-list value, no rows, empty rows, rows
    // of unequal length and entries that are not rows. Each must still read as a grid with a first
    // row, because the loop calls first() on it without checking.
    const JSONObject cases[] = {
        JSONObject(),
        propsOf(R"({"cells": "a"})"),
        propsOf(R"({"cells": []})"),
        propsOf(R"({"cells": [[], []]})"),
        propsOf(R"({"cells": [["a"], ["b", 2, null], "c", 4]})"),
        propsOf(R"({"cells": [3, {"a": [1, 2]}]})"),
        overLimit,
    };
    for (const JSONObject& props : cases) {
        const qsizetype columns = TM::cells(props).first().size();
        EXPECT_EQ(TM::columnCount(props), columns) << jsonText(props).substr(0, 80);
        // Stores one width of 80 per column of the grid as read. A different count inside
        // columnWidths would make it drop the stored widths and fit the columns, and these
        // one-character texts fit at 72, so a result of 80 throughout shows that the two counts
        // agree.
        JSONArray widths(columns, JSONValue(80.0));
        EXPECT_EQ(TM::columnWidths(with(props, "widths", JSONValue(widths).encodedString().toUtf8().constData())),
                  QList<double>(columns, 80))
            << jsonText(props).substr(0, 80);
    }
}

// Scaled widths are whole numbers and none goes below 72, even when the total asked for is then
// exceeded.
TEST_F(TableSizing, ScalingWidths)
{
    struct Case {
        const char* widths;
        double total;
        const char* scaled;
    };
    // A third of 250 is 83.3, so two columns take 83 and the last takes the remaining 84. For 200
    // the first column would shrink to about 39; it is held at 72 and the other gets 128. Three
    // columns cannot go below 216, so a total of 150 still gives 72 each. A total that is not a
    // number leaves the widths alone.
    const Case cases[] = {
        {"[100, 100, 100]", 250, "83,83,84"},
        {"[72, 300]", 200, "72,128"},
        {"[100, 100, 100]", 150, "72,72,72"},
        {"[100, 200]", 600, "200,400"},
        {"[100, 200]", std::numeric_limits<double>::quiet_NaN(), "100,200"},
    };
    for (const Case& c : cases) {
        const JSONObject props = with(propsOf(R"({"cells": [["a", "b", "c"]]})"), "widths", c.widths);
        // Stored widths count only when there is one per column, so a case with two widths swaps
        // the three-column table for one with two columns. Without the swap its widths would be
        // dropped and the fitted ones scaled instead.
        const JSONObject table =
            TM::cells(props).first().size() == parseJSON(c.widths).array().size()
                ? props
                : with(propsOf(R"({"cells": [["a", "b"]]})"), "widths", c.widths);
        EXPECT_EQ(listText(TM::widths(c.total, table)), c.scaled) << c.widths << " to " << c.total;
    }
}

// A row is as high as its tallest cell, lines x 15 + 16, and never lower than the least row height
// or the height stored for it.
TEST_F(TableSizing, RowHeights)
{
    struct Case {
        const char* name;
        const char* props;
        const char* heights;
    };
    // Three lines give 45 + 16 = 61. A column of 72 leaves 47 for text, and "aaaa bbbb" needs 54,
    // so each word takes its own line. Merged over two columns the room is 144 - 25 = 119 and the
    // 84 wide text stays on one line. The eight-line block needs 136 while its three rows give 93,
    // so the last one grows by 43 to 74.
    const Case cases[] = {
        {"one line each", R"({"cells": [["a"], ["b"]]})", "31,31"},
        {"three lines", R"({"cells": [["a\nb\nc", "x"]]})", "61"},
        {"wrapped at the column less 25",
         R"({"cells": [["aaaa bbbb cccc", ""]], "widths": [72, 72]})", "61"},
        {"stored smaller has no effect, larger raises", R"({"cells": [["a"], ["b"]], "heights": [20, 80]})", "31,80"},
        {"row height is a floor", R"({"cells": [["a"], ["b"]], "rowHeight": 40})", "40,40"},
        {"a merge across columns wraps at their sum",
         R"({"cells": [["aaaa bbbb cccc", ""]], "widths": [72, 72], "merges": [{"row": 0, "column": 0, "columns": 2}]})",
         "31"},
        {"a merge across rows grows its last row",
         R"({"cells": [["x"], ["a\nb\nc\nd\ne\nf\ng\nh"], [""], [""]], "merges": [{"row": 1, "column": 0, "rows": 3}]})",
         "31,31,31,74"},
        {"a merge across rows that fits changes nothing",
         R"({"cells": [["x"], ["a\nb"], [""], [""]], "merges": [{"row": 1, "column": 0, "rows": 2}]})", "31,31,31,31"},
    };
    for (const Case& c : cases) {
        const JSONObject props = propsOf(c.props);
        // Row heights depend on where text wraps, so the column widths have to be worked out first
        // and passed in.
        EXPECT_EQ(listText(TM::rowHeights(props, TM::columnWidths(props))), c.heights) << c.name;
    }
    // Cells beyond the given widths are not measured.
    const JSONObject tall = propsOf(R"({"cells": [["a", "a\nb\nc"]]})");
    // Only one width is given, so the three-line cell in the second column is skipped; measured,
    // it would have raised the row to 61.
    EXPECT_EQ(listText(TM::rowHeights(tall, {72})), "31");
}

TEST_F(TableSizing, SizesAndResizing)
{
    // Three columns of 72 and three rows of 31. The next check has fractional stored sizes, and
    // the totals are rounded up: 72.2 to 73 and 40.5 to 41.
    EXPECT_EQ(TM::size(TM::normalized(JSONObject())), (Size{216, 93}));
    EXPECT_EQ(TM::size(propsOf(R"({"cells": [["a"]], "widths": [72.2], "heights": [40.5]})")), (Size{73, 41}));

    const JSONObject table = propsOf(R"({"cells": [["a","b","c","d"],["e","f","g","h"]]})");
    // The width asked for is shared equally among the columns, 300 / 4 = 75, and the height among
    // the rows, 100 / 2 = 50. The height is stored as the one rowHeight, not as a list per row.
    const JSONObject resized = TM::sized({300, 100}, table);
    EXPECT_EQ(jsonText(*resized.find(u"widths")), "[75,75,75,75]");
    EXPECT_EQ(jsonText(*resized.find(u"rowHeight")), "50");
    // Shares of 25 and 10 are below the least sizes, so the stored values are 72 and 31 and the
    // table comes out larger than asked.
    EXPECT_EQ(jsonText(*TM::sized({100, 20}, table).find(u"widths")), "[72,72,72,72]");
    EXPECT_EQ(jsonText(*TM::sized({100, 20}, table).find(u"rowHeight")), "31");
    EXPECT_EQ(TM::size(resized), (Size{300, 100}));
    // An infinite or NaN size must not reach the stored props; both sides fall back to the least
    // column width and row height.
    const JSONObject odd = TM::sized({std::numeric_limits<double>::infinity(), std::nan("")}, table);
    EXPECT_EQ(jsonText(*odd.find(u"widths")), "[72,72,72,72]");
    EXPECT_EQ(jsonText(*odd.find(u"rowHeight")), "31");
}

TEST_F(TableSizing, CellRectanglesAndHitTesting)
{
    // Three columns of 100, rows of 31; a block over rows 1-2 and columns 1-2.
    const JSONObject props = propsOf(R"({"cells": [["a","b","c"],["d","e","f"],["g","h","i"]],
        "widths": [100, 100, 100], "merges": [{"row": 1, "column": 1, "rows": 2, "columns": 2}]})");
    struct RectCase {
        qint64 row;
        qint64 column;
        const char* rect;
    };
    // The anchor (1, 1) gets the rectangle of its whole block, while (2, 2), hidden inside the
    // block, still gets the rectangle of its own grid place. Rows or columns outside the table
    // give an empty rectangle at the origin.
    const RectCase rects[] = {
        {0, 0, "0,0 100x31"}, {1, 1, "100,31 200x62"}, {2, 2, "200,62 100x31"},
        {-1, 0, "0,0 0x0"},   {0, 3, "0,0 0x0"},       {3, 0, "0,0 0x0"},
    };
    for (const RectCase& c : rects)
        EXPECT_EQ(rectText(TM::rect(c.row, c.column, props, std::nullopt)), c.rect) << c.row << "," << c.column;
    // A frame width of 600 doubles the three columns to 200 each; row heights are not stretched
    // with them.
    EXPECT_EQ(rectText(TM::rect(0, 1, props, 600)), "200,0 200x31");

    struct HitCase {
        Point at;
        std::optional<TM::Cell> cell;
    };
    // Left and top edges belong to a cell, right and bottom edges do not: (100, 31) is already in
    // the block, and x = 300 or y = 93 is outside the table. A hit anywhere in the block, such as
    // (250, 80) over the hidden cell (2, 2), answers with its anchor (1, 1). A NaN coordinate hits
    // nothing.
    const HitCase hits[] = {
        {{0, 0}, TM::Cell{0, 0}},           {{99.9, 30.9}, TM::Cell{0, 0}},
        {{100, 31}, TM::Cell{1, 1}},        {{250, 80}, TM::Cell{1, 1}},
        {{299, 92}, TM::Cell{1, 1}},        {{50, 70}, TM::Cell{2, 0}},
        {{300, 10}, std::nullopt},          {{10, 93}, std::nullopt},
        {{-0.1, 10}, std::nullopt},         {{std::nan(""), 10}, std::nullopt},
    };
    for (const HitCase& c : hits)
        EXPECT_EQ(TM::cell(c.at, props, std::nullopt), c.cell) << c.at.x << "," << c.at.y;
    // Hit testing must scale by the same frame width as the drawn rectangles: at 600 the last
    // column runs from 400 to 600, whereas unscaled x = 550 would miss the table.
    EXPECT_EQ(TM::cell({550, 10}, props, 600), (TM::Cell{0, 2}));
}

TEST_F(TableSizing, SettingRowHeights)
{
    const JSONObject props = propsOf(R"({"cells": [["a"],["b"]]})");
    EXPECT_EQ(jsonText(*TM::settingHeight(props, 0, 10).find(u"heights")), "[31,null]");
    EXPECT_EQ(jsonText(*TM::settingHeight(props, 1, 40.5).find(u"heights")), "[null,41]");
    const JSONObject one = TM::settingHeight(props, 1, 60);
    // Clearing the only stored height removes the prop itself, so no list made up of nulls is left
    // behind.
    EXPECT_FALSE(TM::settingHeight(one, 1, std::nullopt).contains(u"heights"));
    // A row past the end, a negative row and a height that is not finite all return the props
    // unchanged.
    EXPECT_EQ(TM::settingHeight(props, 2, 50), props);
    EXPECT_EQ(TM::settingHeight(props, -1, 50), props);
    EXPECT_EQ(TM::settingHeight(one, 0, std::numeric_limits<double>::infinity()), one);
}

TEST_F(TableCellText, FacesAndSegments)
{
    // Three layers set a face here: the table props, then the style of the cell, then the run.
    // Each layer overrides only what it names.
    const JSONObject props = propsOf(R"({"cells": [["h", "x"], ["ab", "y"]], "font": "serif", "italic": true,
        "underline": "yes", "textColor": "nonsense", "fontSize": 20,
        "cellStyles": [[{}, {}], [{"color": "red", "size": 30}, {}]],
        "runs": [[null, null], [[{"text": "a", "size": 10}, {"text": "b", "color": "blue"}], null]]})");
    const TextFace heading = TM::tableFace(0, 0, props);
    EXPECT_EQ(heading.size, 20);
    // The props name no header, so the first row counts as the heading and is bold; cell (1, 1)
    // below it is not. The underline is a string and not a boolean, so it is left unset, while an
    // unknown colour name is passed on as written.
    EXPECT_EQ(heading.bold, true);
    EXPECT_EQ(heading.italic, true);
    EXPECT_FALSE(heading.underline.has_value());
    EXPECT_EQ(heading.color, QStringLiteral("nonsense"));
    EXPECT_EQ(heading.font, BoardFont::serif);
    EXPECT_EQ(TM::tableFace(1, 1, props).bold, false);
    EXPECT_EQ(TM::tableFace(0, 0, JSONObject()).font, BoardFont::sans);

    // The first run sets only its size, so it keeps the red of the cell style; the second sets
    // only its colour, so it keeps the size of 30. Both still have the serif font of the table.
    const QList<TextRun> pieces = TM::segments(1, 0, props);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].face.size, 10);            // the run decides
    EXPECT_EQ(pieces[0].face.color, QStringLiteral("red")); // from the cell style
    EXPECT_EQ(pieces[1].face.size, 30);
    EXPECT_EQ(pieces[1].face.color, QStringLiteral("blue"));
    EXPECT_EQ(pieces[1].face.font, BoardFont::serif);
    // A cell without runs or a style of its own comes back as one piece holding the whole text in
    // the face of the table.
    const QList<TextRun> plain = TM::segments(1, 1, props);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].text, QStringLiteral("y"));
    EXPECT_EQ(plain[0].face.size, 20);
    EXPECT_EQ(TM::measuring(1, 0, props).text(), QStringLiteral("ab"));
}

TEST_F(TableCellText, WidthsAndHeights)
{
    struct Case {
        const char* name;
        const char* props;
        double width;  // of cell (0, 0)
        double height; // of cell (0, 0) in a column 72 wide
    };
    // Width is that of the widest line, and an empty line still counts for height: "ab", "" and
    // "abcd" give 24 and 3 x 15 = 45. Pieces on one line add their widths, 12 at size 24 and 6 at
    // size 12, and the tallest sets the line height, 28.8 rounded up to 29. On separate lines the
    // heights add instead: 15 + 48 = 63.
    const Case cases[] = {
        {"empty plain", R"({"cells": [[""]]})", 0, 15},
        {"plain lines", R"({"cells": [["ab\n\nabcd"]]})", 24, 45},
        {"rich pieces add up", R"({"cells": [["ab"]], "runs": [[[{"text": "a", "size": 24}, {"text": "b", "bold": true}]]]})",
         18, 29},
        {"rich lines", R"({"cells": [["aaaa\nb"]], "runs": [[[{"text": "aaaa\n", "italic": true}, {"text": "b", "size": 40}]]]})",
         24, 63},
        {"empty rich cell is one line of its face", R"({"cells": [[""]], "cellStyles": [[{"size": 30}]]})", 0, 36},
        {"styled plain text", R"({"cells": [["abc"]], "cellStyles": [[{"size": 20}]]})", 30, 24},
    };
    for (const Case& c : cases) {
        const JSONObject props = propsOf(c.props);
        EXPECT_EQ(TM::textWidth(0, 0, props), c.width) << c.name;
        EXPECT_EQ(TM::textHeight(0, 0, props, 72), c.height) << c.name;
    }
    // Narrower than 33, the text is wrapped at 8 (one narrow character per line).
    const JSONObject narrow = propsOf(R"({"cells": [["abc"]]})");
    EXPECT_EQ(TM::textHeight(0, 0, narrow, 20), 45);
    // Here 33 - 25 leaves exactly 8, the least wrapping width, so both columns put the three
    // characters on three lines: 3 x 15 = 45.
    EXPECT_EQ(TM::textHeight(0, 0, narrow, 33), 45);
}

TEST_F(TableReadable, Forms)
{
    struct Case {
        const char* name;
        const char* props;
        const char* readable;
    };
    // Heading texts move to "columns" only when the first row is a heading. Short rows are filled
    // with empty texts, and widths are written even when none are stored, rounded to whole
    // numbers. Cell by cell settings become lists of entries that carry their row and column,
    // without the empty ones; the merge covering a single cell is dropped. Props such as grid,
    // emphasis, rowHeight and colorScale do not appear.
    const Case cases[] = {
        {"no header reads as a heading row", R"({"cells": [["A","B"],["1","2"]]})",
         R"({"header":"row","columns":["A","B"],"rows":[["1","2"]],"widths":[72,72]})"},
        {"one row", R"({"cells": [["A"]], "header": "both", "font": "mono", "grid": "none", "emphasis": "strong"})",
         R"({"header":"both","columns":["A"],"rows":[],"widths":[72],"font":"mono"})"},
        {"column header keeps every row", R"({"cells": [["A","B"],["1"]], "header": "column"})",
         R"({"header":"column","rows":[["A","B"],["1",""]],"widths":[72,72]})"},
        {"rounded stored widths", R"({"cells": [["A","B"]], "header": "none", "widths": [100.4, 100.5], "rowHeight": 50})",
         R"({"header":"none","rows":[["A","B"]],"widths":[100,101]})"},
        {"cell by cell",
         R"({"cells": [["A","B"],["1","2"],["3","4"]], "fills": [["", "#FF0000"], [], ["yellow"]], "heights": [40, null, "50"],
             "merges": [{"row": 1, "column": 0, "columns": 2}, {"row": 0, "column": 0}],
             "cellStyles": [[{"align": "left"}, {}], [{}, {"bold": false}]],
             "runs": [[null, [{"text": "B", "italic": true}]]], "colorScale": {"low": "white", "high": "black"}})",
         R"({"header":"row","columns":["A","B"],"rows":[["1","2"],["3","4"]],
             "fills":[{"row":0,"column":1,"color":"#FF0000"},{"row":2,"column":0,"color":"yellow"}],
             "merges":[{"row":1,"column":0,"rows":1,"columns":2}],"widths":[72,72],"heights":[40,null,50],
             "cellStyles":[{"align":"left","row":0,"column":0},{"bold":false,"row":1,"column":1}],
             "runs":[{"row":0,"column":1,"runs":[{"italic":true,"text":"B"}]}]})"},
    };
    for (const Case& c : cases) {
        const JSONObject props = propsOf(c.props);
        const JSONObject form = TM::readable(props);
        // The expected text is parsed and written out again before comparing, so the spacing and
        // line breaks of the literals above do not matter.
        EXPECT_EQ(jsonText(form), jsonText(parseJSON(c.readable))) << c.name;
        // Normalising the readable form gives back the cells and the header choice.
        const JSONObject back = TM::normalized(form);
        EXPECT_EQ(cellsOf(back), cellsOf(props)) << c.name;
        EXPECT_EQ(TM::header(back), TM::header(props)) << c.name;
    }
}

// Sizes are kept between calls, so this checks that a kept size belongs to the measurer that
// produced it and that the first answer returns once the inner measurer is gone.
TEST_F(TableSizing, AnotherMeasurerMeasuresAfresh)
{
    const JSONObject props = propsOf(R"({"cells": [["xxxxxxxxxxxxxxxxxxxx"]]})");
    EXPECT_EQ(TM::size(props), (Size{146, 31}));
    {
        auto wider = std::make_shared<FixedTextMeasurer>();
        // Twice the advance makes each character 12 wide. The column needs 240 + 26 and stops at
        // 260, and the text then takes two lines: 30 + 16 = 46.
        wider->narrowAdvance = 1;
        ScopedTextMeasurer scoped(wider);
        EXPECT_EQ(TM::size(props), (Size{260, 46})); // 240 wide wraps at 235
    }
    EXPECT_EQ(TM::size(props), (Size{146, 31}));
}

namespace {

// Deterministic like the fixed measurer, but bold, italic and larger text come out wider, so
// that a measure kept for the wrong cell face shows.
class FaceMeasurer final : public TextMeasurer {
public:
    double lineWidth(const QString& text, const QFont& font, double kern) const override
    {
        ++calls;
        return fixed.lineWidth(text, font, kern) * factor(font);
    }
    // The fixed measurer knows nothing of the factor, so the room is narrowed instead of the text
    // widened, which breaks lines at the same places. In 47 at 12 points, seven plain characters
    // fit (42), but in bold the room is 47 / 1.25 = 37.6 and only six do.
    double wrappedHeight(const QString& text, const QFont& font, double kern, double width) const override
    {
        ++calls;
        return fixed.wrappedHeight(text, font, kern, width / factor(font));
    }
    // Not counted in calls: the tests that check the counter are about measuring texts, and this
    // reads no text.
    double defaultLineHeight(const QFont& font) const override { return fixed.defaultLineHeight(font); }

    // Mutable because the measuring methods are const, and atomic so that calls from several
    // threads would still be counted correctly.
    mutable std::atomic<int> calls = 0;

private:
    // The factors multiply, so bold italic text is 1.25 x 1.1 = 1.375 times as wide. A heading
    // cell thus measures differently from the same text in a body row.
    static double factor(const QFont& font)
    {
        return (font.weight() >= QFont::DemiBold ? 1.25 : 1.0) * (font.italic() ? 1.1 : 1.0);
    }
    FixedTextMeasurer fixed;
};

// Everything the edit test compares for one table. The comparison is exact, with no tolerance,
// because kept and fresh measures should come from the same arithmetic.
struct Measures {
    QList<double> widths, heights, scaledHeights;
    Size size;
    friend bool operator==(const Measures&, const Measures&) = default;
};

// Row heights are taken at the table's own widths and again with the columns scaled to 500, since
// the same text can wrap differently at each. A height kept for one set of widths and returned for
// the other would show here.
Measures measuresOf(const JSONObject& props)
{
    const QList<double> widths = TM::columnWidths(props);
    return {widths, TM::rowHeights(props, widths), TM::rowHeights(props, TM::widths(500, props)), TM::size(props)};
}

std::string measuresText(const Measures& m)
{
    return "widths " + listText(m.widths) + " heights " + listText(m.heights) + " at 500 " +
           listText(m.scaledHeights) + " size " + std::to_string(m.size.width) + "x" + std::to_string(m.size.height);
}

} // namespace

// Measures kept row by row across edits of a table give what measuring the edited table
// afresh gives: cell texts, rows and columns inserted, deleted and moved, merged blocks,
// styled and rich cells, the heading choice.
TEST(TableRowMeasures, EditedTablesMeasureAsAfresh)
{
    // The seed is fixed, so running the same build again makes the same edits and a failing step
    // can be reproduced.
    std::mt19937 random(27);
    // Gives a number from 0 to n - 1. The lower bound of 1 keeps the remainder from dividing by
    // zero when n is 0.
    const auto pick = [&](qint64 n) { return qint64(random() % quint64(std::max<qint64>(n, 1))); };
    const QStringList words{QString(), QStringLiteral("a"), QStringLiteral("見出し"), QStringLiteral("two words"),
                            QStringLiteral("a longer text that wraps in narrow columns"), QStringLiteral("x\ny\nz"),
                            QStringLiteral("wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww")};
    const QStringList headers{QStringLiteral("row"), QStringLiteral("column"), QStringLiteral("both"),
                              QStringLiteral("none")};

    JSONObject props = TM::normalized(JSONObject());
    QList<JSONObject> tables;
    QList<Measures> kept;
    {
        // One measurer lives through all the edits, so what was measured for one step is available
        // to the next. That reuse is what the second loop puts to the test.
        ScopedTextMeasurer measurer(std::make_shared<FaceMeasurer>());
        for (int step = 0; step < 400; ++step) {
            // Read again at each step, because the previous edit may have changed the number of
            // rows and columns that the random positions are drawn from.
            const TM::Rows grid = TM::cells(props);
            const qint64 rows = grid.size(), columns = grid.first().size();
            const TM::Cell at{pick(rows), pick(columns)};
            // The first 40 steps only write texts, so the later inserting, moving and merging
            // works on a table with content. After that, three edits in ten are still writes.
            switch (step < 40 ? 0 : pick(10)) {
            case 0:
            case 1:
            case 2:
                props = TM::writing(props, at.row, at.column, {{words[pick(words.size())]}});
                break;
            case 3:
                // One more than the row count, so that rows can also be added after the last one.
                props = TM::insertingRows(props, pick(rows + 1), 1 + pick(3));
                break;
            case 4:
                // The count may reach past the last row when the starting row is near the end,
                // which tries the edge of the table as well.
                props = TM::deletingRows(props, at.row, 1 + pick(2));
                break;
            case 5:
                props = pick(2) ? TM::insertingColumns(props, pick(columns + 1), 1)
                                : TM::deletingColumns(props, at.column, 1);
                break;
            case 6:
                props = TM::movingRow(props, at.row, pick(rows));
                break;
            case 7:
                // Two times in three a block of up to three rows and two columns is merged,
                // possibly reaching past the edge of the table; otherwise the blocks touching one
                // cell are split.
                props = pick(3) ? TM::merging(props, TM::CellRange(at, {at.row + pick(3), at.column + pick(2)}))
                                : TM::unmerging(props, TM::CellRange(at));
                break;
            case 8: {
                TextFace face;
                if (pick(2))
                    face.bold = true;
                else
                    face.size = 18;
                props = TM::styling(props, TM::CellRange(at), face, {}, std::nullopt, std::nullopt);
                break;
            }
            case 9:
                if (pick(4) == 0) {
                    // Changing the header choice alters no text, but it changes which cells are
                    // bold and so how wide they measure. Measures kept by text alone would be
                    // wrong after it.
                    props.insert(QStringLiteral("header"), JSONValue(headers[pick(headers.size())]));
                } else {
                    TextFace italic;
                    italic.italic = true;
                    // The cell gets two runs, a plain one and an italic one, so its width is a sum
                    // over two faces.
                    props = TM::settingRuns(props, at.row, at.column,
                                            {{QStringLiteral("rich "), {}}, {words[pick(words.size())], italic}});
                }
                break;
            }
            tables.append(props);
            // Measured straight after each edit, so each result can build on the one before it.
            // The tables are saved too, so that the second loop can measure each of them without
            // that history.
            kept.append(measuresOf(props));
        }
    }
    // Another measurer each time: nothing measured before is used.
    for (qsizetype i = 0; i < tables.size(); ++i) {
        ScopedTextMeasurer fresh(std::make_shared<FaceMeasurer>());
        const Measures afresh = measuresOf(tables[i]);
        // Stops at the first edit that differs, and the message carries both sets of measures and
        // the props needed to repeat the case.
        ASSERT_EQ(kept[i], afresh) << "after edit " << i << ": " << measuresText(kept[i]) << " against "
                                   << measuresText(afresh) << " for " << jsonText(tables[i]);
    }
}

// An edit of a large table measures again only the rows it changed (the texts outnumber the
// measured-text cache, so nothing else would save the measurer calls).
TEST(TableRowMeasures, EditsMeasureOnlyTheRowsTheyChange)
{
    auto measurer = std::make_shared<FaceMeasurer>();
    ScopedTextMeasurer scoped(measurer);
    TM::Rows grid;
    // Each of the 9,000 texts is different, so no cell can profit from a measure made for another
    // cell with the same text.
    for (int r = 0; r < 3000; ++r)
        grid.append({QStringLiteral("r%1 a").arg(r), QStringLiteral("r%1 b").arg(r), QStringLiteral("r%1 c").arg(r)});
    const JSONObject table = TM::normalized(JSONObject{{QStringLiteral("cells"), TM::encode(grid)}});
    // Measures the whole table once. Each edit below starts from this same table and not from the
    // result of the edit before.
    const Size before = TM::size(table);

    struct Case {
        const char* name;
        std::function<JSONObject(const JSONObject&)> edit;
        int calls; // a width and a height per cell of each changed row
    };
    // Three cells with a width and a height each make 6 calls for a changed row. Inserting at the
    // top changes two rows, the new one and the old first row, which loses its bold heading face,
    // hence 12. Deleting a row or filling a cell leaves the texts and faces of the other cells as
    // they were, hence 0.
    const Case cases[] = {
        {"one cell", [](const JSONObject& p) { return TM::writing(p, 1500, 1, {{QStringLiteral("new")}}); }, 6},
        {"a row inserted at the top, the old first row no longer first",
         [](const JSONObject& p) { return TM::insertingRows(p, 0, 1); }, 12},
        {"a row deleted", [](const JSONObject& p) { return TM::deletingRows(p, 700, 1); }, 0},
        {"a fill", [](const JSONObject& p) { return TM::filling(p, TM::CellRange({5, 1}), QStringLiteral("#FF0000")); },
         0},
    };
    for (const Case& c : cases) {
        const JSONObject edited = c.edit(table);
        // Reset after the edit and before the size is asked for, so only the calls made by
        // measuring are counted.
        measurer->calls = 0;
        const Size size = TM::size(edited);
        EXPECT_LE(measurer->calls, c.calls) << c.name;
        // The longest texts, such as "r2999 a", need 7 x 6 + 26 = 68, below the least column width
        // of 72. The total stays at three times 72 whichever row is changed or removed.
        EXPECT_EQ(size.width, before.width) << c.name;
    }
    // Once the kept measures are let go of, the sizes come back the same, and an edit of one
    // cell is still exact.
    TM::releaseKeptMeasures();
    EXPECT_EQ(TM::size(table), before);
    const JSONObject edited = TM::writing(table, 1500, 1, {{QStringLiteral("new")}});
    const Size size = TM::size(edited);
    // Let go of again, so that the next size is worked out from nothing and can be held against
    // the one that reused the rows of the unedited table.
    TM::releaseKeptMeasures();
    EXPECT_EQ(TM::size(edited), size);
}

// A board holds more tables than the general memo keeps: asked again (as each opening of the
// board asks), every size comes back unmeasured and equal to its parts measured afresh,
// composed and decomposed texts apart.
TEST(TableSizes, ManyTablesKeptWithoutMeasuringAgain)
{
    auto measurer = std::make_shared<FaceMeasurer>();
    ScopedTextMeasurer scoped(measurer);
    std::mt19937 random(27);
    // The third and fourth words look the same but one has composed letters and the other uses
    // combining accents. They are different strings, and a key that normalised its text would mix
    // them up.
    const QStringList words{QStringLiteral("a"), QStringLiteral("wide words"), QStringLiteral("\u00e9t\u00e9"),
                            QStringLiteral("e\u0301te\u0301"), QStringLiteral("表の文字"), QString()};
    QList<JSONObject> tables;
    for (int t = 0; t < 80; ++t) {
        TM::Rows rows;
        const int columns = 1 + int(random() % 4);
        for (int r = 0, count = 1 + int(random() % 5); r < count; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row.append(words[random() % words.size()].repeated(1 + int(random() % 6)));
            rows.append(row);
        }
        JSONObject props{{QStringLiteral("cells"), TM::encode(rows)}};
        // About a third of the tables get their own font size, from 10 to 17, so equal cells can
        // still need different sizes.
        if (random() % 3 == 0)
            props.insert(QStringLiteral("fontSize"), JSONValue(double(10 + random() % 8)));
        tables.append(props);
    }
    QList<Size> first;
    QList<QList<double>> firstWidths;
    for (const JSONObject& props : std::as_const(tables)) {
        first.append(TM::size(props));
        firstWidths.append(TM::columnWidths(props));
    }
    measurer->calls = 0;
    // The counter is cleared before the second round, which asks in the opposite order, so no
    // table is answered just because it follows the same neighbour as before.
    for (qsizetype i = tables.size() - 1; i >= 0; --i) {
        // Copies of the props as a second reading of the file makes them.
        const JSONObject copy = propsOf(JSONValue(tables[i]).encoded(false)->constData());
        // The copy was parsed from text and shares no storage with the original, so it can be
        // answered without measuring only if the kept size is found by what the props contain.
        EXPECT_EQ(TM::size(copy), first[i]) << i;
        EXPECT_EQ(TM::columnWidths(copy), firstWidths[i]) << i;
    }
    EXPECT_EQ(measurer->calls.load(), 0);
    {
        // Another measurer: nothing kept is used, and the widths measured afresh are the same.
        auto again = std::make_shared<FaceMeasurer>();
        ScopedTextMeasurer fresh(again);
        for (qsizetype i = 0; i < tables.size(); ++i)
            EXPECT_EQ(TM::columnWidths(tables[i]), firstWidths[i]) << i;
        // Shows that the new measurer really was asked; without this the equal widths above could
        // simply be kept values.
        EXPECT_GT(again->calls.load(), 0);
    }
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QList<double> widths = TM::columnWidths(tables[i]);
        double width = 0, height = 0;
        for (double w : widths)
            width += w;
        for (double h : TM::rowHeights(tables[i], widths))
            height += h;
        // Ties the kept size to its parts: the sum of the column widths and the sum of the row
        // heights, each rounded up once at the end and not per column or row.
        EXPECT_EQ(first[i], (Size{std::ceil(width), std::ceil(height)})) << i;
    }
}

// Props that a careless key would write alike (a text split at another place, a number and
// its text, true and 1, null and a missing prop) each keep their own size and widths: asked
// one after another, each equals what a fresh measurer finds for it alone.
TEST(TableSizes, NearAlikePropsAreKeptApart)
{
    // The closing brace is left off so that the cases below can append another prop to the same
    // cells.
    const std::string cells = R"({"cells": [[")" + std::string(20, 'w') + R"(", "w"]])";
    const std::vector<std::string> texts{
        cells + "}",
        R"({"cells": [[")" + std::string(19, 'w') + R"(", "ww"]]})",
        R"({"cells": [[")" + std::string(20, 'w') + R"("], ["w"]]})",
        cells + R"(, "fontSize": 20})",
        cells + R"(, "fontSize": "20"})",
        cells + R"(, "rowHeight": 80})",
        cells + R"(, "rowHeight": true})",
        cells + R"(, "rowHeight": null})",
        cells + R"(, "rowHeight": -0})",
        R"({"cells": [[")" + QString(20, QChar(0x8868)).toStdString() + R"(", "w"]]})", // as long, wider
    };
    QList<Size> sizes;
    QList<QList<double>> widths;
    {
        // All the cases share one measurer and are asked one after another, so an answer kept for
        // an earlier case could wrongly serve a later one. The second loop gives each case a
        // measurer of its own to compare with.
        ScopedTextMeasurer shared(std::make_shared<FaceMeasurer>());
        for (const std::string& text : texts) {
            sizes.append(TM::size(propsOf(text.c_str())));
            widths.append(TM::columnWidths(propsOf(text.c_str())));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        ScopedTextMeasurer alone(std::make_shared<FaceMeasurer>());
        const JSONObject props = propsOf(texts[i].c_str());
        EXPECT_EQ(TM::size(props), sizes[qsizetype(i)]) << texts[i];
        EXPECT_EQ(TM::columnWidths(props), widths[qsizetype(i)]) << texts[i];
    }
    // The cases do measure apart.
    EXPECT_NE(widths[0], widths[1]);
    // If these pairs measured alike, a mix-up between them would go unnoticed by the loop above.
    // They differ by where the text is split, by rows instead of columns, by font size, by row
    // height and by character width.
    EXPECT_NE(sizes[0], sizes[2]);
    EXPECT_NE(sizes[0], sizes[3]);
    EXPECT_NE(sizes[0], sizes[5]);
    EXPECT_NE(widths[0], widths.last());
}

// A table too large to key by its written props (here about 2 MB of them) is kept as well:
// asked again it is not measured, and an edit of one cell is measured as its own props.
TEST(TableSizes, PropsTooLargeToWriteOutAreKeptToo)
{
    auto measurer = std::make_shared<FaceMeasurer>();
    ScopedTextMeasurer scoped(measurer);
    TM::Rows rows;
    // 60,000 cells, each with a text of its own.
    for (int r = 0; r < 2000; ++r) {
        QStringList row;
        for (int c = 0; c < 30; ++c)
            row.append(QStringLiteral("cell %1 %2").arg(r).arg(c));
        rows.append(row);
    }
    const JSONObject props{{QStringLiteral("cells"), TM::encode(rows)}};
    const Size size = TM::size(props);
    const QList<double> widths = TM::columnWidths(props);
    measurer->calls = 0;
    EXPECT_EQ(TM::size(props), size);
    EXPECT_EQ(TM::columnWidths(props), widths);
    // Covers both questions asked since the reset: neither the size nor the widths of the
    // unchanged props may reach the measurer.
    EXPECT_EQ(measurer->calls.load(), 0);

    // One long text in a single cell far from the end widens its column, so returning the size
    // kept for the unedited table would fail the check below.
    rows[7][3] = QString(60, u'w');
    const JSONObject edited{{QStringLiteral("cells"), TM::encode(rows)}};
    const Size editedSize = TM::size(edited);
    EXPECT_GT(editedSize.width, size.width);
    ScopedTextMeasurer fresh(std::make_shared<FaceMeasurer>());
    EXPECT_EQ(TM::size(edited), editedSize);
    // The unedited props are asked for again after the edited ones, under the new measurer, to
    // show that neither table has taken the place of the other.
    EXPECT_EQ(TM::size(props), size);
}

// Props edited in place, and short-lived props made one after another (whose members may land
// where freed ones were), are never answered with what other props measured: each size and
// each set of widths equals that of the same props read again from their text.
TEST(TableSizes, EditedAndShortLivedPropsAreMeasuredAsTheirOwn)
{
    auto measurer = std::make_shared<FaceMeasurer>();
    ScopedTextMeasurer scoped(measurer);
    std::mt19937 random(2727);
    const QStringList words{QStringLiteral("a"), QStringLiteral("wide words"), QStringLiteral("表の文字"), QString()};
    const auto randomCells = [&] {
        TM::Rows rows;
        const int columns = 1 + int(random() % 3);
        for (int r = 0, count = 1 + int(random() % 4); r < count; ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row.append(words[random() % words.size()].repeated(1 + int(random() % 5)));
            rows.append(row);
        }
        return TM::encode(rows);
    };
    // Writing the props out and parsing them gives equal content in separate storage. An answer
    // found by the address of a member instead of its content would make the two sides differ.
    const auto expectOwn = [](const JSONObject& props, int step) {
        const JSONObject reread = propsOf(JSONValue(props).encoded(false)->constData());
        EXPECT_EQ(TM::columnWidths(props), TM::columnWidths(reread)) << step;
        EXPECT_EQ(TM::size(props), TM::size(reread)) << step;
    };
    JSONObject edited{{QStringLiteral("cells"), randomCells()}};
    for (int step = 0; step < 300; ++step) {
        {
            // Destroyed at the end of the block, so the memory it frees can be used again by the
            // props of the next step.
            const JSONObject shortLived{{QStringLiteral("cells"), randomCells()}};
            expectOwn(shortLived, step);
        }
        // Asked before the change below, so that at the next step there is a kept answer for the
        // same object with its earlier content.
        expectOwn(edited, step);
        // Every third step sets a new font size and leaves the cells alone; the others replace the
        // cells and leave the font size alone. Either change by itself must lead to new measures.
        if (step % 3 == 0)
            edited.insert(QStringLiteral("fontSize"), JSONValue(double(10 + random() % 8)));
        else
            edited.insert(QStringLiteral("cells"), randomCells());
    }
}

// A table past what is measured while the person waits is left to be measured aside while a
// deferral lives, answers its stand-in meanwhile (except to the measuring itself), and its
// own measures once measured; a measuring stopped part way keeps nothing whole-table.
TEST(TableSizes, LargeTablesAreMeasuredAsideBehindStandIns)
{
    const ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    // 1,001 rows of 10 cells, 10,010 in all, which is enough for the table to be deferred. All
    // cells hold the same text, so passing another text gives a different table of the same shape.
    const auto largeTable = [](const QString& text) {
        JSONArray rows;
        for (int r = 0; r < 1001; ++r)
            rows.append(JSONValue(JSONArray(10, JSONValue(text))));
        return JSONObject{{"cells", JSONValue(rows)}};
    };
    const JSONObject large = largeTable(QStringLiteral("x"));
    const JSONObject small = TM::normalized({});
    {
        TM::DeferredMeasures deferral;
        // While the deferral lives, a large unmeasured table has no size to give and is noted in
        // the deferral. The small one is measured at once and is not noted, so the list holds a
        // single table.
        EXPECT_EQ(ContentSizes::tableSize(large), std::nullopt);
        EXPECT_EQ(ContentSizes::tableSize(small), TM::size(small));
        ASSERT_EQ(deferral.deferred().size(), 1);
        EXPECT_EQ(deferral.deferred().first(), large);
    }
    // Asking during the deferral must not have measured the table on the side.
    EXPECT_FALSE(TM::isMeasured(large));

    const TM::StandIn standIn = TM::estimated(large, std::nullopt);
    // The estimate needs one width per column and one height per row, since it is handed out below
    // in place of the real lists.
    ASSERT_EQ(standIn.widths.size(), 10);
    ASSERT_EQ(standIn.heights.size(), 1001);
    TM::putStandIn(large, standIn);
    EXPECT_EQ(TM::columnWidths(large), standIn.widths);
    EXPECT_EQ(TM::rowHeights(large, standIn.widths), standIn.heights);
    // The flag means "stop" when true, so false lets the measuring run to its end.
    const std::atomic<bool> going{false};
    const std::optional<Size> measured = TM::measureAside(large, going);
    ASSERT_TRUE(measured);
    EXPECT_NE(TM::size(large), *measured); // still the stand-in
    TM::dropStandIn(large);
    EXPECT_TRUE(TM::isMeasured(large));
    EXPECT_EQ(TM::size(large), *measured);
    {
        TM::DeferredMeasures deferral;
        EXPECT_EQ(ContentSizes::tableSize(large), *measured); // kept: nothing left to measure
    }

    const JSONObject other = largeTable(QStringLiteral("yy"));
    // Set before the call, so the measuring is told to stop from the outset. It returns no size,
    // and the table still counts as unmeasured, so a later attempt starts with nothing half done
    // taken for complete.
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(TM::measureAside(other, stopped), std::nullopt);
    EXPECT_FALSE(TM::isMeasured(other));
}

} // namespace table_sizing_tests
