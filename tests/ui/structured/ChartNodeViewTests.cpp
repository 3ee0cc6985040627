// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/ChartNodeView.h"

#include "domain/chart/ChartProps.h"

#include "domain/edit/EditTestSupport.h"
#include "domain/table/TableMetrics.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Theme.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace chart_node_view_tests {

using namespace wexly;
using namespace wexly::edit_test;

namespace {

BoardNode tableNode(unsigned n, const QList<QStringList>& rows)
{
    return node(n, NodeKind::table, std::nullopt, {0, 0, 300, 120}, JSONObject{{"cells", TableMetrics::encode(rows)}});
}

BoardNode chartNode(unsigned n, JSONObject props)
{
    return node(n, NodeKind::chart, std::nullopt, {0, 400, 440, 280}, std::move(props));
}

QImage picture(const Board& b, const BoardNode& chart, QSize size = {440, 280})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ChartNodeView::paint(painter, QRectF(0, 0, size.width(), size.height()), b, chart, false);
    return image;
}

// The height of the run of a colour in a column, from the bottom up.
int columnRun(const QImage& image, int x, const QColor& color)
{
    int run = 0;
    for (int y = 0; y < image.height(); ++y)
        if (test::distance(test::pixel(image, x, y), color) < 10)
            ++run;
    return run;
}

int count(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test::distance(test::pixel(image, x, y), color) < 10)
                ++n;
    return n;
}

} // namespace

TEST(ChartNodeView, TicksAreFewRoundAndFinite)
{
    const struct {
        double low, high;
        QList<double> expected;
    } cases[] = {
        {0, 10, {0, 5, 10}},
        {0, 37, {0, 10, 20, 30, 40}},
        {-3, 8, {-5, 0, 5, 10}},
        {0, 0, {0, 1}},
        {0, 0.013, {0, 0.005, 0.01, 0.015}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartNodeView::ticks(c.low, c.high), c.expected) << c.low << " " << c.high;
    for (const auto& [low, high] : {std::pair{-1e308, 1e308}, std::pair{0.0, 1.7e308}, std::pair{-qInf(), qInf()},
                                    std::pair{qQNaN(), 5.0}}) {
        const QList<double> t = ChartNodeView::ticks(low, high);
        ASSERT_GE(t.size(), 2);
        EXPECT_LE(t.size(), 5);
        for (double v : t)
            EXPECT_TRUE(std::isfinite(v)) << low << " " << high;
        EXPECT_LT(t.first(), t.last());
    }
}

TEST(ChartNodeView, TitlesAndTheMemo)
{
    const BoardNode table = tableNode(2, {{"店", "売上", "客数"}, {"東", "10", "3"}, {"西", "20", "x"}});
    const QString tableID = id(2).toString(QUuid::WithoutBraces);
    const struct {
        JSONObject props;
        QString title;
    } cases[] = {
        {JSONObject{{"table", tableID}, {"values", "1,2"}, {"aggregate", "avg"}}, QStringLiteral("売上・客数（平均）")},
        {JSONObject{{"table", tableID}, {"values", "1"}, {"aggregate", "median"}}, QStringLiteral("売上")},
        {JSONObject{{"table", tableID}, {"values", "1"}, {"title", ""}}, QStringLiteral("売上")},
        {JSONObject{{"table", tableID}, {"values", "1"}, {"title", "月次"}}, QStringLiteral("月次")},
    };
    for (const auto& c : cases) {
        const BoardNode chart = chartNode(1, c.props);
        const ChartData::Aggregate aggregate = chartAggregate(chart);
        const ChartData::Result& r = ChartNodeView::compute(table.props, chart.props, chartKind(chart), chartLabel(chart, table.props),
                                                            chartValues(chart, table.props), aggregate);
        EXPECT_EQ(ChartNodeView::title(chart, r, aggregate), c.title);
    }

    ChartNodeView::clearMemo();
    const BoardNode chart = chartNode(1, JSONObject{{"table", tableID}, {"values", "1,2"}});
    const auto once = [&](const JSONObject& props) -> const ChartData::Result& {
        return ChartNodeView::compute(props, chart.props, ChartData::Kind::bar, 0, {1, 2}, ChartData::Aggregate::sum);
    };
    const ChartData::Result& first = once(table.props);
    EXPECT_EQ(first, ChartData::compute(table.props, ChartData::Kind::bar, 0, {1, 2}, ChartData::Aggregate::sum));
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(&once(table.props), &first);
    EXPECT_EQ(ChartNodeView::memoEntries(), 1);
    // A copy with the same bytes finds the same result; a changed cell computes again.
    JSONObject same = JSONObject{{"cells", TableMetrics::encode({{"店", "売上", "客数"}, {"東", "10", "3"}, {"西", "20", "x"}})}};
    EXPECT_EQ(&once(same), &first);
    JSONObject edited = JSONObject{{"cells", TableMetrics::encode({{"店", "売上", "客数"}, {"東", "11", "3"}, {"西", "20", "x"}})}};
    EXPECT_EQ(once(edited).points.value(0).value, 11);
    EXPECT_EQ(ChartNodeView::memoEntries(), 2);
    EXPECT_GT(ChartNodeView::memoBytes(), 0);
}

TEST(ChartNodeView, PicturesOfEveryKindAndPlaceholder)
{
    const QList<QColor> palette = ChartNodeView::palette();
    ASSERT_EQ(palette.size(), 5);
    EXPECT_LT(test::distance(palette[0], QColor::fromRgbF(0.678f, 0.769f, 0.902f)), 3);
    EXPECT_LT(test::distance(palette[4], QColor::fromRgbF(0.8f, 0.8f, 0.8f)), 3);

    const QString t = id(2).toString(QUuid::WithoutBraces);
    Board b = board({tableNode(2, {{"店", "売上", "客数"}, {"東", "10", "4"}, {"西", "20", "8"}})});

    // One series: two bars of the first colour, the second twice as high; no legend.
    const QImage one = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "bar"}}));
    int east = 0, west = 0;
    for (int x = 0; x < 440; ++x) {
        const int run = columnRun(one, x, palette[0]);
        if (x < 200)
            east = std::max(east, run);
        else
            west = std::max(west, run);
    }
    ASSERT_GT(east, 10);
    EXPECT_NEAR(double(west) / east, 2.0, 0.15);
    EXPECT_EQ(count(one, palette[1]), 0);

    // Two series: both colours, and a legend dot of each.
    const QImage two = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}}));
    EXPECT_GT(count(two, palette[1]), 100);
    EXPECT_GT(count(two, palette[0]), 100);

    const QImage lines = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}, {"chart", "line"}}));
    EXPECT_GT(count(lines, palette[0]), 50);
    EXPECT_NE(lines, two);

    const QImage pie = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "pie"}}));
    EXPECT_GT(count(pie, palette[0]), 500);
    EXPECT_GT(count(pie, palette[1]), 500);
    EXPECT_GT(count(pie, palette[1]), count(pie, palette[0])); // 20 against 10

    // A pie of values all at or below zero draws no sectors.
    Board negative = board({tableNode(2, {{"店", "売上"}, {"東", "-10"}, {"西", "0"}})});
    const QImage none = picture(negative, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "pie"}}));
    EXPECT_LT(count(none, palette[0]), 60); // its legend dot only

    const QImage number = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "number"}}));
    EXPECT_GT(count(number, Theme::resolve(Theme::text(), false)), 100);

    // Placeholders: no table, no value columns, no numbers.
    const QImage surface = picture(b, chartNode(1, JSONObject{{"table", id(9).toString(QUuid::WithoutBraces)}}));
    const QImage noColumns = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", JSONArray{}}}));
    const QImage noNumbers = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "7"}}));
    EXPECT_NE(surface, noColumns);
    EXPECT_NE(noColumns, noNumbers);
    EXPECT_EQ(count(noNumbers, palette[0]), 0);

    // Huge values draw, and stay within the card.
    Board huge = board({tableNode(2, {{"店", "売上"}, {"東", "1e308"}, {"西", "-1e308"}})});
    const QImage far = picture(huge, chartNode(1, JSONObject{{"table", t}, {"values", "1"}}));
    EXPECT_GT(count(far, palette[0]), 100);
}

// Bars a few points wide keep rounded tops, of half their width: across one bar the
// column's first pixel of its colour lies lower at the edges than in the middle.
TEST(ChartNodeView, NarrowBarsAreRoundedToHalfTheirWidth)
{
    QList<QStringList> rows{{"月", "件数"}};
    for (int i = 0; i < 60; ++i)
        rows.append({QStringLiteral("m%1").arg(i), QStringLiteral("50")});
    const Board b = board({tableNode(2, rows)});
    const QImage image =
        picture(b, chartNode(1, JSONObject{{"table", id(2).toString(QUuid::WithoutBraces)}, {"values", "1"}, {"chart", "bar"}}));
    const QColor colour = ChartNodeView::palette().first();
    // A pixel counts once it is more than half way from the card's white to the bar's colour.
    const double half = test::distance(colour, QColor(Qt::white)) / 2;
    int rounded = 0, bars = 0;
    QList<int> tops;
    const auto finish = [&] {
        if (tops.size() >= 3) {
            ++bars;
            rounded += *std::max_element(tops.cbegin(), tops.cend()) > *std::min_element(tops.cbegin(), tops.cend()) ? 1 : 0;
        }
        tops.clear();
    };
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        for (int y = 0; y < image.height() && top < 0; ++y)
            if (test::distance(test::pixel(image, x, y), QColor(Qt::white)) > half &&
                test::distance(test::pixel(image, x, y), colour) < half)
                top = y;
        if (top < 0)
            finish();
        else
            tops.append(top);
    }
    finish();
    ASSERT_GE(bars, 40);
    EXPECT_GE(rounded, bars * 9 / 10) << rounded << " of " << bars << " bars have rounded tops";
}

TEST(ChartNodeView, WhatEachCardLeavesOut)
{
    const QList<QColor> palette = ChartNodeView::palette();
    const QColor surface = Theme::resolve(Theme::surface(), false);
    const auto ink = [&](const QImage& image, const QRect& box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += test::distance(test::pixel(image, x, y), surface) > 40;
        return n;
    };
    const auto inColour = [&](const QImage& image, const QRect& box, const QColor& colour) {
        return count(image.copy(box), colour);
    };
    const QString t = id(2).toString(QUuid::WithoutBraces);
    BoardNode note = node(3, NodeKind::note);
    Board b = board({tableNode(2, {{"店", "売上", "客数"}, {"東", "10", "4"}, {"西", "20", "8"}}), note});

    // A full id of a node that is no table reads as a missing table.
    EXPECT_EQ(picture(b, chartNode(1, JSONObject{{"table", id(3).toString(QUuid::WithoutBraces)}})),
              picture(b, chartNode(1, JSONObject{{"table", id(9).toString(QUuid::WithoutBraces)}})));

    // The legend row under the plot: dots of both series with two, none with one.
    const QRect legendRow(14, 250, 412, 16);
    EXPECT_EQ(inColour(picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}})), legendRow, palette[0]), 0);
    const QImage two = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}}));
    EXPECT_GT(inColour(two, legendRow, palette[0]), 10);
    EXPECT_GT(inColour(two, legendRow, palette[1]), 10);

    // A pie draws its first series only; a number card shows no title line.
    EXPECT_EQ(picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}, {"chart", "pie"}, {"title", "店別"}})),
              picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "pie"}, {"title", "店別"}})));
    EXPECT_EQ(picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "number"}, {"title", "月次"}})),
              picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "number"}})));

    // Past five categories the colours start again: the legend's first and sixth dots match.
    Board six = board({tableNode(2, {{"店", "売上"}, {"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"e", "1"}, {"f", "1"}})});
    const QImage ring = picture(six, chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "pie"}}));
    const double legendLeft = 426 - 412.0 / 3, firstDot = (40 + 266) / 2.0 - 48 + 8;
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(test::distance(test::pixel(ring, int(legendLeft + 3.5), int(firstDot + 16 * i)), palette[i % 5]), 10) << i;

    // The note of left-out cells shows at the card's foot only when some were left out.
    const QRect foot(14, 253, 412, 12);
    const BoardNode number = chartNode(1, JSONObject{{"table", t}, {"values", "1"}, {"chart", "number"}});
    EXPECT_EQ(ink(picture(b, number), foot), 0);
    Board skipped = board({tableNode(2, {{"店", "売上"}, {"東", "x"}, {"西", "20"}, {"南", "y"}, {"北", "z"}})});
    EXPECT_GT(ink(picture(skipped, number), foot), 20);
}

TEST(ChartNodeView, ThousandsOfLabelsDrawEachSeriesAsItsSpan)
{
    const QList<QColor> palette = ChartNodeView::palette();
    QList<QStringList> rows{{"日", "高", "低"}};
    for (int r = 0; r < 5000; ++r)
        rows.append({QString::number(r), QString::number(100 + r % 7), QString::number(-20 - r % 5)});
    const Board b = board({tableNode(2, rows)});
    const QString t = id(2).toString(QUuid::WithoutBraces);
    for (const char* kind : {"line", "bar"}) {
        const QImage image = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}, {"chart", kind}}));
        EXPECT_GT(count(image, palette[0]), 300) << kind;
        EXPECT_GT(count(image, palette[1]), 300) << kind;
        // Nothing past the plot's ends: the left margin and the foot stay the card's.
        EXPECT_EQ(count(image.copy(0, 0, 13, 280), palette[0]), 0) << kind;
    }
    // The high series above the low one across the plot.
    const QImage line = picture(b, chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}, {"chart", "line"}}));
    for (int x = 40; x < 360; x += 40) {
        int top0 = -1, top1 = -1;
        for (int y = 0; y < 280; ++y) {
            if (top0 < 0 && test::distance(test::pixel(line, x, y), palette[0]) < 10)
                top0 = y;
            if (top1 < 0 && test::distance(test::pixel(line, x, y), palette[1]) < 10)
                top1 = y;
        }
        ASSERT_GE(top0, 0) << x;
        ASSERT_GE(top1, 0) << x;
        EXPECT_LT(top0, top1) << x;
    }
}

TEST(ChartNodeView, KeptPicturesFollowEditsOfTheirTable)
{
    ChartNodeView::clearMemo();
    const QString t = id(2).toString(QUuid::WithoutBraces);
    const QString u = id(4).toString(QUuid::WithoutBraces);
    Board b = board({tableNode(2, {{"店", "売上", "客数"}, {"東", "10", "4"}, {"西", "20", "8"}}),
                     tableNode(4, {{"店", "売上"}, {"北", "5"}})});
    const BoardNode chart = chartNode(1, JSONObject{{"table", t}, {"values", "1,2"}});
    const BoardNode other = chartNode(3, JSONObject{{"table", u}, {"values", "1"}});
    (void)picture(b, other);
    // Each edit of the table is drawn from its own numbers, labels and ticks, as a first
    // drawing of the same board would be, though the earlier pictures lend their pixels.
    const QList<QList<QStringList>> edits = {
        {{"店", "売上", "客数"}, {"東", "10", "4"}, {"西", "20", "8"}},
        {{"店", "売上", "客数"}, {"南", "10", "4"}, {"西", "20", "8"}},
        {{"店", "利益", "客数"}, {"南", "10", "4"}, {"西", "20", "8"}},
        {{"店", "利益", "客数"}, {"南", "10", "4"}, {"西", "40", "8"}},
        {{"店", "売上", "客数"}, {"東", "90", "4"}, {"西", "20", "8"}},
        {{"店", "売上", "客数"}, {"南", "90", "4"}, {"西", "2000", "8"}, {"北", "7", "1"}},
        {{"店", "売上"}, {"東", "-30"}},
    };
    // Drawn first in the other order, so that nothing kept from a neighbour can pass for its own.
    QList<QImage> firstDrawings(edits.size());
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        b.nodes[0].props = JSONObject{{"cells", TableMetrics::encode(edits[i])}};
        ChartNodeView::clearMemo();
        firstDrawings[i] = picture(b, chart);
    }
    ChartNodeView::clearMemo();
    (void)picture(b, other);
    for (int round = 0; round < 3; ++round)
        for (qsizetype i = 0; i < edits.size(); ++i) {
            b.nodes[0].props = JSONObject{{"cells", TableMetrics::encode(edits[i])}};
            EXPECT_EQ(picture(b, chart), firstDrawings[i]) << "edit " << i << ", round " << round;
        }
    EXPECT_EQ(picture(b, other), picture(b, other));

    // A long run of edits to one table keeps a few of its chart's results, and the other chart's.
    ChartNodeView::clearMemo();
    (void)picture(b, other);
    for (int i = 0; i < 40; ++i) {
        b.nodes[0].props = JSONObject{{"cells", TableMetrics::encode({{"店", "売上"}, {"東", QString::number(i)}})}};
        (void)picture(b, chart);
    }
    EXPECT_EQ(ChartNodeView::memoEntries(), 9);
    const qsizetype bytes = ChartNodeView::memoBytes();
    (void)picture(b, other); // still kept: nothing computed, nothing drawn again
    EXPECT_EQ(ChartNodeView::memoEntries(), 9);
    EXPECT_EQ(ChartNodeView::memoBytes(), bytes);
}

} // namespace chart_node_view_tests
