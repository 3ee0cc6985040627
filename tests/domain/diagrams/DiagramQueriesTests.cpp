// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagramTestSupport.h"

#include "domain/diagrams/DiagramQueries.h"
#include "domain/layout/BoardBand.h"

#include <cmath>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace diagram_queries_tests {

using namespace wexly;
using namespace wexly::diagram_test;

namespace {

// Checks the questions asked of a board about its diagrams: which mode an item has, which way it
// grows, where cells and headers lie, and where a new item may go. Each test builds a small board
// in memory and compares the answers with values worked out by hand. Nodes are numbered and id()
// turns a number into an id, so edges and expected results name nodes by the same numbers. This
// builder makes two lanes of 150 and three steps of 200, and merges extra last, so that a test can
// replace a default such as the lane list.
BoardNode swimlane(unsigned n, Rect rect = {0, 0, 900, 400}, JSONObject extra = {})
{
    BoardNode f = node(n, NodeKind::frame, {}, rect,
                       {{QStringLiteral("mode"), QStringLiteral("swimlane")},
                        {QStringLiteral("layout"), QStringLiteral("lanes")},
                        {QStringLiteral("lanes"), QStringLiteral("A|B")},
                        {QStringLiteral("steps"), QStringLiteral("1|2|3")},
                        {QStringLiteral("stepSizes"), JSONArray{200, 200, 200}},
                        {QStringLiteral("laneSizes"), JSONArray{150, 150}}});
    return withProps(f, extra);
}

// The timeline counterpart has one axis, so it sets points and stepSizes but no lanes. Columns run
// across unless extra sets direction to "down".
BoardNode timeline(unsigned n, Rect rect, JSONObject extra = {})
{
    BoardNode f = node(n, NodeKind::frame, {}, rect,
                       {{QStringLiteral("mode"), QStringLiteral("timeline")},
                        {QStringLiteral("layout"), QStringLiteral("timeline")},
                        {QStringLiteral("points"), QStringLiteral("時点 1|時点 2|時点 3")},
                        {QStringLiteral("stepSizes"), JSONArray{200, 200, 200}}});
    return withProps(f, extra);
}

} // namespace

// One board holds every way an item can gain or miss a mode, and the table asks three questions of
// each. In these rows modeHandlesKeys is true exactly when the item has a mode and isInDiagram is
// true; either one alone is not enough, as nodes 4 and 7 show.
TEST(DiagramQueries, membershipFollowsFrameKindPropsAndEdges)
{
    // The mode and layout props disagree on purpose, so that node 11 shows which of them is read.
    BoardNode graphMode = withProps(frame(30), {{QStringLiteral("mode"), QStringLiteral("swimlane")},
                                                {QStringLiteral("layout"), QStringLiteral("graph")}});
    BoardNode lanesText = withProps(frame(31), {{QStringLiteral("mode"), QStringLiteral("lanes")},
                                                {QStringLiteral("layout"), QStringLiteral("lanes")}});
    BoardNode presetFrame = withProps(swimlane(32), {{QStringLiteral("preset"), QStringLiteral("card")}});
    // Node 4 sits in frame 3, which sits in swimlane 1. Frame 3 has no mode of its own, and the
    // swimlane further up must not reach node 4.
    Board b = board({swimlane(1), node(2, NodeKind::note, 1), frame(3, 1), node(4, NodeKind::shape, 3),
                     node(5, NodeKind::text), node(6, NodeKind::text), withProps(node(7, NodeKind::shape), {{QStringLiteral("role"), QStringLiteral("title")}}),
                     node(8, NodeKind::shape), node(9, NodeKind::note), node(10, NodeKind::shape), graphMode,
                     node(11, NodeKind::note, 30), lanesText, node(12, NodeKind::note, 31), presetFrame,
                     node(13, NodeKind::note, 32), node(14, NodeKind::image)},
                    {edge(50, 5, 9, EdgeKind::dependency), edge(51, 6, 9, EdgeKind::hierarchy), edge(52, 7, 10, EdgeKind::flow),
                     edge(53, 14, 10, EdgeKind::flow)});
    struct Case {
        unsigned node;
        std::optional<BoardMode> mode;
        bool inDiagram;
        bool keys;
    };
    // Node 9 is a note at the end of both a dependency and a hierarchy edge. Node 5, at the other
    // end of the dependency, gets no mode, so it is the hierarchy edge that makes node 9 part of a
    // tree.
    const QList<Case> cases{
        {2, BoardMode::swimlane, true, true},   // an item of a band frame
        {4, BoardMode::flowchart, false, false}, // nested deeper: a loose shape
        {5, std::nullopt, false, false},         // only a dependency edge
        {6, BoardMode::tree, true, true},        // a hierarchy edge
        {9, BoardMode::tree, true, true},        // hierarchy wins over kind
        {7, std::nullopt, true, false},          // a preset part, even with flow edges
        {8, BoardMode::flowchart, false, false}, // a lone shape: handles, not keys
        {10, BoardMode::flowchart, true, true},
        {11, BoardMode::swimlane, true, true},   // mode prop wins over layout
        {12, std::nullopt, false, false},        // "lanes" names no mode
        {13, std::nullopt, false, false},        // a preset frame has no mode
        {14, std::nullopt, true, false},         // an image is no diagram item
        {99, std::nullopt, false, false},        // missing
    };
    for (const auto& c : cases) {
        // Names the node in a failure message, since the three checks share their lines across all
        // rows.
        SCOPED_TRACE(c.node);
        EXPECT_EQ(diagramMode(b, id(c.node)), c.mode);
        EXPECT_EQ(isInDiagram(b, id(c.node)), c.inDiagram);
        EXPECT_EQ(modeHandlesKeys(b, id(c.node)), c.keys);
    }
    EXPECT_EQ(modeFrame(b, id(2))->id, id(1));
    // The lookup stops at the direct parent: frame 3 has no mode, so the answer is null and not
    // swimlane 1.
    EXPECT_EQ(modeFrame(b, id(4)), nullptr);
}

// This form of laneCell reads the cell stored in the item's props, without looking at where the
// item lies.
TEST(DiagramQueries, laneCellReadsStringPropsOnlyAndBandsAreTrimmed)
{
    // Split at the bars, the text gives a padded name, an empty part, a plain name and a blank
    // end. Two trimmed names must remain.
    BoardNode f = swimlane(1, {0, 0, 900, 400}, {{QStringLiteral("lanes"), QStringLiteral(" 営業 ||開発 |")}});
    Board b = board({f, withProps(node(2, NodeKind::note, 1), {{QStringLiteral("lane"), 3}, {QStringLiteral("step"), QStringLiteral("2")}}),
                     withProps(timeline(3, {0, 500, 600, 300}), {}), node(4, NodeKind::note, 3)});
    // The lane prop is the number 3, not a string, so it counts as empty while the step is still
    // read. Half a cell is returned rather than none. Qt treats a null and an empty QString as
    // equal, so the check accepts either.
    EXPECT_EQ(laneCell(b, id(2)), (LaneCell{QString(), QStringLiteral("2")}));
    EXPECT_EQ(laneCell(b, id(4)), std::nullopt); // a timeline item has no cell
    EXPECT_EQ(b.nodes[0].names(u"lanes"), (QStringList{QStringLiteral("営業"), QStringLiteral("開発")}));
}

// Direction comes from the frame for an item inside one, and otherwise from where linked shapes
// lie. Each small group of shapes below is one rule at its boundary, placed far enough from the
// others to be read alone.
TEST(DiagramQueries, directionOfItems)
{
    const Rect a{0, 0, 50, 50};
    // An unknown direction value falls back to right. Node 2 is asked about as a tree, whose
    // default for a lone item is down, so the answer right shows that the frame decides.
    BoardNode odd = swimlane(1, {0, 0, 900, 400}, {{QStringLiteral("direction"), QStringLiteral("sideways")}});
    // The tree children 21 and 22 start at x 200.4 and 199.6. Both round to 200, so they count as
    // one column and the tree grows right. Without rounding they would look like two columns. Root
    // 30 ends at y 2050 and its child starts at 2040, above that edge, which gives right; root 32
    // ends at 3050 and its child starts exactly there, which gives down.
    Board b = board({odd, node(2, NodeKind::note, 1),
                     // predecessor left at the same height, and exactly above
                     shape(10, a), shape(11, {100, 0, 50, 50}), shape(12, {300, 0, 50, 50}), shape(13, {300, 100, 50, 50}),
                     // centres 100 apart both ways: a tie
                     shape(14, {600, 0, 50, 50}), shape(15, {700, 100, 50, 50}), shape(16, {900, 900, 50, 50}),
                     // tree: two children in one column after rounding
                     shape(20, {0, 1000, 100, 50}), shape(21, {200.4, 1000, 100, 50}), shape(22, {199.6, 1100, 100, 50}),
                     // single child right of the root, above and below its bottom edge
                     shape(30, {0, 2000, 100, 50}), shape(31, {99, 2040, 100, 50}), shape(32, {0, 3000, 100, 50}),
                     shape(33, {99, 3050, 100, 50}),
                     // hierarchy cycle
                     shape(40, {0, 4000, 50, 50}), shape(41, {0, 4100, 50, 50})},
                    {edge(50, 10, 11, EdgeKind::flow), edge(51, 12, 13, EdgeKind::flow), edge(52, 14, 15, EdgeKind::flow),
                     edge(53, 20, 21, EdgeKind::hierarchy), edge(54, 20, 22, EdgeKind::hierarchy),
                     edge(55, 30, 31, EdgeKind::hierarchy), edge(56, 32, 33, EdgeKind::hierarchy),
                     edge(57, 40, 41, EdgeKind::hierarchy), edge(58, 41, 40, EdgeKind::hierarchy)});
    struct Case {
        unsigned node;
        BoardMode mode;
        ModeDirection expected;
    };
    // Node 16 has no edges and shows the defaults: right for a flowchart, down for a tree. Node 99
    // does not exist and still gets the default of the mode asked for. Node 40 lies on a hierarchy
    // loop, so its row also proves that the search ends.
    const QList<Case> cases{
        {2, BoardMode::tree, ModeDirection::right}, {11, BoardMode::flowchart, ModeDirection::right},
        {13, BoardMode::flowchart, ModeDirection::down}, {15, BoardMode::flowchart, ModeDirection::right},
        {14, BoardMode::flowchart, ModeDirection::right}, {16, BoardMode::flowchart, ModeDirection::right},
        {16, BoardMode::tree, ModeDirection::down}, {22, BoardMode::tree, ModeDirection::right},
        {31, BoardMode::tree, ModeDirection::right}, {33, BoardMode::tree, ModeDirection::down},
        {40, BoardMode::tree, ModeDirection::down}, {99, BoardMode::tree, ModeDirection::down},
        {99, BoardMode::timeline, ModeDirection::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(diagramDirection(b, id(c.node), c.mode), c.expected);
    }
}

// Cells come lane by lane, so with three steps the index is lane * 3 + step. Cell 4 is B2: it
// shares its x extent with cell 1 and its y extent with cell 3.
TEST(DiagramQueries, cellRectsAreLaneMajorAndNearestCellPrefersTheEarlierBand)
{
    Board b = board({swimlane(1)});
    const auto cells = laneCellRects(b, b.nodes[0]);
    // Stops the test here on a wrong count, because the lines below index up to cell 5.
    ASSERT_EQ(cells.size(), 6);
    const QStringList order{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                            QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")};
    for (qsizetype i = 0; i < 6; ++i) {
        EXPECT_EQ(cells[i].cell.lane + cells[i].cell.step, order[i]);
        EXPECT_EQ(cells[i].rect.minX(), cells[i % 3].rect.minX()); // a step's x extent
        EXPECT_EQ(cells[i].rect.minY(), cells[(i / 3) * 3].rect.minY()); // a lane's y extent
    }
    // Neighbouring steps may touch or overlap by less than one unit, while lanes must not overlap
    // at all.
    EXPECT_LT(cells[0].rect.maxX(), cells[1].rect.minX() + 1);
    EXPECT_LE(cells[0].rect.maxY(), cells[3].rect.minY());

    // Both lanes are 150 high, so the point halfway between their centres is equally far from
    // each. The tie must go to A, the earlier lane.
    const double between = (cells[0].rect.midY() + cells[3].rect.midY()) / 2;
    EXPECT_EQ(laneCell(b, b.nodes[0], {cells[1].rect.midX(), between}, {}), (LaneCell{QStringLiteral("A"), QStringLiteral("2")}));
    // A point far outside the grid still gets a cell, the nearest corner: B3 past the end and A1
    // before the start.
    EXPECT_EQ(laneCell(b, b.nodes[0], {5000, 5000}, {}), (LaneCell{QStringLiteral("B"), QStringLiteral("3")}));
    EXPECT_EQ(laneCell(b, b.nodes[0], {-5000, -5000}, {}), (LaneCell{QStringLiteral("A"), QStringLiteral("1")}));
    // Comparisons with NaN are false, so a nearest-cell search could not rank such a point. It has
    // to give no cell instead of an arbitrary one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(laneCell(b, b.nodes[0], {nan, 0}, {}), std::nullopt);

    Board t = board({timeline(1, {0, 0, 600, 300})});
    EXPECT_EQ(laneCell(t, t.nodes[0], {10, 10}, {}), std::nullopt);
}

// Header hits are tested one unit to each side of a limit, so a change to a header's size or to an
// inclusive comparison shows up here.
TEST(DiagramQueries, timelineColumnsAndHeaders)
{
    Board b = board({timeline(1, {0, 0, 800, 300})});
    const auto columns = timelineColumns(b, b.nodes[0]);
    ASSERT_EQ(columns.size(), 3);
    const Rect inner = innerRect(b.nodes[0]);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(columns[i].label, QStringLiteral("時点 %1").arg(i + 1));
        EXPECT_EQ(columns[i].rect.minY(), inner.minY());
        EXPECT_EQ(columns[i].rect.height(), inner.height());
    }
    // The header strip of a horizontal timeline includes its edge: 30 below the inner top is a
    // hit, 31 is not.
    EXPECT_EQ(headerHit(b, b.nodes[0], {columns[1].rect.midX(), inner.minY() + 30})->name, QStringLiteral("時点 2"));
    EXPECT_EQ(headerHit(b, b.nodes[0], {columns[1].rect.midX(), inner.minY() + 31}), std::nullopt);

    Board v = board({timeline(1, {0, 0, 300, 800}, {{QStringLiteral("direction"), QStringLiteral("down")}})});
    const auto rows = timelineColumns(v, v.nodes[0]);
    ASSERT_EQ(rows.size(), 3);
    const Rect vin = innerRect(v.nodes[0]);
    // With direction "down" the headers stand at the left of each row. The point is 90 in from the
    // left, yet the returned rect is 86 wide, so the area that reacts is larger than the rect
    // reported for the label.
    const auto hit = headerHit(v, v.nodes[0], {vin.minX() + 90, rows[1].rect.midY()});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, (HeaderHit{id(1), QStringLiteral("when"), QStringLiteral("時点 2"), Rect(vin.minX(), rows[1].rect.minY(), 86, 22)}));

    Board s = board({swimlane(1)});
    const BoardNode& f = s.nodes[0];
    // The expected rects are taken from the layout engine and not written as numbers, so the test
    // checks that hit testing and layout agree on the same bands.
    const auto grid = LayoutEngine::lanesGrid(f, {});
    const auto headers = LayoutEngine::bandHeaders(f);
    const Rect sin = innerRect(f);
    const auto& step2 = grid.steps[1];
    EXPECT_EQ(headerHit(s, f, {step2.start + 5, sin.minY() + 10}),
              (HeaderHit{id(1), QStringLiteral("steps"), QStringLiteral("2"), Rect(step2.start, sin.minY(), step2.length, headers.step)}));
    const auto& laneB = grid.lanes[1];
    // The lane header's hit area ends between 17 and 15 short of the header width, so the last
    // part of the strip does not react.
    EXPECT_EQ(headerHit(s, f, {sin.minX() + headers.lane - 17, laneB.start + 5})->key, QStringLiteral("lanes"));
    EXPECT_EQ(headerHit(s, f, {sin.minX() + headers.lane - 15, laneB.start + 5}), std::nullopt);
}

// A caption is offered for an empty frame in some modes, and an item or a list of points takes it
// away.
TEST(DiagramQueries, firstItemCaptions)
{
    // Each call builds a new board, so the node passed in belongs to a different but equal board.
    // The temporaries live until the end of the statement that uses them.
    auto framed = [](const char* m) { return board({withProps(frame(1), {{QStringLiteral("mode"), QString::fromLatin1(m)}})}); };
    EXPECT_EQ(firstItemLabel(framed("flowchart"), framed("flowchart").nodes[0]), QStringLiteral("最初の処理"));
    EXPECT_EQ(firstItemLabel(framed("tree"), framed("tree").nodes[0]), QStringLiteral("根"));
    EXPECT_EQ(firstItemLabel(framed("timeline"), framed("timeline").nodes[0]), QStringLiteral("最初の出来事"));
    // This timeline lists its points, unlike the framed one above, and so gets no caption even
    // though it holds no items.
    Board listed = board({timeline(1, {0, 0, 600, 300})});
    EXPECT_EQ(firstItemLabel(listed, listed.nodes[0]), std::nullopt);
    EXPECT_EQ(firstItemLabel(framed("swimlane"), framed("swimlane").nodes[0]), std::nullopt);
    EXPECT_EQ(firstItemLabel(framed("er"), framed("er").nodes[0]), std::nullopt);
    Board full = framed("flowchart");
    full.nodes.append(node(3, NodeKind::shape, 1));
    EXPECT_EQ(firstItemLabel(full, full.nodes[0]), std::nullopt);
}

// The expected lists fix the order of the handles as well as their sides and captions.
TEST(DiagramQueries, quickAddHandles)
{
    // The decision already has one flow going out, to shape 4, so the caption for the next one
    // names the "no" branch. Shape 1 gets the same two sides with the plain caption.
    BoardNode decision = shape(3, {400, 0, 100, 100}, "diamond");
    Board b = board({shape(1, {0, 0, 120, 72}), withProps(shape(2, {0, 200, 120, 72}), {{QStringLiteral("role"), QStringLiteral("x")}}),
                     decision, shape(4, {600, 0, 120, 72}), shape(5, {0, 400, 120, 72}), shape(6, {0, 520, 120, 72}),
                     swimlane(7, {0, 800, 500, 900}, {{QStringLiteral("direction"), QStringLiteral("down")}}),
                     node(8, NodeKind::note, 7)},
                    {edge(50, 3, 4, EdgeKind::flow), edge(51, 5, 6, EdgeKind::hierarchy)});
    using H = QuickAddHandle;
    const QString flow = QStringLiteral("次の処理を足す · 引いてつなぐ");
    EXPECT_EQ(quickAddSides(b, id(1)), (QList<H>{{EdgeSide::right, flow}, {EdgeSide::bottom, flow}}));
    // A shape with a role prop is a preset part and offers no handles, whatever the role's value.
    EXPECT_TRUE(quickAddSides(b, id(2)).isEmpty());
    const QString no = QStringLiteral("「いいえ」の線で次を足す");
    EXPECT_EQ(quickAddSides(b, id(3)), (QList<H>{{EdgeSide::right, no}, {EdgeSide::bottom, no}}));
    EXPECT_EQ(quickAddSides(b, id(5)), (QList<H>{{EdgeSide::bottom, QStringLiteral("子を足す")}}));
    // Node 6 has a parent and so may also get a sibling. It lies below node 5, so the tree grows
    // down: children go to the bottom and siblings to the right.
    EXPECT_EQ(quickAddSides(b, id(6)),
              (QList<H>{{EdgeSide::bottom, QStringLiteral("子を足す")}, {EdgeSide::right, QStringLiteral("兄弟を足す")}}));
    // The swimlane runs down, so the next step is at the bottom and another item for the same cell
    // is at the side.
    EXPECT_EQ(quickAddSides(b, id(8)), (QList<H>{{EdgeSide::bottom, QStringLiteral("次の工程に足してつなぐ")},
                                                 {EdgeSide::right, QStringLiteral("同じ升に足す")}}));
}

TEST(DiagramQueries, placementHelpers)
{
    Board empty = board({node(1, NodeKind::shape, {}, {0, 0, 100, 50})});
    // The new rect starts at 0 + 100 + 48 = 148 and keeps the top of its neighbour.
    EXPECT_EQ(adjacentRect(empty, empty.nodes[0], EdgeSide::right, {100, 50}, 48), Rect(148, 0, 100, 50));
    Board blocked = board({node(1, NodeKind::shape, {}, {0, 0, 100, 50}), node(2, NodeKind::shape, {}, {150, 0, 100, 50})});
    // The free spot at x 148 would overlap node 2, which covers 150 to 250. The rect keeps its x
    // and moves down to y 74, which is 24 below node 2's bottom edge at 50.
    EXPECT_EQ(adjacentRect(blocked, blocked.nodes[0], EdgeSide::right, {100, 50}, 48), Rect(148, 74, 100, 50));
    // Parents that loop are not followed for ever.
    Board looping = board({node(1, NodeKind::frame, 2, {0, 0, 400, 400}), node(2, NodeKind::frame, 1, {0, 0, 400, 400}),
                           node(3, NodeKind::shape, 1, {10, 10, 50, 50})});
    EXPECT_TRUE(adjacentRect(looping, looping.nodes[2], EdgeSide::bottom, {50, 50}, 24).isFinite());

    // Frame 1 also contains the rect but is larger, so the smaller frames win. Frame 2 qualifies
    // although it is nested in frame 1.
    Board nested = board({frame(1, {}, {0, 0, 1000, 1000}), frame(2, 1, {100, 100, 500, 500}), frame(3, {}, {100, 100, 500, 500})});
    EXPECT_EQ(containingFreeFrame(nested, {200, 200, 10, 10}, {}), id(2)); // equal areas: the first
    // The last argument leaves frames out of the search, so the equal frame 3 is next.
    EXPECT_EQ(containingFreeFrame(nested, {200, 200, 10, 10}, {id(2)}), id(3));
    EXPECT_EQ(containingFreeFrame(nested, {2000, 200, 10, 10}, {}), std::nullopt);
}

} // namespace diagram_queries_tests
