// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableStyles.h"

#include "domain/table/TableTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_styles_tests {

using namespace wexly;
using namespace wexly::test;
namespace TM = wexly::TableMetrics;

namespace {

// Only bold is set; the other fields keep their defaults, so styling with this face adds nothing
// but "bold":true to a cell.
TextFace boldFace()
{
    TextFace face;
    face.bold = true;
    return face;
}

// Elements that TextRun::fromJSON refuses are skipped without a failure, so a mistyped run in a
// case shortens the list instead of stopping the test.
QList<TextRun> runsOf(const char* json)
{
    QList<TextRun> runs;
    const JSONValue array = parseJSON(json);
    for (const JSONValue& element : array.array()) {
        if (std::optional<TextRun> run = TextRun::fromJSON(element))
            runs.append(*run);
    }
    return runs;
}

// "absent" stands for a missing key. It can't be mistaken for a stored value, because a JSON
// string would be encoded with its quotes.
std::string keyText(const JSONObject& props, const char* key)
{
    const JSONValue* value = props.find(QString::fromUtf8(key));
    return value ? jsonText(*value) : std::string("absent");
}

} // namespace

// The grid takes its shape from "cells", not from "cellStyles": the input has three style rows,
// one of them the text "row", and the result still has 2 rows of 2 styles. Bad entries turn into
// empty styles and leave their neighbours readable.
TEST(TableStyles, ReadingStyleGrids)
{
    const JSONObject props = propsOf(R"({"cells": [["a","b"],["c","d"]],
        "cellStyles": [[{"bold": true, "align": "center", "valign": "middle"}, {"align": "Center", "valign": "up"}],
                       "row", [{"color": "red"}, {}, {"bold": true}]]})");
    const TM::StyleGrid grid = TM::cellStyles(props);
    ASSERT_EQ(grid.size(), 2);
    ASSERT_EQ(grid[1].size(), 2);
    EXPECT_EQ(grid[0][0].face.bold, true);
    EXPECT_EQ(grid[0][0].align, QStringLiteral("center"));
    EXPECT_EQ(grid[0][0].valign, QStringLiteral("middle"));
    EXPECT_TRUE(grid[0][1].isEmpty()); // unknown alignments read as unset
    EXPECT_TRUE(grid[1][0].isEmpty()); // a row that is not an array
    // Positions without a usable entry give an empty style: (1, 1) lies in the row that is no
    // array, row 5 is past the table and column -1 is before it.
    EXPECT_TRUE(TM::cellStyle(1, 1, props).isEmpty());
    EXPECT_TRUE(TM::cellStyle(5, 0, props).isEmpty());
    EXPECT_TRUE(TM::cellStyle(0, -1, props).isEmpty());
    // Entries beyond the cells are ignored and vanish at the next write.
    const std::optional<JSONValue> written = TM::encode(grid);
    // An unstyled cell is written as {} once another cell has a style, so positions in the stored
    // grid keep matching the cells. The red and bold entries of the third input row are gone.
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(jsonText(*written), jsonText(parseJSON(
        R"([[{"align":"center","bold":true,"valign":"middle"},{}],[{},{}]])")));
    // A grid with nothing set encodes to no value at all rather than to a grid of {}, for one
    // empty cell as well as for no rows.
    EXPECT_FALSE(TM::encode(TM::StyleGrid{{TM::CellStyle()}}).has_value());
    EXPECT_FALSE(TM::encode(TM::StyleGrid()).has_value());
}

// Runs count only while their texts, joined in order, spell the cell's text exactly. Anything else
// reads as no runs, and the cell falls back to being plain.
TEST(TableStyles, ReadingRunGrids)
{
    struct Case {
        const char* runs;
        bool rich; // whether cell (0, 0), text "ab", has runs
    };
    // In the second case the 7 is skipped and "a" + "b" still spells "ab", so the cell stays rich.
    // In the sixth, neither 5 nor "ab" is a run object, so nothing is left. The later cases go
    // wrong further out: a null cell, a row that is an object or a text, and a value that is no
    // array.
    const Case cases[] = {
        {R"([[[{"text": "a", "bold": true}, {"text": "b"}]]])", true},
        {R"([[[{"text": "a", "bold": true}, 7, {"text": "b"}]]])", true},
        {R"([[[{"text": "ab "}]]])", false}, // spells another text: stale
        {R"([[[{"text": "x"}]]])", false},
        {R"([[[]]])", false},
        {R"([[[5, "ab"]]])", false},
        {R"([[null]])", false},
        {R"([[{"text": "ab"}]])", false},
        {R"([["ab"]])", false},
        {R"({"0": 1})", false},
    };
    for (const Case& c : cases) {
        const JSONObject props = with(propsOf(R"({"cells": [["ab", "c"]]})"), "runs", c.runs);
        EXPECT_EQ(TM::cellRuns(0, 0, props).has_value(), c.rich) << c.runs;
        // isPlain is the exact opposite of having runs here because these props hold no
        // "cellStyles"; a styled face would make the cell rich as well.
        EXPECT_EQ(TM::isPlain(0, 0, props), !c.rich) << c.runs;
        // Cell (0, 1) has no entry in any of the cases, so a short grid must read as no runs.
        EXPECT_FALSE(TM::cellRuns(0, 1, props).has_value()) << c.runs;
    }
    const JSONObject plain = propsOf(R"({"cells": [["a"]]})");
    EXPECT_TRUE(TM::isPlain(0, 0, plain));
    EXPECT_FALSE(TM::cellRuns(3, 3, plain).has_value());
    // Alignment alone keeps a cell plain; a face makes it rich.
    EXPECT_TRUE(TM::isPlain(0, 0, with(plain, "cellStyles", R"([[{"align": "right"}]])")));
    // An explicit false is a set face too: what matters is that "italic" is given, not that it is
    // on.
    EXPECT_FALSE(TM::isPlain(0, 0, with(plain, "cellStyles", R"([[{"italic": false}]])")));
}

// Setting runs writes two places at once: the joined text goes to "cells" and the normalised runs
// go to "runs". Both are checked, since runs that don't spell their cell would be read as stale.
TEST(TableStyles, SettingRuns)
{
    const JSONObject props = propsOf(R"({"cells": [["old", "x"]], "runs": [[null, [{"text": "x", "bold": true}]]]})");
    struct Case {
        const char* name;
        const char* runs;
        qint64 column;
        const char* cells;
        const char* stored;
    };
    // Runs are normalised before they are stored: equal faces next to each other merge ("a" and
    // "b", both bold, become "ab"), and an empty run is dropped even if it has a face. If no run
    // has a face, the cell's entry becomes null, and when that was the last rich cell the whole
    // key goes.
    const Case cases[] = {
        {"bold neighbours join", R"([{"text": "a", "bold": true}, {"text": "b", "bold": true}])", 0, "ab,x",
         R"([[[{"bold":true,"text":"ab"}],[{"bold":true,"text":"x"}]]])"},
        {"faceless runs make the cell plain", R"([{"text": "p"}, {"text": "q"}])", 0, "pq,x",
         R"([[null,[{"bold":true,"text":"x"}]]])"},
        {"the last rich cell made plain removes the key", R"([{"text": "y"}])", 1, "old,y", "absent"},
        {"empty runs vanish", R"([{"text": "", "bold": true}, {"text": "z", "italic": true}])", 0, "z,x",
         R"([[[{"italic":true,"text":"z"}],[{"bold":true,"text":"x"}]]])"},
    };
    for (const Case& c : cases) {
        const JSONObject edited = TM::settingRuns(props, 0, c.column, runsOf(c.runs));
        EXPECT_EQ(cellsOf(edited), std::string(c.cells)) << c.name;
        // An expected value that starts with '[' is parsed and encoded again, so spacing and key
        // order in the case don't matter; "absent" is compared as it stands.
        EXPECT_EQ(keyText(edited, "runs"), c.stored[0] == '[' ? jsonText(parseJSON(c.stored)) : std::string(c.stored))
            << c.name;
    }
    // Row 1 and column -1 lie outside this table of one row, so the props come back unchanged.
    EXPECT_EQ(TM::settingRuns(props, 1, 0, runsOf(R"([{"text": "a", "bold": true}])")), props);
    EXPECT_EQ(TM::settingRuns(props, 0, -1, runsOf(R"([{"text": "a", "bold": true}])")), props);
    // Stale runs elsewhere are dropped by the rewrite.
    const JSONObject stale = propsOf(R"({"cells": [["a", "b"]], "runs": [[null, [{"text": "old", "bold": true}]]]})");
    // Cell (0, 1) holds "b" while its runs spell "old". The edit touches only (0, 0), yet no valid
    // runs remain and the key disappears.
    EXPECT_EQ(keyText(TM::settingRuns(stale, 0, 0, runsOf(R"([{"text": "a"}])")), "runs"), "absent");
}

TEST(TableStyles, StylingAndClearingRectangles)
{
    const JSONObject props = propsOf(R"({"cells": [["ab","c"],["d","e"]],
        "runs": [[[{"text": "a", "bold": true}, {"text": "b", "italic": true}], null], [null, null]]})");
    // Bold on the whole table: run bold gives way to the cell value, italic stays rich.
    const JSONObject bold = TM::styling(props, TM::CellRange({1, 1}, {0, 0}), boldFace(), {}, QStringLiteral("right"),
                                        std::nullopt);
    EXPECT_EQ(keyText(bold, "cellStyles"),
              jsonText(parseJSON(R"([[{"align":"right","bold":true},{"align":"right","bold":true}],
                                    [{"align":"right","bold":true},{"align":"right","bold":true}]])")));
    // "a" loses its bold because the cell's style now supplies it, but stays in the list without a
    // face: the runs must go on spelling "ab".
    EXPECT_EQ(keyText(bold, "runs"), jsonText(parseJSON(R"([[[{"text":"a"},{"italic":true,"text":"b"}],null],[null,null]])")));
    EXPECT_EQ(cellsOf(bold), cellsOf(props));

    // Unsetting italic over the rich cell leaves no faces: the cell becomes plain text.
    const JSONObject plain = TM::styling(bold, TM::CellRange(TM::Cell{0, 0}), TextFace(), {QStringLiteral("italic")},
                                         std::nullopt, QStringLiteral("bottom"));
    EXPECT_EQ(keyText(plain, "runs"), "absent");
    EXPECT_EQ(TM::cellStyle(0, 0, plain).valign, QStringLiteral("bottom"));
    EXPECT_EQ(TM::cellStyle(0, 0, plain).align, QStringLiteral("right"));

    // Unsetting the only mark everywhere with no alignments left removes "cellStyles".
    const JSONObject faces = TM::styling(props, TM::CellRange({0, 0}, {1, 1}), boldFace(), {}, std::nullopt, std::nullopt);
    const JSONObject unset =
        TM::styling(faces, TM::CellRange({0, 0}, {1, 1}), TextFace(), {QStringLiteral("bold")}, std::nullopt, std::nullopt);
    EXPECT_EQ(keyText(unset, "cellStyles"), "absent");

    // Cells of a range outside the table are skipped.
    const JSONObject partly =
        TM::styling(props, TM::CellRange({1, 1}, {7, 9}), boldFace(), {}, std::nullopt, std::nullopt);
    EXPECT_EQ(keyText(partly, "cellStyles"), jsonText(parseJSON(R"([[{},{}],[{},{"bold":true}]])")));
    // A range wholly outside the table must not add an empty "cellStyles" key.
    EXPECT_EQ(TM::styling(props, TM::CellRange({-5, -5}, {-1, -1}), boldFace(), {}, std::nullopt, std::nullopt), props);

    const JSONObject cleared = TM::clearingStyles(bold, TM::CellRange({0, 0}, {1, 1}));
    EXPECT_FALSE(cleared.contains(u"cellStyles"));
    EXPECT_FALSE(cleared.contains(u"runs"));
    EXPECT_EQ(cellsOf(cleared), cellsOf(props));
    // Clearing is limited to the range: (0, 0) loses style and runs, (1, 1) keeps its bold and so
    // isn't plain.
    const JSONObject one = TM::clearingStyles(bold, TM::CellRange(TM::Cell{0, 0}));
    EXPECT_TRUE(TM::isPlain(0, 0, one));
    EXPECT_FALSE(TM::isPlain(1, 1, one));
}

} // namespace table_styles_tests
