// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/edit/EditTestSupport.h"

#include "domain/board/BoardCommentPoints.h"
#include "domain/board/BoardFile.h"
#include "domain/core/IdHash.h"
#include "domain/database/DatabaseEdit.h"
#include "domain/edit/BoardMigrations.h"
#include "domain/edit/EditLookups.h"
#include "domain/edit/EditSession.h"
#include "domain/layout/BoardBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_apply_tests {

using namespace wexly;

namespace {

using namespace edit_test;
using C = BoardCommand;

BoardDatabase database(unsigned n, QString name = QStringLiteral("顧客"))
{
    BoardDatabase db;
    db.id = id(n);
    db.name = std::move(name);
    db.author = person;
    return db;
}

BoardNode databaseNode(unsigned n, unsigned databaseID, std::optional<unsigned> parent = {})
{
    return node(n, NodeKind::database, parent, {0, 0, 760, 420},
                JSONObject{{"database_id", id(databaseID).toString(QUuid::WithoutBraces).toUpper()}});
}

TEST(EditApply, AnEmptyBatchRaisesTheVersionAndRecordsNothing)
{
    Board b = board({node(1)});
    const auto result = b.apply({}, person);
    ASSERT_TRUE(result);
    EXPECT_EQ(b.version, 6);
    EXPECT_EQ(result->version, 6);
    EXPECT_EQ(result->summary, QString());
    EXPECT_TRUE(result->nodesBefore.isEmpty() && result->nodesAfter.isEmpty() && result->edgesBefore.isEmpty() &&
                result->edgesAfter.isEmpty() && result->databasesBefore.isEmpty() && result->databasesAfter.isEmpty());
    EXPECT_EQ(result->author, person);
}

TEST(EditApply, AStaleVersionIsRefusedBeforeAnythingElse)
{
    Board b = board({node(1)});
    const Board before = b;
    EXPECT_EQ(refusal(b.apply({}, person, {}, 4)), QStringLiteral("ボードが更新されている（版 4 に対して現在 5）"));
    EXPECT_EQ(refusal(b.apply({C::pin({id(0x99)}, true)}, person, {}, 7)),
              QStringLiteral("ボードが更新されている（版 7 に対して現在 5）"));
    EXPECT_EQ(b, before);
    EXPECT_TRUE(b.apply({}, person, {}, 5));
}

TEST(EditApply, SummariesAreJoinedUnlessOneIsGiven)
{
    Board b = board({node(1), node(2)});
    const auto joined = b.apply({C::connect(edge(10, 1, 2)), C::disconnect({id(10)})}, person);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->summary, QStringLiteral("つなぐ、つながりを外す"));
    const auto given = b.apply({C::pin({id(1)}, true)}, person, QString());
    ASSERT_TRUE(given);
    EXPECT_EQ(given->summary, QString());
}

TEST(EditApply, TouchedNodesShareOneStampAndKeepAuthorAndCreation)
{
    Board b = board({node(1), node(2), node(3)});
    const auto result = b.apply({C::update(id(1), JSONObject{{"text", "a"}}), C::pin({id(2)}, true)}, agent);
    ASSERT_TRUE(result);
    EXPECT_EQ(b.node(id(1))->updatedAt, b.node(id(2))->updatedAt);
    EXPECT_NE(b.node(id(1))->updatedAt, Date{800000060});
    EXPECT_EQ(b.node(id(3))->updatedAt, Date{800000060});
    EXPECT_EQ(b.node(id(1))->author, person);
    EXPECT_EQ(b.node(id(1))->createdAt, Date{800000000});
    EXPECT_EQ(*result->nodesAfter.value(id(1)), *b.node(id(1)));
    EXPECT_EQ(result->nodesBefore.value(id(1))->updatedAt, Date{800000060});
}

TEST(EditApply, APersonsContentEditOfAnAgentsNodeMarksThePersonAsEditor)
{
    BoardNode agents = node(1);
    agents.author = agent;
    Board b = board({agents, node(2)});

    ASSERT_TRUE(b.apply({C::update(id(1), {}, Rect(5, 5, 100, 100))}, person));
    EXPECT_FALSE(b.node(id(1))->editedBy.has_value());
    ASSERT_TRUE(b.apply({C::update(id(2), JSONObject{{"text", "x"}})}, agent));
    EXPECT_FALSE(b.node(id(2))->editedBy.has_value());
    ASSERT_TRUE(b.apply({C::update(id(1), JSONObject{})}, person));
    EXPECT_EQ(b.node(id(1))->editedBy, person);
}

TEST(EditApply, DatabaseCommandsAndViewChecksRefuseWithTheirMessages)
{
    const auto withView = [] {
        Board b = board({frame(1), databaseNode(2, 0x50, 1), node(3)});
        b.databases = {database(0x50)};
        return b;
    };
    struct Case {
        const char* name;
        Board board;
        QList<BoardCommand> commands;
        QString message;
    };
    Board pinnedFrame = withView();
    pinnedFrame.nodes[0].pinned = true;
    Board dangling = board({databaseNode(2, 0x51), node(3)});
    Board badView = withView();
    badView.nodes[1].props.insert(QStringLiteral("view"), JSONValue(3));
    const QList<Case> cases = {
        {"create with an id in use", withView(), {C::createDatabase(database(0x50))}, "DBのIDが既にあります"},
        {"create of a database without a name", withView(), {C::createDatabase(database(0x52, {}))},
         "DBの名前を入力してください"},
        {"edit of a missing database", withView(), {C::editDatabase(id(0x52), {})}, "DBが見つかりません"},
        {"edit of a database shown inside a pinned frame", pinnedFrame,
         {C::editDatabase(id(0x50), {DatabaseEdit::rename(QStringLiteral("新"))})},
         "このDBの表示は固定されています。先に固定を解除してください"},
        {"any batch on a board whose database node names no database", dangling, {C::pin({id(3)}, true)},
         "DBの参照先が見つかりません"},
        {"removing the database a node shows", withView(), {C::editDatabase(id(0x50), {}), C::delete_({id(3)}),
                                                            C::create(databaseNode(9, 0x53))},
         "DBの参照先が見つかりません"},
        {"a view setting that does not fit", badView, {}, "DB表示は文字列で指定してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = c.board;
        EXPECT_EQ(refusal(b.apply(c.commands, person)), c.message);
        EXPECT_EQ(b, c.board);
    }
}

TEST(EditApply, EditingADatabaseRecordsItAndTheNodesShowingIt)
{
    Board b = board({databaseNode(2, 0x50), node(3), databaseNode(4, 0x50)});
    b.databases = {database(0x50)};
    const auto result = b.apply({C::editDatabase(id(0x50), {DatabaseEdit::rename(QStringLiteral("取引先"))})}, agent);
    ASSERT_TRUE(result) << qPrintable(refusal(result));
    EXPECT_EQ(b.databases[0].name, QStringLiteral("取引先"));
    EXPECT_EQ(result->databasesBefore.value(id(0x50))->name, QStringLiteral("顧客"));
    EXPECT_EQ(result->databasesAfter.value(id(0x50))->name, QStringLiteral("取引先"));
    EXPECT_EQ(IdSet(result->nodesAfter.keyBegin(), result->nodesAfter.keyEnd()), (IdSet{id(2), id(4)}));

    const auto created = b.apply({C::createDatabase(database(0x51, QStringLiteral("在庫")))}, agent);
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->databasesBefore.value(id(0x51)).has_value());
    EXPECT_EQ(b.databases.size(), 2);
}

TEST(EditApply, ThreadsOnNodesFollowTheirNodes)
{
    Board b = board({node(1, NodeKind::note, {}, {0, 0, 100, 80})});
    BoardComment thread = BoardComment::create({100, 0}, {}, id(1));
    b.comments = {thread};
    ASSERT_TRUE(b.apply({C::update(id(1), {}, Rect(50, 20, 100, 80))}, person));
    EXPECT_EQ(b.comments[0].point, (Point{150, 20}));
}

// Random batches (moves, resizes, new parents, removals, new nodes, reordering) on boards with
// threads on nodes, frames that lay out, missing and repeated ids, some applied as the load-time
// repairs apply them and some after a thread whose pin is not settled yet was added: after each
// batch every pin lies where a scan of the whole board puts it.
TEST(EditApply, PinsAfterRandomBatchesLieWhereAScanPutsThem)
{
    std::mt19937 random(2727);
    int moved = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 3; ++k) {
            BoardNode f = frame(k, k > 1 && random() % 2 ? std::optional<unsigned>(k - 1) : std::nullopt, {600.0 * k, 0, 400, 300});
            if (random() % 2)
                f.props = JSONObject{{"layout", "column"}};
            nodes.append(f);
        }
        for (unsigned k = 10; k < 20; ++k)
            nodes.append(node(k, NodeKind::note, random() % 2 ? std::optional<unsigned>(1 + random() % 3) : std::nullopt,
                              {40.0 * k, 40, 120, 96}));
        if (random() % 5 == 0)
            nodes.append(node(10 + random() % 10, NodeKind::note, {}, {900, 900, 50, 50})); // a repeated id
        Board b = board(nodes);
        for (int t = 0; t < 6; ++t) {
            const unsigned target = random() % 4 == 0 ? 1 + random() % 3 : 10 + random() % 12; // 20, 21: missing
            b.comments.append(BoardComment::create({0, 0}, {}, id(target)));
            b.comments.last().anchor = Point{double(random() % 3) / 2, double(random() % 3) / 2};
        }
        settleCommentPoints(b);
        for (int batch = 0; batch < 4; ++batch) {
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 4); c < count; ++c) {
                const unsigned target = 10 + random() % 10;
                switch (random() % 6) {
                case 0:
                case 1:
                    commands.append(C::update(id(target), std::nullopt, Rect(30.0 * c + random() % 500, 50, 80 + random() % 100, 60)));
                    break;
                case 2:
                    commands.append(C::update(id(target), std::nullopt, std::nullopt, std::optional<QUuid>(id(1 + random() % 3))));
                    break;
                case 3:
                    commands.append(C::delete_({id(target)}));
                    break;
                case 4:
                    commands.append(C::create(node(20 + random() % 2, NodeKind::note, {}, {70, 70, 90, 90})));
                    break;
                default:
                    commands.append(C::bringToFront(id(target)));
                    break;
                }
            }
            if (random() % 4 == 0) {
                b.comments.append(BoardComment::create({-5, -5}, {}, id(10 + random() % 10)));
                b.comments.last().anchor = Point{1, 1};
            }
            const QList<BoardComment> pinsBefore = b.comments;
            const bool applied = random() % 2 ? b.apply(commands, person).hasValue() : edit::applyUnrecorded(b, commands, person);
            if (!applied)
                continue;
            Board scanned = b;
            settleCommentPoints(scanned);
            EXPECT_EQ(b.comments, scanned.comments);
            moved += b.comments == pinsBefore ? 0 : 1;
        }
    }
    EXPECT_GT(moved, 100);
}

BoardNode columnFrame(unsigned n, std::optional<unsigned> parent, Rect rect)
{
    return node(n, NodeKind::frame, parent, rect, JSONObject{{"layout", "column"}});
}

// Lays every frame of the board out through the edit path.
void layOut(Board& b)
{
    QList<BoardCommand> frames;
    for (const BoardNode& n : std::as_const(b.nodes)) {
        if (n.kind == NodeKind::frame)
            frames.append(C::update(n.id));
    }
    ASSERT_TRUE(b.apply(frames, person));
}

// A column frame (padding 20, gap 16) stacks its 120 x 96 notes and fits around them: 160
// wide (its least fitted width) and 2 x 20 + the notes and the gaps between them high. A
// note that leaves, deleted or moved elsewhere, closes its gap and shrinks the frame.
TEST(EditLayout, ANoteLeavingAnArrangedFrameClosesItsGap)
{
    Board laidOut = board({columnFrame(1, {}, {0, 0, 400, 300}), node(2, NodeKind::note, 1, {0, 0, 120, 96}),
                           node(3, NodeKind::note, 1, {0, 200, 120, 96}), node(4, NodeKind::note, 1, {0, 400, 120, 96}),
                           frame(5, {}, {1000, 0, 400, 300})});
    layOut(laidOut);
    EXPECT_EQ(laidOut.node(id(3))->frame, Rect(20, 132, 120, 96));
    EXPECT_EQ(laidOut.node(id(4))->frame, Rect(20, 244, 120, 96));
    EXPECT_EQ(laidOut.node(id(1))->frame, Rect(0, 0, 160, 360));

    const struct {
        const char* name;
        BoardCommand command;
    } cases[] = {
        {"deleted", C::delete_({id(3)})},
        {"moved to the top level", C::update(id(3), {}, {}, std::optional<QUuid>())},
        {"moved into a free frame", C::update(id(3), {}, {}, std::optional(id(5)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = laidOut;
        ASSERT_TRUE(b.apply({c.command}, person));
        EXPECT_EQ(b.node(id(2))->frame, Rect(20, 20, 120, 96));
        EXPECT_EQ(b.node(id(4))->frame, Rect(20, 132, 120, 96));
        EXPECT_EQ(b.node(id(1))->frame, Rect(0, 0, 160, 248));
        EXPECT_EQ(b.node(id(5))->frame, Rect(1000, 0, 400, 300));
    }
}

// Frame 2 (column) sits in column frame 1 above note 5. A note added to frame 2 grows it
// first; frame 1 then places note 5 below the grown frame and fits around both.
TEST(EditLayout, NestedFramesAreLaidOutInnermostFirst)
{
    Board b = board({columnFrame(1, {}, {0, 0, 400, 300}), columnFrame(2, 1, {0, 0, 200, 200}),
                     node(3, NodeKind::note, 2, {0, 0, 120, 96}), node(5, NodeKind::note, 1, {0, 1000, 120, 96})});
    layOut(b);
    ASSERT_TRUE(b.apply({C::create(node(4, NodeKind::note, 2, {0, 2000, 120, 96}))}, person));
    // Frame 2 shows its title label, so it starts 28 below frame 1's padding: y = 20 + 28.
    // It holds two notes: 2 x 96 + 16 + 2 x 20 = 248 high, 120 + 2 x 20 = 160 → 160 wide.
    EXPECT_EQ(b.node(id(2))->frame, Rect(20, 48, 160, 248));
    EXPECT_EQ(b.node(id(3))->frame, Rect(40, 68, 120, 96));
    EXPECT_EQ(b.node(id(4))->frame, Rect(40, 180, 120, 96));
    // Note 5 follows the grown frame: 48 + 248 + 16 = 312. Frame 1: (312 + 96 − 20) + 2 x 20
    // high, 160 + 2 x 20 wide.
    EXPECT_EQ(b.node(id(5))->frame, Rect(20, 312, 120, 96));
    EXPECT_EQ(b.node(id(1))->frame, Rect(0, 0, 200, 428));
}

// Column frame 1 stretches its children to its widest one, note 4 (300): frame 2 is 300
// wide. Once frame 1 no longer stretches, frame 2 takes the width of its own column again:
// its note and padding, 120 + 2 x 20 → the least fitted width, 160.
TEST(EditLayout, AFrameNoLongerStretchedTakesItsOwnWidthAgain)
{
    Board stretched = board({node(1, NodeKind::frame, {}, {0, 0, 400, 300}, JSONObject{{"layout", "column"}, {"align", "stretch"}}),
                             columnFrame(2, 1, {0, 0, 200, 200}), node(3, NodeKind::note, 2, {0, 0, 120, 96}),
                             node(4, NodeKind::note, 1, {0, 1000, 300, 96})});
    layOut(stretched);
    ASSERT_EQ(stretched.node(id(2))->frame.size, (Size{300, 136}));

    const struct {
        const char* name;
        BoardCommand command;
    } cases[] = {
        {"aligned to the start", C::update(id(1), JSONObject{{"align", "start"}})},
        {"arranged in a row", C::arrange(id(1), FrameLayout::row)},
        {"made free", C::arrange(id(1), FrameLayout::free)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = stretched;
        ASSERT_TRUE(b.apply({c.command}, person));
        EXPECT_EQ(b.node(id(2))->frame.size, (Size{160, 136}));
        EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
    }
}

// A band frame's lanes and steps add up to its rectangle. A parent that stretches it (a
// wider sibling in stretching columns, a taller one in a stretching row or flow) hands it
// a new size: its last step or lane takes up the difference in the same edit, so laying
// the board out again changes nothing.
TEST(EditLayout, ABandFrameStretchedByItsParentTakesUpTheDifference)
{
    const struct {
        const char* name;
        FrameLayout layout;
        bool wider; // the band gets wider, else taller
    } cases[] = {
        {"balanced columns", FrameLayout::columns, true},
        {"a column", FrameLayout::column, true},
        {"a row", FrameLayout::row, false},
        {"a flow", FrameLayout::flow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board({node(1, NodeKind::frame, {}, {400, 0, 400, 300}, JSONObject{{"align", "stretch"}}),
                         node(3, NodeKind::frame, 1, {760, 20, 240, 120},
                              JSONObject{{"mode", "timeline"}, {"points", "時点 1"}, {"laneSizes", JSONArray{200}},
                                         {"stepSizes", JSONArray{200}}}),
                         node(4, NodeKind::note, 1, {420, 200, 480, 400}, JSONObject{{"text", "広い"}})});
        ASSERT_TRUE(b.apply({C::arrange(id(1), c.layout)}, person));
        const BoardNode& band = *b.node(id(3));
        const Size size = band.frame.size;
        EXPECT_GT(c.wider ? size.width : size.height, c.wider ? 480.0 - 1 : 400.0 - 1);
        EXPECT_EQ(LayoutEngine::bandFrame(band, LayoutEngine::lanesGrid(band, {})), band.frame);
        EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
        EXPECT_EQ(childrenOutsideTheirFrames(b), QList<QUuid>());
    }
}

// A hugging column sizes itself to its children's natural widths, but a child the column
// leaves at its own width (not stretched) still lies inside: the frame is at least as wide
// as such a child, whatever its text's natural width.
TEST(EditLayout, AHuggingColumnHoldsTheChildrenItLeavesAtTheirOwnWidth)
{
    const struct {
        const char* name;
        JSONObject frameProps;
        JSONObject textProps;
        double least; // the frame's width at least
    } cases[] = {
        {"an empty item", JSONObject{{"sizing", "hug"}}, JSONObject{{"role", "item"}}, 200 + 2 * 20},
        {"a short item", JSONObject{{"sizing", "hug"}}, JSONObject{{"role", "item"}, {"text", "ab"}}, 200 + 2 * 20},
        {"centred", JSONObject{{"sizing", "hug"}, {"align", "center"}}, JSONObject{{"role", "title"}}, 200 + 2 * 20},
        {"a minimum width", JSONObject{{"sizing", "hug"}, {"minWidth", 100}}, JSONObject{{"role", "item"}}, 200 + 2 * 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board({node(1, NodeKind::frame, {}, {0, 0, 200, 56}, c.frameProps),
                         node(2, NodeKind::text, 1, {0, 0, 200, 18}, c.textProps)});
        ASSERT_TRUE(b.apply({C::arrange(id(1), FrameLayout::column)}, person));
        EXPECT_GE(b.node(id(1))->frame.width(), c.least);
        EXPECT_EQ(childrenOutsideTheirFrames(b), QList<QUuid>());
        EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
    }
    // Stretched children still take the natural width of the widest.
    Board b = board({node(1, NodeKind::frame, {}, {0, 0, 200, 56}, JSONObject{{"sizing", "hug"}, {"align", "stretch"}}),
                     node(2, NodeKind::text, 1, {0, 0, 200, 18}, JSONObject{{"role", "item"}})});
    ASSERT_TRUE(b.apply({C::arrange(id(1), FrameLayout::column)}, person));
    EXPECT_LT(b.node(id(1))->frame.width(), 200.0);
    EXPECT_EQ(childrenOutsideTheirFrames(b), QList<QUuid>());
}

// Shapes 4 high stacked with the gap of 16 have tops 20 apart, within one row of the reading
// order, at the same left edge. Listed A, B, C with A below the others, they are placed B, C, A;
// laying them out again must keep that order rather than fall back to the list's.
TEST(EditLayout, ThinChildrenStackedWithinOneRowKeepTheOrderTheyWerePlacedIn)
{
    for (const char* layout : {"column", "graph"}) {
        SCOPED_TRACE(layout);
        Board b = board({node(1, NodeKind::frame, {}, {0, 0, 400, 300}, JSONObject{{"layout", layout}}),
                         node(2, NodeKind::shape, 1, {20, 100, 40, 4}), node(3, NodeKind::shape, 1, {20, 0, 40, 4}),
                         node(4, NodeKind::shape, 1, {20, 0, 40, 4})});
        layOut(b);
        EXPECT_EQ(b.node(id(3))->frame, Rect(20, 20, 40, 4));
        EXPECT_EQ(b.node(id(4))->frame, Rect(20, 40, 40, 4));
        EXPECT_EQ(b.node(id(2))->frame, Rect(20, 60, 40, 4));
        EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
    }
}

// An edge that joined two children of a graph frame is given other ends: the frame lays its
// children out again without it, in the same edit, whether the new ends lie outside every
// frame or in another frame.
TEST(EditLayout, AnEdgeGivenOtherEndsLaysOutTheFrameItLeft)
{
    const struct {
        const char* name;
        unsigned from, to;
    } cases[] = {
        {"loose notes", 5, 6},
        {"a note in a free frame", 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board({node(1, NodeKind::frame, {}, {0, 0, 400, 300}, JSONObject{{"layout", "graph"}}),
                         node(2, NodeKind::note, 1), node(3, NodeKind::note, 1), node(5, NodeKind::note, {}, {900, 0, 120, 96}),
                         node(6, NodeKind::note, {}, {900, 200, 120, 96}), frame(7, {}, {1200, 0, 400, 300}),
                         node(8, NodeKind::note, 7, {1220, 20, 120, 96})},
                        {edge(10, 2, 3, EdgeKind::flow)});
        layOut(b);
        // Two layers side by side, 72 apart.
        ASSERT_EQ(b.node(id(3))->frame.minX(), b.node(id(2))->frame.maxX() + 72);
        const auto moved = b.apply({C::updateEdge(edge(10, c.from, c.to, EdgeKind::flow))}, person);
        ASSERT_TRUE(moved);
        // One layer: note 3 under note 2.
        EXPECT_EQ(b.node(id(3))->frame, Rect(20, 132, 120, 96));
        EXPECT_TRUE(moved->nodesAfter.contains(id(3)));
        EXPECT_EQ(changedByLayingOutAgain(b), QList<QUuid>());
    }
}

// A node with many edges (a schema's table referenced by every column of another): each
// connect is checked against the edges already there, in the batch as on the board, and one
// joining the same ends the same way does nothing. Batches mix connects with disconnects and
// edge updates; the result is the edge list the rule gives, edge by edge.
TEST(EditApply, ConnectsFromANodeWithManyEdgesDropOnlyTheRepeatedOnes)
{
    const auto same = [](const BoardEdge& existing, const BoardEdge& e) {
        return existing.from == e.from && existing.to == e.to && existing.kind == e.kind &&
               (!e.isRelationship() || existing.fromColumn == e.fromColumn);
    };
    const auto ids = [](const QList<BoardEdge>& edges) {
        QList<QUuid> out;
        for (const BoardEdge& x : edges)
            out.append(x.id);
        return out;
    };
    const auto another = [](unsigned n, unsigned than) { return n == than ? (n == 12 ? 11 : n + 1) : n; };
    std::mt19937 random(41);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned n = 1; n <= 12; ++n)
            nodes.append(node(n, NodeKind::note, {}, {double(n) * 200, 0, 120, 96}));
        Board b = board(nodes);
        QList<BoardEdge> expected; // the rule applied by hand
        unsigned nextEdge = 1000;
        for (int batch = 0; batch < 3; ++batch) {
            QList<BoardCommand> commands;
            const int count = 20 + int(random() % 120);
            for (int c = 0; c < count; ++c) {
                const unsigned what = unsigned(random() % 20);
                if (what == 0 && !expected.isEmpty()) {
                    const qsizetype at = qsizetype(random() % unsigned(expected.size()));
                    commands.append(C::disconnect({expected[at].id}));
                    expected.removeAt(at);
                    continue;
                }
                if (what == 1 && !expected.isEmpty()) {
                    BoardEdge& moved = expected[qsizetype(random() % unsigned(expected.size()))];
                    moved.to = id(another(2 + unsigned(random() % 11), unsigned(moved.from.data1 & 0xff)));
                    commands.append(C::updateEdge(moved));
                    continue;
                }
                // Mostly from node 1, to a few ends, of two kinds, some with columns.
                const unsigned from = random() % 8 == 0 ? 2 + unsigned(random() % 11) : 1;
                const unsigned to = another(2 + unsigned(random() % 11), from);
                BoardEdge e = edge(nextEdge++, from, to, random() % 3 == 0 ? EdgeKind::flow : EdgeKind::relation);
                if (random() % 2) {
                    e.fromEnd = Cardinality::many;
                    e.toEnd = Cardinality::one;
                    if (random() % 4)
                        e.fromColumn = QStringLiteral("c%1").arg(random() % 40);
                }
                commands.append(C::connect(e));
                if (std::none_of(expected.cbegin(), expected.cend(), [&](const BoardEdge& x) { return same(x, e); }))
                    expected.append(e);
            }
            const auto applied = b.apply(commands, person);
            ASSERT_TRUE(applied) << refusal(applied).toStdString();
            ASSERT_EQ(ids(b.edges), ids(expected));
        }
    }

    // After a delete in the batch (the edge positions are then stale), repeats are still seen.
    QList<BoardNode> nodes;
    for (unsigned n = 1; n <= 4; ++n)
        nodes.append(node(n, NodeKind::note, {}, {double(n) * 200, 0, 120, 96}));
    QList<BoardEdge> edges;
    for (unsigned c = 0; c < 60; ++c) {
        BoardEdge e = edge(100 + c, 1, 2);
        e.fromEnd = Cardinality::many;
        e.toEnd = Cardinality::one;
        e.fromColumn = QStringLiteral("c%1").arg(c);
        edges.append(e);
    }
    edges.append(edge(200, 1, 4));
    Board b = board(nodes, edges);
    QList<BoardCommand> commands{C::delete_({id(4)})};
    for (unsigned c = 0; c < 80; ++c) {
        BoardEdge e = edges[c % 60];
        e.id = id(300 + c);
        e.fromColumn = QStringLiteral("c%1").arg(c); // the first 60 repeat, the rest are new
        commands.append(C::connect(e));
    }
    commands.append(C::connect(edge(400, 1, 2))); // the same ends, kind and no column: a repeat
    commands.append(C::connect(edge(401, 1, 3)));
    ASSERT_TRUE(b.apply(commands, person));
    EXPECT_EQ(b.edges.size(), 60 + 20 + 1);
    EXPECT_EQ(b.edges[60].id, id(360));
    EXPECT_EQ(b.edges.last().id, id(401));
}

// A batch must never leave a board that cannot be saved or whose version has wrapped.
TEST(EditApply, NonFiniteFramesAndAnExhaustedVersionAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QList<BoardCommand> commands;
    };
    const QList<Case> cases = {
        {"an update to an infinite origin", {C::update(id(1), {}, Rect(inf, 0, 10, 10))}},
        {"an update to a size that is not a number", {C::update(id(1), {}, Rect(0, 0, nan, 10))}},
        {"a node created with an infinite size", {C::create(node(5, NodeKind::note, {}, {0, 0, 10, -inf}))}},
        {"a move into a frame at an infinite place", {C::update(id(1), {}, Rect(0, inf, 10, 10), std::optional(id(2)))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board({node(1), frame(2)});
        const Board before = b;
        EXPECT_EQ(refusal(b.apply(c.commands, person)), QStringLiteral("位置または大きさが有限の数ではありません"));
        EXPECT_EQ(b, before);
    }

    Board last = board({node(1)});
    last.version = std::numeric_limits<qint64>::max();
    const Board before = last;
    EXPECT_EQ(refusal(last.apply({C::pin({id(1)}, true)}, person)), QStringLiteral("ボードの版をこれ以上上げられません"));
    EXPECT_EQ(last, before);
}

// Props the size of a pasted document nested this deep: each level one object under "a".
JSONObject nestedProps(int levels)
{
    JSONObject props{{"text", "底"}};
    for (int i = 1; i < levels; ++i)
        props = JSONObject{{"a", JSONValue(std::move(props))}};
    return props;
}

// The deepest props a saved board and its activity record read back are taken; one level
// more would save a board that no longer opens, so the batch is refused.
TEST(EditApply, PropsNestedPastTheFileReaderAreRefused)
{
    constexpr int deepest = 1020;
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "create" : "update");
        const auto commandFor = [&](int levels) {
            return create ? C::create(node(2, NodeKind::note, {}, {0, 0, 120, 96}, nestedProps(levels)))
                          : C::update(id(1), nestedProps(levels));
        };
        Board b = board({node(1)});
        const Board before = b;
        EXPECT_EQ(refusal(b.apply({commandFor(deepest + 1)}, person)),
                  QStringLiteral("プロパティの入れ子が深すぎて保存できません"));
        EXPECT_EQ(b, before);

        const auto accepted = b.apply({commandFor(deepest)}, person);
        ASSERT_TRUE(accepted);
        const std::optional<QByteArray> file = boardFileText(b);
        ASSERT_TRUE(file);
        const auto read = readBoard(*file);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->nodes.size(), b.nodes.size());
        for (qsizetype i = 0; i < b.nodes.size(); ++i)
            EXPECT_EQ(read->nodes[i].props, b.nodes[i].props);
        const std::optional<QByteArray> record = activityRecordText(*accepted);
        ASSERT_TRUE(record);
        EXPECT_TRUE(readActivityRecord(*record));
    }
}

} // namespace

namespace {

using namespace edit_test;

// The index a batch keeps for the next one (which the load-time repairs also read) is, while
// ids are unique, the index a fresh pass over the board gives: positions and children in list
// order, after random creates, moves between frames, deletions and reorders. A board with a
// repeated id is indexed afresh.
TEST(EditApply, TheKeptIndexIsTheIndexOfTheBoardAsItIs)
{
    std::mt19937 random(1789);
    int kept = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 6; ++k)
            nodes.append(frame(k, k > 1 && random() % 2 ? std::optional<unsigned>(1 + random() % (k - 1)) : std::nullopt,
                               {500.0 * k, 0, 400, 300}));
        for (unsigned k = 10; k < 20; ++k)
            nodes.append(node(k, NodeKind::note, random() % 3 ? std::optional<unsigned>(1 + random() % 6) : std::nullopt,
                              {500.0 * (k % 6) + 20, 40, 120, 96}));
        if (random() % 4 == 0)
            nodes.append(nodes[qsizetype(random() % nodes.size())]); // a repeated id
        Board b = board(nodes, {edge(90, 10, 11)});
        unsigned fresh = 100;
        for (int batch = 0; batch < 4; ++batch) {
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 4); c < count; ++c) {
                const unsigned target = 10 + random() % 10, holder = 1 + random() % 6;
                switch (random() % 5) {
                case 0:
                    commands.append(C::create(node(fresh++, NodeKind::note, holder, {20, 40, 120, 96})));
                    break;
                case 1:
                    commands.append(C::update(id(target), std::nullopt, std::nullopt, std::optional<QUuid>(id(holder))));
                    break;
                case 2:
                    commands.append(C::update(id(target), std::nullopt, std::nullopt, std::optional<QUuid>()));
                    break;
                case 3:
                    commands.append(C::delete_({id(target)}));
                    break;
                default:
                    commands.append(C::bringToFront(id(target)));
                    break;
                }
            }
            (void)b.apply(commands, person, std::nullopt, std::nullopt); // refusals leave the board as it was
            Board::Index built;
            const Board::Index& index = edit::currentNodeIndex(b, built);
            if (&index != &built)
                ++kept;
            const Board::Index expected = b.makeIndex();
            EXPECT_EQ(index.position, expected.position);
            EXPECT_EQ(index.childIDs, expected.childIDs);
        }
    }
    EXPECT_GT(kept, 200);
}

// The same after every kind of command, edge ends and edge positions included, with copies of
// the board held between batches: plain copies, which share the kept lookups (the batch then
// indexes afresh), and copies without them, as the project model keeps the board (the batch
// then updates them in place). The held copies keep the content they were taken with, and the
// board ends as a copy sharing nothing ends under the same batch. Some boards carry many more
// nodes before or after the edited ones, so that the batches write across shared chunks.
TEST(EditApply, TheKeptLookupsFollowEveryKindOfCommandWhileCopiesAreHeld)
{
    std::mt19937 random(1851);
    int kept = 0, applied = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 4; ++k)
            nodes.append(frame(k, k > 1 && random() % 2 ? std::optional<unsigned>(1 + random() % (k - 1)) : std::nullopt,
                               {500.0 * k, 0, 400, 300}));
        for (unsigned k = 10; k < 18; ++k)
            nodes.append(node(k, NodeKind::note, random() % 3 ? std::optional<unsigned>(1 + random() % 4) : std::nullopt,
                              {500.0 * (k % 4) + 20, 40, 120, 96}));
        if (round % 3 != 0) {
            QList<BoardNode> padding;
            for (unsigned k = 0; k < 2 * NodeList::chunkSize + random() % NodeList::chunkSize; ++k)
                padding.append(node(1000 + k, NodeKind::note, std::nullopt, {-3000.0 - 200 * k, 0, 120, 96}));
            nodes = round % 3 == 1 ? padding + nodes : nodes + padding;
        }
        Board b = board(nodes, {edge(90, 10, 11), edge(91, 12, 13)});
        QList<std::pair<Board, QList<BoardNode>>> held;
        unsigned fresh = 100, freshEdge = 200;
        for (int batch = 0; batch < 6; ++batch) {
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 3); c < count; ++c) {
                const unsigned target = 10 + random() % 8, other = 10 + random() % 8, holder = 1 + random() % 4;
                const unsigned someEdge = 90 + random() % 2 + (random() % 2 ? freshEdge - 200 : 0);
                switch (random() % 12) {
                case 0:
                    commands.append(C::create(node(fresh++, NodeKind::note, random() % 2 ? std::optional(holder) : std::nullopt,
                                                   {20, 40, 120, 96})));
                    break;
                case 1:
                    commands.append(C::update(id(target), JSONObject{{"text", QStringLiteral("文字 %1").arg(c)}}));
                    break;
                case 2:
                    commands.append(C::update(id(target), std::nullopt, Rect(30.0 * c, 50, 100, 60)));
                    break;
                case 3:
                    commands.append(C::update(id(target), std::nullopt, std::nullopt,
                                              random() % 3 ? std::optional<QUuid>(id(holder)) : std::optional<QUuid>()));
                    break;
                case 4:
                    commands.append(C::delete_({id(target)}));
                    break;
                case 5:
                    commands.append(C::connect(edge(freshEdge++, target, other)));
                    break;
                case 6:
                    commands.append(C::updateEdge(edge(someEdge, other, target, EdgeKind::flow)));
                    break;
                case 7:
                    commands.append(C::disconnect({id(someEdge)}));
                    break;
                case 8:
                    commands.append(C::arrange(id(holder), random() % 2 ? FrameLayout::column : FrameLayout::grid));
                    break;
                case 9:
                    commands.append(C::bringToFront(id(random() % 2 ? target : holder)));
                    break;
                case 10:
                    commands.append(C::pin({id(target)}, random() % 2));
                    break;
                default:
                    commands.append(C::createDatabase(BoardDatabase::create(QStringLiteral("表 %1").arg(c), person)));
                    break;
                }
            }
            held.append({b, QList<BoardNode>(b.nodes.cbegin(), b.nodes.cend())});
            if (batch % 2)
                held.last().first.editMemo = {};
            Board unshared = edit_test::unsharedCopy(b);
            const bool appliedUnshared = unshared.apply(commands, person).hasValue();
            const bool appliedShared = b.apply(commands, person).hasValue();
            applied += appliedShared ? 1 : 0;
            EXPECT_EQ(appliedShared, appliedUnshared) << batch;
            EXPECT_TRUE(edit_test::equalButStamps(unshared, b)) << batch;
            EXPECT_FALSE(edit_test::nodeChunksOutOfShape(b)) << batch;
            EXPECT_EQ(edit_test::keptIndexMismatch(b), QString()) << batch;
            if (edit::keptNodeIndex(b))
                ++kept;
        }
        for (const auto& [copy, nodesThen] : held)
            EXPECT_EQ(copy.nodes, nodesThen);
    }
    EXPECT_GT(applied, 300);
    EXPECT_GT(kept, 300);
}

// A batch that changes no edge leaves the edge list shared with a copy held of the board,
// whatever lookups the batch has to build: on a large board the list is as large as the
// nodes it joins, and a copy of it stays for as long as the held copy does.
TEST(EditApply, ABatchThatChangesNoEdgeKeepsTheEdgeListSharedWithAHeldCopy)
{
    const struct {
        const char* name;
        bool edgesAskedFirst; // an earlier batch made the edge positions by id
        bool heldWithLookups; // the held copy shares the kept lookups (the batch indexes afresh)
    } cases[] = {
        {"fresh board", false, false},
        {"held copy without lookups", true, false},
        {"held copy sharing lookups", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Board b = board({frame(1), node(10, NodeKind::note, 1u, {20, 40, 120, 96}),
                         node(11, NodeKind::note, 1u, {20, 160, 120, 96}), node(12)},
                        {edge(90, 10, 11), edge(91, 11, 12)});
        if (c.edgesAskedFirst) {
            BoardEdge moved = edge(91, 11, 12);
            moved.label = QStringLiteral("次");
            ASSERT_TRUE(b.apply({C::updateEdge(moved)}, person));
        }
        Board held = b;
        if (!c.heldWithLookups)
            held.editMemo = {};
        ASSERT_TRUE(b.apply({C::update(id(10), JSONObject{{"text", QStringLiteral("文字")}}),
                             C::update(id(12), std::nullopt, Rect(400, 0, 120, 96))},
                            person));
        EXPECT_TRUE(b.edges.isSharedWith(held.edges));
        EXPECT_EQ(b.edges, held.edges);
    }
}

} // namespace

namespace {

using namespace edit_test;

// A batch applied without keeping its activity leaves the board as the full edit path does:
// same nodes, edges, version and editor marks, the same nodes stamped, the same refusals.
TEST(EditApply, ABatchWithoutItsActivityEndsAsTheFullEditPath)
{
    std::mt19937 random(1848);
    const QList<JSONObject> frameProps = {{}, {{"layout", "column"}}, {{"layout", "row"}, {"align", "center"}},
                                          {{"layout", "grid"}}, {{"mode", "swimlane"}}};
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 4; ++k) {
            BoardNode f = frame(k, k > 1 && random() % 2 ? std::optional<unsigned>(1 + random() % (k - 1)) : std::nullopt,
                                {500.0 * k, 0, 400, 300});
            f.props = frameProps[qsizetype(random() % frameProps.size())];
            nodes.append(f);
        }
        for (unsigned k = 10; k < 18; ++k) {
            BoardNode n = node(k, NodeKind::note, random() % 3 ? std::optional<unsigned>(1 + random() % 4) : std::nullopt,
                               {500.0 * (k % 4) + 20, 40, 120, 96});
            if (random() % 2)
                n.author = agent;
            nodes.append(n);
        }
        const Board start = board(nodes, {edge(90, 10, 11)});
        QList<BoardCommand> commands;
        for (int c = 0, count = 1 + int(random() % 5); c < count; ++c) {
            const unsigned target = 10 + random() % 9; // 18 is missing: a refusal
            switch (random() % 5) {
            case 0:
                commands.append(C::update(id(target), JSONObject{{"text", QStringLiteral("文字 %1").arg(c)}}));
                break;
            case 1:
                commands.append(C::update(id(target), std::nullopt, Rect(30, 50, 100 + random() % 200, 60 + random() % 200)));
                break;
            case 2:
                commands.append(C::update(id(target), std::nullopt, std::nullopt, std::optional<QUuid>(id(1 + random() % 4))));
                break;
            case 3:
                commands.append(C::delete_({id(target)}));
                break;
            default:
                commands.append(C::connect(edge(91 + c, target, 10 + random() % 8, EdgeKind::flow)));
                break;
            }
        }
        Board full = start, unrecorded = start;
        const bool applied = full.apply(commands, person, std::nullopt, std::nullopt).hasValue();
        EXPECT_EQ(edit::applyUnrecorded(unrecorded, commands, person), applied);
        refused += applied ? 0 : 1;
        // Stamps are taken at each run's own moment: compare which nodes were stamped.
        ASSERT_EQ(full.nodes.size(), unrecorded.nodes.size());
        for (qsizetype i = 0; i < full.nodes.size(); ++i) {
            const BoardNode* before = start.node(full.nodes[i].id);
            const bool stampedFull = !before || !(before->updatedAt == full.nodes[i].updatedAt);
            const bool stampedUnrecorded = !before || !(before->updatedAt == unrecorded.nodes[i].updatedAt);
            EXPECT_EQ(stampedFull, stampedUnrecorded) << i;
            unrecorded.nodes[i].updatedAt = full.nodes[i].updatedAt;
        }
        EXPECT_EQ(unrecorded, full);
    }
    EXPECT_GT(refused, 20);
    EXPECT_LT(refused, 280);
}

// One deletion of many nodes (loose ones, frames with what they hold, ids given twice, with
// edges at both ends) takes them all and their edges, keeping the order of the rest; a batch
// refused after it leaves the board exactly as it was, order included.
TEST(EditApply, ADeletionOfManyTakesThemInOnePassAndARefusalPutsThemBack)
{
    std::mt19937 random(77);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 3; ++k)
            nodes.append(frame(k, std::nullopt, {2000.0 * k, 0, 1600, 1200}));
        for (unsigned k = 10; k < 200; ++k)
            nodes.append(node(k, NodeKind::note, random() % 3 ? std::nullopt : std::optional<unsigned>(1 + random() % 3),
                              {2000.0 * (1 + k % 3) + 10 * (k % 50), 40.0 * (k % 20), 120, 96}));
        QList<BoardEdge> edges;
        for (unsigned e = 0; e < 150; ++e)
            edges.append(edge(1000 + e, 10 + random() % 190, 10 + random() % 190));
        const Board start = board(nodes, edges);
        QList<QUuid> ids;
        for (int c = 0, count = 1 + int(random() % 120); c < count; ++c)
            ids.append(id(random() % 8 == 0 ? 1 + random() % 3 : 10 + random() % 190));

        Board refusedBoard = start;
        EXPECT_FALSE(refusedBoard.apply({C::delete_(ids), C::delete_({id(999)})}, person, std::nullopt, std::nullopt));
        EXPECT_EQ(refusedBoard, start);

        Board deleted = start;
        ASSERT_TRUE(deleted.apply({C::delete_(ids)}, person, std::nullopt, std::nullopt));
        IdSet gone(ids.cbegin(), ids.cend());
        for (const BoardNode& n : start.nodes)
            if (n.parent && gone.contains(*n.parent))
                gone.insert(n.id);
        QList<QUuid> kept, keptEdges;
        for (const BoardNode& n : start.nodes)
            if (!gone.contains(n.id))
                kept.append(n.id);
        for (const BoardEdge& e : start.edges)
            if (!gone.contains(e.from) && !gone.contains(e.to))
                keptEdges.append(e.id);
        QList<QUuid> left, leftEdges;
        for (const BoardNode& n : deleted.nodes)
            left.append(n.id);
        for (const BoardEdge& e : deleted.edges)
            leftEdges.append(e.id);
        EXPECT_EQ(left, kept);
        EXPECT_EQ(leftEdges, keptEdges);
    }
}

const Date unstamped{1};

// Every stamp set to a moment no batch takes, keeping the index the last batch kept.
void resetStamps(Board& b)
{
    BoardEditCache* cache = b.editMemo.cache.get();
    const bool held = cache && cache->nodes.isSharedWith(b.nodes);
    if (held)
        cache->nodes = {};
    for (BoardNode& n : b.nodes)
        n.updatedAt = unstamped;
    if (held)
        cache->nodes = b.nodes;
}

// Batches of updates only, as the repairs make them: nodes outside frames are written in
// place, the rest through the session. The board ends as the full edit path leaves it, with
// the same refusals (missing ids, frames that are not finite, props nested too deep, a
// database node without its database, the last version), and one moment stamps the batch.
TEST(EditApply, UpdateBatchesWithoutTheirActivityEndAsTheFullEditPath)
{
    std::mt19937 random(1905);
    const QList<JSONObject> frameProps = {{}, {{"layout", "column"}}, {{"layout", "row"}, {"align", "center"}},
                                          {{"layout", "flow"}}, {{"layout", "grid"}}};
    const NodeKind kinds[] = {NodeKind::note, NodeKind::shape, NodeKind::text, NodeKind::table, NodeKind::question};
    JSONValue deep = JSONObject{};
    for (int level = 0; level < 1100; ++level)
        deep = JSONArray{deep};
    int refused = 0, applied = 0;
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes;
        for (unsigned k = 1; k <= 3; ++k) {
            BoardNode f = frame(k, k > 1 && random() % 2 ? std::optional<unsigned>(k - 1) : std::nullopt,
                                {600.0 * k, 0, 400, 300});
            f.props = frameProps[qsizetype(random() % frameProps.size())];
            nodes.append(f);
        }
        for (unsigned k = 10; k < 22; ++k) {
            const NodeKind kind = kinds[random() % std::size(kinds)];
            JSONObject props{{"text", QStringLiteral("文字 %1 の説明").arg(k).repeated(1 + int(random() % 6))}};
            if (kind == NodeKind::table)
                props = JSONObject{{"cells", JSONArray{JSONValue(JSONArray{"a", "bb"}), JSONArray{"ccc", 4}}}};
            BoardNode n = node(k, kind, random() % 3 ? std::nullopt : std::optional<unsigned>(1 + random() % 3),
                               {30.0 * k, 40, 80.0 + random() % 120, 20.0 + random() % 80}, props);
            if (random() % 2)
                n.author = agent;
            if (random() % 3 == 0)
                n.editedBy = person;
            nodes.append(n);
        }
        if (random() % 6 == 0)
            nodes.append(nodes[qsizetype(3 + random() % 12)]); // a repeated id
        Board full = board(nodes, {edge(90, 10, 11)});
        if (random() % 12 == 0)
            full.nodes.append(databaseNode(30, 0x51)); // shows no database: every batch refuses
        if (random() % 12 == 0)
            full.version = std::numeric_limits<qint64>::max();
        Board split = full;
        split.nodes.detach();
        for (int batch = 0; batch < 3; ++batch) {
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 6); c < count; ++c) {
                const unsigned target = random() % 8 == 0 ? 1 + random() % 3 : 10 + random() % 13; // 22: missing
                const Rect rect(20.0 * c, 10, 60.0 + random() % 200, 10.0 + random() % 200);
                switch (random() % 8) {
                case 0:
                    commands.append(C::update(id(target), JSONObject{{"text", QStringLiteral("新しい文 %1").arg(c).repeated(1 + int(random() % 9))}}));
                    break;
                case 1:
                case 2:
                    commands.append(C::update(id(target), std::nullopt, rect));
                    break;
                case 3:
                    commands.append(C::update(id(target), JSONObject{{"fontSize", 10 + int(random() % 20)}}, rect));
                    break;
                case 4:
                    commands.append(C::update(id(target), JSONObject{{"widths", JSONArray{40 + int(random() % 90), 70}}}));
                    break;
                case 5:
                    commands.append(C::update(id(target), JSONObject()));
                    break;
                case 6:
                    commands.append(random() % 3 ? C::update(id(target), std::nullopt, Rect(std::numeric_limits<double>::infinity(), 0, 90, 90))
                                                 : C::update(id(target), JSONObject{{"deep", deep}}));
                    break;
                default:
                    commands.append(C::update(id(target), JSONObject{{"text", JSONValue()}}));
                    break;
                }
            }
            resetStamps(full);
            resetStamps(split);
            const bool done = full.apply(commands, person).hasValue();
            ASSERT_EQ(edit::applyUnrecorded(split, commands, person), done);
            (done ? applied : refused) += 1;
            ASSERT_EQ(split.nodes.size(), full.nodes.size());
            Board compared = split;
            std::optional<Date> moment;
            for (qsizetype i = 0; i < full.nodes.size(); ++i) {
                const bool stampedFull = !(full.nodes[i].updatedAt == unstamped);
                const bool stampedSplit = !(split.nodes[i].updatedAt == unstamped);
                EXPECT_EQ(stampedFull, stampedSplit) << i;
                if (stampedSplit) {
                    if (moment) {
                        EXPECT_EQ(split.nodes[i].updatedAt, *moment) << i;
                    }
                    moment = split.nodes[i].updatedAt;
                }
                compared.nodes[i].updatedAt = full.nodes[i].updatedAt;
            }
            EXPECT_EQ(compared, full);
        }
    }
    EXPECT_GT(refused, 60);
    EXPECT_GT(applied, 200);
}

// A node written twice in one batch is judged as it finally stands, on both paths: props
// nested too deep by one update and taken out by the next apply, and the other way round
// refuse.
TEST(EditApply, RepeatedUpdatesAreJudgedAsTheNodeFinallyStands)
{
    JSONValue deep = JSONObject{};
    for (int level = 0; level < 1100; ++level)
        deep = JSONArray{deep};
    const QList<QList<BoardCommand>> batches = {
        {C::update(id(10), JSONObject{{"deep", deep}}), C::update(id(10), JSONObject{{"deep", JSONValue()}})},
        {C::update(id(10), JSONObject{{"deep", JSONValue()}}), C::update(id(10), JSONObject{{"deep", deep}})},
        {C::update(id(10), std::nullopt, Rect(std::numeric_limits<double>::infinity(), 0, 90, 90)),
         C::update(id(10), std::nullopt, Rect(0, 0, 90, 90))},
    };
    const bool applies[] = {true, false, true};
    for (qsizetype b = 0; b < batches.size(); ++b) {
        SCOPED_TRACE(b);
        Board full = board({node(10, NodeKind::note, std::nullopt, {0, 0, 120, 96}, JSONObject{{"text", "a"}})}, {});
        Board split = full;
        split.nodes.detach();
        EXPECT_EQ(full.apply(batches[b], person).hasValue(), applies[b]);
        EXPECT_EQ(edit::applyUnrecorded(split, batches[b], person), applies[b]);
        EXPECT_EQ(split.nodes.first().props, full.nodes.first().props);
    }
}

// Updates on a board with no lookups kept look their nodes up through lookups of the frame
// trees they reach, or index the whole board when those cannot describe it exactly (a parent
// that is no frame or is missing, an id repeated). Either way each batch ends as the edit path
// leaves it: the same board, the same nodes touched, pins settled; and an edit after it still
// finds what it needs.
TEST(EditApply, UpdatesThroughLocalLookupsEndAsTheEditPathLeavesThem)
{
    // Two frame trees (one nested, laid out in a grid; one in a row with an edge inside and
    // a database), loose nodes, an edge from a tree to a loose node, and a thread on a child.
    QList<BoardNode> nodes{frame(1, {}, {0, 0, 900, 600}), frame(2, 1, {20, 40, 500, 300}),
                           frame(3, {}, {1200, 0, 800, 400})};
    nodes[1].props = JSONObject{{"layout", "grid"}};
    nodes[2].props = JSONObject{{"layout", "row"}};
    nodes.append(node(10, NodeKind::text, 2, {40, 80, 120, 40}, JSONObject{{"text", "a"}}));
    nodes.append(node(11, NodeKind::note, 2, {200, 80, 120, 96}));
    nodes.append(node(12, NodeKind::note, 1, {600, 80, 120, 96}));
    nodes.append(node(13, NodeKind::text, 3, {1220, 40, 120, 40}, JSONObject{{"text", "b"}}));
    nodes.append(node(14, NodeKind::note, 3, {1400, 40, 120, 96}));
    nodes.append(node(15, NodeKind::text, {}, {3000, 0, 120, 40}, JSONObject{{"text", "c"}}));
    nodes.append(node(16, NodeKind::note, {}, {3200, 0, 120, 96}));
    nodes.append(databaseNode(30, 0x50, 3));
    Board base = board(nodes, {edge(90, 10, 11), edge(91, 13, 14), edge(92, 12, 15)});
    base.databases = {database(0x50)};
    base.comments = {BoardComment::create({0, 0}, {}, id(11))};

    const auto resize = [](unsigned n, double width, double height) {
        return C::update(id(n), std::nullopt, Rect(0, 0, width, height));
    };
    struct Case {
        const char* name;
        std::function<void(Board&)> shape; // the board's variation, if any
        QList<BoardCommand> commands;
        bool local;   // found through the part's lookups, keeping none
        bool applies;
    };
    const Case cases[] = {
        {"a fit in a nested frame", {}, {resize(10, 260, 60)}, true, true},
        {"fits in both trees and a loose node", {}, {resize(11, 200, 150), resize(13, 300, 80), resize(15, 90, 30)},
         true, true},
        {"a loose node alone", {}, {resize(16, 400, 300)}, true, true},
        {"a nested frame resized", {}, {resize(2, 700, 500)}, true, true},
        {"props with a resize", {}, {C::update(id(12), JSONObject{{"text", "長い文"}}, Rect(0, 0, 300, 200))}, true, true},
        {"the same node twice", {}, {resize(14, 200, 100), resize(14, 220, 120)}, true, true},
        {"a missing node", {}, {resize(10, 200, 60), resize(0x99, 100, 100)}, true, false},
        {"a node held by a note", [](Board& b) { b.nodes.append(node(17, NodeKind::note, 15)); },
         {resize(15, 200, 60)}, false, true},
        {"a parent missing", [](Board& b) { b.nodes.append(node(18, NodeKind::note, 0x77)); },
         {resize(18, 200, 160)}, false, true},
        {"an id of the part repeated outside it", [](Board& b) { b.nodes.append(node(13, NodeKind::note)); },
         {resize(13, 200, 60)}, false, true},
        {"a repeated id elsewhere", [](Board& b) { b.nodes.append(node(16, NodeKind::note, {}, {0, 900, 10, 10})); },
         {resize(10, 200, 60)}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board start = base;
        if (c.shape)
            c.shape(start);
        Board full = start, local = start;
        local.nodes.detach();
        const auto activity = full.apply(c.commands, person);
        IdTable<qsizetype> touched;
        ASSERT_EQ(edit::applyUnrecorded(local, c.commands, person, &touched), c.applies);
        ASSERT_EQ(activity.hasValue(), c.applies);
        EXPECT_EQ(local.editMemo.cache == nullptr, c.local);
        EXPECT_EQ(keptIndexMismatch(local), QString());
        EXPECT_TRUE(equalButStamps(local, full));
        for (qsizetype i = 0; i < full.nodes.size(); ++i)
            EXPECT_EQ(full.nodes[i].updatedAt == start.nodes[i].updatedAt,
                      local.nodes[i].updatedAt == start.nodes[i].updatedAt) << i;
        if (!c.applies) {
            EXPECT_EQ(local, start);
            continue;
        }
        QList<QUuid> touchedIDs, listedIDs;
        for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
            touchedIDs.append(it.key());
            EXPECT_EQ(local.nodes.at(*it).id, it.key());
        }
        for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it)
            listedIDs.append(it.key());
        std::sort(touchedIDs.begin(), touchedIDs.end());
        std::sort(listedIDs.begin(), listedIDs.end());
        EXPECT_EQ(touchedIDs, listedIDs);
        // An edit after it, which moves a node to another frame and deletes one, lands alike.
        const QList<BoardCommand> next{C::update(id(16), std::nullopt, std::nullopt, std::optional<QUuid>(id(3))),
                                       C::delete_({id(12)})};
        ASSERT_TRUE(full.apply(next, person));
        ASSERT_TRUE(local.apply(next, person));
        EXPECT_TRUE(equalButStamps(local, full));
        EXPECT_EQ(keptIndexMismatch(local), QString());
    }
}

} // namespace

namespace {

// Changes merged in one pass give what setting and removing them one key at a time gives:
// keys before, between and after the node's, replaced, removed, absent ones removed, non-ASCII
// keys and keys that are prefixes of others.
TEST(EditApply, MergedPropsMatchKeyByKeyChanges)
{
    std::mt19937 random(2707);
    const QStringList keys = {"a", "ab", "abc", "b", "color", "fontSize", "role", "size", "sizing", "text", "Z", "題", "é"};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        JSONObject props, changes;
        for (const QString& key : keys) {
            if (random() % 2)
                props.insert(key, int(random() % 5));
            switch (random() % 4) {
            case 0:
                changes.insert(key, JSONValue());
                break;
            case 1:
                changes.insert(key, QStringLiteral("v%1").arg(random() % 3));
                break;
            default:
                break;
            }
        }
        JSONObject expected = props;
        for (const auto& [key, value] : changes) {
            if (value.isNull())
                expected.remove(key);
            else
                expected.insert(key, value);
        }
        const JSONObject merged = edit::mergedProps(props, changes);
        EXPECT_EQ(merged, expected);
        EXPECT_EQ(merged.members(), expected.members());
    }
}

} // namespace

namespace {

// Edge batches after the index the box migration keeps (whose edge positions by id are made
// only when asked) end as on a board that kept nothing: repeated edge ids, new edges, edges
// that exist already, removals and end changes, several in one batch.
TEST(EditApply, EdgeBatchesAfterAKeptIndexEndAsWithoutIt)
{
    std::mt19937 random(2709);
    int applied = 0;
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        QList<BoardNode> nodes{node(1, NodeKind::box, {}, {0, 0, 200, 120}, JSONObject{{"title", "箱"}})};
        for (unsigned k = 2; k <= 8; ++k)
            nodes.append(node(k, NodeKind::note, {}, {100.0 * k, 0, 80, 60}));
        QList<BoardEdge> edges;
        for (unsigned e = 0, count = random() % 8; e < count; ++e)
            edges.append(edge(100 + (random() % 3 ? e : 0), 2 + random() % 7, 2 + random() % 7));
        Board kept = board(nodes, edges);
        ASSERT_TRUE(migrateLegacyBoxes(kept));
        ASSERT_NE(edit::keptNodeIndex(kept), nullptr);
        for (int batch = 0; batch < 3; ++batch) {
            Board fresh = kept;
            fresh.editMemo = {};
            QList<BoardCommand> commands;
            for (int c = 0, count = 1 + int(random() % 4); c < count; ++c) {
                const unsigned edgeID = 100 + random() % 9;
                switch (random() % 3) {
                case 0:
                    commands.append(BoardCommand::connect(edge(edgeID, 2 + random() % 7, 2 + random() % 7)));
                    break;
                case 1:
                    commands.append(BoardCommand::disconnect({id(edgeID)}));
                    break;
                default:
                    commands.append(BoardCommand::updateEdge(edge(edgeID, 2 + random() % 7, 2 + random() % 7)));
                    break;
                }
            }
            const auto withKept = kept.apply(commands, person);
            const auto without = fresh.apply(commands, person);
            ASSERT_EQ(withKept.hasValue(), without.hasValue());
            applied += withKept.hasValue() ? 1 : 0;
            Board compared = kept;
            for (qsizetype i = 0; i < compared.nodes.size(); ++i)
                compared.nodes[i].updatedAt = fresh.nodes[i].updatedAt;
            EXPECT_EQ(compared.edges, fresh.edges);
            EXPECT_EQ(compared.nodes, fresh.nodes);
            fresh.editMemo = {};
        }
    }
    EXPECT_GT(applied, 30);
}

} // namespace

} // namespace board_apply_tests
