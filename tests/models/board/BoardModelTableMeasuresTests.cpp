// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/content/TextMeasurer.h"
#include "domain/table/TableSizing.h"
#include "models/board/BoardModelTableMeasures.h"

#include <gtest/gtest.h>

#include <QtCore/QThreadPool>
#include <QtTest/QTest>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_table_measures_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

const QUuid table = id(1);

// A table just past what is measured while the person waits: 1,001 rows of 10 cells.
Board largeTableBoard()
{
    JSONArray rows;
    for (int r = 0; r < 1001; ++r) {
        JSONArray row;
        for (int c = 0; c < 10; ++c)
            row.append(JSONValue(QStringLiteral("r%1c%2").arg(r).arg(c)));
        rows.append(JSONValue(std::move(row)));
    }
    BoardNode n = node(1, NodeKind::table);
    n.props = JSONObject{{"cells", JSONValue(rows)}};
    Board b = board({n});
    // Opened as a board is: its size measured and stored.
    b.nodes[0].frame.size = TableMetrics::size(b.nodes[0].props);
    return b;
}

// A measurer of its own, so that nothing an earlier case measured is kept for this one, and
// the table on a board measured under it.
struct Fresh {
    ScopedTextMeasurer measurer{std::make_shared<QtTextMeasurer>()};
    Board start = largeTableBoard();
};

const BoardNode& tableNode(const BoardModel& model) { return *model.board().node(table); }

void waitForMeasures(const BoardModel& model)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return tablesMeasuringAside(model) == 0; }, 120000));
}

// The size the table's props measure to, as a plain apply would fit it.
Size measured(const BoardNode& node) { return TableMetrics::size(node.props); }

C fontSize(int size) { return C::update(table, JSONObject{{"fontSize", size}}); }

} // namespace

TEST(TableMeasuresAside, AFontSizeEditLandsAtOnceAndTheMeasuredSizeFollowsInTheSameStep)
{
    const Fresh fresh;
    const Board& start = fresh.start;
    ASSERT_GT(TableMetrics::cellCount(start.nodes[0].props), TableMetrics::measuredAsideCells);
    auto model = makeModel(start);
    const Size before = tableNode(*model).frame.size;

    ASSERT_FALSE(model->act({fontSize(24)}, QStringLiteral("文字")));
    // Landed with the old measurements while the table is measured aside.
    EXPECT_EQ(tableNode(*model).props.value(u"fontSize"), JSONValue(24));
    EXPECT_EQ(tableNode(*model).frame.size, before);
    EXPECT_EQ(tablesMeasuringAside(*model), 1);

    waitForMeasures(*model);
    const Size after = measured(tableNode(*model));
    EXPECT_EQ(tableNode(*model).frame.size, after);
    EXPECT_GT(after.height, before.height); // larger text, taller rows
    ASSERT_EQ(model->activities().size(), 1);

    model->undo();
    EXPECT_FALSE(tableNode(*model).props.contains(u"fontSize"));
    EXPECT_EQ(tableNode(*model).frame.size, before);
    model->redo();
    EXPECT_EQ(tableNode(*model).frame.size, after);
    EXPECT_TRUE(model->activities().size() == 1 && model->redoStack().isEmpty());
}

// Edits meanwhile: the table changed under the measuring keeps the size of its own props, and
// a table removed or an edit undone meanwhile leaves the board alone; the history learns the
// measured size all the same, so undo and redo land it.
TEST(TableMeasuresAside, EditsMadeWhileMeasuringKeepTheirOwnSizes)
{
    {
        SCOPED_TRACE("a second font size while measuring");
        const Fresh fresh;
        const Size before = fresh.start.nodes[0].frame.size;
        auto model = makeModel(fresh.start);
        ASSERT_FALSE(model->act({fontSize(24)}, QStringLiteral("文字")));
        ASSERT_FALSE(model->act({fontSize(30)}, QStringLiteral("文字")));
        EXPECT_EQ(tablesMeasuringAside(*model), 2);
        waitForMeasures(*model);
        EXPECT_EQ(tableNode(*model).props.value(u"fontSize"), JSONValue(30));
        EXPECT_EQ(tableNode(*model).frame.size, measured(tableNode(*model)));
        model->undo();
        EXPECT_EQ(tableNode(*model).props.value(u"fontSize"), JSONValue(24));
        EXPECT_EQ(tableNode(*model).frame.size, measured(tableNode(*model)));
        model->undo();
        EXPECT_EQ(tableNode(*model).frame.size, before);
    }
    {
        SCOPED_TRACE("a move while measuring");
        const Fresh fresh;
        const Size before = fresh.start.nodes[0].frame.size;
        auto model = makeModel(fresh.start);
        ASSERT_FALSE(model->act({fontSize(24)}, QStringLiteral("文字")));
        ASSERT_FALSE(model->act({C::update(table, std::nullopt, Rect(Point{300, 200}, before))}, QStringLiteral("移動")));
        EXPECT_EQ(tablesMeasuringAside(*model), 1); // the same props: measured once
        waitForMeasures(*model);
        EXPECT_EQ(tableNode(*model).frame.origin, (Point{300, 200}));
        EXPECT_EQ(tableNode(*model).frame.size, measured(tableNode(*model)));
        model->undo();
        EXPECT_EQ(tableNode(*model).frame, (Rect(Point{0, 0}, measured(tableNode(*model)))));
    }
    {
        SCOPED_TRACE("the table deleted while measuring");
        const Fresh fresh;
        auto model = makeModel(fresh.start);
        ASSERT_FALSE(model->act({fontSize(24)}, QStringLiteral("文字")));
        ASSERT_FALSE(model->act({C::delete_({table})}, QStringLiteral("削除")));
        waitForMeasures(*model);
        EXPECT_EQ(model->board().node(table), nullptr);
        model->undo();
        EXPECT_EQ(tableNode(*model).frame.size, measured(tableNode(*model)));
    }
    {
        SCOPED_TRACE("undone while measuring");
        const Fresh fresh;
        const Size before = fresh.start.nodes[0].frame.size;
        auto model = makeModel(fresh.start);
        ASSERT_FALSE(model->act({fontSize(24)}, QStringLiteral("文字")));
        model->undo();
        waitForMeasures(*model);
        EXPECT_FALSE(tableNode(*model).props.contains(u"fontSize"));
        EXPECT_EQ(tableNode(*model).frame.size, before);
        model->redo();
        EXPECT_EQ(tableNode(*model).frame.size, measured(tableNode(*model)));
    }
}

TEST(TableMeasuresAside, AModelGoneWhileMeasuringStopsTheMeasuring)
{
    const Fresh fresh;
    auto model = makeModel(fresh.start);
    ASSERT_FALSE(model->act({fontSize(19)}, QStringLiteral("文字")));
    const JSONObject props = tableNode(*model).props;
    model.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(120000));
    QCoreApplication::processEvents();
    // Nothing measured part way was kept as the table's: a fresh measurer measures the same.
    const Size kept = TableMetrics::size(props);
    const ScopedTextMeasurer another(std::make_shared<QtTextMeasurer>());
    EXPECT_EQ(kept, TableMetrics::size(props));
}

} // namespace board_model_table_measures_tests
