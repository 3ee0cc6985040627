// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardModelTestSupport.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModelRestructure.h"
#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_restructure_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Keeps the given order, which matters where the result is compared with a selection.
QList<QUuid> ids(std::initializer_list<unsigned> numbers)
{
    QList<QUuid> out;
    for (unsigned n : numbers)
        out.append(id(n));
    return out;
}

// Works on its own copy of the node, so it can wrap a freshly made one inside a board's node list.
BoardNode titled(BoardNode n, const char* title)
{
    n.props.insert(QStringLiteral("title"), QString::fromUtf8(title));
    return n;
}

// Finds the first node that the earlier copy of the board lacks, or null if there is none. The
// caller must copy the board before the operation, and should read the result before the next
// edit, since it points into the model's board.
const BoardNode* newNode(const BoardModel& model, const Board& before)
{
    for (const BoardNode& n : model.board().nodes)
        if (!before.node(n.id))
            return model.board().node(n.id);
    return nullptr;
}

} // namespace

TEST(BoardModelRestructure, GroupWrapsTheTopmostMembersAndNestsWhereTheCentreLies)
{
    // A frame and its own child: the child stays inside the frame.
    {
        auto model = makeModel(board({frame(1, {}, {100, 100, 200, 100}), node(2, NodeKind::note, 1u, {120, 120, 50, 50})}));
        // The child is named first, so the result must come from the nesting and not from the
        // order of selection.
        model->select(ids({2, 1}));
        const Board before = model->board();
        groupSelection(*model);
        const BoardNode* group = newNode(*model, before);
        ASSERT_TRUE(group);
        // The frame leaves 20 on each side of node 1: the origin goes from 100 to 80, the width
        // from 200 to 240 and the height from 100 to 140. Node 2 lies inside node 1 and adds
        // nothing.
        EXPECT_EQ(group->frame, (Rect{80, 80, 240, 140}));
        EXPECT_EQ(group->title(), QStringLiteral("フレーム 1"));
        EXPECT_EQ(group->parent, std::nullopt);
        EXPECT_EQ(model->board().node(id(1))->parent, group->id);
        EXPECT_EQ(model->board().node(id(2))->parent, id(1));
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("フレームで囲う"));
        EXPECT_EQ(model->selection(), QList<QUuid>{group->id});
        // Grouping selects the new frame and starts editing it at once; the test on a frame taken
        // away mid-edit builds on this.
        EXPECT_EQ(model->interaction()->editingID(), group->id);
    }
    // Items inside an unselected frame: the new frame lands in it, titled past the used numbers.
    {
        auto model = makeModel(board({titled(frame(1, {}, {0, 0, 1000, 1000}), "フレーム 1"),
                                      node(2, NodeKind::note, 1u, {100, 100, 100, 100}),
                                      node(3, NodeKind::note, 1u, {300, 100, 100, 100})}));
        model->select(ids({2, 3}));
        const Board before = model->board();
        groupSelection(*model);
        const BoardNode* group = newNode(*model, before);
        ASSERT_TRUE(group);
        // The two notes span x 100 to 400 and y 100 to 200, so their centre is (250, 150), inside
        // frame 1.
        EXPECT_EQ(group->parent, id(1));
        EXPECT_EQ(group->title(), QStringLiteral("フレーム 2"));
        EXPECT_EQ(model->board().node(id(3))->parent, group->id);
    }
}

TEST(BoardModelRestructure, UnwrapMovesChildrenUpAndNamesTheFrames)
{
    // One selection and what unwrapping it must leave. A case without a summary expects that
    // nothing is recorded and the frame stays.
    struct Case {
        const char* name;
        QList<unsigned> selection;
        std::optional<QString> summary;
        // Pairs of a node and its expected parent; an empty parent means the top level of the
        // board.
        QList<std::pair<unsigned, std::optional<unsigned>>> parents; // after
        QList<unsigned> selected;
    };
    // 1 (outer) holds 2 (inner) and 3; 2 holds 4; 5 is a preset frame holding 6.
    const auto makeBoard = [] {
        BoardNode preset = frame(5, {}, {2000, 0, 300, 300});
        preset.props.insert(QStringLiteral("preset"), QStringLiteral("kpt"));
        return board({titled(frame(1, {}, {0, 0, 1000, 1000}), "外"), titled(frame(2, 1u, {10, 10, 500, 500}), "内"),
                      node(3, NodeKind::note, 1u, {600, 600, 100, 100}), node(4, NodeKind::note, 2u, {20, 20, 100, 100}),
                      preset, node(6, NodeKind::text, 5u, {2010, 10, 100, 30})});
    };
    // With only 2 unwrapped, 4 moves up one level into 1. With 1 and 2 unwrapped together, 4 must
    // pass over both and land at the top level, not in a frame that is going away too. A single
    // frame is named by its title, several are counted, and the children set free become the
    // selection.
    const QList<Case> cases{
        {"inner alone", {2}, QStringLiteral("「内」の枠を外す"), {{4, 1}, {3, 1}}, {4}},
        {"both at once", {1, 2}, QStringLiteral("2 個の枠を外す"), {{4, std::nullopt}, {3, std::nullopt}}, {3, 4}},
        {"a preset frame", {5}, std::nullopt, {{6, 5}}, {5}},
    };
    for (const Case& c : cases) {
        auto model = makeModel(makeBoard());
        QList<QUuid> selection;
        for (unsigned n : c.selection)
            selection.append(id(n));
        model->select(selection);
        unwrapSelection(*model);
        if (!c.summary) {
            EXPECT_TRUE(model->activities().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(model->activities().size(), 1) << c.name;
            EXPECT_EQ(model->activities().last().summary, *c.summary) << c.name;
            // The frames themselves must be gone, while their children are looked up below and
            // must still exist.
            for (unsigned n : c.selection)
                EXPECT_FALSE(model->board().node(id(n))) << c.name;
        }
        for (const auto& [n, parent] : c.parents)
            EXPECT_EQ(model->board().node(id(n))->parent, parent ? std::optional(id(*parent)) : std::nullopt)
                << c.name << " node " << n;
        QList<QUuid> selected;
        for (unsigned n : c.selected)
            selected.append(id(n));
        EXPECT_EQ(model->selection(), selected) << c.name;
    }
}

// A frame whose title is being written, taken away from the menu (or undone), ends its edit:
// a stale one kept the board "editing" with no editor on screen.
TEST(BoardModelRestructure, AFrameTakenAwayWhileItsTitleIsWrittenEndsTheEdit)
{
    // Both ways of losing the frame start from the same state: grouping has just created it,
    // selected it and opened its title.
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "unwrapped");
        auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}));
        model->select(ids({1, 2}));
        groupSelection(*model);
        ASSERT_TRUE(model->interaction()->editingID().has_value());
        ASSERT_TRUE(model->interaction()->isEditing());
        if (undo)
            model->undo();
        else
            unwrapSelection(*model);
        // Only the two notes are left, which shows that the frame was really removed before the
        // edit is checked.
        EXPECT_EQ(model->board().nodes.size(), 2);
        EXPECT_EQ(model->interaction()->editingID(), std::nullopt);
        EXPECT_FALSE(model->interaction()->isEditing());
    }
}

TEST(BoardModelRestructure, ConnectChainsTheSelectionSkippingExistingEdges)
{
    // The chain for the selection 1, 2, 3 would be 1 to 2 and 2 to 3. Edge 10 already covers the
    // second link, so one edge is added and the board ends with two.
    auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96}),
                                  node(3, NodeKind::note, {}, {600, 0, 120, 96})},
                                 {edge(10, 2, 3)}));
    model->select(ids({1, 2, 3}));
    connectSelection(*model);
    ASSERT_EQ(model->board().edges.size(), 2);
    const BoardEdge& added = model->board().edges.last();
    EXPECT_EQ(added.from, id(1));
    EXPECT_EQ(added.to, id(2));
    EXPECT_EQ(added.kind, EdgeKind::flow);
    EXPECT_EQ(added.label, std::nullopt);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("つなぐ"));
    EXPECT_EQ(model->selection(), ids({1, 2, 3}));
    // Everything already joined: nothing.
    connectSelection(*model);
    // The count is still the one from the first call, so a call that adds no edge leaves no empty
    // entry in the history.
    EXPECT_EQ(model->activities().size(), 1);
}

TEST(BoardModelRestructure, DuplicateCopiesNestingEdgesAndSharedDatabasesOnce)
{
    // A note inside an unselected frame: the copy lands in the same frame, 24 across and down.
    {
        auto model = makeModel(board({frame(1, {}, {0, 0, 800, 800}), node(2, NodeKind::note, 1u, {100, 100, 120, 96})}));
        model->select(ids({2}));
        const Board before = model->board();
        duplicateSelection(*model);
        const BoardNode* copy = newNode(*model, before);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->parent, id(1));
        // The note starts at (100, 100), so 24 each way gives (124, 124).
        EXPECT_EQ(copy->frame.origin, (Point{124, 124}));
        EXPECT_EQ(model->selection(), QList<QUuid>{copy->id});
        EXPECT_EQ(model->activities().last().summary, QStringLiteral("複製"));
    }
    // A frame with two database nodes showing one database and an edge between them.
    {
        // Both nodes name the same database, so copying it once per node would leave three
        // databases instead of the expected two.
        BoardDatabase db = BoardDatabase::create(QStringLiteral("タスク"), person);
        const JSONObject shows{{QStringLiteral("database_id"), uuidString(db.id)}};
        Board b = board({frame(1, {}, {0, 0, 800, 800}), node(2, NodeKind::database, 1u, {10, 10, 300, 200}, shows),
                         node(3, NodeKind::database, 1u, {400, 10, 300, 200}, shows)},
                        {edge(10, 2, 3)});
        b.databases.append(db);
        auto model = makeModel(b);
        // Only the frame is passed, yet the map from old to new ids has three entries, because the
        // two nodes inside are copied with it.
        const IdMap<QUuid> map = duplicate(*model, ids({1}), Size{0, 1000});
        ASSERT_EQ(map.size(), 3);
        ASSERT_EQ(model->board().databases.size(), 2);
        const QUuid copiedDB = model->board().databases.last().id;
        EXPECT_NE(copiedDB, db.id);
        // Both copies must show the one new database; if they kept the old id, an edit in the copy
        // would change the original's data as well.
        EXPECT_EQ(model->board().node(map.value(id(2)))->databaseID(), copiedDB);
        EXPECT_EQ(model->board().node(map.value(id(3)))->databaseID(), copiedDB);
        EXPECT_EQ(model->board().node(map.value(id(2)))->parent, map.value(id(1)));
        ASSERT_EQ(model->board().edges.size(), 2);
        // The copied edge joins the copies. Its ends have to go through the map, or it would still
        // tie the original nodes together.
        EXPECT_EQ(model->board().edges.last().from, map.value(id(2)));
        EXPECT_EQ(model->board().edges.last().to, map.value(id(3)));
        // Nothing to copy: an empty map, nothing recorded.
        EXPECT_TRUE(duplicate(*model, ids({99}), Size{24, 24}).isEmpty());
        // The one activity is the earlier duplicate; the call for an id that is not on the board
        // adds none.
        EXPECT_EQ(model->activities().size(), 1);
    }
}

TEST(BoardModelRestructure, PinTurnsAllOnThenAllOff)
{
    // The selection starts mixed, with 1 loose and 2 pinned. One loose node is enough for the
    // toggle to pin everything, and only when all are pinned does it release them, so a mixed
    // selection never just swaps its states.
    BoardNode pinned = node(2, NodeKind::note, {}, {300, 0, 120, 96});
    pinned.pinned = true;
    auto model = makeModel(board({node(1), pinned}));
    model->select(ids({1, 2}));
    togglePinSelection(*model);
    EXPECT_TRUE(model->board().node(id(1))->pinned && model->board().node(id(2))->pinned);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("固定"));
    togglePinSelection(*model);
    EXPECT_FALSE(model->board().node(id(1))->pinned || model->board().node(id(2))->pinned);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("固定を解く"));
}

TEST(BoardModelRestructure, DeletionSummariesCountTopItemsAndContents)
{
    // Each case starts from a fresh board of eight nodes, and nodesLeft counts what remains of
    // them.
    struct Case {
        const char* name;
        QList<unsigned> selection;
        QString summary;
        qsizetype nodesLeft;
    };
    // 1 "計画" holds 2, 3, 4; 5 and 6 are loose; 7 is a preset frame holding the part 8.
    const auto makeBoard = [] {
        BoardNode preset = titled(frame(7, {}, {2000, 0, 300, 300}), "振り返り");
        preset.props.insert(QStringLiteral("preset"), QStringLiteral("kpt"));
        // The part carries a role and sits in a preset frame. It is deleted along with the frame
        // but must not be counted in the summary.
        BoardNode part = node(8, NodeKind::text, 7u, {2010, 10, 100, 30});
        part.props.insert(QStringLiteral("role"), QStringLiteral("title"));
        return board({titled(frame(1, {}, {0, 0, 1000, 1000}), "計画"), node(2, NodeKind::note, 1u, {10, 10, 100, 100}),
                      node(3, NodeKind::note, 1u, {200, 10, 100, 100}), node(4, NodeKind::note, 1u, {400, 10, 100, 100}),
                      node(5, NodeKind::note, {}, {1200, 0, 100, 100}), node(6, NodeKind::note, {}, {1400, 0, 100, 100}),
                      preset, part});
    };
    // Deleting 1 takes its three children along, so 8 - 4 = 4 nodes remain. When child 2 is
    // selected as well, the same four go, but the summary counts only the 2 children that were not
    // selected themselves.
    const QList<Case> cases{
        {"a frame with three children", {1}, QStringLiteral("「計画」と中身 3 件を消す"), 4},
        {"two notes", {5, 6}, QStringLiteral("2 件を消す"), 6},
        {"a frame and its child", {1, 2}, QStringLiteral("「計画」と中身 2 件を消す"), 4},
        {"a preset frame: its parts are no contents", {7}, QStringLiteral("「振り返り」を消す"), 6},
    };
    for (const Case& c : cases) {
        auto model = makeModel(makeBoard());
        QList<QUuid> selection;
        for (unsigned n : c.selection)
            selection.append(id(n));
        model->select(selection);
        deleteSelection(*model);
        // However many nodes go, the deletion is one activity, so it is a single entry in the
        // history.
        ASSERT_EQ(model->activities().size(), 1) << c.name;
        EXPECT_EQ(model->activities().last().summary, c.summary) << c.name;
        EXPECT_EQ(model->board().nodes.size(), c.nodesLeft) << c.name;
        EXPECT_TRUE(model->selection().isEmpty()) << c.name;
    }
}

TEST(BoardModelRestructure, DeleteSelectedEdgeAndArrangeWithoutAPlan)
{
    auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {300, 0, 120, 96})}, {edge(10, 1, 2)}));
    model->selectEdge(id(10));
    deleteSelectedEdge(*model);
    EXPECT_TRUE(model->board().edges.isEmpty());
    EXPECT_EQ(model->selectedEdgeID(), std::nullopt);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("つながりを外す"));
    // The first call cleared the selected edge, so this one finds nothing to delete and must
    // record nothing.
    deleteSelectedEdge(*model);
    EXPECT_EQ(model->activities().size(), 1);

    // A single node cannot be aligned: the preview still goes.
    model->setArrangementPreview(IdMap<Rect>{{id(1), Rect{5, 5, 10, 10}}});
    model->select(ids({1}));
    // Arranging one node yields no change to record, but the preview set above must not stay on
    // the board.
    arrangeSelection(*model, BoardArrangement::left, false);
    EXPECT_TRUE(model->arrangementPreview().isEmpty());
    EXPECT_EQ(model->activities().size(), 1);
    // Two nodes at different heights aligned at the top.
    model->setBoard(board({node(1, NodeKind::note, {}, {0, 50, 120, 96}), node(2, NodeKind::note, {}, {300, 0, 120, 96})}));
    model->rebuildStates();
    model->select(ids({1, 2}));
    arrangeSelection(*model, BoardArrangement::top, false);
    // The top edges are at 50 and 0. Aligning at the top takes the smaller value, so node 1 moves
    // up to 0, where node 2 already is.
    EXPECT_EQ(model->board().node(id(1))->frame.origin.y, 0);
    EXPECT_EQ(model->activities().last().summary, BoardArrangement(BoardArrangement::top).label());
}

} // namespace board_model_restructure_tests
