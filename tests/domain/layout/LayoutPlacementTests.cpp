// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/TextMeasurer.h"
#include "domain/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace layout_placement_tests {

using namespace wexly;
using namespace wexly::test;
using namespace wexly::LayoutEngine;

// Checks the placement rules of the layout engine one function at a time: which frames show a
// label, how children are ordered, where a new node goes, and how rectangles and text are sized.
// Nodes come from the helpers in LayoutTestSupport.h, with their props written as JSON text, so
// each test builds its own input. Expected values are plain numbers worked out from a few
// constants that recur across the tests, such as a label 28 high, an inner margin of 20 and a gap
// of 16 between neighbours. Changing one of those constants in the engine therefore shifts results
// in several tests at once.
TEST(LayoutPlacement, OnlyPlainFramesShowALabel)
{
    for (const char* props : {R"({"label":false})", R"({"role":"group"})", R"({"preset":"card"})",
                              R"({"role":"title"})", R"({"role":"group","label":true})"}) {
        // The last case shows that an explicit "label":true does not bring the label back on a
        // frame with a role.
        EXPECT_FALSE(hasLabel(frameAt(1, Rect(0, 0, 10, 10), props))) << props;
        EXPECT_FALSE(labelRect(frameAt(1, Rect(0, 0, 10, 10), props))) << props;
    }
    EXPECT_FALSE(hasLabel(noteAt(1, 10, 10)));
    // The string "no" is not the boolean false, so the label stays.
    EXPECT_TRUE(hasLabel(frameAt(1, Rect(0, 0, 10, 10), R"({"label":"no"})")));
    // The label sits on top of the frame, 28 high, so its top is 100 - 28 = 72. Its width follows
    // the frame up to 200: a frame 300 wide gets 200, one 150 wide gets 150.
    EXPECT_EQ(labelRect(frameAt(1, Rect(100, 100, 300, 80))), Rect(100, 72, 200, 28));
    EXPECT_EQ(labelRect(frameAt(1, Rect(100, 100, 150, 80))), Rect(100, 72, 150, 28));
}

TEST(LayoutPlacement, ReadingAndColumnOrder)
{
    // Each case asks only whether a comes before b, so false means either that b comes first or
    // that the two tie.
    struct Case {
        BoardNode a, b;
        bool reading; // a before b in reading order
        bool column;  // a before b in column order
    };
    for (const Case& c : {
             // Tops up to 24 apart count as one row, while 24.5 starts a new one. When both nodes
             // carry an order it beats position, even as the string "1", and equal orders fall
             // back to position. An order on one node alone does not lift it above a node placed
             // higher. Two nodes at the same spot give false both ways, as a sort comparator must.
             Case{noteAt(1, 10, 10, 100, 24), noteAt(2, 10, 10, 0, 0), false, false}, // one row: left first
             Case{noteAt(1, 10, 10, 100, 0), noteAt(2, 10, 10, 0, 24.5), true, false},
             Case{noteAt(1, 10, 10, 0, 0, R"({"order":2})"), noteAt(2, 10, 10, 500, 500, R"({"order":"1"})"), false,
                  false},
             Case{noteAt(1, 10, 10, 0, 100, R"({"order":1})"), noteAt(2, 10, 10, 0, 0), false, false},
             Case{noteAt(1, 10, 10, 0, 0, R"({"order":1})"), noteAt(2, 10, 10, 30, 0, R"({"order":1})"), true, true},
             Case{noteAt(1, 10, 10, 0, 0), noteAt(2, 10, 10, 0, 0), false, false},
             // One row and one column, at one left edge or top: the higher, or the left one, first.
             Case{noteAt(1, 10, 10, 0, 0), noteAt(2, 10, 10, 0, 20), true, true},
             Case{noteAt(1, 10, 10, 0, 20), noteAt(2, 10, 10, 0, 0), false, false},
             Case{noteAt(1, 10, 10, 0, 0), noteAt(2, 10, 10, 20, 0), true, true},
             Case{noteAt(1, 10, 10, 20, 0), noteAt(2, 10, 10, 0, 0), false, false},
         }) {
        EXPECT_EQ(readingOrder(c.a, c.b), c.reading);
        EXPECT_EQ(columnOrder(c.a, c.b), c.column);
    }
    // The order is handed back as a function pointer, so the comparison is by address.
    EXPECT_EQ(order(frameAt(9, Rect(), R"({"layout":"columns"})")), &columnOrder);
    EXPECT_EQ(order(frameAt(9, Rect(), R"({"layout":"grid"})")), &readingOrder);

    // Nodes 2 and 4 share one spot and must keep their input order. Node 1 is lower in the same
    // column, and node 3 comes last because its column is further right, although it is higher
    // than node 1.
    QList<BoardNode> kids{noteAt(1, 10, 10, 0, 100), noteAt(2, 10, 10, 0, 0), noteAt(3, 10, 10, 200, 0),
                          noteAt(4, 10, 10, 0, 0)};
    sortChildren(kids, frameAt(9, Rect(), R"({"layout":"columns"})"));
    EXPECT_EQ((QList<QUuid>{kids[0].id, kids[1].id, kids[2].id, kids[3].id}), ids({2, 4, 1, 3}));
}

TEST(LayoutPlacement, FreeSpotSearchesRingsOutwards)
{
    // With no obstacles the start point itself is returned, without being snapped to the step of
    // 32.
    EXPECT_EQ(freeSpot({100, 100}, {5, 6}, {}, true, 32), (Point{5, 6}));
    const QList<BoardNode> note{noteAt(1, 100, 100)};
    // The note covers 0 to 100, so steps to 32, 64 and 96 still overlap it and the fourth, 4 * 32
    // = 128, is the first clear one to the right.
    EXPECT_EQ(freeSpot({100, 100}, {0, 0}, note, false, 32), (Point{128, 0}));
    EXPECT_EQ(freeSpot({100, 100}, {0, 0}, note, true, 32), (Point{128, 0}));
    // A zero step tests the start point 201 times and then returns it.
    EXPECT_EQ(freeSpot({100, 100}, {0, 0}, note, false, 0), (Point{0, 0}));

    // A labelled frame's obstacle reaches 28 + 12 above it.
    const QList<BoardNode> frame{frameAt(1, Rect(0, 100, 200, 100))};
    // The obstacle's top is at 100 - 40 = 60. A box 50 high placed at y 9 ends at 59 and stays,
    // while at y 11 it would end at 61 and has to move.
    EXPECT_EQ(freeSpot({50, 50}, {0, 9}, frame, false, 32), (Point{0, 9}));
    EXPECT_NE(freeSpot({50, 50}, {0, 11}, frame, false, 32), (Point{0, 11}));
}

TEST(LayoutPlacement, ContinuingSpotFollowsTheRun)
{
    const BoardNode frame = frameAt(9, Rect(0, 0, 2000, 2000));
    // An empty frame starts at its margin of 20, and here the y also leaves 28 for a label: 20 +
    // 28 = 48.
    EXPECT_EQ(continuingSpot({}, frame, true), (Point{20, 48}));
    // The run goes to the right, so the next x is 240 + 200 + 16 = 456 at the top of the row.
    EXPECT_EQ(continuingSpot({noteAt(1, 200, 100, 20, 20), noteAt(2, 200, 100, 240, 20)}, frame, true),
              (Point{456, 20}));
    // Two notes stacked in a column continue downwards: 240 + 100 + 16 = 356.
    EXPECT_EQ(continuingSpot({noteAt(1, 200, 100, 20, 20), noteAt(2, 200, 100, 20, 240)}, frame, false),
              (Point{20, 356}));
    // One node alone gives no direction, so its kind decides: text continues below, at 20 + 30 +
    // 16 = 66, and a note continues beside, at 20 + 200 + 16 = 236.
    EXPECT_EQ(continuingSpot({node(1, NodeKind::text, Rect(20, 20, 200, 30))}, frame, false), (Point{20, 66}));
    EXPECT_EQ(continuingSpot({noteAt(1, 200, 100, 20, 20)}, frame, false), (Point{236, 20}));
    // The row ends at 1620, and another node 800 wide would run past the frame's 2000. The spot
    // wraps to the left margin, 32 below the row's bottom at 120, plus 28 for a label.
    EXPECT_EQ(continuingSpot({noteAt(1, 800, 100, 20, 20), noteAt(2, 800, 100, 820, 20)}, frame, true),
              (Point{20, 120 + 32 + 28}));
}

TEST(LayoutPlacement, FittingRectKeepsLabelsAndMayOnlyGrow)
{
    const BoardNode parent = frameAt(9, Rect(0, 0, 1000, 1000));
    const QList<BoardNode> kids{frameAt(1, Rect(100, 100, 200, 100))};
    // The child frame's label counts as part of it, so the top is 100 - 28 - 20 = 52. The bottom
    // is 200 + 20 = 220, which makes the height 168, and 20 on each side makes the width 240.
    EXPECT_EQ(fittingRect(parent, kids, false), Rect(80, 52, 240, 168));
    // When it may only grow, a parent that already holds its children keeps its frame.
    EXPECT_EQ(fittingRect(parent, kids, true), parent.frame);
    // Without children there is nothing to fit, and the result is empty rather than a zero
    // rectangle.
    EXPECT_FALSE(fittingRect(parent, {}, false));
}

TEST(LayoutPlacement, TransposeMirrorsAcrossTheDiagonal)
{
    EXPECT_EQ(transpose(Rect(10, 20, 30, 40), {0, 0}), Rect(20, 10, 40, 30));
    // Transposing twice about the same point gives the rectangle back, which lets a layout be
    // turned, worked on and turned back.
    EXPECT_EQ(transpose(transpose(Rect(10, 20, 30, 40), {5, 7}), {5, 7}), Rect(10, 20, 30, 40));
    // Only the frame is turned; the node's props come along unchanged.
    const QList<BoardNode> turned = transposed({noteAt(1, 30, 40, 10, 20, R"({"text":"x"})")}, {0, 0});
    EXPECT_EQ(turned[0].frame, Rect(20, 10, 40, 30));
    EXPECT_EQ(turned[0].text(), QStringLiteral("x"));
}

TEST(LayoutPlacement, NaturalWidthEstimatesRoleText)
{
    struct Case {
        const char* props;
        // The text estimate rounded up, plus 14 for an item or 2 for a title. "ab" as an item is 2
        // * 0.6 * 11.5 = 13.8, so 14 + 14. With several lines the widest counts, without its line
        // ending: "abcd" is 4 * 7.8 = 31.2, so 32 + 2.
        double width;
    };
    // Role "item" is 11.5 points, "title" 13: Latin letters count 0.6 of that, CJK all of it.
    for (const Case& c : {Case{R"({"role":"item","text":"ab"})", 14 + 14},
                          Case{R"({"role":"item","text":"日本"})", 23 + 14},
                          Case{R"({"role":"title","text":"ab"})", 16 + 2},
                          Case{R"({"role":"title","text":"ab\n\nabcd\r\n"})", 32 + 2},
                          Case{R"({"role":"title","text":""})", 0 + 2},
                          Case{R"({"role":"item","text":"ab","sizing":"auto"})", 70},
                          Case{R"({"text":"a very long text"})", 70}}) {
        // Text without a role, or with automatic sizing, keeps the width of its own frame, here
        // 70.
        EXPECT_EQ(naturalWidth(node(1, NodeKind::text, Rect(0, 0, 70, 20), c.props)), c.width) << c.props;
    }
    // A role on a note changes nothing, as the estimate is for text nodes only.
    EXPECT_EQ(naturalWidth(noteAt(1, 70, 20, 0, 0, R"({"role":"item","text":"ab"})")), 70);
}

TEST(LayoutPlacement, FittedTextHeightMeasuresOnlyFixedWidthTextAtANewWidth)
{
    // Installed for the whole test, so that the heights do not depend on the fonts of the machine.
    ScopedTextMeasurer fixed(std::make_shared<FixedTextMeasurer>());
    const BoardNode text = node(1, NodeKind::text, Rect(0, 0, 100, 300), R"({"text":"abc def ghi"})");
    // A change of 0.4 does not count as a new width, so the stored 300 stays although the text
    // needs far less.
    EXPECT_EQ(fittedTextHeight(text, 100.4), 300);
    EXPECT_LT(fittedTextHeight(text, 400), 300);
    EXPECT_EQ(fittedTextHeight(noteAt(1, 100, 300), 400), 300);
    EXPECT_EQ(fittedTextHeight(node(1, NodeKind::text, Rect(0, 0, 100, 300), R"({"text":"a","sizing":"auto"})"), 400),
              300);
    // Box text never shrinks below its own height.
    EXPECT_EQ(fittedTextHeight(node(1, NodeKind::text, Rect(0, 0, 100, 300), R"({"text":"a","sizing":"box"})"), 400),
              300);
    // Item text is measured 12 narrower than its frame.
    const BoardNode item = node(1, NodeKind::text, Rect(0, 0, 100, 10), R"({"role":"item","text":"aaaa aaaa"})");
    // The same words in two roles: at 60 wide the item has only 48 left for its text and so comes
    // out taller.
    const BoardNode body = node(1, NodeKind::text, Rect(0, 0, 100, 10), R"({"role":"body","text":"aaaa aaaa"})");
    EXPECT_GT(fittedTextHeight(item, 60), fittedTextHeight(body, 60));
}

TEST(LayoutPlacement, StretchingAndWidthsSetByTheParent)
{
    // Questions, actions and text with automatic sizing refuse to be stretched; fixed-width text
    // and notes accept it.
    EXPECT_FALSE(stretchable(node(1, NodeKind::question, Rect())));
    EXPECT_FALSE(stretchable(node(1, NodeKind::action, Rect())));
    EXPECT_FALSE(stretchable(node(1, NodeKind::text, Rect(), R"({"sizing":"auto"})")));
    EXPECT_TRUE(stretchable(node(1, NodeKind::text, Rect())));
    EXPECT_TRUE(stretchable(noteAt(1, 10, 10)));

    struct Case {
        BoardNode child;
        const char* parent;
        bool set;
    };
    // A child can hand its width to the parent by its own "fill" sizing, or get it from the
    // parent's "stretch" alignment, so there is one frame for each way.
    const BoardNode filler = frameAt(1, Rect(), R"({"sizing":"fill"})");
    const BoardNode plain = frameAt(1, Rect());
    // "fill" counts in a row but not in a flow or free layout. "stretch" sets widths in a column
    // or grid but not in a row. The note keeps its own width even in a stretching column, although
    // it is stretchable.
    for (const Case& c : {Case{noteAt(1, 10, 10), R"({"layout":"column","align":"stretch"})", false},
                          Case{filler, R"({"layout":"row"})", true}, Case{filler, R"({"layout":"flow"})", false},
                          Case{filler, R"({"layout":"free"})", false},
                          Case{plain, R"({"layout":"column","align":"stretch"})", true},
                          Case{plain, R"({"layout":"grid","align":"stretch"})", true},
                          Case{plain, R"({"layout":"row","align":"stretch"})", false},
                          Case{plain, R"({"layout":"column"})", false}}) {
        EXPECT_EQ(widthSetByParent(c.child, frameAt(2, Rect(), c.parent)), c.set) << c.parent;
    }
}

} // namespace layout_placement_tests
