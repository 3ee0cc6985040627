// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardMode.h"
#include "domain/board/BoardNode.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_mode_tests {

using namespace wexly;

namespace {

// Checks how a node's props give a board mode and a direction, how modes map to names, layouts and
// edge sides, and how a mode and a size give a skeleton. The nodes of the first test come from
// this helper, which sets nothing but kind and props and makes a frame unless told otherwise. The
// first and last tests are tables whose rows carry a text that names the failing row; the middle
// one checks fixed mappings directly.
BoardNode frameWith(JSONObject props, NodeKind kind = NodeKind::frame)
{
    BoardNode n;
    n.kind = kind;
    n.props = std::move(props);
    return n;
}

} // namespace

TEST(BoardMode, ModeAndDirectionFromProps)
{
    // An empty optional means that the node has no mode or no direction. In this table the two are
    // empty together, as a direction needs a mode.
    struct Case {
        const char* what;
        BoardNode node;
        std::optional<BoardMode> mode;
        std::optional<ModeDirection> direction;
    };
    // A "mode" key settles the matter even when its word is unknown: "kanban" hides the "lanes"
    // layout, which alone would read as swimlane. A string "preset" or "role" takes the mode away,
    // but the number 1 as a preset doesn't. Direction words are case-sensitive, and a wrong one
    // falls back to the mode's default: "Right" on a tree gives down, "DOWN" on a timeline gives
    // right. Both rows write the opposite of the default, so a lenient match would show.
    const Case cases[] = {
        {"mode wins over layout", frameWith({{"mode", "swimlane"}, {"layout", "tree"}}), BoardMode::swimlane,
         ModeDirection::right},
        {"unknown mode hides layout", frameWith({{"mode", "kanban"}, {"layout", "lanes"}}), std::nullopt,
         std::nullopt},
        {"graph layout reads as flowchart", frameWith({{"layout", "graph"}}), BoardMode::flowchart,
         ModeDirection::right},
        {"grid layout has no mode", frameWith({{"layout", "grid"}}), std::nullopt, std::nullopt},
        {"preset frame", frameWith({{"mode", "tree"}, {"preset", "card"}}), std::nullopt, std::nullopt},
        {"role frame", frameWith({{"mode", "tree"}, {"role", "group"}}), std::nullopt, std::nullopt},
        {"non-string preset does not count", frameWith({{"mode", "tree"}, {"preset", 1}}), BoardMode::tree,
         ModeDirection::down},
        {"note", frameWith({{"mode", "tree"}}, NodeKind::note), std::nullopt, std::nullopt},
        {"direction letter case: tree", frameWith({{"mode", "tree"}, {"direction", "Right"}}), BoardMode::tree,
         ModeDirection::down},
        {"direction letter case: timeline", frameWith({{"mode", "timeline"}, {"direction", "DOWN"}}),
         BoardMode::timeline, ModeDirection::right},
        {"tree sideways", frameWith({{"mode", "tree"}, {"direction", "right"}}), BoardMode::tree,
         ModeDirection::right},
        {"er down", frameWith({{"mode", "er"}, {"direction", "down"}}), BoardMode::er, ModeDirection::down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mode(c.node), c.mode);
        EXPECT_EQ(modeDirection(c.node), c.direction);
    }
}

TEST(BoardMode, VocabularyAndLayouts)
{
    // The order of both lists is checked as well as their content.
    EXPECT_EQ(frameModes(), (QList<BoardMode>{BoardMode::swimlane, BoardMode::timeline}));
    EXPECT_EQ(frameLayoutArrangements(), (QList<FrameLayout>{FrameLayout::free, FrameLayout::grid, FrameLayout::column,
                                                             FrameLayout::row, FrameLayout::flow, FrameLayout::columns}));
    // Adding a mode breaks this count on purpose of the check: the loop below then also needs a
    // name and a grammar for it.
    EXPECT_EQ(allCases<BoardMode>().size(), 5);
    // Two modes share the graph layout, so the way back can't tell them apart: er becomes graph,
    // and graph becomes flowchart.
    EXPECT_EQ(layout(BoardMode::er), FrameLayout::graph);
    EXPECT_EQ(boardMode(FrameLayout::graph), BoardMode::flowchart);
    EXPECT_EQ(boardMode(FrameLayout::lanes), BoardMode::swimlane);
    EXPECT_EQ(boardMode(FrameLayout::columns), std::nullopt);
    for (BoardMode m : allCases<BoardMode>()) {
        BoardMode back;
        // ASSERT rather than EXPECT, because back has no initial value and must not be read when
        // the name isn't recognised.
        ASSERT_TRUE(fromString(toString(m), back));
        EXPECT_EQ(back, m);
        EXPECT_FALSE(grammar(m).isEmpty());
    }
    BoardMode none;
    // Mode names are matched with their letter case.
    EXPECT_FALSE(fromString(u"Flowchart", none));
    EXPECT_EQ(label(BoardMode::er), QStringLiteral("ER 図"));
    EXPECT_TRUE(grammar(BoardMode::er).startsWith(QStringLiteral("er（ER 図）：フレームで囲わない。")));
    // Forward and across swap when the direction turns: down gives bottom and right, right gives
    // right and bottom.
    EXPECT_EQ(forward(ModeDirection::down), EdgeSide::bottom);
    EXPECT_EQ(across(ModeDirection::down), EdgeSide::right);
    EXPECT_EQ(forward(ModeDirection::right), EdgeSide::right);
    EXPECT_EQ(across(ModeDirection::right), EdgeSide::bottom);
}

TEST(BoardMode, SkeletonFitting)
{
    struct Case {
        BoardMode mode;
        Size size;
        // After mode and direction come two counts. The second is the number of lanes in a
        // swimlane and 0 for the other modes.
        ModeSkeleton expected;
        // Serves both as the expected summary and as the trace text of the row.
        const char* summary;
    };
    // A timeline runs along the longer side, while a tall tree, 300 by 900, grows sideways and
    // puts its children along the height. Counts don't grow in step with length: a timeline gets 5
    // points at 1000 but 10 at 5000. Small sizes still give a usable skeleton, such as 1 by 1 for
    // a swimlane of 200 by 100. A flowchart's summary names one less than its count, 7 for 8, and
    // an ER summary leaves out the direction.
    const Case cases[] = {
        {BoardMode::timeline, {1000, 300}, {BoardMode::timeline, ModeDirection::right, 5, 0}, "タイムライン（横）：時点 5"},
        {BoardMode::swimlane, {1000, 400}, {BoardMode::swimlane, ModeDirection::right, 4, 3},
         "スイムレーン（横）：工程 4 × レーン 3"},
        {BoardMode::swimlane, {200, 100}, {BoardMode::swimlane, ModeDirection::right, 1, 1},
         "スイムレーン（横）：工程 1 × レーン 1"},
        {BoardMode::tree, {300, 900}, {BoardMode::tree, ModeDirection::right, 3, 0}, "ツリー（横）：子 3"},
        {BoardMode::tree, {500, 500}, {BoardMode::tree, ModeDirection::down, 1, 0}, "ツリー（縦）：子 1"},
        {BoardMode::flowchart, {100, 100}, {BoardMode::flowchart, ModeDirection::right, 2, 0},
         "フローチャート（横）：処理 1"},
        {BoardMode::flowchart, {2400, 300}, {BoardMode::flowchart, ModeDirection::right, 8, 0},
         "フローチャート（横）：処理 7"},
        {BoardMode::timeline, {100, 5000}, {BoardMode::timeline, ModeDirection::down, 10, 0},
         "タイムライン（縦）：時点 10"},
        {BoardMode::er, {10, 9000}, {BoardMode::er, ModeDirection::right, 2, 0}, "ER 図：テーブル 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        const ModeSkeleton s = ModeSkeleton::fitting(c.mode, c.size);
        EXPECT_EQ(s, c.expected);
        // The literal holds UTF-8 bytes, so it has to be decoded before it is compared with a
        // QString.
        EXPECT_EQ(s.summary(), QString::fromUtf8(c.summary));
    }
}

} // namespace board_mode_tests
