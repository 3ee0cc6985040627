// SPDX-License-Identifier: GPL-3.0-or-later
// Timeline columns, the swimlane grid and their downward variants.
#include "domain/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layout_bands_tests {

using namespace wexly;
using namespace wexly::test;
using namespace wexly::LayoutEngine;

namespace {

// Unnamed columns appear as empty strings, so the list also shows how many there are and where
// they stand.
QStringList labels(const QList<TimelineColumn>& columns)
{
    QStringList out;
    for (const TimelineColumn& c : columns)
        out.append(c.label);
    return out;
}

QList<QUuid> itemIDs(const TimelineColumn& column)
{
    QList<QUuid> out;
    for (const BoardNode& n : column.items)
        out.append(n.id);
    return out;
}

QStringList names(const QList<LanesGrid::Band>& bands)
{
    QStringList out;
    for (const LanesGrid::Band& b : bands)
        out.append(b.name);
    return out;
}

} // namespace

// Declared points come first in their declared order, then names found on children in order of
// appearance, then children without a usable name. Names are trimmed, so " A " joins A, and note 7
// joins the column that note 4 opened.
TEST(LayoutTimeline, ColumnsFollowDeclaredPointsThenChildren)
{
    const QList<BoardNode> kids{noteAt(1, 10, 10, 0, 0, R"({"when":"B"})"), noteAt(2, 10, 10, 0, 0, R"({"when":" A "})"),
                                noteAt(3, 10, 10, 0, 0, R"({"when":"A"})"), noteAt(4, 10, 10, 0, 0, R"({"when":"C"})"),
                                noteAt(5, 10, 10, 0, 0, R"({"when":3})"), noteAt(6, 10, 10),
                                noteAt(7, 10, 10, 0, 0, R"({"when":"C"})")};
    const QList<TimelineColumn> columns = timelineColumns(kids, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(labels(columns), (QStringList{"A", "B", "C", "", ""}));
    EXPECT_EQ(itemIDs(columns[0]), ids({2, 3}));
    EXPECT_EQ(itemIDs(columns[1]), ids({1}));
    EXPECT_EQ(itemIDs(columns[2]), ids({4, 7}));
    // A number is not a name, so note 5 counts as undated. Undated children do not share a column:
    // notes 5 and 6 get one each.
    EXPECT_EQ(itemIDs(columns[3]), ids({5}));
    EXPECT_EQ(itemIDs(columns[4]), ids({6}));

    // A point declared twice: its children join the first; the second stays empty.
    const QList<TimelineColumn> twice =
        timelineColumns({kids[1]}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    EXPECT_EQ(labels(twice), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(itemIDs(twice[0]), ids({2}));
    // The repeated point still keeps a column of its own, so columns match the declared points one
    // for one.
    EXPECT_TRUE(twice[2].items.isEmpty());
}

TEST(LayoutTimeline, ColumnsStandLeftToRightUnderTheAxis)
{
    const QList<BoardNode> kids{noteAt(1, 100, 50, 0, 0, R"({"when":"A"})"),
                                noteAt(2, 120, 40, 0, 0, R"({"when":"A"})")};
    TimelinePlacement t = timeline(kids, {0, 0}, 16, {QStringLiteral("A")}, 30);
    EXPECT_EQ(placed(t.rects, 1), Rect(0, 30, 100, 50));
    // Items in a column are stacked with the gap between them: 30 for the axis + 50 for the first
    // note + 16 = 96. The column is as wide as its widest item, 120, and the content ends at 96 +
    // 40 = 136.
    EXPECT_EQ(placed(t.rects, 2), Rect(0, 96, 120, 40));
    EXPECT_EQ(t.contentSize, (Size{120, 136}));
    EXPECT_EQ(t.columns[0].x, 0);
    EXPECT_EQ(t.columns[0].width, 120);

    // An empty declared point is 160 wide and reaches 60 below the axis; a labelled frame
    // sits 28 lower than a note would.
    const QList<BoardNode> framed{frameAt(1, Rect(0, 0, 100, 10), R"({"when":"B"})")};
    t = timeline(framed, {10, 10}, 16, {QStringLiteral("A"), QStringLiteral("B")}, 30);
    EXPECT_EQ(t.columns[0].width, 160);
    // Column B starts after the empty column and a space of 32, at x 202. The frame's top is at 10
    // + 30 + 28 = 68.
    EXPECT_EQ(placed(t.rects, 1), Rect(10 + 160 + 32, 10 + 30 + 28, 100, 10));
    // The labelled frame reaches only 28 + 10 = 38 below the axis, so the 60 of the empty column
    // decides the height.
    EXPECT_EQ(t.contentSize, (Size{160 + 32 + 100, 30 + 60}));

    // With neither points nor children only the height of the axis is left.
    EXPECT_EQ(timeline({}, {0, 0}, 16, {}, 30).contentSize, (Size{0, 30}));
}

TEST(LayoutLanes, GridDeclaresNamesAndSizesBands)
{
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"lanes":"A|B","steps":"S1"})");
    LanesGrid g = lanesGridCore(frame, {}, 120, 30);
    // The frame pads by 20. Lanes begin below the 30-high step strip at 20 + 30 = 50, and an empty
    // lane is 60 high, so B starts at 50 + 60 + 32 = 142. Steps begin right of the 120-wide lane
    // header at 20 + 120 = 140, and an empty step is 140 wide.
    EXPECT_EQ(g.lanes, (QList<LanesGrid::Band>{{"A", 50, 60}, {"B", 142, 60}}));
    EXPECT_EQ(g.steps, (QList<LanesGrid::Band>{{"S1", 140, 140}}));
    EXPECT_EQ(g.contentSize, (Size{260, 30 + 60 + 32 + 60}));
    EXPECT_FALSE(g.vertical);

    // Undeclared lanes follow; the unnamed lane comes last even when its child comes first.
    const QList<BoardNode> kids{noteAt(1, 100, 100), noteAt(2, 300, 100, 0, 0, R"({"lane":"C","step":"S1"})"),
                                noteAt(3, 100, 100, 0, 0, R"({"lane":"A ","step":"S1"})"),
                                noteAt(4, 100, 100, 0, 0, R"({"lane":"A","step":"S1"})"),
                                frameAt(5, Rect(0, 0, 100, 100), R"({"lane":"B","step":"S1"})")};
    g = lanesGridCore(frame, kids, 120, 30);
    EXPECT_EQ(names(g.lanes), (QStringList{"A", "B", "C", ""}));
    EXPECT_EQ(names(g.steps), (QStringList{"S1", ""}));
    // Notes 3 and 4 share the cell A/S1, because the lane name "A " is trimmed. Their stack of 100
    // + 16 + 100 sets the height of the whole lane.
    EXPECT_EQ(g.lanes[0].length, 216); // two 100-high notes and a gap
    EXPECT_EQ(placed(g.rects, 4).minY(), placed(g.rects, 3).minY() + 116);
    EXPECT_EQ(g.lanes[1].length, 128); // a labelled frame keeps its label strip
    EXPECT_EQ(placed(g.rects, 5).minY(), g.lanes[1].start + 28);
    EXPECT_EQ(g.steps[0].length, 300); // widened by the 300-wide child
    EXPECT_EQ(placed(g.rects, 3).minX(), g.steps[0].start);
    // Note 1 has neither lane nor step and lands in the unnamed band of both. The lanes start at
    // 50, 298, 458 and 590, each one the previous start plus its length plus 32, so the note
    // stands at (472, 590).
    EXPECT_EQ(placed(g.rects, 1), Rect(g.steps[1].start, g.lanes[3].start, 100, 100));
    EXPECT_EQ(g.steps[1].start, 140 + 300 + 32);

    // The space between bands follows the gap property: with 0 the second lane starts exactly
    // where the first ends.
    const BoardNode touching = frameAt(100, Rect(0, 0, 10, 10), R"({"lanes":"A|B","gap":0})");
    g = lanesGridCore(touching, {}, 120, 30);
    EXPECT_EQ(g.lanes[1].start, g.lanes[0].start + g.lanes[0].length);

    // A frame that declares nothing and has no children still gets one unnamed lane and one
    // unnamed step, at the least sizes.
    const LanesGrid empty = lanesGridCore(frameAt(100, Rect(0, 0, 10, 10)), {}, 120, 30);
    EXPECT_EQ(empty.lanes, (QList<LanesGrid::Band>{{"", 50, 60}}));
    EXPECT_EQ(empty.steps, (QList<LanesGrid::Band>{{"", 140, 140}}));
}

// A name declared twice names one cell: every band of the name fits the cell, whose cards sit
// in the last band of each name.
TEST(LayoutLanes, NamesDeclaredTwiceShareOneCell)
{
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"lanes":"A|B|A","steps":"S|T|S"})");
    const QList<BoardNode> kids{noteAt(1, 300, 100, 0, 0, R"({"lane":"A","step":"S"})"),
                                noteAt(2, 100, 90, 0, 0, R"({"lane":"A","step":"S"})"),
                                noteAt(3, 100, 200, 0, 0, R"({"lane":"B","step":"T"})")};
    const LanesGrid g = lanesGridCore(frame, kids, 120, 30);
    EXPECT_EQ(names(g.lanes), (QStringList{"A", "B", "A"}));
    // The cell A/S holds notes 1 and 2, so its stack is 100 + 16 + 90 = 206 high and 300 wide.
    // Both lanes called A take that height and both steps called S that width, although only the
    // last pair shows the cards.
    EXPECT_EQ(g.lanes[0].length, 206);
    EXPECT_EQ(g.lanes[2].length, 206);
    EXPECT_EQ(g.lanes[1].length, 200);
    EXPECT_EQ(g.steps[0].length, 300);
    EXPECT_EQ(g.steps[2].length, 300);
    // Note 3 is only 100 wide, so step T keeps the least width of 140.
    EXPECT_EQ(g.steps[1].length, 140);
    // Lanes start at 50, 288 and 520 and steps at 140, 472 and 644. The cards of A/S therefore
    // stand at (644, 520) and (644, 636), and note 3 stands at (472, 288).
    EXPECT_EQ(placed(g.rects, 1), Rect(g.steps[2].start, g.lanes[2].start, 300, 100));
    EXPECT_EQ(placed(g.rects, 2), Rect(g.steps[2].start, g.lanes[2].start + 116, 100, 90));
    EXPECT_EQ(placed(g.rects, 3), Rect(g.steps[1].start, g.lanes[1].start, 100, 200));
}

// Twenty thousand declared lanes and steps with a few cards: the grid keeps only the cells
// that hold cards (a cell for every pair would need some ten gigabytes).
TEST(LayoutLanes, ManyDeclaredBandsWithFewCards)
{
    constexpr int count = 20000;
    QStringList lanes, steps;
    for (int i = 0; i < count; ++i) {
        lanes.append(QStringLiteral("L%1").arg(i));
        steps.append(QStringLiteral("S%1").arg(i));
    }
    const QByteArray props =
        QStringLiteral(R"({"lanes":"%1","steps":"%2"})").arg(lanes.join(u'|'), steps.join(u'|')).toUtf8();
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), props.constData());
    // The two cards sit in opposite corners of the grid, last lane with first step and first lane
    // with last step, so both the first and the last bands are put to the test.
    const QList<BoardNode> kids{noteAt(1, 100, 300, 0, 0, R"({"lane":"L19999","step":"S0"})"),
                                noteAt(2, 400, 50, 0, 0, R"({"lane":"L0","step":"S19999"})")};
    const LanesGrid g = lanesGridCore(frame, kids, 120, 30);
    // The counts are asserted first because the lines below index up to the last band.
    ASSERT_EQ(g.lanes.size(), count);
    ASSERT_EQ(g.steps.size(), count);
    // The card in this lane is 50 high, less than the least height of 60, so the lane does not
    // grow.
    EXPECT_EQ(g.lanes[0].length, 60);
    EXPECT_EQ(g.lanes[1].length, 60);
    EXPECT_EQ(g.lanes[count - 1].length, 300);
    EXPECT_EQ(g.steps[count - 1].length, 400);
    // The 19999 lanes before the last are all 60 high with 32 after each, so it starts at 50 +
    // 19999 * 92 = 1839958.
    EXPECT_EQ(g.lanes[count - 1].start, 50 + (count - 1) * (60 + 32));
    EXPECT_EQ(placed(g.rects, 1), Rect(140, g.lanes[count - 1].start, 100, 300));
    EXPECT_EQ(placed(g.rects, 2), Rect(140 + (count - 1) * (140 + 32), 50, 400, 50));
    EXPECT_EQ(g.contentSize, (Size{120 + (count - 1) * 140 + 400 + 32.0 * (count - 1),
                                   30 + (count - 1) * 60 + 300 + 32.0 * (count - 1)}));
}

// The downward layout must equal this path: swap the axes of the children about the content
// origin, lay them out left to right, and swap the result back. The origin used for both swaps has
// to be the same point.
TEST(LayoutLegacy, DownwardTimelineIsTheTransposedOne)
{
    const char* props = R"({"mode":"timeline","points":"A|B","direction":"down"})";
    const BoardNode frame = frameAt(100, Rect(10, 20, 500, 500), props);
    const QList<BoardNode> kids{noteAt(1, 100, 50, 0, 0, R"({"when":"A"})"), noteAt(2, 80, 40, 0, 0, R"({"when":"B"})"),
                                noteAt(3, 60, 30, 0, 100, R"({"when":"A"})")};
    const TimelinePlacement down = legacyTimeline(frame, kids);
    EXPECT_TRUE(down.vertical);

    // The frame's origin (10, 20) plus the padding of 20 on both axes.
    const Point o{30, 40};
    // The axis strip is 100 here instead of the 30 used left to right, because after the swap it
    // becomes a column at the left.
    const TimelinePlacement across = timeline(transposed(kids, o), o, 16, {"A", "B"}, 100);
    ASSERT_EQ(down.columns.size(), across.columns.size());
    for (qsizetype i = 0; i < across.columns.size(); ++i)
        EXPECT_EQ(down.columns[i].x, o.y + (across.columns[i].x - o.x));
    for (int id : {1, 2, 3})
        EXPECT_EQ(placed(down.rects, id), transpose(placed(across.rects, id), o));
    EXPECT_EQ(down.contentSize, (Size{across.contentSize.height, across.contentSize.width}));
    // Time points run down the frame: B lies below A.
    EXPECT_GT(placed(down.rects, 2).minY(), placed(down.rects, 1).maxY());

    // The direction is matched with its case, so "Down" counts as left to right, just like
    // "right", and uses the 30-high axis.
    for (const char* other : {R"({"mode":"timeline","points":"A|B","direction":"Down"})",
                              R"({"mode":"timeline","points":"A|B","direction":"right"})"}) {
        const TimelinePlacement right = legacyTimeline(frameAt(100, Rect(10, 20, 500, 500), other), kids);
        EXPECT_FALSE(right.vertical);
        EXPECT_EQ(right.rects, timeline(kids, o, 16, {"A", "B"}, 30).rects);
    }
}

TEST(LayoutLegacy, DownwardLanesAreTheTransposedGrid)
{
    const char* props = R"({"mode":"swimlane","lanes":"L1|L2","steps":"S1|S2","direction":"down"})";
    const BoardNode frame = frameAt(100, Rect(10, 20, 400, 300), props);
    const QList<BoardNode> kids{noteAt(1, 100, 50, 0, 0, R"({"lane":"L2","step":"S1"})"),
                                noteAt(2, 80, 40, 0, 0, R"({"lane":"L1","step":"S2"})")};
    const LanesGrid down = legacyLanesGrid(frame, kids);
    EXPECT_TRUE(down.vertical);

    // The swap is about the frame's own origin, not the padded one, because the grid function
    // takes the whole frame and adds the padding itself.
    const Point p{10, 20};
    BoardNode turned = frame;
    turned.frame = transpose(frame.frame, p);
    // Header width and strip height change places, 30 and 120 instead of 120 and 30, so that they
    // come out right once the grid is turned.
    const LanesGrid across = lanesGridCore(turned, transposed(kids, p), 30, 120);
    ASSERT_EQ(down.lanes.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        // Lane starts turn from down to across and step starts the other way. For the first lane
        // the untwisted grid gives 20 + 20 + 120 = 160, which becomes 10 + (160 - 20) = 150.
        EXPECT_EQ(down.lanes[i].start, p.x + (across.lanes[i].start - p.y));
        EXPECT_EQ(down.steps[i].start, p.y + (across.steps[i].start - p.x));
    }
    for (int id : {1, 2})
        EXPECT_EQ(placed(down.rects, id), transpose(placed(across.rects, id), p));
    // Lanes stand side by side under a 30-high strip; steps are stacked below a 120-wide header.
    EXPECT_EQ(down.lanes[0].start, 10 + 20 + 120);
    EXPECT_EQ(down.steps[0].start, 20 + 20 + 30);
    // Note 2 is in the first lane but the second step, so standing lower shows that the steps, not
    // the lanes, run down the frame.
    EXPECT_GT(placed(down.rects, 2).minY(), placed(down.rects, 1).minY());

    // With no direction the grid is the plain one with its usual header of 120 and strip of 30.
    // The steps are not declared here and come from the children.
    const BoardNode right = frameAt(100, Rect(10, 20, 400, 300), R"({"mode":"swimlane","lanes":"L1|L2"})");
    EXPECT_EQ(legacyLanesGrid(right, kids), lanesGridCore(right, kids, 120, 30));
}

} // namespace layout_bands_tests
