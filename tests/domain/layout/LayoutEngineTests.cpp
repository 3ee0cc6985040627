// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Uuid.h"
#include "domain/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layout_engine_tests {

using namespace wexly;
using namespace wexly::test;
using LayoutEngine::arrange;

namespace {

// Ids run from 1, so a test can look a child up by its number. The children start near (1000,
// 1000), far from every place the tests expect, so a child that arrange left where it was would
// fail the check.
QList<BoardNode> notes(int count, double w, double h)
{
    QList<BoardNode> out;
    for (int i = 0; i < count; ++i)
        out.append(noteAt(i + 1, w, h, 1000 + i, 1000));
    return out;
}

} // namespace

TEST(LayoutLink, IsUnorderedAndKeepsTheLowerCanonicalStringFirst)
{
    // QUuid's own ordering looks at the variant first; the stored strings do not.
    const QUuid low = *uuidFromString(u"00000001-0000-0000-C000-000000000000");
    // The first group alone decides the text order, 00000001 before 00000002. The fourth groups,
    // C000 and 0000, give the two ids different variants, so a comparison that starts with the
    // variant would order them the other way round.
    const QUuid high = *uuidFromString(u"00000002-0000-0000-0000-000000000000");
    const LayoutEngine::Link one(high, low), other(low, high);
    EXPECT_EQ(one, other);
    EXPECT_EQ(one.a, low);
    EXPECT_EQ(one.b, high);
    // Links that compare equal must also hash alike, or a lookup in a hashed set would depend on
    // the order in which the two ends were given.
    EXPECT_EQ(qHash(one), qHash(other));
    EXPECT_EQ(LayoutEngine::Link(low, low).a, LayoutEngine::Link(low, low).b);
}

TEST(LayoutArrange, FreeAndBandFramesPlaceNothing)
{
    // An explicit free layout, no layout at all, the band layouts and an unknown name must all end
    // the same way: the frame keeps its rectangle and the result lists no children, although three
    // were passed in.
    for (const char* props : {R"({"layout":"free"})", R"({})", R"({"mode":"timeline"})", R"({"layout":"lanes"})",
                              R"({"layout":"nonsense"})"}) {
        SCOPED_TRACE(props);
        const BoardNode frame = frameAt(100, Rect(10, 10, 300, 200), props);
        const LayoutEngine::Result r = arrange(frame, notes(3, 50, 50), {}, {}, false);
        EXPECT_EQ(r.frame, frame.frame);
        EXPECT_TRUE(r.children.isEmpty());
    }
}

TEST(LayoutArrange, GridCutsRowsBySquareRoot)
{
    // The column count is the square root of the child count, rounded up: 5 children take 3
    // columns and 2 rows, 10 take 4 columns and 3 rows. For 5, the width is 20 + 3 * 100 + 2 * 16
    // + 20 = 372, and the fifth child opens at column two, row two: (20 + 116, 20 + 66). A single
    // child needs only 140 across, but the fitted width does not go below 160.
    struct Case {
        int count;
        int probe;     // a child whose place is checked
        Point at;      // where it goes
        Size frame;    // the fitted frame
    };
    // 100 x 50 cells, gap 16, padding 20.
    for (const Case& c : {Case{5, 5, {136, 86}, {372, 156}}, Case{10, 10, {136, 152}, {488, 222}},
                          Case{1, 1, {20, 20}, {160, 90}}}) {
        SCOPED_TRACE(c.count);
        const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"grid"})");
        const LayoutEngine::Result r = arrange(frame, notes(c.count, 100, 50), {}, {}, false);
        EXPECT_EQ(r.children.size(), c.count);
        EXPECT_EQ(placed(r.children, c.probe), Rect(c.at, {100, 50}));
        EXPECT_EQ(r.frame, Rect({0, 0}, c.frame));
    }
    // A grid without children keeps its rectangle, whereas an empty column or row is refitted.
    const BoardNode empty = frameAt(100, Rect(5, 5, 300, 300), R"({"layout":"grid"})");
    EXPECT_EQ(arrange(empty, {}, {}, {}, false).frame, empty.frame);
}

TEST(LayoutArrange, GridLinksWidenColumnsAndRows)
{
    // Four children in two rows; 1-2 share a row, 2-4 sit in neighbouring rows.
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"grid"})");
    const LayoutEngine::Result r = arrange(frame, notes(4, 100, 50), {}, links({{1, 2}, {2, 4}}), false);
    // A link adds 48 to the plain gap of 16, which makes 64 between the columns.
    EXPECT_EQ(placed(r.children, 2), Rect(20 + 100 + 64, 20, 100, 50));
    // Child 3 has no link of its own; the link 2-4 moves the whole second row down.
    EXPECT_EQ(placed(r.children, 3), Rect(20, 20 + 50 + 16 + 48, 100, 50));
}

TEST(LayoutArrange, GridStretchesCentresAndFillsFixedWidth)
{
    // Three children make two columns and two rows, so the question stands alone in the second
    // row. The first note sets the first row's cell to 100 x 50.
    QList<BoardNode> kids{noteAt(1, 100, 50), noteAt(2, 60, 30), node(3, NodeKind::question, Rect(0, 0, 60, 30))};
    const BoardNode stretch = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"grid","align":"stretch"})");
    LayoutEngine::Result r = arrange(stretch, kids, {}, {}, false);
    EXPECT_EQ(placed(r.children, 2), Rect(136, 20, 100, 50));
    EXPECT_EQ(placed(r.children, 3), Rect(20, 86, 60, 30)); // questions never stretch

    const BoardNode centre = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"grid","align":"center"})");
    r = arrange(centre, kids, {}, {}, false);
    // The 60 x 30 note is centred in its 100 x 50 cell, with 20 spare on each side and 10 above
    // and below.
    EXPECT_EQ(placed(r.children, 2), Rect(136 + 20, 20 + 10, 60, 30));

    // A fixed 600-wide frame: two columns share 560 less one gap.
    const BoardNode fixed = frameAt(100, Rect(0, 0, 600, 10), R"({"layout":"grid","sizing":"fixed"})");
    r = arrange(fixed, kids, {}, {}, false);
    // Each column is (560 - 16) / 2 = 272 wide, although the widest child is only 100.
    EXPECT_EQ(placed(r.children, 2).minX(), 20 + 272 + 16);
    EXPECT_EQ(r.frame.width(), 600);
}

TEST(LayoutArrange, ColumnStacksWithLabelAndLinkSpace)
{
    const QList<BoardNode> kids{noteAt(1, 100, 50), frameAt(2, Rect(0, 100, 100, 50)), noteAt(3, 100, 50, 0, 200)};
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"column"})");

    LayoutEngine::Result r = arrange(frame, kids, {}, links({{2, 3}}), false);
    EXPECT_EQ(placed(r.children, 1), Rect(20, 20, 100, 50));
    // The first child ends at 70. A frame below it needs the gap of 16 and 28 more for its label
    // strip, so it runs from 114 to 164; the linked third child then follows after 16 + 48.
    EXPECT_EQ(placed(r.children, 2), Rect(20, 70 + 16 + 28, 100, 50));
    EXPECT_EQ(placed(r.children, 3), Rect(20, 164 + 16 + 48, 100, 50));
    EXPECT_EQ(r.frame, Rect(0, 0, 160, 278 + 20));

    // Linked children that are not neighbours get no link space.
    r = arrange(frame, kids, {}, links({{1, 3}}), false);
    EXPECT_EQ(placed(r.children, 3).minY(), 164 + 16);

    // A labelled first child keeps its label strip; a top margin counts from the second on.
    QList<BoardNode> labelledFirst{frameAt(2, Rect(0, 0, 100, 50)), noteAt(1, 100, 50, 0, 0, R"({"marginTop":10})")};
    r = arrange(frame, labelledFirst, {}, {}, false);
    // The frame leads although its id is the higher one, so ids do not set the order. Its top is
    // the padding of 20 plus the label strip of 28, and it ends at 98.
    EXPECT_EQ(placed(r.children, 2).minY(), 48);
    EXPECT_EQ(placed(r.children, 1).minY(), 98 + 16 + 10);
}

TEST(LayoutArrange, EmptyColumnAndRowTakeTheLeastFittedSize)
{
    for (const char* props : {R"({"layout":"column"})", R"({"layout":"row"})"}) {
        const LayoutEngine::Result r = arrange(frameAt(100, Rect(7, 9, 500, 500), props), {}, {}, {}, false);
        // The origin stays and the old 500 x 500 is dropped for the floor of 160 x 80.
        EXPECT_EQ(r.frame, Rect(7, 9, 160, 80)) << props;
    }
    const BoardNode hugging = frameAt(100, Rect(0, 0, 500, 500), R"({"layout":"column","sizing":"hug"})");
    // A hugging frame has no such floor, so only the padding of 20 on each side is left.
    EXPECT_EQ(arrange(hugging, {}, {}, {}, false).frame, Rect(0, 0, 40, 40));
}

TEST(LayoutArrange, HuggingColumnTakesNaturalWidthWithinBounds)
{
    // The natural width is the widest child, 100, plus 40 of padding. A minimum of 300 raises the
    // frame and leaves 260 for the filling note. When the minimum exceeds the maximum, the minimum
    // wins. A maximum written as a string still counts, and it squeezes the filling note to 60,
    // below its own width.
    struct Case {
        const char* props;
        double contentWidth;
        double frameWidth;
    };
    for (const Case& c : {Case{R"({"layout":"column","sizing":"hug","minWidth":300})", 260, 300},
                          Case{R"({"layout":"column","sizing":"hug","minWidth":300,"maxWidth":200})", 260, 300},
                          Case{R"({"layout":"column","sizing":"hug","maxWidth":"100"})", 60, 100},
                          Case{R"({"layout":"column","sizing":"hug","align":"stretch"})", 100, 140}}) {
        SCOPED_TRACE(c.props);
        const BoardNode frame = frameAt(100, Rect(0, 0, 500, 500), c.props);
        const LayoutEngine::Result r =
            arrange(frame, {noteAt(1, 100, 50, 0, 0, R"({"sizing":"fill"})"), noteAt(2, 80, 50)}, {}, {}, false);
        EXPECT_EQ(placed(r.children, 1).width(), c.contentWidth);
        EXPECT_EQ(r.frame.width(), c.frameWidth);
        EXPECT_EQ(r.frame.height(), 40 + 116); // no height floor for a hugging frame
    }
}

TEST(LayoutArrange, RowAddsLabelSpaceOnceAndLinkSpaceBetweenNeighbours)
{
    const QList<BoardNode> kids{noteAt(1, 100, 50), frameAt(2, Rect(0, 0, 100, 40)), noteAt(3, 100, 50)};
    const BoardNode frame = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"row"})");
    LayoutEngine::Result r = arrange(frame, kids, {}, links({{1, 2}}), false);
    // One frame among the children lowers the whole row by its label strip, 20 + 28 = 48, so the
    // notes move down too and the tops stay level.
    EXPECT_EQ(placed(r.children, 1), Rect(20, 48, 100, 50));
    // The link 1-2 widens this gap to 16 + 48, so the frame starts at 120 + 64 = 184. Children 2
    // and 3 are not linked and keep the plain 16: 284 + 16 = 300.
    EXPECT_EQ(placed(r.children, 2), Rect(184, 48, 100, 40));
    EXPECT_EQ(placed(r.children, 3), Rect(300, 48, 100, 50));
    EXPECT_EQ(r.frame, Rect(0, 0, 420, 118));

    const BoardNode centred = frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"row","align":"center"})");
    r = arrange(centred, kids, {}, {}, false);
    EXPECT_EQ(placed(r.children, 2).minY(), 48 + 5);
}

TEST(LayoutArrange, RowFillersShareTheFixedWidth)
{
    // The filler gets what the padding, the note and the gap leave: 600 - 40 - 100 - 16 = 444. At
    // 200 only 44 would be left, so the least filler width of 80 applies.
    struct Case {
        double width;
        double filler;
    };
    for (const Case& c : {Case{600, 444}, Case{200, 80}}) {
        SCOPED_TRACE(c.width);
        const QList<BoardNode> kids{noteAt(1, 100, 50), frameAt(2, Rect(0, 0, 50, 20), R"({"sizing":"fill"})")};
        const BoardNode frame = frameAt(100, Rect(0, 0, c.width, 10), R"({"layout":"row"})");
        const LayoutEngine::Result r = arrange(frame, kids, {}, {}, true);
        EXPECT_EQ(placed(r.children, 2), Rect(136, 48, c.filler, 50)); // a frame: the row keeps its label strip
        // With a width of 200 the content needs 236, yet the frame is not widened; the last child
        // runs past the edge.
        EXPECT_EQ(r.frame.width(), c.width);
    }
    // Without a fixed width a filler keeps its width (but fills the row's height).
    const LayoutEngine::Result r =
        arrange(frameAt(100, Rect(0, 0, 600, 10), R"({"layout":"row"})"),
                {noteAt(1, 100, 50), frameAt(2, Rect(0, 0, 50, 20), R"({"sizing":"fill"})")}, {}, {}, false);
    EXPECT_EQ(placed(r.children, 2), Rect(136, 48, 50, 50));
}

TEST(LayoutArrange, SlideKeepsItsRectangle)
{
    const BoardNode slide = frameAt(100, Rect(0, 0, 100, 60), R"({"layout":"column","slide":"16:9"})");
    // The note is far larger than the slide. It is neither shrunk nor allowed to grow the frame,
    // and it simply overflows.
    const LayoutEngine::Result r = arrange(slide, {noteAt(1, 300, 300)}, {}, {}, false);
    EXPECT_EQ(r.frame, slide.frame);
    EXPECT_EQ(placed(r.children, 1), Rect(20, 20, 300, 300));
}

TEST(LayoutArrange, TreeAndGraphReadDirectionExactly)
{
    BoardBuilder b;
    b.note(1, Rect(0, 0, 100, 50));
    b.note(2, Rect(0, 100, 100, 50));
    b.edge(10, 1, 2, EdgeKind::hierarchy);
    const QList<BoardNode> kids = b.board.nodes;
    // A graph runs to the right by default with 72 between layers, a tree runs down with 40
    // between levels. Direction values are case sensitive: "Down" is not recognised, so the graph
    // keeps its default. A flowchart mode without a layout is arranged as a graph.
    struct Case {
        const char* props;
        Point second;
    };
    for (const Case& c : {Case{R"({"layout":"graph"})", {20 + 100 + 72, 20}},
                          Case{R"({"layout":"graph","direction":"Down"})", {20 + 100 + 72, 20}},
                          Case{R"({"layout":"graph","direction":"down"})", {20, 20 + 50 + 72}},
                          Case{R"({"mode":"flowchart","direction":"down"})", {20, 20 + 50 + 72}},
                          Case{R"({"layout":"tree"})", {20, 20 + 50 + 40}},
                          Case{R"({"layout":"tree","direction":"right"})", {20 + 100 + 40, 20}}}) {
        SCOPED_TRACE(c.props);
        const LayoutEngine::Result r = arrange(frameAt(100, Rect(0, 0, 10, 10), c.props), kids, b.board.edges, {}, false);
        EXPECT_EQ(placed(r.children, 1).origin, (Point{20, 20}));
        EXPECT_EQ(placed(r.children, 2).origin, c.second);
    }
    // Edges of other kinds make no tree and no layers.
    b.board.edges[0].kind = EdgeKind::reference;
    const LayoutEngine::Result r =
        arrange(frameAt(100, Rect(0, 0, 10, 10), R"({"layout":"graph"})"), kids, b.board.edges, {}, false);
    // Without a hierarchy edge the two notes share one layer and stack with the plain gap of 16,
    // although the graph itself runs to the right.
    EXPECT_EQ(placed(r.children, 2).origin, (Point{20, 20 + 50 + 16}));
}

TEST(LayoutArrange, LongChainsLayOutWithoutDeepRecursion)
{
    BoardBuilder b;
    // With one nested call for each node, a chain this long could exhaust the stack, so the length
    // is the point of the test.
    constexpr int count = 10000;
    for (int i = 1; i <= count; ++i)
        b.note(i, Rect(0, double(i), 40, 20));
    // Edge ids start after the last node id, and the closing edge and the frame take still higher
    // ones, so no two items share an id.
    for (int i = 1; i < count; ++i)
        b.edge(count + i, i, i + 1, EdgeKind::hierarchy);
    // A flow edge back to the start closes a cycle for the graph; trees ignore it.
    b.edge(3 * count, count, 1, EdgeKind::flow);
    for (const char* props : {R"({"layout":"tree"})", R"({"layout":"tree","direction":"right"})",
                              R"({"layout":"graph"})", R"({"layout":"graph","direction":"down"})"}) {
        SCOPED_TRACE(props);
        const LayoutEngine::Result r =
            arrange(frameAt(100 * count, Rect(0, 0, 10, 10), props), b.board.nodes, b.board.edges, {}, false);
        // Exact places are not checked here, only that no node is lost, even with the cycle, and
        // that the frame's numbers stay finite.
        EXPECT_EQ(r.children.size(), count);
        EXPECT_TRUE(r.frame.isFinite());
    }
}

} // namespace layout_engine_tests
