// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tools/GrowingFrames.h"

#include "domain/geometry/BoardBuilder.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace growing_frames_tests {

using namespace wexly;
using namespace wexly::test;

TEST(GrowingFrames, NestedFreeFramesGrowInnerFirst)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 500, 400}, std::nullopt, R"({"title":"外"})");
    b.frame(2, {20, 40, 300, 200}, 1, R"({"title":"計画"})");
    b.note(3, {40, 60, 500, 100}, 2); // sticks out right of both
    const auto grown = BoardTools::growingFrames(idSet({2}), {}, b.board);
    ASSERT_EQ(grown.commands.size(), 2);
    EXPECT_EQ(framed(grown.commands[0], 2), Rect(20, 40, 540, 200));
    // The outer frame also makes room for the inner frame's label above it.
    EXPECT_EQ(framed(grown.commands[1], 1), Rect(0, -8, 580, 408));
    ASSERT_EQ(grown.notes.size(), 2);
    EXPECT_EQ(grown.notes[0].first, plainUid(2));
    EXPECT_EQ(grown.notes[0].second, QStringLiteral("「計画」を中身に合わせて 540×200 に広げた"));
    EXPECT_EQ(grown.notes[1].second, QStringLiteral("「外」を中身に合わせて 580×408 に広げた"));
    // The board carries the new rectangles.
    EXPECT_EQ(b.board.nodes[0].frame, Rect(0, -8, 580, 408));
    EXPECT_EQ(b.board.nodes[1].frame, Rect(20, 40, 540, 200));
}

TEST(GrowingFrames, TopLevelFrameMovesItsEdgesOut)
{
    BoardBuilder b;
    b.frame(1, {100, 100, 300, 200});
    b.note(2, {50, 60, 100, 100}, 1);
    const auto grown = BoardTools::growingFrames(idSet({1}), {}, b.board);
    ASSERT_EQ(grown.commands.size(), 1);
    EXPECT_EQ(framed(grown.commands[0], 1), Rect(30, 40, 370, 260));
}

TEST(GrowingFrames, HuggingFramesFitTightlyWithoutNotes)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 800, 600}, std::nullopt, R"({"padding":10})");
    b.frame(2, {100, 100, 200, 100}, 1); // shows its label
    const auto grown = BoardTools::growingFrames(idSet({1}), idSet({1}), b.board);
    ASSERT_EQ(grown.commands.size(), 1);
    EXPECT_EQ(framed(grown.commands[0], 1), Rect(90, 62, 220, 148));
    EXPECT_TRUE(grown.notes.isEmpty());
}

TEST(GrowingFrames, AnchoredFramesKeepTheirCorner)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 1000, 800}, std::nullopt, R"({"layout":"grid"})");
    b.frame(2, {20, 20, 200, 100}, 1);
    b.note(3, {0, 0, 300, 50}, 2); // left of and above the frame, and past its right edge
    b.note(9, {2000, 0, 50, 50}, 1); // outside the grid frame: it is not grown
    b.frame(4, {0, 1000, 960, 540}, std::nullopt, R"({"slide":"16:9"})");
    b.frame(5, {40, 1040, 100, 100}, 4);
    b.note(6, {10, 1010, 50, 300}, 5);
    b.frame(7, {3000, 0, 100, 100}, std::nullopt, R"({"slot":"body"})");
    b.note(8, {2990, 10, 20, 20}, 7);
    const auto grown = BoardTools::growingFrames(idSet({1, 2, 5, 7}), {}, b.board);
    ASSERT_EQ(grown.commands.size(), 2);
    // Inside the grid: anchored, only the far edges move.
    EXPECT_EQ(framed(grown.commands[0], 2), Rect(20, 20, 300, 100));
    EXPECT_EQ(framed(grown.commands[1], 5), Rect(40, 1040, 100, 290));
    // The slot frame already reaches past its content's far edges.
    EXPECT_EQ(b.board.nodes[7].frame, Rect(3000, 0, 100, 100));
}

TEST(GrowingFrames, NothingToGrow)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 1000, 1000});
    b.frame(2, {100, 100, 300, 300}, 1);
    b.note(3, {150, 150, 50, 50}, 2);
    b.note(4, {2000, 0, 50, 50}, 1); // sticks out of 1, but 1 is not visited
    b.note(5, {0, 0, 10, 10});
    b.frame(6, {0, 2000, 100, 100}, std::nullopt, R"({"slide":"4:3"})");
    b.note(7, {500, 2000, 10, 10}, 6);
    b.frame(8, {0, 3000, 100, 100}, std::nullopt, R"({"mode":"swimlane"})");
    b.note(9, {500, 3000, 10, 10}, 8);
    b.frame(10, {0, 4000, 100, 100}, std::nullopt, R"({"layout":"column"})");
    b.note(11, {500, 4000, 10, 10}, 10);
    b.frame(12, {0, 5000, 100, 100}); // no children
    const Board before = b.board;
    const auto grown = BoardTools::growingFrames(idSet({2, 5, 6, 8, 10, 12, 99}), {}, b.board);
    EXPECT_TRUE(grown.commands.isEmpty());
    EXPECT_TRUE(grown.notes.isEmpty());
    EXPECT_EQ(b.board, before);
}

TEST(GrowingFrames, LoopingParentsEnd)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 100, 100}, 2);
    b.frame(2, {50, 50, 100, 100}, 1);
    const auto grown = BoardTools::growingFrames(idSet({1, 2}), {}, b.board);
    EXPECT_LE(grown.commands.size(), 2);
}

} // namespace growing_frames_tests
