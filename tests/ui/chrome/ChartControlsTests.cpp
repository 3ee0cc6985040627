// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/ChartControls.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include "domain/board/BoardTestSupport.h"
#include "domain/table/TableMetrics.h"
#include "ui/canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace chart_controls_tests {

using namespace wexly;
using namespace wexly::canvas_test;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// The id is written in upper case, while QUuid gives lower case, so the lookup in
// ChartControls::table has to match the id and not the exact text.
QString tableRef(unsigned n) { return uid(n).toString(QUuid::WithoutBraces).toUpper(); }

BoardNode table(unsigned n, const QList<QStringList>& rows)
{
    BoardNode t = makeNode(uid(n), NodeKind::table);
    t.props.insert(QStringLiteral("cells"), TableMetrics::encode(rows));
    return t;
}

BoardNode chart(unsigned n, JSONObject props)
{
    BoardNode c = makeNode(uid(n), NodeKind::chart);
    for (const auto& [key, value] : props)
        c.props.insert(key, value);
    return c;
}

// Flattens a menu into plain strings so that one comparison checks order, headings and marks
// together. A section becomes "[title]" and a checked item gets a leading ✓, as in "✓合計".
QStringList titles(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items) {
        if (std::holds_alternative<PopUpItem::Section>(item.kind))
            out << QStringLiteral("[") + item.title + QStringLiteral("]");
        else
            out << (item.checked ? u'✓' + item.title : item.title);
    }
    return out;
}

class ChartControlsTest : public CanvasFixture {
protected:
    // Looks the node up again on every call, so a check after a click reads the changed board. The
    // result is dereferenced at once: the id must be on the shown board.
    const BoardNode& node(unsigned n) { return *shown().board().node(uid(n)); }
};

} // namespace

TEST_F(ChartControlsTest, KindAndAggregateDefaultsAndMarks)
{
    // The first three rows pin the fallback: a missing, unknown or wrongly typed value gives bar
    // and sum, and no error. The last row has two valid names, which must come through unchanged.
    const struct {
        const char* what;
        JSONObject props;
        ChartData::Kind kind;
        ChartData::Aggregate aggregate;
    } cases[] = {
        {"no props", {}, ChartData::Kind::bar, ChartData::Aggregate::sum},
        {"unknown names", {{"chart", "radar"}, {"aggregate", "median"}}, ChartData::Kind::bar, ChartData::Aggregate::sum},
        {"wrong types", {{"chart", 2.0}, {"aggregate", true}}, ChartData::Kind::bar, ChartData::Aggregate::sum},
        {"pie of averages", {{"chart", "pie"}, {"aggregate", "avg"}}, ChartData::Kind::pie, ChartData::Aggregate::avg},
    };
    for (const auto& c : cases) {
        const BoardNode n = chart(1, c.props);
        EXPECT_EQ(ChartControls::kind(n), c.kind) << c.what;
        EXPECT_EQ(ChartControls::aggregate(n), c.aggregate) << c.what;
    }

    setNodes({chart(1, {})});
    shown().select({uid(1)});
    // The test owns the row and deletes it at the end. The buttons found below are its children,
    // so their pointers are good only while it lives.
    std::unique_ptr<QWidget> row(ChartControls::controls(shown(), node(1)));
    auto* aggregate = row->findChild<Button*>(QStringLiteral("chartAggregate"));
    ASSERT_TRUE(aggregate);
    EXPECT_EQ(aggregate->text(), QStringLiteral("合計"));
    const QList<Button*> kinds = row->findChild<QWidget*>(QStringLiteral("chartKinds"))->findChildren<Button*>();
    // The size check guards the indexes below, which rely on the order of the buttons: 0 is bar, 1
    // is line, 2 is pie.
    ASSERT_EQ(kinds.size(), 4);
    EXPECT_EQ(kinds[0]->labelColor(), Theme::text()) << "棒 is current";
    EXPECT_EQ(kinds[2]->labelColor(), Theme::text2());
    EXPECT_EQ(HoverName::of(kinds[2])->name(), QStringLiteral("円"));
    EXPECT_EQ(titles(ChartControls::aggregateItems(shown(), node(1))),
              (QStringList{QStringLiteral("✓合計"), QStringLiteral("平均"), QStringLiteral("個数"), QStringLiteral("最小"),
                           QStringLiteral("最大")}));
    kinds[1]->click();
    EXPECT_EQ(ChartControls::kind(node(1)), ChartData::Kind::line);
    // No source table: neither the column menu nor the way to it.
    EXPECT_FALSE(row->findChild<QWidget*>(QStringLiteral("chartColumns")));
    EXPECT_FALSE(row->findChild<QWidget*>(QStringLiteral("chartSourceTable")));
}

TEST_F(ChartControlsTest, ColumnMenuListsHeadingsThenValuesWithoutTheHeading)
{
    // Columns count from 0, so label 1 is 売上 and values "0,2" are 店 and 客数. The heading column is
    // left out of the values section, which therefore has two items and not three.
    setNodes({table(1, {{"店", "売上", "客数"}, {"東", "1", "2"}, {"西", "3", "4"}}),
              chart(2, {{"table", tableRef(1)}, {"label", 1.0}, {"values", "0,2"}})});
    shown().select({uid(2)});
    const BoardNode* source = ChartControls::table(node(2), shown().board());
    ASSERT_TRUE(source);
    EXPECT_EQ(titles(ChartControls::columnItems(shown(), node(2), *source)),
              (QStringList{QStringLiteral("[見出しの列]"), QStringLiteral("店"), QStringLiteral("✓売上"), QStringLiteral("客数"),
                           QStringLiteral("[値の列]"), QStringLiteral("✓店"), QStringLiteral("✓客数")}));

    // Taking a value column as the heading moves the mark and drops it from the values.
    const QList<PopUpItem> items = ChartControls::columnItems(shown(), node(2), *source);
    // Index 0 is the section title, so index 3 is 客数. Running it makes column 2 the heading: 客数
    // leaves the values, 店 keeps its mark and 売上 returns without one. mid(4) skips the first
    // section and its three columns.
    std::get<PopUpItem::Action>(items[3].kind).run();
    EXPECT_EQ(titles(ChartControls::columnItems(shown(), node(2), *source)).mid(4),
              (QStringList{QStringLiteral("[値の列]"), QStringLiteral("✓店"), QStringLiteral("売上")}));
}

TEST_F(ChartControlsTest, SourceTableButtonSelectsTheTableAlone)
{
    setNodes({table(1, {{"店", "売上"}, {"東", "1"}}), chart(2, {{"table", tableRef(1)}})});
    shown().select({uid(2)});
    // The buttons are looked up right after construction, so the chart has to be selected before
    // the bar is made.
    SelectionBar bar(shown(), model->seams());
    auto* back = bar.findChild<Button*>(QStringLiteral("chartSourceTable"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(bar.findChild<QWidget*>(QStringLiteral("chartColumns")));
    back->click();
    // Comparing the whole list shows that the table replaces the chart in the selection and is not
    // added to it.
    EXPECT_EQ(shown().selection(), QList<QUuid>{uid(1)});

    // The table gone: the controls leave its parts out.
    setNodes({chart(2, {{"table", tableRef(1)}})});
    std::unique_ptr<QWidget> row(ChartControls::controls(shown(), node(2)));
    EXPECT_FALSE(row->findChild<QWidget*>(QStringLiteral("chartColumns")));
}

} // namespace chart_controls_tests
