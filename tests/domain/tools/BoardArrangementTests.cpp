// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tools/BoardArrangement.h"

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardError.h"
#include "domain/core/Author.h"
#include "domain/geometry/BoardBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_arrangement_tests {

using namespace wexly;
using namespace wexly::test;

TEST(BoardArrangement, CasesNamesAndLabels)
{
    const QList<BoardArrangement> cases = BoardArrangement::allCases();
    ASSERT_EQ(cases.size(), 13);
    EXPECT_EQ(cases.front(), BoardArrangement::left);
    EXPECT_EQ(cases.back(), BoardArrangement::tree);
    for (const BoardArrangement a : cases)
        EXPECT_EQ(BoardArrangement::fromRawValue(a.rawValue()), a);
    EXPECT_EQ(BoardArrangement(BoardArrangement::horizontalSpacing).rawValue(), QStringLiteral("horizontalSpacing"));
    EXPECT_EQ(BoardArrangement(BoardArrangement::centerY).label(), QStringLiteral("垂直方向の中央揃え"));
    EXPECT_EQ(BoardArrangement(BoardArrangement::tree).symbol(),
              QStringLiteral("point.3.filled.connected.trianglepath.dotted"));
    EXPECT_FALSE(BoardArrangement::fromRawValue(u"Left"));
    EXPECT_FALSE(BoardArrangement::fromRawValue(u"center"));
}

TEST(BoardArrangement, UnavailableReasons)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 600, 400});
    b.note(2, {20, 20, 100, 100}, 1);
    b.note(3, {200, 20, 100, 100}, 1);
    b.frame(4, {700, 0, 600, 400}, std::nullopt, R"({"layout":"grid"})");
    b.note(5, {720, 20, 100, 100}, 4);
    b.note(6, {900, 20, 100, 100}, 4);
    b.note(7, {0, 500, 100, 100});
    b.frame(8, {200, 500, 300, 300});
    b.note(9, {220, 520, 50, 50}, 8).pinned = true;
    b.note(10, {600, 500, 100, 100}).pinned = true;
    b.note(11, {0, 900, 100, 100}, 99); // parent missing
    b.note(12, {200, 900, 100, 100}, 99);
    b.frame(13, {0, 1100, 400, 300}, std::nullopt, R"({"layout":"free"})");
    b.frame(14, {20, 1140, 300, 200}, 13);
    b.note(15, {40, 1160, 50, 50}, 14);

    const QString pick = QStringLiteral("2つ以上の要素を選択してください");
    const QString sameFrame = QStringLiteral("同じフレーム内の要素を選択してください");
    const QString pinned = QStringLiteral("固定されている要素を含むため整列できません");
    const QString rules = QStringLiteral("モード・資料・スライドの中では、置き場所をその決まりが決めます");
    struct Case {
        QList<QUuid> selection;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {ids({1, 2}), pick},                   // the child moves with its frame: one root
        {ids({2, 99}), pick},                  // unknown ids are ignored
        {ids({}), pick},
        {ids({2, 5}), sameFrame},
        {ids({2, 7}), sameFrame},
        {ids({7, 8}), pinned},                 // a pinned note inside the selected frame
        {ids({7, 10}), pinned},
        {ids({5, 6}), rules},                  // inside a grid frame
        {ids({11, 12}), rules},                // the shared parent is missing
        {ids({2, 3}), std::nullopt},           // inside a free frame
        {ids({7, 1}), std::nullopt},
        {ids({13, 14, 15, 7}), std::nullopt},  // nested selection collapses to 13 and 7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoardArrangement::unavailableReason(b.board, c.selection), c.reason) << c.selection.size();
        const std::optional<BoardArrangement::Plan> plan = BoardArrangement(BoardArrangement::left).plan(b.board, c.selection, 24);
        EXPECT_EQ(plan.has_value(), !c.reason.has_value());
    }
    const QList<BoardNode> roots = BoardArrangement::roots(b.board, ids({15, 7, 13, 14}));
    ASSERT_EQ(roots.size(), 2);
    EXPECT_EQ(roots[0].id, plainUid(7)); // board order
    EXPECT_EQ(roots[1].id, plainUid(13));
}

TEST(BoardArrangement, RootsEndOnLoopingParents)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 100, 100}, 2);
    b.frame(2, {0, 0, 100, 100}, 1);
    b.note(3, {0, 0, 10, 10}, 1);
    b.note(4, {0, 0, 10, 10});
    EXPECT_EQ(BoardArrangement::roots(b.board, ids({3, 4})).size(), 2);
    EXPECT_EQ(BoardArrangement::roots(b.board, ids({1, 3})).size(), 1);
}

TEST(BoardArrangement, Alignment)
{
    BoardBuilder b;
    b.note(1, {10, 0, 100, 40});
    b.note(2, {50, 100, 200, 60});
    b.note(3, {0, 300, 50, 100}); // bounds (0, 0) to (250, 400)
    struct Case {
        BoardArrangement::Case arrangement;
        Rect a, b, c;
    };
    const Case cases[] = {
        {BoardArrangement::left, {0, 0, 100, 40}, {0, 100, 200, 60}, {0, 300, 50, 100}},
        {BoardArrangement::centerX, {75, 0, 100, 40}, {25, 100, 200, 60}, {100, 300, 50, 100}},
        {BoardArrangement::right, {150, 0, 100, 40}, {50, 100, 200, 60}, {200, 300, 50, 100}},
        {BoardArrangement::top, {10, 0, 100, 40}, {50, 0, 200, 60}, {0, 0, 50, 100}},
        {BoardArrangement::centerY, {10, 180, 100, 40}, {50, 170, 200, 60}, {0, 150, 50, 100}},
        {BoardArrangement::bottom, {10, 360, 100, 40}, {50, 340, 200, 60}, {0, 300, 50, 100}},
    };
    for (const Case& c : cases) {
        const auto plan = BoardArrangement(c.arrangement).plan(b.board, ids({1, 2, 3}), 24);
        ASSERT_TRUE(plan) << c.arrangement;
        EXPECT_EQ(plan->frames.value(plainUid(1)), c.a) << c.arrangement;
        EXPECT_EQ(plan->frames.value(plainUid(2)), c.b) << c.arrangement;
        EXPECT_EQ(plan->frames.value(plainUid(3)), c.c) << c.arrangement;
        // One update per root that moves, in board order.
        qsizetype moved = 0;
        for (int n = 1; n <= 3; ++n)
            moved += plan->frames.value(plainUid(n)) != b.board.nodes[n - 1].frame;
        ASSERT_EQ(plan->commands.size(), moved) << c.arrangement;
    }

    // Already aligned: every root has its frame, nothing moves.
    BoardBuilder aligned;
    aligned.note(1, {0, 0, 100, 40});
    aligned.note(2, {0, 100, 30, 40});
    const auto plan = BoardArrangement(BoardArrangement::left).plan(aligned.board, ids({1, 2}), 24);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->frames.size(), 2);
    EXPECT_TRUE(plan->commands.isEmpty());
}

TEST(BoardArrangement, EqualSpacing)
{
    BoardBuilder b;
    b.note(1, {0, 0, 20, 10});
    b.note(2, {50, 50, 150, 10}); // reaches furthest right (200)
    b.note(3, {120, 100, 20, 10});
    b.note(4, {0, 200, 10, 20});
    const auto across = BoardArrangement(BoardArrangement::horizontalSpacing).plan(b.board, ids({1, 2, 3}), 24);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->frames.value(plainUid(1)), Rect(0, 0, 20, 10));
    EXPECT_EQ(across->frames.value(plainUid(2)), Rect(25, 50, 150, 10));
    EXPECT_EQ(across->frames.value(plainUid(3)), Rect(180, 100, 20, 10)); // right edge on the bounds' right edge

    const auto down = BoardArrangement(BoardArrangement::verticalSpacing).plan(b.board, ids({1, 3, 4}), 24);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->frames.value(plainUid(1)), Rect(0, 0, 20, 10));
    EXPECT_EQ(down->frames.value(plainUid(3)), Rect(120, 100, 20, 10));
    EXPECT_EQ(down->frames.value(plainUid(4)), Rect(0, 200, 10, 20));

    EXPECT_FALSE(BoardArrangement(BoardArrangement::horizontalSpacing).plan(b.board, ids({1, 2}), 24));
    BoardBuilder wide;
    wide.note(1, {0, 0, 100, 10});
    wide.note(2, {50, 0, 100, 10});
    wide.note(3, {100, 0, 100, 10}); // widths 300 in bounds 200 wide
    EXPECT_FALSE(BoardArrangement(BoardArrangement::horizontalSpacing).plan(wide.board, ids({1, 2, 3}), 24));

    // Equal starts are ordered by the id text: the lower id stays first.
    BoardBuilder tie;
    tie.note(3, {0, 0, 10, 10});
    tie.note(1, {0, 20, 10, 10});
    tie.note(2, {90, 40, 10, 10});
    const auto tied = BoardArrangement(BoardArrangement::horizontalSpacing).plan(tie.board, ids({1, 2, 3}), 24);
    ASSERT_TRUE(tied);
    EXPECT_EQ(tied->frames.value(plainUid(1)), Rect(0, 20, 10, 10));
    EXPECT_EQ(tied->frames.value(plainUid(3)), Rect(45, 0, 10, 10));
}

TEST(BoardArrangement, RowsColumnsAndGrids)
{
    BoardBuilder b;
    b.note(1, {0, 0, 100, 50});
    b.note(2, {300, 10, 60, 80});
    b.note(3, {150, 200, 120, 40});
    b.note(4, {0, 400, 90, 30});
    b.note(5, {400, 420, 50, 50});

    // Five items: three columns, rows of three and two, in reading order 1, 2, 3, 4, 5.
    const auto grid = BoardArrangement(BoardArrangement::grid).plan(b.board, ids({1, 2, 3, 4, 5}), 10);
    ASSERT_TRUE(grid);
    // Reading order: 1 (y 0), 2 (y 10, same row, right of 1), 3, 4, 5.
    EXPECT_EQ(grid->frames.value(plainUid(1)), Rect(0, 0, 100, 50));
    EXPECT_EQ(grid->frames.value(plainUid(2)), Rect(110, 0, 60, 80));  // column 0 is 100 wide
    EXPECT_EQ(grid->frames.value(plainUid(3)), Rect(180, 0, 120, 40)); // column 1 is 60 wide
    EXPECT_EQ(grid->frames.value(plainUid(4)), Rect(0, 90, 90, 30));   // row 0 is 80 high
    EXPECT_EQ(grid->frames.value(plainUid(5)), Rect(110, 90, 50, 50));

    const auto row = BoardArrangement(BoardArrangement::row).plan(b.board, ids({1, 2, 3, 4, 5}), 10);
    ASSERT_TRUE(row);
    // By left edge; 1 and 4 share x 0, reading order puts 1 first.
    EXPECT_EQ(row->frames.value(plainUid(1)), Rect(0, 0, 100, 50));
    EXPECT_EQ(row->frames.value(plainUid(4)), Rect(110, 0, 90, 30));
    EXPECT_EQ(row->frames.value(plainUid(3)), Rect(210, 0, 120, 40));
    EXPECT_EQ(row->frames.value(plainUid(2)), Rect(340, 0, 60, 80));
    EXPECT_EQ(row->frames.value(plainUid(5)), Rect(410, 0, 50, 50));

    const auto column = BoardArrangement(BoardArrangement::column).plan(b.board, ids({1, 2, 3, 4, 5}), 10);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->frames.value(plainUid(1)), Rect(0, 0, 100, 50));
    EXPECT_EQ(column->frames.value(plainUid(2)), Rect(0, 60, 60, 80));
    EXPECT_EQ(column->frames.value(plainUid(3)), Rect(0, 150, 120, 40));
    EXPECT_EQ(column->frames.value(plainUid(4)), Rect(0, 200, 90, 30));
    EXPECT_EQ(column->frames.value(plainUid(5)), Rect(0, 240, 50, 50));
}

TEST(BoardArrangement, FlowAndTreeFollowTheirEdges)
{
    BoardBuilder b;
    b.note(1, {100, 100, 100, 50});
    b.note(2, {0, 300, 100, 50});
    b.note(3, {400, 300, 100, 50});
    b.note(9, {900, 900, 10, 10}); // not selected
    b.edge(20, 1, 2, EdgeKind::reference);
    b.edge(21, 1, 3, EdgeKind::reference);
    b.edge(22, 1, 9, EdgeKind::hierarchy); // the other end is not selected
    EXPECT_FALSE(BoardArrangement(BoardArrangement::tree).plan(b.board, ids({1, 2, 3}), 24));
    EXPECT_FALSE(BoardArrangement(BoardArrangement::flow).plan(b.board, ids({1, 2, 3}), 24));

    b.edge(23, 1, 2, EdgeKind::hierarchy);
    b.edge(24, 1, 3, EdgeKind::hierarchy);
    EXPECT_FALSE(BoardArrangement(BoardArrangement::flow).plan(b.board, ids({1, 2, 3}), 24));
    // Bounds start at (0, 100). Gap 10 is raised to 48: the children span 248.
    struct Case {
        double gap;
        Rect root, left, right;
    };
    const Case cases[] = {
        {10, {74, 100, 100, 50}, {0, 190, 100, 50}, {148, 190, 100, 50}},
        {60, {80, 100, 100, 50}, {0, 190, 100, 50}, {160, 190, 100, 50}},
    };
    for (const Case& c : cases) {
        const auto tree = BoardArrangement(BoardArrangement::tree).plan(b.board, ids({1, 2, 3}), c.gap);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->frames.value(plainUid(1)), c.root) << c.gap;
        EXPECT_EQ(tree->frames.value(plainUid(2)), c.left) << c.gap;
        EXPECT_EQ(tree->frames.value(plainUid(3)), c.right) << c.gap;
    }

    // Flow: layers left to right, 72 apart, each centred on the longest.
    b.edge(25, 2, 3, EdgeKind::flow);
    const auto flow = BoardArrangement(BoardArrangement::flow).plan(b.board, ids({1, 2, 3}), 10);
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->frames.value(plainUid(2)), Rect(0, 100, 100, 50));
    EXPECT_EQ(flow->frames.value(plainUid(3)), Rect(172, 100, 100, 50));
    EXPECT_EQ(flow->frames.value(plainUid(1)), Rect(344, 100, 100, 50)); // no flow edge: the extra last layer
}

TEST(BoardArrangement, MovedFramesCarryTheirContents)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 300, 200});
    b.note(2, {20, 20, 50, 50}, 1);
    b.frame(3, {100, 20, 150, 150}, 1);
    b.note(4, {120, 40, 50, 50}, 3);
    b.note(5, {0, 400, 100, 100});
    const auto plan = BoardArrangement(BoardArrangement::right).plan(b.board, ids({1, 5}), 24);
    ASSERT_TRUE(plan);
    // The frame moves nothing (it is the widest); the note moves to x 200.
    ASSERT_EQ(plan->commands.size(), 1);
    EXPECT_EQ(framed(plan->commands[0], 5), Rect(200, 400, 100, 100));

    const auto moved = BoardArrangement(BoardArrangement::bottom).plan(b.board, ids({1, 5}), 24);
    ASSERT_TRUE(moved);
    // The frame moves down by 300: its nested nodes first, breadth first, then the frame.
    ASSERT_EQ(moved->commands.size(), 4);
    EXPECT_EQ(framed(moved->commands[0], 2), Rect(20, 320, 50, 50));
    EXPECT_EQ(framed(moved->commands[1], 3), Rect(100, 320, 150, 150));
    EXPECT_EQ(framed(moved->commands[2], 4), Rect(120, 340, 50, 50));
    EXPECT_EQ(framed(moved->commands[3], 1), Rect(0, 300, 300, 200));
}

TEST(BoardArrangement, GrowingParentsAfterThePlan)
{
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 300}, std::nullopt, R"({"title":"箱"})");
    b.note(2, {20, 20, 100, 100}, 1);
    b.note(3, {200, 20, 100, 100}, 1);
    b.note(4, {20, 180, 100, 100}, 1);
    const Author author = Author::human(QStringLiteral("人"));

    // A row of three 100-wide notes 80 apart from x 20 ends at 480, past the frame.
    const auto plan = BoardArrangement(BoardArrangement::row).plan(b.board, ids({2, 3, 4}), 80);
    ASSERT_TRUE(plan);
    const QList<BoardCommand> all = plan->growingParents(b.board, author);
    ASSERT_EQ(all.size(), plan->commands.size() + 1);
    EXPECT_EQ(all.mid(0, plan->commands.size()), plan->commands);
    EXPECT_EQ(framed(all.last(), 1), Rect(0, 0, 500, 300)); // grows right, keeps its height

    // Gathering them at the left edge never shrinks the frame.
    const auto tight = BoardArrangement(BoardArrangement::left).plan(b.board, ids({2, 3, 4}), 0);
    ASSERT_TRUE(tight);
    EXPECT_EQ(tight->growingParents(b.board, author), tight->commands);
}

// Planning goes through, but what it plans cannot land: the edit path refuses the whole
// batch, so nothing is moved to a place that is not a finite number, and growing the parent
// falls back to the plan's own commands.
TEST(BoardArrangement, FramesThatAreNotFiniteDoNotStopPlanning)
{
    BoardBuilder b;
    b.note(1, {std::numeric_limits<double>::quiet_NaN(), 0, 100, 100});
    b.note(2, {0, 0, std::numeric_limits<double>::infinity(), 100});
    b.note(3, {200, 200, 100, 100});
    b.edge(10, 1, 2, EdgeKind::hierarchy);
    b.edge(11, 2, 3, EdgeKind::flow);
    const Author author = Author::human(QStringLiteral("佐藤"));
    int planned = 0;
    for (const BoardArrangement a : BoardArrangement::allCases()) {
        SCOPED_TRACE(a.rawValue().toStdString());
        const auto plan = a.plan(b.board, ids({1, 2, 3}), 24);
        if (!plan)
            continue;
        ++planned;
        EXPECT_EQ(plan->frames.size(), 3);
        ASSERT_FALSE(plan->commands.isEmpty());
        Board applied = b.board;
        const auto result = applied.apply(plan->commands, author);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), QStringLiteral("位置または大きさが有限の数ではありません"));
        // Not compared with ==: a frame that is not a number never equals itself.
        EXPECT_EQ(applied.version, b.board.version);
        ASSERT_EQ(applied.nodes.size(), b.board.nodes.size());
        for (qsizetype i = 0; i < applied.nodes.size(); ++i)
            EXPECT_EQ(std::memcmp(&applied.nodes[i].frame, &b.board.nodes[i].frame, sizeof(Rect)), 0) << i;
        EXPECT_EQ(plan->growingParents(b.board, author), plan->commands);
    }
    EXPECT_GT(planned, 0);
}

} // namespace board_arrangement_tests
