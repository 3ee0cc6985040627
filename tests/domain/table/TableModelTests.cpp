// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/table/TableMemo.h"
#include "domain/table/TableMetrics.h"

#include "domain/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace table_model_tests {

using namespace wexly;
using namespace wexly::test;
namespace TM = wexly::TableMetrics;

TEST(TableCells, ReadingIsRectangularWithAtLeastOneCell)
{
    struct Case {
        const char* props;
        const char* grid;
    };
    const Case cases[] = {
        {R"({})", ""},
        {R"({"cells": []})", ""},
        {R"({"cells": [[]]})", ""},
        {R"({"cells": "abc"})", ""},
        {R"({"cells": [["a", "b", "c"], ["d"]]})", "a,b,c|d,,"},
        {R"({"cells": [["a", "b"], "plain", ["c"]]})", "a,b|,|c,"},
        {R"({"cells": [[1, true, null, "z", {"x": 1}, ["y"]]]})", ",,,z,,"},
        {R"({"cells": [[], ["x"], []]})", "|x|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellsOf(propsOf(c.props)), std::string(c.grid)) << c.props;
    // The empty reading is exactly one row of one empty cell.
    const TM::Rows empty = TM::cells(JSONObject());
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.first(), QStringList{QString()});
}

TEST(TableCells, TextFormAndEncoding)
{
    const JSONObject props = propsOf(R"({"cells": [["a", "b"], ["c d", ""]]})");
    EXPECT_EQ(TM::text(props), QStringLiteral("a\tb\nc d\t"));
    // Ragged rows are written as given.
    EXPECT_EQ(jsonText(TM::encode(TM::Rows{{"x"}, {"y", "z"}})), std::string(R"([["x"],["y","z"]])"));
}

TEST(TableCells, HeaderAndGridChoices)
{
    struct Case {
        const char* props;
        TM::Header header;
        TM::Grid grid;
    };
    const Case cases[] = {
        {R"({})", TM::Header::row, TM::Grid::all},
        {R"({"header": "column", "grid": "rows"})", TM::Header::column, TM::Grid::rows},
        {R"({"header": "both", "grid": "none"})", TM::Header::both, TM::Grid::none},
        {R"({"header": "none", "grid": "all"})", TM::Header::none, TM::Grid::all},
        {R"({"header": "Row", "grid": "lines"})", TM::Header::row, TM::Grid::all},
        {R"({"header": 3, "grid": 1})", TM::Header::row, TM::Grid::all},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TM::header(propsOf(c.props)), c.header) << c.props;
        EXPECT_EQ(TM::grid(propsOf(c.props)), c.grid) << c.props;
    }
    EXPECT_EQ(allCases<TM::Header>().size(), 4);
    EXPECT_EQ(allCases<TM::Grid>(), (QList<TM::Grid>{TM::Grid::all, TM::Grid::rows, TM::Grid::none}));
    EXPECT_EQ(TM::label(TM::Header::both), QStringLiteral("上の行と左の列が見出し"));
    EXPECT_EQ(TM::label(TM::Grid::rows), QStringLiteral("横の罫線だけ"));
    TM::Header parsed = TM::Header::row;
    EXPECT_TRUE(TM::fromString(u"none", parsed));
    EXPECT_EQ(parsed, TM::Header::none);
    EXPECT_FALSE(TM::fromString(u"None", parsed));
}

TEST(TableCells, HeadingCellsAndWeights)
{
    // Cells (0,0), (0,1), (1,0), (1,1): which are headings for each header choice.
    struct Case {
        const char* props;
        bool heading[4];
        bool strongBody;
    };
    const Case cases[] = {
        {R"({})", {true, true, false, false}, false},
        {R"({"header": "column"})", {true, false, true, false}, false},
        {R"({"header": "both"})", {true, true, true, false}, false},
        {R"({"header": "none"})", {false, false, false, false}, false},
        {R"({"header": "both", "emphasis": "strong"})", {true, true, true, false}, true},
        {R"({"header": "none", "emphasis": "muted"})", {false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        const JSONObject props = propsOf(c.props);
        for (int i = 0; i < 4; ++i) {
            const int row = i / 2, column = i % 2;
            EXPECT_EQ(TM::isHeader(row, column, props), c.heading[i]) << c.props << " cell " << i;
            const QFont::Weight expected = c.heading[i] || c.strongBody ? QFont::DemiBold : QFont::Normal;
            EXPECT_EQ(TM::weight(row, column, props), expected) << c.props << " cell " << i;
        }
    }
}

TEST(TableCells, NormalisingTheAIForm)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // No cells at all: an empty 3 x 3 grid, no header key.
        {R"({})", R"({"cells":[["","",""],["","",""],["","",""]]})"},
        // Columns with rows: the heading row first, header set to row, the AI keys gone.
        {R"({"columns": ["A", "B"], "rows": [["1", "2"], ["3"]]})",
         R"({"cells":[["A","B"],["1","2"],["3"]],"header":"row"})"},
        // Non-string columns are dropped; non-string body cells become empty texts.
        {R"({"columns": [1, "B"], "rows": [[2, "x"], "y"]})", R"({"cells":[["B"],["","x"],[]],"header":"row"})"},
        // A present header is kept.
        {R"({"columns": ["A"], "header": "both"})", R"({"cells":[["A"]],"header":"both"})"},
        // Columns of numbers only: the rows form applies and "columns" stays.
        {R"({"columns": [1, 2], "rows": [["a"]]})", R"({"cells":[["a"]],"columns":[1,2],"header":"none"})"},
        // Rows alone: header none.
        {R"({"rows": [["a"]]})", R"({"cells":[["a"]],"header":"none"})"},
        // Rows with header row and existing cells keep the heading row.
        {R"({"header": "row", "cells": [["H1", "H2"], ["x", "y"]], "rows": [["1", "2"]]})",
         R"({"cells":[["H1","H2"],["1","2"]],"header":"row"})"},
        // An unknown header word reads as row, so the heading row survives too.
        {R"({"header": "top", "cells": [["H"], ["x"]], "rows": [["1"]]})", R"({"cells":[["H"],["1"]],"header":"top"})"},
        // Any other header replaces every row.
        {R"({"header": "both", "cells": [["H1", "H2"], ["x", "y"]], "rows": [["1", "2"]]})",
         R"({"cells":[["1","2"]],"header":"both"})"},
        // Header row without existing cells: the given rows only.
        {R"({"header": "row", "rows": [["1"]]})", R"({"cells":[["1"]],"header":"row"})"},
        // An empty rows array is no rows form.
        {R"({"cells": [["k"]], "rows": []})", R"({"cells":[["k"]],"rows":[]})"},
        // Stored props pass through, other keys untouched.
        {R"({"cells": [["k"]], "widths": [100], "font": "serif"})", R"({"cells":[["k"]],"font":"serif","widths":[100]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonText(TM::normalized(propsOf(c.in))), std::string(c.out)) << c.in;
    // The empty normalised table reads as row-headed.
    EXPECT_EQ(TM::header(TM::normalized(JSONObject())), TM::Header::row);
    EXPECT_EQ(cellsOf(TM::normalized(propsOf(R"({"columns": ["A", "B"], "rows": [["1", "2"], ["3"]]})"))),
              std::string("A,B|1,2|3,"));
}

TEST(TableCells, ParsingTabSeparatedText)
{
    struct Case {
        QString text;
        const char* out; // null: not a table
    };
    const Case cases[] = {
        {QStringLiteral("a\tb\n\n c \td"), R"({"cells":[["a","b"],["c","d"]],"header":"row"})"},
        {QStringLiteral("a\tb\r\nc\td\r\n"), R"({"cells":[["a","b"],["c","d"]],"header":"row"})"},
        {QStringLiteral("a\tb\u2028c\td"), R"({"cells":[["a","b"],["c","d"]],"header":"row"})"},
        {QStringLiteral("a\tb\nc"), R"({"cells":[["a","b"],["c"]],"header":"row"})"},
        {QStringLiteral("a\t\t\nc"), R"({"cells":[["a","",""],["c"]],"header":"row"})"},
        {QStringLiteral("a\tb\tc"), nullptr},
        {QStringLiteral("a\nb"), nullptr},
        {QStringLiteral("   \n\t\n"), nullptr},
        {QString(), nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<JSONObject> table = TM::parse(c.text);
        if (!c.out) {
            EXPECT_FALSE(table.has_value()) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(table.has_value()) << c.text.toStdString();
        EXPECT_EQ(jsonText(*table), std::string(c.out)) << c.text.toStdString();
    }
}

TEST(TableMemo, SlotsKeepTheSixteenMostRecentlyUsed)
{
    TableMemo& memo = TableMemo::shared();
    const QString slot = QStringLiteral("test-recency");
    int computed = 0;
    auto ask = [&](int n) {
        return memo.value<int>(slot, {JSONValue(n)}, [&] {
            ++computed;
            return n * 10;
        });
    };
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(ask(n), n * 10);
    EXPECT_EQ(computed, 16);
    EXPECT_EQ(ask(0), 0); // a hit makes key 0 the most recent
    EXPECT_EQ(computed, 16);
    ask(16); // pushes out key 1, the least recently used
    EXPECT_EQ(computed, 17);
    ask(0);
    EXPECT_EQ(computed, 17);
    ask(1);
    EXPECT_EQ(computed, 18);
}

TEST(TableMemo, KeysCompareExactly)
{
    TableMemo& memo = TableMemo::shared();
    const QString slot = QStringLiteral("test-keys");
    int computed = 0;
    auto ask = [&](const TableMemo::Key& key) {
        return memo.value<int>(slot, key, [&] { return ++computed; });
    };
    const int absent = ask({std::nullopt});
    EXPECT_NE(ask({JSONValue()}), absent); // JSON null is not an absent prop
    EXPECT_EQ(ask({std::nullopt}), absent);
    // Composed and decomposed texts are different keys, so readers return the stored text.
    const int composed = ask({JSONValue(QStringLiteral("\u00e9"))});
    EXPECT_NE(ask({JSONValue(QStringLiteral("e\u0301"))}), composed);
    const JSONObject decomposed = propsOf("{\"cells\": [[\"e\u0301\"]]}");
    EXPECT_EQ(TM::cells(propsOf("{\"cells\": [[\"\u00e9\"]]}")).first().first(), QStringLiteral("\u00e9"));
    EXPECT_EQ(TM::cells(decomposed).first().first(), QStringLiteral("e\u0301"));
    // Equal structure in separate values is a hit.
    const int object = ask({parseJSON(R"({"a": [1, 2]})")});
    EXPECT_EQ(ask({parseJSON(R"({"a": [1, 2]})")}), object);
    // A value of another type under an equal key is a miss.
    EXPECT_EQ(memo.value<QString>(slot, {parseJSON(R"({"a": [1, 2]})")}, [] { return QStringLiteral("t"); }),
              QStringLiteral("t"));
}

TEST(TableMemo, ConcurrentReadersAgree)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                const int n = (i + t) % 24; // more keys than a slot keeps
                JSONObject props{{QStringLiteral("cells"),
                                  TM::encode(TM::Rows{{QString::number(n), QStringLiteral("x")}})}};
                if (TM::cells(props).first().first() != QString::number(n))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(TableReaders, MergedBlocks)
{
    // A 4 x 3 table; each case lists the stored merges and the blocks that count.
    struct Case {
        const char* merges;
        const char* valid;
    };
    const Case cases[] = {
        {R"([{"row": 0, "column": 0, "rows": 2}])", R"([{"column":0,"columns":1,"row":0,"rows":2}])"},
        // A single cell is no merge; a rows of 0 counts as 1.
        {R"([{"row": 1, "column": 1}, {"row": 1, "column": 1, "rows": 0}])", R"([])"},
        // Numeric strings count, fractions are truncated.
        {R"([{"row": "1", "column": 0.9, "columns": "2.7"}])", R"([{"column":0,"columns":2,"row":1,"rows":1}])"},
        // Of two overlapping blocks the earlier wins.
        {R"([{"row": 0, "column": 0, "rows": 2, "columns": 2}, {"row": 1, "column": 1, "columns": 2}, {"row": 3, "column": 0, "columns": 3}])",
         R"([{"column":0,"columns":2,"row":0,"rows":2},{"column":0,"columns":3,"row":3,"rows":1}])"},
        // Outside the table, negative, missing or unreadable positions, huge extents.
        {R"([{"row": 3, "column": 0, "rows": 2}, {"row": -1, "column": 0, "rows": 2}, {"column": 0, "rows": 2},
             {"row": "x", "column": 0, "rows": 2}, {"row": 0, "column": 0, "rows": 1e300},
             {"row": 9.2e18, "column": 0, "rows": 9.2e18}, {"row": 0, "column": 1, "columns": 1e19}, 7, "m"])",
         R"([])"},
        // Non-finite texts read as absent: "inf" as a position skips, as an extent means 1.
        {R"([{"row": "inf", "column": 0, "rows": 2}, {"row": 2, "column": 0, "rows": "nan", "columns": 2}])",
         R"([{"column":0,"columns":2,"row":2,"rows":1}])"},
        {R"({"row": 0})", R"([])"},
    };
    JSONObject props = propsOf(R"({"cells": [["a","b","c"],["d","e","f"],["g","h","i"],["j","k","l"]]})");
    for (const Case& c : cases) {
        const JSONObject table = with(props, "merges", c.merges);
        EXPECT_EQ(jsonText(TM::encode(TM::merges(table))), std::string(c.valid)) << c.merges;
    }
    const JSONObject table = with(props, "merges", R"([{"row": 1, "column": 1, "rows": 2, "columns": 2}])");
    EXPECT_EQ(TM::merge(2, 2, table), (TM::Merge{1, 1, 2, 2}));
    EXPECT_FALSE(TM::merge(0, 2, table).has_value());
    const QList<TM::Merge> blocks = TM::merges(table);
    EXPECT_FALSE(TM::isHidden(1, 1, blocks));
    EXPECT_TRUE(TM::isHidden(1, 2, blocks));
    EXPECT_TRUE(TM::isHidden(2, 1, blocks));
    EXPECT_FALSE(TM::isHidden(3, 1, blocks));
    // Blocks stay valid only while the cells hold them.
    EXPECT_TRUE(TM::merges(with(table, "cells", R"([["a"]])")).isEmpty());
}

// Random lists of blocks, tall, wide and square, many touching or overlapping: the blocks
// kept are those that share no cell with an earlier kept one, as checking every pair says.
TEST(TableReaders, MergedBlocksKeepTheEarlierOfOverlappingOnesAtRandom)
{
    std::mt19937 random(27);
    JSONArray row(7, JSONValue("x"));
    const JSONObject props{{"cells", JSONValue(JSONArray(9, JSONValue(row)))}};
    for (int round = 0; round < 300; ++round) {
        JSONArray stored;
        QList<TM::Merge> expected;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) {
            const TM::Merge m{qint64(random() % 9), qint64(random() % 7), qint64(1 + random() % 4), qint64(1 + random() % 4)};
            stored.append(JSONValue(JSONObject{{"row", double(m.row)}, {"column", double(m.column)},
                                               {"rows", double(m.rows)}, {"columns", double(m.columns)}}));
            if (m.rowEnd() > 9 || m.columnEnd() > 7 || m.rows * m.columns < 2)
                continue;
            if (std::none_of(expected.cbegin(), expected.cend(), [&](const TM::Merge& k) { return k.intersects(m); }))
                expected.append(m);
        }
        JSONObject table = props;
        table.insert(QStringLiteral("merges"), JSONValue(stored));
        ASSERT_EQ(TM::merges(table), expected) << "round " << round;
    }
}

TEST(TableReaders, FillsAndStoredHeights)
{
    const JSONObject props = propsOf(R"({"cells": [["a","b"],["c","d"],["e","f"]],
        "fills": [["#FF0000", 3, "extra"], "x"], "heights": [40, null, "55", "inf", 70]})");
    EXPECT_EQ(gridText(TM::fills(props)), std::string("#FF0000,|,|,"));
    EXPECT_EQ(TM::fill(0, 0, props), QStringLiteral("#FF0000"));
    EXPECT_FALSE(TM::fill(0, 1, props).has_value());
    EXPECT_FALSE(TM::fill(0, 2, props).has_value());
    EXPECT_FALSE(TM::fill(-1, 0, props).has_value());
    EXPECT_EQ(TM::storedHeights(props), (QList<std::optional<double>>{40.0, std::nullopt, 55.0}));
    EXPECT_EQ(TM::storedHeights(with(props, "heights", R"([1, 2, 3, 4])")).size(), 3);
    EXPECT_EQ(gridText(TM::fills(propsOf(R"({"cells": [["a","b"]], "fills": 5})"))), std::string(","));
}

TEST(TableReaders, CellRangeCorners)
{
    const TM::CellRange forward({1, 2}, {3, 5});
    const TM::CellRange backward({3, 5}, {1, 2});
    for (const TM::CellRange& range : {forward, backward}) {
        EXPECT_EQ(range.top(), 1);
        EXPECT_EQ(range.bottom(), 3);
        EXPECT_EQ(range.left(), 2);
        EXPECT_EQ(range.right(), 5);
        EXPECT_EQ(range.merge(), (TM::Merge{1, 2, 3, 4}));
        EXPECT_FALSE(range.isSingle());
    }
    EXPECT_TRUE(TM::CellRange(TM::Cell{4, 4}).isSingle());
    // Extreme corners saturate instead of overflowing.
    const TM::CellRange huge({std::numeric_limits<qint64>::min(), 0}, {std::numeric_limits<qint64>::max(), 0});
    EXPECT_EQ(huge.rows(), std::numeric_limits<qint64>::max());
    EXPECT_FALSE(TM::Merge({std::numeric_limits<qint64>::max(), 0, 5, 1}).contains(0, 0));
}

} // namespace table_model_tests
