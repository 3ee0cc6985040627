// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/ContentTestSupport.h"
#include "domain/content/TextTestSupport.h"
#include "domain/layout/LayoutTestSupport.h"

#include "domain/content/EntityMetrics.h"
#include "domain/content/NoteMetrics.h"
#include "domain/core/IdHash.h"
#include "domain/layout/BoardRefit.h"
#include "domain/layout/BoardRelayout.h"
#include "domain/slides/SlideSlotCache.h"
#include "domain/table/TableSizing.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_relayout_tests {

using namespace wexly;

namespace {

using test::BoardBuilder;
using test::propsOf;
using test::plainUid;

class FrameRelayoutTest : public test::FixedTextTest {};

// Frames 1 and 2 are each other's parent and 3 is its own. The test fixes no positions: what
// counts is that each call returns, reports only ids that are on the board, and that links come
// out alike with and without the index.
TEST_F(FrameRelayoutTest, ParentLoopsThroughTheLaidOutFrameEnd)
{
    // Two frames inside each other, a frame inside itself, and edges into both.
    BoardBuilder b;
    b.frame(1, {0, 0, 400, 300}, 2, R"({"layout": "column"})");
    b.frame(2, {0, 0, 200, 100}, 1, R"({"layout": "row"})");
    b.frame(3, {0, 0, 400, 300}, 3, R"({"layout": "grid"})");
    b.note(4, {10, 10, 100, 80}, 1);
    b.note(5, {10, 10, 100, 80}, 2);
    // Finding the children that hold these ends means climbing from 4 and 5 into the loop of
    // frames 1 and 2.
    b.edge(10, 4, 5);
    b.edge(11, 3, 3);
    // One index serves all six relayouts, because they change rectangles but neither add, remove
    // nor reorder nodes.
    const Board::Index index = b.board.makeIndex();
    for (int id : {1, 2, 3}) {
        for (bool givenWidth : {false, true}) {
            const IdSet touched = relayout(b.board, plainUid(id), index, givenWidth, false);
            for (const QUuid& t : touched)
                EXPECT_TRUE(index.position.contains(t));
        }
        const QList<BoardNode> kids = b.board.children(plainUid(id), index);
        EXPECT_EQ(layoutLinks(b.board, plainUid(id), kids, &index), layoutLinks(b.board, plainUid(id), kids, nullptr));
    }
}

TEST_F(FrameRelayoutTest, MeasuredSlotsPlaceTheSlideChildren)
{
    // Measured at the 960 x 540 design size; the slide is twice as large.
    const QString html = QStringLiteral("<section><wexly-frame ref=a><wexly-frame ref=b></section><!-- measured -->");
    // The slots are stored for this exact HTML and design size, so the slide below has to carry
    // the same string to find them.
    SlideSlotCache::set({{QStringLiteral("a"), Rect(100, 50, 300, 100)},
                         {QStringLiteral("b"), Rect(500, 300, 100, 100)},
                         {QStringLiteral("c"), Rect(0, 0, 100, 100)}},
                        html, 960, 540);
    const JSONObject slideProps{{QStringLiteral("slide"), JSONValue("16:9")}, {QStringLiteral("html"), JSONValue(html)}};
    // The slide is 1920 wide against 960 measured, so each number doubles: (100, 50, 300, 100)
    // becomes (200, 100, 600, 200).
    EXPECT_EQ(slideSlots(html, {1920, 1080}).rects.value(QStringLiteral("a")), Rect(200, 100, 600, 200));

    BoardBuilder b;
    b.frame(1, {100, 100, 1920, 1080}).props = slideProps;
    b.frame(2, {0, 0, 200, 300}, 1, R"({"slot": "a"})"); // labelled, taller than its slot
    b.note(3, {10, 10, 20, 20}, 2);
    b.note(4, {0, 0, 100, 80}, 1, R"({"slot": "b"})");
    // No slot has this name, so the note stays where it is, like note 7, which names no slot.
    b.note(5, {0, 0, 100, 80}, 1, R"({"slot": "none"})");
    // Slot c covers (100, 100, 200, 200) on the board, so the centred place is (150, 160). The
    // note is 0.4 off on both axes, which is too little to move it or to report it.
    b.note(6, {150.4, 159.6, 100, 80}, 1, R"({"slot": "c"})"); // within half a point of its place
    b.note(7, {0, 0, 100, 80}, 1);
    const Board before = b.board;

    // A planning pass leaves the slots alone.
    Board planned = before;
    EXPECT_TRUE(relayout(planned, plainUid(1), planned.makeIndex(), false, true).isEmpty());
    EXPECT_EQ(planned, before);

    const IdSet touched = relayout(b.board, plainUid(1), b.board.makeIndex(), false, false);
    // Note 3 has no slot of its own but is touched because it travels with frame 2. The slide
    // itself is not in the set.
    EXPECT_EQ(touched, test::idSet({2, 3, 4}));
    // The slot lies at (300, 200, 600, 200) on the board: centred across, kept to the top
    // below the 28-point label band.
    EXPECT_EQ(b.board.node(plainUid(2))->frame, Rect(500, 228, 200, 300));
    // Frame 2 moved by (500, 228), from the origin, and its note moves by the same amount: (10,
    // 10) becomes (510, 238).
    EXPECT_EQ(b.board.node(plainUid(3))->frame, Rect(510, 238, 20, 20));
    // Slot b doubles to (1000, 600, 200, 200) and lies at (1100, 700) on the board. Centring 100
    // by 80 in it adds 50 and 60.
    EXPECT_EQ(b.board.node(plainUid(4))->frame, Rect(1150, 760, 100, 80));
    for (int id : {1, 5, 6, 7})
        EXPECT_EQ(b.board.node(plainUid(id))->frame, before.node(plainUid(id))->frame) << id;
}

// Without measured slots the rectangles come from the native layout, so the test asks for the slot
// first and compares centres instead of fixed numbers. The slots are requested at the slide's own
// size, so only its origin (40, 60) has to be added.
TEST_F(FrameRelayoutTest, UnmeasuredSlidesUseTheNativeSlideLayout)
{
    const QString html = QStringLiteral("<h1>Title</h1><wexly-frame ref=main><!-- unmeasured -->");
    const SlideSlots found = slideSlots(html, {960, 540});
    EXPECT_FALSE(found.measured);
    // Stops the test here if the slot is absent, since value() would then return a default
    // rectangle and the checks below would mean nothing.
    ASSERT_TRUE(found.rects.contains(QStringLiteral("main")));
    const Rect slot = found.rects.value(QStringLiteral("main"));

    BoardBuilder b;
    b.frame(1, {40, 60, 960, 540}).props =
        JSONObject{{QStringLiteral("slide"), JSONValue("16:9")}, {QStringLiteral("html"), JSONValue(html)}};
    b.note(2, {0, 0, 40, 32}, 1, R"({"slot": "main"})");
    relayout(b.board, plainUid(1), b.board.makeIndex(), false, false);
    const Rect placed = b.board.node(plainUid(2))->frame;
    EXPECT_NEAR(placed.midX(), 40 + slot.midX(), 0.5);
    EXPECT_NEAR(placed.midY(), 60 + slot.midY(), 0.5);
}

BoardNode created(NodeKind kind, Rect frame, const char* props)
{
    BoardNode n;
    n.kind = kind;
    n.frame = frame;
    n.props = propsOf(props);
    return measuredForCreate(n);
}

// Sizes are raised or cut to what the kind allows: a shape of 1 by 1 grows to 2 by 2, and an
// action of 500 by 90 shrinks to 420 by 52.
TEST_F(FrameRelayoutTest, SizesAtCreationOfTheOtherKinds)
{
    EXPECT_EQ(created(NodeKind::database, {1, 2, 10, 10}, "{}").frame, Rect(1, 2, 540, 280));
    EXPECT_EQ(created(NodeKind::shape, {1, 2, 1, 1}, "{}").frame, Rect(1, 2, 2, 2));
    EXPECT_EQ(created(NodeKind::action, {1, 2, 500, 90}, "{}").frame.size, (Size{420, 52}));

    // An icon shape with only a subtitle is fitted to its tile and caption.
    const BoardNode icon = created(NodeKind::shape, {0, 0, 100, 100}, R"({"icon": "star", "subtitle": "s"})");
    EXPECT_EQ(icon.frame.size.height, ShapeMetrics::fittedHeight(QString(), ShapeStyle::rect, 100, 100, icon.props));
    // Shows that the fitting really changed the height, which the comparison above would not
    // reveal if the fitted height happened to be 100.
    EXPECT_NE(icon.frame.size.height, 100);

    // Entity columns are stored as column objects.
    const BoardNode entity = created(NodeKind::entity, {0, 0, 10, 10}, R"({"columns": ["id int", {"name": "x"}]})");
    EXPECT_EQ(entity.props.value(u"columns"), EntityMetrics::encode(EntityMetrics::columns(entity.props)));
    EXPECT_EQ(EntityMetrics::columns(entity.props).size(), 2);
}

// Plays an update command on a copy of the node: a null value removes its key, other values
// replace or add theirs, and a given rectangle replaces the frame. With commandProps null no
// command is passed on at all, which differs from passing an empty one.
BoardNode updated(BoardNode n, const char* commandProps, std::optional<Rect> given = std::nullopt)
{
    // Taken before anything changes, because the refit compares the node with its earlier text,
    // props and size.
    const RefitBefore before{n.text(), n.props, n.frame.size};
    std::optional<JSONObject> command;
    if (commandProps) {
        command = propsOf(commandProps);
        for (const auto& [key, value] : command->members()) {
            if (value.isNull())
                n.props.remove(key);
            else
                n.props.insert(key, value);
        }
    }
    if (given)
        n.frame = *given;
    refitAfterUpdate(n, command, given, before);
    return n;
}

TEST_F(FrameRelayoutTest, TablesRescaleOnlyTheSideThatChanged)
{
    const char* grid = R"({"cells": [["a", "b"], ["c", "d"], ["e", "f"]]})";
    BoardNode table;
    table.kind = NodeKind::table;
    table.props = propsOf(grid);
    table.frame = Rect(Point{10, 20}, TableMetrics::size(table.props));
    const Size natural = table.frame.size;

    // Only the width counts as changed, since a height 0.4 off is treated as the same. The 400 is
    // shared by two columns, giving 200 each, and no row height is stored.
    const BoardNode wider = updated(table, nullptr, Rect{10, 20, 400, natural.height + 0.4});
    EXPECT_EQ(wider.props.value(u"widths"), JSONValue(JSONArray{JSONValue(200), JSONValue(200)}));
    EXPECT_FALSE(wider.props.contains(u"rowHeight"));
    EXPECT_EQ(wider.frame.size, TableMetrics::size(wider.props));

    // The reverse case: the width is 0.4 off and stays out of the props, while the new height of
    // 300 is turned into a row height.
    const BoardNode taller = updated(table, nullptr, Rect{10, 20, natural.width - 0.4, 300});
    EXPECT_FALSE(taller.props.contains(u"widths"));
    EXPECT_EQ(taller.props.value(u"rowHeight"), JSONValue(TableMetrics::rowHeight(300, table.props)));
    EXPECT_EQ(taller.frame.origin, (Point{10, 20}));
}

// Runs the column check on the update path, without a given rectangle, so the origin must stay at
// (10, 20).
TEST_F(FrameRelayoutTest, EntitiesStoreTheirColumnsOnUpdate)
{
    BoardNode entity;
    entity.kind = NodeKind::entity;
    entity.frame = Rect(10, 20, 300, 100);
    const BoardNode after = updated(entity, R"({"columns": ["id int", {"name": "title"}]})");
    EXPECT_EQ(EntityMetrics::columns(after.props).size(), 2);
    EXPECT_EQ(after.props.value(u"columns"), EntityMetrics::encode(EntityMetrics::columns(after.props)));
    EXPECT_EQ(after.frame.origin, (Point{10, 20}));
}

} // namespace

} // namespace frame_relayout_tests
