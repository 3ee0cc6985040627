// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/presets/ComponentRegistry.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_connect_tests {

using namespace wexly;
using namespace wexly::model_test;

// Each test builds a small board in memory, runs one connect operation on its model and reads back
// both the board and the activity list. An activity stands for one undoable step, so the tests
// count activities to show that a compound change stays one step and that a refused or empty
// change leaves none. Growing a node combines the rest: it places a new node beside the source,
// joins the two with an edge, then selects the new node and opens it for editing.
TEST(BoardModelConnectTests, ConnectingAddsOneLinePerDirection)
{
    auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}));
    // A node can't be joined to itself: the call must leave no activity, not just no edge.
    connect(*model, id(1), id(1));
    EXPECT_TRUE(model->activities().isEmpty());
    connect(*model, id(1), id(2), EdgeSide::right);
    ASSERT_EQ(model->board().edges.size(), 1);
    // This is a copy, so its id can still be compared after the later connects change the edge
    // list.
    const BoardEdge line = model->board().edges.first();
    EXPECT_EQ(line.kind, EdgeKind::flow);
    EXPECT_EQ(line.fromSide, EdgeSide::right);
    EXPECT_EQ(line.toSide, std::nullopt);
    EXPECT_EQ(line.label, std::nullopt);
    EXPECT_EQ(line.arrow, std::nullopt);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("つなぐ"));
    // Repeating 1 to 2 adds nothing but selects the line already there. The reverse, 2 to 1,
    // counts as a different line and brings the total to two.
    connect(*model, id(1), id(2));
    EXPECT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(model->selectedEdgeID(), line.id);
    connect(*model, id(2), id(1));
    EXPECT_EQ(model->board().edges.size(), 2);
}

TEST(BoardModelConnectTests, EdgeLabelsAreTrimmedAndSummarised)
{
    struct Case {
        const char* name;
        std::optional<QString> before;
        QString typed;
        std::optional<QString> after;
        // Empty when the edit must record no activity, which covers both a label that stays absent
        // and one that is equal after trimming.
        std::optional<QString> summary;
    };
    const Case cases[] = {
        {"spaces on an unlabelled line", {}, QStringLiteral("  \n"), {}, {}},
        {"spaces on a labelled line", QStringLiteral("はい"), QStringLiteral("   "), {}, QStringLiteral("線のラベルを外す")},
        {"the same label with spaces", QStringLiteral("はい"), QStringLiteral(" はい\n"), QStringLiteral("はい"), {}},
        {"a new label", {}, QStringLiteral(" いいえ "), QStringLiteral("いいえ"), QStringLiteral("線のラベルを「いいえ」に")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardEdge line = edge(9, 1, 2, EdgeKind::flow);
        line.label = c.before;
        auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}, {line}));
        setEdgeLabel(*model, id(9), c.typed);
        // No edge has id 77, so this call must do nothing. In the rows without a summary, a step
        // recorded here would fail the last check.
        setEdgeLabel(*model, id(77), c.typed);
        EXPECT_EQ(model->board().edges.first().label, c.after);
        EXPECT_EQ(model->activities().isEmpty() ? std::nullopt : std::optional(model->activities().last().summary),
                  c.summary);
    }
}

// The expected rectangle sits one gap of 48 from the chosen side: to the right x is 0 + 100 + 48 =
// 148, to the left 0 - 100 - 48 = -148, and below y is 50 + 48 = 98. When that spot is taken, the
// result keeps its distance from the source and slides along the side instead.
TEST(BoardModelConnectTests, AdjacentRectSlidesPastObstaclesButNotItsOwnFrames)
{
    const BoardNode source = node(1, NodeKind::note, 3, {0, 0, 100, 50});
    struct Case {
        const char* name;
        QList<BoardNode> others;
        EdgeSide side;
        Rect expected;
    };
    // The neighbour on the right covers y 0 to 50, so the result moves down to 74, which is 24
    // past its bottom. Above the source the slide goes right instead, from x 0 to 124, again 24
    // past the neighbour's edge at 100.
    const Case cases[] = {
        {"right on an empty board", {}, EdgeSide::right, {148, 0, 100, 50}},
        {"right past a neighbour", {node(2, NodeKind::note, {}, {150, 0, 100, 50})}, EdgeSide::right, {148, 74, 100, 50}},
        {"left", {}, EdgeSide::left, {-148, 0, 100, 50}},
        {"bottom", {}, EdgeSide::bottom, {0, 98, 100, 50}},
        {"top past a neighbour", {node(2, NodeKind::note, {}, {0, -98, 100, 50})}, EdgeSide::top, {124, -98, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source lies in frame 3, which lies in frame 4, and both cover every candidate spot.
        // If these ancestors counted as obstacles, no row would get its expected place.
        QList<BoardNode> nodes{frame(4, {}, {-1000, -1000, 3000, 3000}), frame(3, 4, {-500, -500, 1500, 1500}), source};
        nodes += c.others;
        auto model = makeModel(board(nodes));
        EXPECT_EQ(adjacentRect(*model, source, c.side, Size{100, 50}, 48), c.expected);
    }
}

// The new node takes over kind and styling but not the text, which starts empty. A table doesn't
// produce another table: it grows a plain note of the registry's default width, in the table's own
// frame.
TEST(BoardModelConnectTests, GrowingMakesALikeNodeBesideAndJoinsIt)
{
    BoardNode shape = node(1, NodeKind::shape, {}, {0, 0, 160, 90}, {{"shape", "diamond"}, {"color", "red"}, {"text", "判断"}});
    BoardNode narrow = node(2, NodeKind::text, {}, {0, 1000, 80, 30}, {{"text", "a"}, {"fontSize", 30}});
    BoardNode wide = node(3, NodeKind::text, {}, {0, 2000, 300, 30}, {{"text", "b"}, {"size", "heading"}});
    BoardNode note = node(4, NodeKind::note, {}, {0, 3000, 150, 150}, {{"text", "c"}});
    BoardNode table = node(5, NodeKind::table, 9, {0, 4000, 300, 200});
    BoardNode holder = frame(9, {}, {-100, 3900, 2000, 600});
    struct Case {
        const char* name;
        unsigned from;
        NodeKind kind;
        JSONObject props;
        // Every row has to set a width, because the check below dereferences it without testing.
        // An empty parent means the new node must sit at the top level.
        std::optional<double> width;
        std::optional<unsigned> parent;
    };
    const Size noteSize = ComponentRegistry::definition(NodeKind::note).defaultSize;
    // The narrow text is 80 wide but its successor gets 120, while the 300 wide one keeps its
    // width. The note's successor also carries a color that its source doesn't state.
    const Case cases[] = {
        {"a shape", 1, NodeKind::shape, {{"color", "red"}, {"shape", "diamond"}, {"text", ""}}, 160, {}},
        {"a narrow text", 2, NodeKind::text, {{"fontSize", 30}, {"sizing", "fixed"}, {"text", ""}}, 120, {}},
        {"a wide text", 3, NodeKind::text, {{"size", "heading"}, {"sizing", "fixed"}, {"text", ""}}, 300, {}},
        {"a note", 4, NodeKind::note, {{"color", "yellow"}, {"text", ""}}, 150, {}},
        {"a table in a frame", 5, NodeKind::note, {{"text", ""}}, noteSize.width, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each row lets the checks below expect exactly one edge and one
        // activity.
        auto model = makeModel(board({holder, shape, narrow, wide, note, table}));
        // To the left: a shape is a flowchart step, whose handles grow right and down.
        const auto made = addNextNode(*model, id(c.from), EdgeSide::left, 48);
        ASSERT_TRUE(made);
        const BoardNode* n = model->board().node(*made);
        EXPECT_EQ(n->kind, c.kind);
        EXPECT_EQ(n->props, c.props);
        EXPECT_EQ(n->frame.width(), *c.width);
        // The sources all start at x 0, so each new node must end at -48. The narrow text's
        // successor therefore starts at -168, which shows that the widened 120 is used for
        // placing, not the source's 80.
        EXPECT_EQ(n->frame.maxX(), model->board().node(id(c.from))->frame.minX() - 48);
        EXPECT_EQ(n->parent, c.parent ? std::optional(id(*c.parent)) : std::nullopt);
        EXPECT_EQ(model->board().edges.size(), 1);
        EXPECT_EQ(model->board().edges.first().from, id(c.from));
        // One activity for both the node and its edge means that they form a single step.
        EXPECT_EQ(model->activities().size(), 1);
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("隣に置いてつなぐ"));
        EXPECT_EQ(model->selection(), QList<QUuid>{*made});
        EXPECT_EQ(model->interaction()->editingID(), *made);
    }
    auto model = makeModel(board({shape}));
    // On a handle side the flowchart grows its own next step.
    ASSERT_TRUE(addNextNode(*model, id(1), EdgeSide::right, 48));
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("次の処理を足す"));
    // Neither an unknown source id nor a gap that is not a number may create anything, so the
    // fresh model must end without activities.
    model = makeModel(board({shape}));
    EXPECT_FALSE(addNextNode(*model, id(42), EdgeSide::right, 48));
    EXPECT_FALSE(addNextNode(*model, id(1), EdgeSide::right, qQNaN()));
    EXPECT_TRUE(model->activities().isEmpty());
}

// A card is a frame with a preset, and growing one makes a frame with child nodes. Selection and
// editing therefore point at different nodes: the new frame is selected, while its title child is
// being edited.
TEST(BoardModelConnectTests, GrowingACardMakesACardAsWideAndEditsItsTitle)
{
    BoardNode card = frame(1, {}, {0, 0, 240, 120});
    card.props = {{"preset", "card"}, {"layout", "column"}};
    auto model = makeModel(board({card}));
    const auto made = addNextNode(*model, id(1), EdgeSide::bottom, 48);
    ASSERT_TRUE(made);
    const BoardNode* frameNode = model->board().node(*made);
    EXPECT_EQ(frameNode->stringProp(u"preset"), QStringLiteral("card"));
    // Equal lower and upper bounds hold the new card at the source's width of 240.
    EXPECT_EQ(frameNode->numberProp(u"minWidth"), 240);
    EXPECT_EQ(frameNode->numberProp(u"maxWidth"), 240);
    EXPECT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("隣に置いてつなぐ"));
    EXPECT_EQ(model->selection(), QList<QUuid>{*made});
    const auto editing = model->interaction()->editingID();
    ASSERT_TRUE(editing);
    EXPECT_EQ(model->board().node(*editing)->role(), QStringLiteral("title"));
    EXPECT_EQ(model->board().node(*editing)->parent, *made);
}

TEST(BoardModelConnectTests, ASwimlaneItemGrowsForwardAsOneUndoStep)
{
    BoardNode lanes = frame(1, {}, {0, 0, 900, 400});
    // Lanes and steps are lists joined by a bar, with one entry in the size arrays for each: three
    // steps and two lanes. The direction is down, so the bottom side used below is the forward
    // one.
    lanes.props = {{"mode", "swimlane"},          {"layout", "lanes"},
                   {"lanes", "担当 A|担当 B"},      {"steps", "工程 1|工程 2|工程 3"},
                   {"stepSizes", JSONArray{220, 220, 220}}, {"laneSizes", JSONArray{160, 160}},
                   {"direction", "down"}};
    const BoardNode item = node(2, NodeKind::note, 1, {180, 60, 180, 96}, {{"lane", "担当 A"}, {"step", "工程 1"}, {"text", "a"}});
    auto model = makeModel(board({lanes, item}));
    const Board before = model->board();
    const auto made = addNextNode(*model, id(2), EdgeSide::bottom, 48);
    ASSERT_TRUE(made);
    // Forward means the next step in the list, so an item in the first step gets a successor in
    // the second.
    EXPECT_EQ(model->board().node(*made)->stringProp(u"step"), QStringLiteral("工程 2"));
    ASSERT_EQ(model->board().edges.size(), 1);
    EXPECT_EQ(model->board().edges.first().from, id(2));
    EXPECT_EQ(model->board().edges.first().to, *made);
    EXPECT_EQ(model->activities().size(), 1);
    // A single undo has to remove both the node and its edge. The returned id is a value, so it
    // can still be used to look for the node that is gone.
    model->undo();
    EXPECT_EQ(model->board().node(*made), nullptr);
    EXPECT_TRUE(model->board().edges.isEmpty());
}

} // namespace board_model_connect_tests
