// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"

#include "BoardTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_query_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Frames 1..count, each nested in the one before; frame 1 is at the top level.
QList<BoardNode> chainOfFrames(unsigned count)
{
    // Frame i ends up at list position i - 1 and has i - 1 ancestors. The depth and pin tests
    // count on both: frame 5 has depth 4, and nodes[6] is frame 7.
    QList<BoardNode> nodes;
    for (unsigned i = 1; i <= count; ++i)
        nodes.append(makeFrame(uid(i), i == 1 ? std::nullopt : std::optional<QUuid>(uid(i - 1))));
    return nodes;
}

} // namespace

TEST(BoardQueries, EmptyBoardHasNothing)
{
    // Unknown ids are ordinary input to the queries: lookups answer with a null pointer or an
    // empty optional, walks with an empty list, and depth with 0.
    const Board board = makeBoard();
    // No content gives no rectangle at all, so callers can tell it from a rectangle of size zero.
    EXPECT_FALSE(board.contentBounds());
    EXPECT_TRUE(board.nodesInRenderOrder().isEmpty());
    EXPECT_EQ(board.node(uid(1)), nullptr);
    EXPECT_FALSE(board.index(uid(1)));
    EXPECT_EQ(board.database(uid(1)), nullptr);
    EXPECT_TRUE(board.children(uid(1)).isEmpty());
    EXPECT_TRUE(board.descendants(uid(1)).isEmpty());
    EXPECT_EQ(board.depth(uid(1)), 0);
    EXPECT_FALSE(board.isPinned(uid(1)));
    const Board::Index index = board.makeIndex();
    EXPECT_TRUE(index.position.isEmpty());
    EXPECT_TRUE(index.childIDs.isEmpty());
    EXPECT_TRUE(board.descendantIDs(uid(1), index).isEmpty());
}

TEST(BoardQueries, LookupsTakeTheFirstMatchAndTheIndexTheLast)
{
    BoardNode first = makeNode(uid(1));
    first.props.insert(QStringLiteral("text"), QStringLiteral("first"));
    BoardNode again = makeNode(uid(1));
    again.props.insert(QStringLiteral("text"), QStringLiteral("again"));
    // The same id sits at positions 1 and 2, behind an unrelated node, so that a first match
    // differs from position 0.
    const Board board = makeBoard({makeNode(uid(9)), first, again});
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(board.node(uid(1)), nullptr);
    EXPECT_EQ(board.node(uid(1))->text(), QStringLiteral("first"));
    EXPECT_EQ(board.index(uid(1)), 1);
    // The index keeps the later duplicate, 2, where index() gives 1. Code that mixes both ways on
    // a board with repeated ids would reach different nodes.
    EXPECT_EQ(board.makeIndex().position.value(uid(1)), 2);
}

TEST(BoardQueries, ChildrenAndDescendantsInListAndBreadthFirstOrder)
{
    // 1 (frame) holds 2 (frame) and 3 (note); 2 holds 4; 3 (a note) has a child 5 of its own.
    const Board board = makeBoard({
        makeNode(uid(4), NodeKind::note, uid(2)),
        makeFrame(uid(1)),
        makeFrame(uid(2), uid(1)),
        makeNode(uid(5), NodeKind::note, uid(3)),
        makeNode(uid(3), NodeKind::note, uid(1)),
    });
    // Children follow the order of the node list, not that of the ids or of the parents; node 4
    // stands before its own parent 2 and must still be found.
    EXPECT_EQ(idsOf(board.children(uid(1))), (QList<QUuid>{uid(2), uid(3)}));
    // Only frames are expanded without an index.
    EXPECT_EQ(idsOf(board.descendants(uid(1))), (QList<QUuid>{uid(2), uid(3), uid(4)}));
    // A non-frame still lists its own children, but nothing below non-frames among them.
    EXPECT_EQ(idsOf(board.descendants(uid(3))), (QList<QUuid>{uid(5)}));

    const Board::Index index = board.makeIndex();
    // The index lists children in the same order as the direct query.
    EXPECT_EQ(index.childIDs.value(uid(1)), (QList<QUuid>{uid(2), uid(3)}));
    // An id without children has no entry, so lookups need a default such as the one value()
    // gives.
    EXPECT_FALSE(index.childIDs.contains(uid(4)));
    EXPECT_EQ(idsOf(board.children(uid(2), index)), (QList<QUuid>{uid(4)}));
    // With an index every id with children is expanded.
    EXPECT_EQ(board.descendantIDs(uid(1), index), (QList<QUuid>{uid(2), uid(3), uid(4), uid(5)}));
}

TEST(BoardQueries, DepthIsCappedAt32)
{
    // Forty nested frames go past the cap: frame 40 has 39 ancestors but reports 32. Frame 33 has
    // exactly 32, the last depth that is still true to the nesting.
    const Board board = makeBoard(chainOfFrames(40));
    const Board::Index index = board.makeIndex();
    EXPECT_EQ(board.depth(uid(1)), 0);
    EXPECT_EQ(board.depth(uid(5)), 4);
    EXPECT_EQ(board.depth(uid(40)), 32);
    // The walk with an index must stop at the same cap as the one without.
    EXPECT_EQ(board.depth(uid(40), index), 32);
    EXPECT_EQ(board.depth(uid(33), index), 32);
    EXPECT_EQ(board.depth(uid(12), index), 11);
}

TEST(BoardQueries, AMissingParentStillCountsAndStillHasTheChild)
{
    const Board board = makeBoard({makeNode(uid(2), NodeKind::note, uid(77))});
    // The step to the parent id is counted before the parent is found to be absent, so the depth
    // is 1 and not 0.
    EXPECT_EQ(board.depth(uid(2)), 1);
    EXPECT_EQ(board.depth(uid(2), board.makeIndex()), 1);
    // Children are matched by their parent id, so the parent itself need not be on the board.
    EXPECT_EQ(idsOf(board.children(uid(77))), QList<QUuid>{uid(2)});
    EXPECT_FALSE(board.isPinned(uid(2)));
}

TEST(BoardQueries, PinnedIsInheritedThroughAtMost63Ancestors)
{
    QList<BoardNode> nodes = chainOfFrames(70);
    // Set before the board is made from the list, so frame 1 starts out pinned.
    nodes[0].pinned = true;
    Board board = makeBoard(nodes);
    EXPECT_TRUE(board.isPinned(uid(1)));
    EXPECT_TRUE(board.isPinned(uid(64))); // 63 levels below the pinned frame
    // Frame 65 is 64 levels below the pinned frame, one more than the walk covers.
    EXPECT_FALSE(board.isPinned(uid(65)));
    EXPECT_FALSE(board.isPinned(uid(70)));
    // The nodes are changed in place, and the next query must already see it. Frame 7 is 63 levels
    // above frame 70, so the pin just reaches it.
    board.nodes[0].pinned = false;
    board.nodes[6].pinned = true; // frame 7
    EXPECT_TRUE(board.isPinned(uid(70)));
    // Pins pass down to descendants and not up: frame 6 holds frame 7 but stays free.
    EXPECT_FALSE(board.isPinned(uid(6)));
}

TEST(BoardQueries, RenderOrderDrawsFramesByDepthThenOtherNodes)
{
    const Board board = makeBoard({
        makeNode(uid(10)),
        makeFrame(uid(3), uid(2)), // C inside B
        makeFrame(uid(1)),         // A
        makeNode(uid(11), NodeKind::text, uid(3)),
        makeFrame(uid(2)), // B
        makeNode(uid(12), NodeKind::shape),
    });
    // Frames 1 and 2 have depth 0 and keep their list order; frame 3 has depth 1 and follows its
    // parent, though it is listed first. The other nodes come after all frames in list order,
    // whatever their depth, so no frame covers them.
    EXPECT_EQ(idsOf(board.nodesInRenderOrder()), (QList<QUuid>{uid(1), uid(2), uid(3), uid(10), uid(11), uid(12)}));

    const Board noteThenFrame = makeBoard({makeNode(uid(1)), makeFrame(uid(2))});
    EXPECT_EQ(idsOf(noteThenFrame.nodesInRenderOrder()), (QList<QUuid>{uid(2), uid(1)}));
}

TEST(BoardQueries, ContentBoundsAndBoundsOfIDs)
{
    const Board board = makeBoard({
        makeNode(uid(1), NodeKind::note, {}, {10, 20, 100, 50}),
        makeNode(uid(2), NodeKind::note, {}, {300, -40, -100, 30}), // a negative width counts standardised
        makeNode(uid(3), NodeKind::note, {}, {-5, 0, 10, 10}),
    });
    // Node 2 spans x 200 to 300 and y -40 to -10. Together the three reach from x -5 to 300 and
    // from y -40 to 70, which gives 305 by 110.
    EXPECT_EQ(board.contentBounds(), Rect(-5, -40, 305, 110));
    // The unknown id is skipped: without node 3 the left edge is 10, and the width is 300 - 10 =
    // 290.
    EXPECT_EQ(board.bounds({uid(1), uid(2), uid(99)}), Rect(10, -40, 290, 110));
    EXPECT_EQ(board.bounds({uid(3)}), Rect(-5, 0, 10, 10));
    // When no id matches there is no rectangle, as for an empty board.
    EXPECT_FALSE(board.bounds({uid(99)}));
}

TEST(BoardQueries, MinimumSizes)
{
    EXPECT_EQ(Board::minimumSize(NodeKind::text), (Size{8, 14}));
    EXPECT_EQ(Board::minimumSize(NodeKind::shape), (Size{2, 2}));
    EXPECT_EQ(Board::minimumSize(NodeKind::database), (Size{540, 280}));
    // These kinds share one general minimum, unlike the three above.
    for (NodeKind kind : {NodeKind::note, NodeKind::frame, NodeKind::table, NodeKind::image, NodeKind::chart})
        EXPECT_EQ(Board::minimumSize(kind), (Size{40, 32}));
}

TEST(BoardQueries, LoopingParentsEndEveryWalk)
{
    // 1 -> 2 -> 3 -> 1 among frames, 4 is its own parent, 5 hangs under the loop.
    BoardNode self = makeFrame(uid(4), uid(4));
    const Board board = makeBoard({
        makeFrame(uid(1), uid(3)),
        makeFrame(uid(2), uid(1)),
        makeFrame(uid(3), uid(2)),
        self,
        makeNode(uid(5), NodeKind::note, uid(2)),
    });
    const Board::Index index = board.makeIndex();
    // The walk from 1 finds 2, then its children 3 and 5 in list order. The child of 3 is frame 1
    // again, and the starting id must neither be listed nor expanded twice.
    EXPECT_EQ(idsOf(board.descendants(uid(1))), (QList<QUuid>{uid(2), uid(3), uid(5)}));
    EXPECT_EQ(board.descendantIDs(uid(1), index), (QList<QUuid>{uid(2), uid(3), uid(5)}));
    // A node that is its own parent is its own child too, and is left out of its descendants for
    // the same reason.
    EXPECT_TRUE(board.descendants(uid(4)).isEmpty());
    EXPECT_TRUE(board.descendantIDs(uid(4), index).isEmpty());
    // Inside a loop the parents never run out, so the cap of 32 is what ends the count.
    EXPECT_EQ(board.depth(uid(1)), 32);
    EXPECT_EQ(board.depth(uid(4), index), 32);
    // With nothing pinned the walk goes round the loop until its limit and must then answer no.
    EXPECT_FALSE(board.isPinned(uid(5)));
    // Each node is still drawn once, even though the loop has no top-level frame to start from.
    EXPECT_EQ(board.nodesInRenderOrder().size(), 5);

    Board pinned = board;
    pinned.nodes[2].pinned = true; // frame 3, inside the loop
    // The way up from 5 passes 2 and 1 before it reaches 3, so the pin is found within the loop.
    EXPECT_TRUE(pinned.isPinned(uid(5)));
}

} // namespace board_query_tests
