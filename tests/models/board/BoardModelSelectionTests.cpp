// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardViewTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_selection_tests {

using namespace wexly;
using namespace wexly::view_test;
using view_test::person;

namespace {

// Checks how BoardModel keeps its selection and what is built on it: clicks, select all, the
// marquee, the jump to a neighbour, nudging and the questions menus ask about selected nodes. Each
// test opens models of its own on a literal board, so no state passes between tests. Most are
// tables whose rows give a starting state and the expected result. Numbers stand for node ids
// throughout, and lists are compared in order with repeats. Logs and counters are attached after
// the setup, so they record the step under test alone.
QList<QUuid> ids(std::initializer_list<unsigned> numbers)
{
    QList<QUuid> list;
    for (unsigned n : numbers)
        list.append(uid(n));
    return list;
}

// Takes the centre, not the corner, since jumps are measured between centres: a node at 40, 40 has
// the frame 30, 30, 20, 20.
BoardNode at(unsigned n, double cx, double cy, NodeKind kind = NodeKind::note)
{
    return makeNode(uid(n), kind, {}, {cx - 10, cy - 10, 20, 20});
}

} // namespace

// select keeps the given order and repeats but drops ids that have no node state. It reports when
// the stored list differs from the one before, and the selected edge goes only when at least one
// node is stored.
TEST(BoardModelSelectionTests, SelectStoresFlagsAndReportsRealChanges)
{
    Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2)), makeNode(uid(3))});
    board.edges = {makeEdge(uid(10), uid(1), uid(2))};
    struct Case {
        const char* name;
        QList<QUuid> before;
        bool edgeSelected;
        QList<QUuid> argument;
        QList<QUuid> stored;
        // Whether listeners hear of it. A reordering is reported because the list differs, though
        // no node's flag flips.
        bool reported;
        bool edgeAfter;
    };
    const Case cases[] = {
        {"a new selection", ids({1}), false, ids({2, 3}), ids({2, 3}), true, false},
        {"the same ids in another order", ids({2, 3}), false, ids({3, 2}), ids({3, 2}), true, false},
        {"the same selection", ids({2, 3}), false, ids({2, 3}), ids({2, 3}), false, false},
        {"ids without a state are dropped, repeats kept", ids({}), false, ids({9, 1, 1, 8}), ids({1, 1}), true, false},
        {"nothing that exists", ids({1}), true, ids({8, 9}), ids({}), true, true},
        {"a node clears the selected edge", ids({}), true, ids({3}), ids({3}), true, false},
        {"clearing keeps the selected edge", ids({2}), true, ids({}), ids({}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = openModel(board);
        model->select(c.before);
        // Set after the nodes, since selecting a node would clear it. This plain setter leaves the
        // node selection in place, which is how a row can start with both.
        if (c.edgeSelected)
            model->setSelectedEdgeID(uid(10));
        SelectionLog log(*model);
        model->select(c.argument);
        EXPECT_EQ(model->selection(), c.stored);
        // A reported change must come exactly once and carry the stored list, not the argument: 9,
        // 1, 1, 8 is reported as 1, 1.
        EXPECT_EQ(log.calls, c.reported ? QList<QList<QUuid>>{c.stored} : QList<QList<QUuid>>());
        EXPECT_EQ(model->selectedEdgeID().has_value(), c.edgeAfter);
        for (unsigned n : {1, 2, 3})
            EXPECT_EQ(model->state(uid(n))->isSelected(), c.stored.contains(uid(n))) << n;
    }

    // A reordering changes no flag.
    const auto model = openModel(board);
    model->select(ids({1, 2}));
    // Counts from here on, so the flag set by the first selection is not included.
    Count flag(model->state(uid(1)), &NodeState::isSelectedChanged);
    model->select(ids({2, 1}));
    EXPECT_EQ(flag.n, 0);
}

TEST(BoardModelSelectionTests, LeavingATableEndsItsCellSelectionUnlessItIsEdited)
{
    // Both outcomes follow the flag: when the table is not being edited its cell and range are
    // cleared on leaving, otherwise both survive.
    for (const bool editing : {false, true}) {
        const auto model = openModel(makeBoard({makeNode(uid(1), NodeKind::table), makeNode(uid(2))}));
        NodeState& table = *model->state(uid(1));
        model->select(ids({1}));
        // The cell state is set after the table is selected, as leaving a selected table is what
        // ends it.
        table.setEditingCell(TableMetrics::Cell{1, 2});
        table.setCellRange(TableMetrics::CellRange{{0, 0}, {1, 1}});
        table.setIsEditing(editing);
        model->select(ids({2}));
        EXPECT_EQ(table.cellRange().has_value(), editing);
        EXPECT_EQ(table.editingCell().has_value(), editing);
    }
}

// A plain click replaces the selection with the one node; with extend the click adds the node at
// the end or takes it out if it is already there.
TEST(BoardModelSelectionTests, ClickWithAndWithoutExtend)
{
    const auto model = openModel(makeBoard({makeNode(uid(1)), makeNode(uid(2))}));
    SelectionLog log(*model);
    model->select(uid(1), false);
    model->select(uid(1), false);
    EXPECT_EQ(log.calls.size(), 1) << "clicking the only selected node again does nothing";
    model->select(uid(2), true);
    EXPECT_EQ(model->selection(), ids({1, 2}));
    model->select(uid(1), true);
    EXPECT_EQ(model->selection(), ids({2}));
    model->select(uid(2), true);
    EXPECT_TRUE(model->selection().isEmpty());
    // The list form stores the repeat, so the selection is 1, 2, 1 and the toggle below has two
    // entries of node 1 to remove.
    model->select(ids({1, 2, 1}));
    model->select(uid(1), true);
    EXPECT_EQ(model->selection(), ids({2})) << "every occurrence goes";
    model->select(uid(1), false);
    EXPECT_EQ(model->selection(), ids({1}));
}

// Nodes inside a frame are left out, a nested frame included. Frame 1 comes before note 5 although
// the board lists the note first, so the result is not board order.
TEST(BoardModelSelectionTests, SelectAllTakesTopLevelNodesInDrawingOrder)
{
    const auto model = openModel(makeBoard({makeNode(uid(5)), makeFrame(uid(1)), makeNode(uid(2), NodeKind::note, uid(1)),
                                            makeNode(uid(3), NodeKind::note, uid(1)), makeFrame(uid(4), uid(1))}));
    model->selectAll();
    EXPECT_EQ(model->selection(), ids({1, 5}));
}

// A plain frame is hit when the rectangle holds all of it; touched in part, it gives way to the
// children that are hit. A preset frame is hit as a unit, from a corner or from one of its parts.
TEST(BoardModelSelectionTests, MarqueeHits)
{
    BoardNode preset = withProp(makeFrame(uid(20), {}, {1000, 0, 400, 300}), QStringLiteral("preset"), JSONValue(QStringLiteral("kpi")));
    BoardNode pinned = makeNode(uid(30), NodeKind::note, {}, {0, 1000, 100, 80});
    pinned.pinned = true;
    Board board = makeBoard({
        makeFrame(uid(1), {}, {0, 0, 400, 300}),
        makeNode(uid(2), NodeKind::note, uid(1), {20, 20, 100, 80}),
        makeNode(uid(3), NodeKind::note, uid(1), {250, 20, 100, 80}),
        makeFrame(uid(4), uid(1), {20, 150, 300, 140}),
        makeNode(uid(5), NodeKind::note, uid(4), {40, 170, 100, 80}),
        preset,
        withProp(makeNode(uid(21), NodeKind::text, uid(20), {1020, 20, 100, 40}), QStringLiteral("role"), JSONValue(QStringLiteral("title"))),
        pinned,
        // A repeated id whose copy sits inside its own child: the walk still ends.
        makeFrame(uid(40), {}, {0, 2000, 400, 300}),
        makeFrame(uid(41), uid(40), {10, 2010, 300, 200}),
        makeFrame(uid(40), uid(41), {20, 2020, 200, 100}),
    });
    const auto model = openModel(board);
    struct Case {
        const char* name;
        Rect rect;
        QList<QUuid> hits;
    };
    // In the first row the rectangle spans x from -10 to 190. Note 2 lies within it and note 3
    // starts at 250, so it is missed. Frame 4 reaches to 320 and is covered in part, so its child
    // 5 is reported in its place.
    const Case cases[] = {
        {"the left half of a plain frame: the children it touches", {-10, -10, 200, 400}, ids({2, 5})},
        {"the whole frame: the frame alone", {-10, -10, 500, 400}, ids({1})},
        {"a corner of a preset: the preset", {1300, 250, 200, 200}, ids({20})},
        {"a part of a preset: the preset", {1030, 30, 10, 10}, ids({20})},
        {"pinned nodes too", {50, 1050, 10, 10}, ids({30})},
        {"nothing", {5000, 5000, 10, 10}, ids({})},
        {"a looping copy ends the walk", {30, 2030, 10, 10}, ids({})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model->brushHits(c.rect), c.hits) << c.name;
    // brushHits answers without selecting anything, so a caller has to apply the hits itself.
    EXPECT_TRUE(model->selection().isEmpty());
}

// A candidate must lie more than one point ahead in the given direction. Among those, the lowest
// sum of the distance ahead and twice the sideways offset wins, and a tie goes to the node listed
// first.
TEST(BoardModelSelectionTests, NeighbourJump)
{
    struct Case {
        const char* name;
        QList<BoardNode> others;
        Point direction;
        std::optional<unsigned> chosen;
    };
    // In the weighing row node 2 scores 40 + 2 × 40 = 120 against 100 for node 3, so the farther
    // but straight one wins. In the tie both score 50 + 2 × 10 = 70. Up is negative y.
    const Case cases[] = {
        {"one point ahead is not ahead", {at(2, 1, 0)}, {1, 0}, std::nullopt},
        {"one and a half points is", {at(2, 1.5, 0)}, {1, 0}, 2u},
        {"sideways offset weighs twice", {at(2, 40, 40), at(3, 100, 0)}, {1, 0}, 3u},
        {"equal scores: board order", {at(2, 50, 10), at(3, 50, -10)}, {1, 0}, 2u},
        {"up", {at(2, 0, -300), at(3, 0, 300)}, {0, -1}, 2u},
        {"preset parts are skipped",
         {withProp(at(2, 100, 0), QStringLiteral("role"), JSONValue(QStringLiteral("title"))), at(3, 300, 0)}, {1, 0}, 3u},
        {"groups are skipped", {withProp(at(2, 100, 0), QStringLiteral("role"), JSONValue(QStringLiteral("group")))}, {1, 0}, std::nullopt},
        {"nothing that way", {at(2, -100, 0)}, {1, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Node 1 sits at the origin as the starting point, so the offsets in the rows are the
        // other nodes' own centres.
        QList<BoardNode> nodes{at(1, 0, 0)};
        nodes.append(c.others);
        const auto model = openModel(makeBoard(nodes));
        model->setCanvasSize({800, 600});
        model->select(ids({1}));
        const bool moved = model->selectNeighbor(c.direction);
        EXPECT_EQ(moved, c.chosen.has_value());
        EXPECT_EQ(model->selection(), c.chosen ? ids({*c.chosen}) : ids({1}));
        // A jump also asks the canvas to bring the chosen node into view; a failed one leaves the
        // selection alone and makes no request.
        EXPECT_EQ(model->focusRequest(), c.chosen ? ids({*c.chosen}) : ids({}));
    }

    // With nothing selected, the node nearest the middle of the view, in any direction.
    const auto model = openModel(makeBoard({at(1, 900, 300), at(2, 380, 300), at(3, 400, 450)}));
    // The middle of the view is 400, 300. Node 2 is 20 points from it, node 3 is 150 and node 1 is
    // 500. Node 2 even lies to the left while the jump asks for the right, so the direction plays
    // no part.
    model->setCanvasSize({800, 600});
    EXPECT_TRUE(model->selectNeighbor({1, 0}));
    EXPECT_EQ(model->selection(), ids({2}));
    const auto empty = openModel(makeBoard());
    EXPECT_FALSE(empty->selectNeighbor({0, 1}));
}

TEST(BoardModelSelectionTests, EdgeAndNodeSelectionExcludeEachOther)
{
    Board board = makeBoard({makeNode(uid(1)), makeNode(uid(2))});
    board.edges = {makeEdge(uid(10), uid(1), uid(2))};
    const auto model = openModel(board);
    model->select(ids({1}));
    // Choosing no edge is not a selection of its own and must leave the nodes selected.
    model->selectEdge(std::nullopt);
    EXPECT_EQ(model->selection(), ids({1}));
    SelectionLog log(*model);
    // Unlike setSelectedEdgeID, selectEdge with an id clears the nodes, and listeners hear of that
    // once.
    model->selectEdge(uid(10));
    EXPECT_TRUE(model->selection().isEmpty());
    EXPECT_EQ(log.calls.size(), 1);
    EXPECT_EQ(model->selectedEdgeID(), uid(10));
    model->select(ids({2}));
    EXPECT_EQ(model->selectedEdgeID(), std::nullopt);
    model->selectEdge(uid(10));
    model->selectEdge(std::nullopt);
    EXPECT_EQ(model->selectedEdgeID(), std::nullopt);
}

// A nudge moves the selected nodes together with what their frames hold, each node once, and
// records one activity. Nodes placed by a frame's layout are not moved.
TEST(BoardModelSelectionTests, NudgeMovesWhatNoLayoutPlaces)
{
    BoardNode grid = withProp(makeFrame(uid(10), {}, {1000, 0, 400, 300}), QStringLiteral("layout"), JSONValue(QStringLiteral("grid")));
    const auto model = openModel(makeBoard({
        makeFrame(uid(1), {}, {0, 0, 400, 300}),
        makeNode(uid(2), NodeKind::note, uid(1), {20, 20, 100, 80}),
        makeFrame(uid(3), uid(1), {20, 150, 300, 140}),
        makeNode(uid(4), NodeKind::note, uid(3), {40, 170, 100, 80}),
        grid,
        makeNode(uid(11), NodeKind::note, uid(10), {1020, 20, 100, 80}),
        makeNode(uid(12), NodeKind::note, uid(99), {0, 900, 100, 80}), // its frame is gone
    }));
    model->select(ids({11}));
    model->nudge(10, 0);
    EXPECT_TRUE(model->activities().isEmpty()) << "a node a grid places stays";

    const Board before = model->board();
    // Note 2 is selected itself and also lies in the selected frame 1, so it would move twice if
    // the two were simply added up. Notes 3 and 4 are not selected and have to follow their frame.
    // Node 12 names a parent that does not exist and still moves.
    model->select(ids({2, 1, 12}));
    model->nudge(0, 10);
    model->nudge(-1, 0);
    ASSERT_EQ(model->activities().size(), 2) << "each nudge is its own step";
    EXPECT_EQ(model->activities().first().summary, QStringLiteral("動かす"));
    EXPECT_EQ(model->activities().first().author, person);
    // The two nudges add up to -1, 10 for the whole tree, measured against the copy taken before
    // them.
    for (unsigned n : {1, 2, 3, 4, 12})
        EXPECT_EQ(model->board().node(uid(n))->frame, before.node(uid(n))->frame.offsetBy(-1, 10)) << n;
    EXPECT_EQ(model->board().node(uid(11))->frame, before.node(uid(11))->frame);

    // Frames inside each other: the nudge ends, whatever it moves.
    const auto looping = openModel(makeBoard({makeFrame(uid(1), uid(2)), makeFrame(uid(2), uid(1)), makeFrame(uid(3), uid(3))}));
    // Frames 1 and 2 are each other's parent and 3 is its own, so a walk up or down the tree
    // without a guard would not end. The check is that the call returns with at most one activity.
    looping->select(ids({1, 2, 3}));
    looping->nudge(5, 5);
    EXPECT_LE(looping->activities().size(), 1);
}

TEST(BoardModelSelectionTests, QuestionsAboutTheSelection)
{
    BoardNode pinnedText = makeNode(uid(1), NodeKind::text, {}, {0, 0, 100, 40});
    pinnedText.pinned = true;
    BoardNode pinnedTable = makeNode(uid(2), NodeKind::table, {}, {200, 0, 100, 100});
    pinnedTable.pinned = true;
    const auto model = openModel(makeBoard({
        pinnedText,
        pinnedTable,
        makeNode(uid(3), NodeKind::shape, {}, {0, 200, 50, 50}),
        makeNode(uid(4), NodeKind::image),
        withProp(makeNode(uid(5), NodeKind::text), QStringLiteral("role"), JSONValue(QStringLiteral("title"))),
        makeFrame(uid(6)),
        withProp(makeFrame(uid(7)), QStringLiteral("role"), JSONValue(QStringLiteral("group"))),
        makeNode(uid(8), NodeKind::note),
    }));
    // With nothing selected there are no bounds, and the selection does not count as pinned merely
    // because no unpinned node is in it.
    EXPECT_EQ(model->selectionBounds(), std::nullopt);
    EXPECT_FALSE(model->selectionIsPinned());

    struct Case {
        QList<QUuid> selection;
        QList<QUuid> textBearing;
        bool pinned;
        QList<QUuid> plainTexts;
        bool structural;
    };
    // Tables and shapes bear text, images and frames do not. A text with a role bears text but is
    // not a plain one. A frame in the role of a group is not structural, so 7 alone gives false
    // and adding 6 gives true.
    const Case cases[] = {
        {ids({1, 2}), ids({1, 2}), true, ids({1}), false},
        {ids({2, 3, 4}), ids({2, 3}), false, ids({}), false},
        {ids({5, 8}), ids({5, 8}), false, ids({}), false},
        {ids({7}), ids({}), false, ids({}), false},
        {ids({7, 6}), ids({}), false, ids({}), true},
    };
    for (const Case& c : cases) {
        model->select(c.selection);
        EXPECT_EQ(model->selectedTextBearing(), c.textBearing);
        EXPECT_EQ(model->selectionIsPinned(), c.pinned);
        EXPECT_EQ(idsOf(model->selectedPlainTexts()), c.plainTexts);
        EXPECT_EQ(model->selectionHasStructuralFrame(), c.structural);
    }

    // A pinned selection with one node gone is not pinned; bounds follow what is drawn.
    model->setSelection(ids({1, 2, 99}));
    EXPECT_FALSE(model->selectionIsPinned());
    // The offset moves the table's drawn area to y 50 to 150 while its stored frame stays. Joined
    // with the text at 0, 0, 100, 40 that makes 300 by 150; the missing node adds nothing.
    model->state(uid(2))->setDragOffset({0, 50});
    EXPECT_EQ(model->selectionBounds(), Rect(0, 0, 300, 150));
}

TEST(BoardModelSelectionTests, TextLooksReadPropsAndStyle)
{
    // A null emphasis or an empty weight leaves the property out altogether, which is a different
    // case from an unknown word such as "loud".
    const auto node = [](const char* emphasis, std::optional<int> weight) {
        BoardNode n = makeNode(uid(1), NodeKind::text);
        if (emphasis)
            n.props.insert(QStringLiteral("emphasis"), JSONValue(QString::fromUtf8(emphasis)));
        if (weight)
            n.props.insert(QStringLiteral("style"), JSONValue(JSONObject{{QStringLiteral("weight"), JSONValue(*weight)}}));
        return n;
    };
    struct EmphasisCase {
        BoardNode node;
        bool strong, muted;
    };
    // Strong comes from the word or from a weight of 600 and up, so 599 is not enough and "strong"
    // holds even at 100. Muted comes from the word alone and does not cancel a heavy weight: the
    // first row is both.
    const EmphasisCase emphases[] = {
        {node("muted", 700), true, true},
        {node(nullptr, 600), true, false},
        {node(nullptr, 599), false, false},
        {node("strong", 100), true, false},
        {node("loud", std::nullopt), false, false},
        {node(nullptr, std::nullopt), false, false},
    };
    for (const EmphasisCase& c : emphases) {
        EXPECT_EQ(BoardModel::emphasisOn(TextEmphasis::strong, c.node), c.strong);
        EXPECT_EQ(BoardModel::emphasisOn(TextEmphasis::muted, c.node), c.muted);
    }

    // With a null key the value is ignored, and an empty style is not written, so a row can set
    // the property, the style, both or neither.
    const auto decorated = [](const char* key, JSONValue value, JSONObject style) {
        BoardNode n = makeNode(uid(1), NodeKind::text);
        if (key)
            n.props.insert(QString::fromUtf8(key), std::move(value));
        if (!style.isEmpty())
            n.props.insert(QStringLiteral("style"), JSONValue(std::move(style)));
        return n;
    };
    struct DecorationCase {
        const char* key;
        BoardNode node;
        bool on;
    };
    // Either place is enough: a true in the property or in the style turns the decoration on, and
    // a false in the other does not turn it off. The value must be a real boolean, so the string
    // "true" does not count.
    const DecorationCase decorations[] = {
        {"italic", decorated("italic", JSONValue(false), {{QStringLiteral("italic"), JSONValue(true)}}), true},
        {"italic", decorated(nullptr, {}, {}), false},
        {"strike", decorated("strike", JSONValue(QStringLiteral("true")), {}), false},
        {"strike", decorated("strike", JSONValue(true), {}), true},
        {"underline", decorated("underline", JSONValue(true), {{QStringLiteral("underline"), JSONValue(false)}}), true},
        {"underline", decorated(nullptr, {}, {{QStringLiteral("underline"), JSONValue(true)}}), true},
        {"strike", decorated(nullptr, {}, {{QStringLiteral("italic"), JSONValue(true)}}), false},
    };
    for (const DecorationCase& c : decorations)
        EXPECT_EQ(BoardModel::decorationOn(QString::fromUtf8(c.key), c.node), c.on) << c.key;
}

} // namespace board_model_selection_tests
