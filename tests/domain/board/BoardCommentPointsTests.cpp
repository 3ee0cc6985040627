// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/Board.h"
#include "domain/board/BoardCommentPoints.h"

#include <gtest/gtest.h>

#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_comment_points_tests {

using namespace wexly;

namespace {

// Checks that settleCommentPoints works out a comment's stored point again from its target's frame
// and its anchor, a fraction of that frame, and changes nothing else. One board holds a comment
// per case and is settled twice from the same starting state: once by scanning the nodes, once
// through a table from id to position. A second test settles a board that is already right and
// expects the comment list not even to be copied.
QUuid uid(int n) { return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

BoardNode nodeAt(int id, Rect frame)
{
    BoardNode node;
    node.id = uid(id);
    node.kind = NodeKind::note;
    node.frame = frame;
    return node;
}

// The point is given separately from the anchor, so a case can store a stale one and show whether
// settling replaced it or kept it.
BoardComment pinned(std::optional<int> target, Point anchor, Point point)
{
    BoardComment comment = BoardComment::create(point);
    if (target)
        comment.target = uid(*target);
    comment.anchor = anchor;
    return comment;
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(BoardCommentPoints, PinsFollowTheirNodes)
{
    Board board;
    // Node 2 has a negative size and so covers x 50 to 100 and y 80 to 100. Id 3 appears twice,
    // and nodes 4 and 5 have frames from which no finite point follows.
    board.nodes = {nodeAt(1, Rect(40, 10, 200, 100)), nodeAt(2, Rect(100, 100, -50, -20)),
                   nodeAt(3, Rect(0, 0, 10, 10)), nodeAt(3, Rect(500, 500, 10, 10)),
                   nodeAt(4, Rect(notANumber, 0, 10, 10)), nodeAt(5, Rect(0, 0, inf, 10))};
    // The moved node gives 40 + 0.75 * 200 = 190 and 10 + 0.25 * 100 = 35. Fractions are held to 0
    // to 1, so {2, -1} lands where {1, 0} does, and 1e308, which would overflow when multiplied by
    // 200, still ends on the right edge at 240. An infinite fraction counts as 0, not 1: y becomes
    // 10, not 110.
    const struct {
        const char* name;
        BoardComment comment;
        Point settled;
    } cases[] = {
        {"moved node", pinned(1, {0.75, 0.25}, {150, 25}), {190, 35}},
        {"top-right corner", pinned(1, {1, 0}, {0, 0}), {240, 10}},
        {"anchor off the element stays on its edge", pinned(1, {2, -1}, {0, 0}), {240, 10}},
        {"negative size counts from its far corner", pinned(2, {1, 0}, {0, 0}), {100, 80}},
        {"first node with the id", pinned(3, {0.5, 0.5}, {0, 0}), {5, 5}},
        {"missing node keeps the last point", pinned(9, {0.5, 0.5}, {7, 8}), {7, 8}},
        {"free point", pinned(std::nullopt, {0.5, 0.5}, {7, 8}), {7, 8}},
        {"frame that is no number", pinned(4, {0.5, 0.5}, {7, 8}), {7, 8}},
        {"infinite frame", pinned(5, {0.5, 0.5}, {7, 8}), {7, 8}},
        {"anchor far off the element", pinned(1, {1e308, 0}, {7, 8}), {240, 10}},
        {"anchor that is no finite number", pinned(1, {-5, inf}, {7, 8}), {40, 10}},
    };
    // Comments keep the table's order, so index i below names both a comment and its case.
    for (const auto& c : cases)
        board.comments.append(c.comment);
    const Board before = board;
    // Found by a scan, and through positions that hold the first node of each id.
    IdTable<qsizetype> firstPositions;
    for (qsizetype i = 0; i < board.nodes.size(); ++i) {
        if (!firstPositions.contains(board.nodes[i].id))
            firstPositions.insert(board.nodes[i].id, i);
    }
    for (const bool scanned : {true, false}) {
        SCOPED_TRACE(scanned ? "scanned" : "by position");
        // Without this reset the second pass would start from points the first had already settled
        // and could pass without doing anything.
        board = before;
        if (scanned)
            settleCommentPoints(board);
        else
            settleCommentPoints(board, firstPositions);
        ASSERT_EQ(board.comments.size(), std::size(cases));
        for (qsizetype i = 0; i < board.comments.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const BoardComment& settled = board.comments[i];
            EXPECT_EQ(settled.point, cases[i].settled);
            // Only the point moves.
            BoardComment expected = before.comments[i];
            expected.point = cases[i].settled;
            EXPECT_EQ(settled, expected);
        }
        // Equal values are not enough here: mutable access to the shared node list would detach it
        // and fail this check.
        EXPECT_TRUE(board.nodes.isSharedWith(before.nodes));
    }
}

TEST(BoardCommentPoints, SettledPinsStayPut)
{
    Board board;
    board.nodes = {nodeAt(1, Rect(0, 0, 200, 100))};
    // The first pin already sits at its anchor, as 0.75 * 200 = 150 and 0.25 * 100 = 25. The
    // second has no target, so its anchor must not matter.
    board.comments = {pinned(1, {0.75, 0.25}, {150, 25}), pinned(std::nullopt, {1, 0}, {3, 4})};
    const Board settled = board;
    settleCommentPoints(board);
    EXPECT_EQ(board, settled);
    // Nothing moved, so the threads are still the ones the copy holds.
    EXPECT_TRUE(board.comments.isSharedWith(settled.comments));

    Board empty;
    empty.nodes = board.nodes;
    settleCommentPoints(empty);
    EXPECT_TRUE(empty.comments.isEmpty());
}

} // namespace board_comment_points_tests
