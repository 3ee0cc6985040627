// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTestSupport.h"

#include "domain/board/BoardChecks.h"
#include "domain/board/BoardFile.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_history_tests {

using namespace wexly;

namespace {

using namespace model_test;

// Checks how the model's activity list and redo stack move together with the board through undo,
// redo, revert, merge and content restore, and how a history is saved and loaded again. Most tests
// make steps with act, run one history operation, and compare the board, both lists and the logged
// callbacks with copies taken earlier. Writing back a step raises the board version instead of
// returning to the old number, so content and version are compared separately. Write-backs that
// would produce an unreadable board must leave the board and both lists as they were.
BoardDatabase database(unsigned n)
{
    BoardDatabase db;
    db.id = id(n);
    db.name = QStringLiteral("顧客");
    db.author = person;
    return db;
}

// The node refers to its database only through this id text, in upper case and without braces.
// Whether that id exists on the board decides if the board can be read.
BoardNode databaseNode(unsigned n, unsigned databaseID)
{
    return node(n, NodeKind::database, {}, {0, 0, 760, 420},
                JSONObject{{"database_id", id(databaseID).toString(QUuid::WithoutBraces).toUpper()}});
}

TEST(BoardModelHistory, UndoAndRedoMoveTheNewestStepBetweenTheTwoLists)
{
    auto model = makeModel(board({node(1), node(2), node(3)}));
    // Attached before the undo and redo on an empty history, so that their silence is checked as
    // well.
    CallbackLog log(*model);
    model->undo();
    model->redo();
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(model->board().version, 5);

    ASSERT_FALSE(model->act({C::delete_({id(1)})}, QStringLiteral("消す")));
    // Copies, because the undo below changes the board and the activity list they come from.
    const Board deleted = model->board();
    const Activity step = model->activities().last();
    model->undo();
    // A restored node comes back at the end of the list.
    EXPECT_EQ(nodeIDs(model->board()), (QList<QUuid>{id(2), id(3), id(1)}));
    EXPECT_TRUE(model->activities().isEmpty());
    EXPECT_EQ(model->redoStack(), QList<Activity>{step});
    // Lookup by id covers the activity list only; a step waiting on the redo stack is not found.
    EXPECT_EQ(model->activity(step.id), std::nullopt);

    model->redo();
    EXPECT_TRUE(sameContentByID(model->board(), deleted));
    // The undo and the redo each add one to the version, 6 to 7 to 8, so redoing restores the
    // content but not the number.
    EXPECT_EQ(model->board().version, deleted.version + 2);
    EXPECT_EQ(model->activities(), QList<Activity>{step});
    EXPECT_EQ(model->activity(step.id), step);
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("change:6"), QStringLiteral("change:7"), QStringLiteral("change:8")}));

    // A new edit after an undo leaves nothing to redo.
    model->undo();
    model->act({moveTo(2, 50)}, QStringLiteral("動かす"));
    // The undone step was based on a board that the new edit has replaced, so it is dropped and
    // the redo below does nothing, not even to the version.
    EXPECT_TRUE(model->redoStack().isEmpty());
    const Board now = model->board();
    model->redo();
    EXPECT_EQ(model->board(), now);
}

// Revert writes back what the chosen step found, even over later steps. A moved node 1 from 0 to
// 100 and B moved it on to 200; reverting A puts it at 0, not at 100.
TEST(BoardModelHistory, RevertWritesOneStepBackWhereverItIs)
{
    auto model = makeModel(board({node(1), node(2)}));
    model->act({moveTo(1, 100)}, QStringLiteral("A"));
    model->act({moveTo(1, 200), C::create(node(3))}, QStringLiteral("B"));
    model->act({moveTo(2, 300)}, QStringLiteral("C"));
    // Puts C on the redo stack, so that revert can be seen to leave that stack alone, unlike a new
    // edit.
    model->undo();
    const QUuid a = model->activities().first().id;
    CallbackLog log(*model);

    model->revert(QUuid::createUuid());
    EXPECT_TRUE(log.calls.isEmpty());

    model->revert(a);
    EXPECT_EQ(model->board().node(id(1))->frame.origin.x, 0);
    EXPECT_NE(model->board().node(id(3)), nullptr); // made by a later step: stays
    EXPECT_EQ(summaries(model->activities()), QStringList{QStringLiteral("B")});
    EXPECT_EQ(summaries(model->redoStack()), QStringList{QStringLiteral("C")});
    EXPECT_EQ(log.calls.size(), 1);

    // The later step still writes back what it found.
    model->undo();
    // B had recorded 100 as its starting position, so undoing it gives 100 even though A, which
    // put the node there, has been reverted.
    EXPECT_EQ(model->board().node(id(1))->frame.origin.x, 100);
    EXPECT_EQ(model->board().node(id(3)), nullptr);
}

TEST(BoardModelHistory, MergingFoldsEveryLaterStepIntoTheNamedOne)
{
    auto model = makeModel(board({node(1)}));
    model->act({moveTo(1, 10)}, QStringLiteral("前"));
    model->act({C::create(node(2))}, QStringLiteral("置く"));
    model->act({recolor(2, "red")}, QStringLiteral("塗る"));
    model->act({C::delete_({id(2)})}, QStringLiteral("消す"));
    // A copy by value; the entries serve below as the expected id, date and version after the
    // merge.
    const QList<Activity> before = model->activities();

    // The last step has nothing after it to fold in, and an unknown id names no step, so both
    // calls change nothing.
    model->mergeActivities(before.last().id);
    model->mergeActivities(QUuid::createUuid());
    EXPECT_EQ(model->activities(), before);

    const Board board = model->board();
    model->mergeActivities(before.at(1).id);
    // The named step keeps its summary, id and date, and takes its version from the last step
    // folded in.
    ASSERT_EQ(summaries(model->activities()), (QStringList{QStringLiteral("前"), QStringLiteral("置く")}));
    const Activity& merged = model->activities().last();
    EXPECT_EQ(merged.id, before.at(1).id);
    EXPECT_EQ(merged.date, before.at(1).date);
    EXPECT_EQ(merged.version, before.last().version);
    // Node 2 is created and deleted inside the merged step, so its key is present on both sides
    // with an empty value, meaning "not on the board".
    EXPECT_TRUE(merged.nodesBefore.contains(id(2)) && !merged.nodesBefore.value(id(2)));
    EXPECT_TRUE(merged.nodesAfter.contains(id(2)) && !merged.nodesAfter.value(id(2)));
    // Merging rewrites only the history; the board is equal to the last detail, version included.
    EXPECT_EQ(model->board(), board);

    // Created and deleted within the step: undoing it removes nothing.
    model->undo();
    EXPECT_TRUE(sameContentByID(model->board(), board));
    // The content stays the same, yet the undo still counts as a write and raises the version.
    EXPECT_EQ(model->board().version, board.version + 1);
}

TEST(BoardModelHistory, RestoringContentIsOneUndoableStepOfThePerson)
{
    // Holds nodes, an edge and a database, so restoring has to bring back more than nodes.
    Board stored = board({node(1), node(2, NodeKind::text)}, {edge(20, 1, 2)});
    stored.databases = {database(0x50)};
    auto model = makeModel(stored);
    // An agent's edit that the history checks below count on.
    (void)model->apply({moveTo(1, 80), C::delete_({id(2)}), C::create(node(3))}, agent, std::nullopt, std::nullopt,
                       true);
    model->act({moveTo(3, 500)}, QStringLiteral("動かす"));
    // Leaves the agent's edit as the one activity and the move as the one redo entry, the two
    // counts checked after the restore that records nothing.
    model->undo();
    const Board edited = model->board();

    // Only comments and the viewport differ: nothing to record.
    Board sameContent = edited;
    sameContent.viewport = {30, 40, 2};
    sameContent.comments.append(BoardComment{});
    CallbackLog log(*model);
    model->restoreContent(sameContent, QStringLiteral("バージョンを戻す"));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(model->activities().size(), 1);
    EXPECT_EQ(model->redoStack().size(), 1);

    model->restoreContent(stored, QStringLiteral("バージョンを戻す"));
    EXPECT_TRUE(sameContentByID(model->board(), stored));
    // The view stays where the user has it: the viewport is not taken from the restored board.
    EXPECT_EQ(model->board().viewport, edited.viewport);
    const Activity& step = model->activities().last();
    EXPECT_EQ(step.summary, QStringLiteral("バージョンを戻す"));
    EXPECT_EQ(step.author, person);
    EXPECT_EQ(step.version, model->board().version);
    // Like any new edit, a restore that changes something empties the redo stack, while the one
    // above that changed nothing kept it.
    EXPECT_TRUE(model->redoStack().isEmpty());
    EXPECT_EQ(log.calls.size(), 1);
    model->undo();
    EXPECT_TRUE(sameContentByID(model->board(), edited));
}

TEST(BoardModelHistory, RestoringABoardThatRepeatsAnIdTakesItsLastItem)
{
    auto model = makeModel(board({node(1)}));
    // Both nodes have id 2 and differ only in x, 10 against 90, so the position tells which one
    // was taken. The board must end up with two nodes, not three.
    BoardNode first = node(2), last = node(2);
    first.frame.origin.x = 10;
    last.frame.origin.x = 90;
    model->restoreContent(board({node(1), first, last}), QStringLiteral("バージョンを戻す"));
    ASSERT_EQ(model->board().nodes.size(), 2);
    EXPECT_EQ(model->board().node(id(2))->frame.origin.x, 90);
}

TEST(BoardModelHistory, RestoringContentGoesPastTheLimitUntilTheNextEdit)
{
    auto model = makeModel(board({node(1)}));
    // Each target differs from the one before, so each round is a real move and the loop fills the
    // history to its limit of 200.
    for (int i = 0; i < 200; ++i)
        model->act({moveTo(1, i + 1)}, QStringLiteral("動かす"));
    model->restoreContent(board({node(1), node(2)}), QStringLiteral("バージョンを戻す"));
    // The restore adds its step without trimming, which gives 201; the next act cuts the list back
    // to 200.
    EXPECT_EQ(model->activities().size(), 201);
    model->act({moveTo(1, 0)}, QStringLiteral("動かす"));
    EXPECT_EQ(model->activities().size(), 200);
}

// A database (0x50) and a database node (4) that shows it, each made by its own step.
std::unique_ptr<BoardModel> modelWithDatabaseSteps()
{
    auto model = makeModel(board({node(1)}));
    // Must come first, since the node in the next step refers to this database. The cases below
    // rely on the order: first() is the database step and at(1) is the node step.
    EXPECT_FALSE(model->act({C::createDatabase(database(0x50))}, QStringLiteral("データベースを作る")));
    EXPECT_FALSE(model->act({C::create(databaseNode(4, 0x50))}, QStringLiteral("置く")));
    return model;
}

// Each case first brings the history into a state where one more write-back would leave node 4 on
// the board without database 0x50, then tries that write-back. The refusal must be complete:
// board, activities and redo stack unchanged, no callback, and a notice giving the reason.
TEST(BoardModelHistory, WriteBacksThatWouldLeaveTheBoardUnreadableAreRefused)
{
    const QString unreadable = QStringLiteral("DBの参照先がありません");
    const struct {
        const char* name;
        std::function<void(BoardModel&)> prepare;
        std::function<void(BoardModel&)> step;
    } cases[] = {
        {"revert of the database while its node is on the board", [](BoardModel&) {},
         [](BoardModel& m) { m.revert(m.activities().first().id); }},
        // Once the node's step is reverted the database can go; undoing a later move of the
        // node would bring back a node without its database.
        {"undo bringing back a node without its database",
         [](BoardModel& m) {
             // Recorded while the node exists, so the step's "before" side contains node 4. That
             // is what makes its undo bring the node back after the two reverts have removed node
             // and database.
             m.act({C::update(id(4), std::nullopt, Rect(50, 50, 760, 420))}, QStringLiteral("動かす"));
             m.revert(m.activities().at(1).id);
             m.revert(m.activities().first().id);
             // A failed assertion here leaves only the lambda, not the test, so the step would
             // still run on the wrong state.
             ASSERT_EQ(summaries(m.activities()), QStringList{QStringLiteral("動かす")});
         },
         [](BoardModel& m) { m.undo(); }},
        {"withdrawing that step",
         [](BoardModel& m) {
             m.act({C::update(id(4), std::nullopt, Rect(50, 50, 760, 420))}, QStringLiteral("動かす"));
             m.revert(m.activities().at(1).id);
             m.revert(m.activities().first().id);
             // This move and its undo put an entry on the redo stack, so the check that a refused
             // withdrawal keeps that stack has something to compare.
             m.act({moveTo(1, 30)}, QStringLiteral("動かす"));
             m.undo();
         },
         [](BoardModel& m) { m.withdrawLastActivity(); }},
        {"redo of the node after its database was reverted",
         [](BoardModel& m) {
             // Moves the node's step to the redo stack, which frees the database to be reverted;
             // the redo would then place a node without it.
             m.undo();
             m.revert(m.activities().first().id);
             ASSERT_TRUE(m.activities().isEmpty());
             ASSERT_EQ(m.redoStack().size(), 1);
         },
         [](BoardModel& m) { m.redo(); }},
    };
    for (const auto& c : cases) {
        auto model = modelWithDatabaseSteps();
        c.prepare(*model);
        // Created after the preparation, whose own edits would otherwise fill the log.
        CallbackLog log(*model);
        const Board board = model->board();
        const QList<Activity> history = model->activities();
        const QList<Activity> redo = model->redoStack();
        c.step(*model);
        EXPECT_EQ(model->board(), board) << c.name;
        EXPECT_EQ(model->activities(), history) << c.name;
        EXPECT_EQ(model->redoStack(), redo) << c.name;
        EXPECT_TRUE(log.calls.isEmpty()) << c.name;
        EXPECT_TRUE(checkFileReadable(model->board())) << c.name;
        // Fatal, because the next line dereferences the notice.
        ASSERT_TRUE(model->notice()) << c.name;
        EXPECT_TRUE(model->notice()->contains(unreadable)) << c.name << " " << qPrintable(*model->notice());
    }
}

TEST(BoardModelUndoFile, AHistorySurvivesWritingAndReadingTheBoardButNotAnOutsideChange)
{
    auto model = makeModel(board({node(1), node(2)}));
    model->act({moveTo(1, 100), recolor(2, "blue")}, QStringLiteral("動かす"));
    model->act({C::create(node(3)), C::connect(edge(20, 1, 3))}, QStringLiteral("置く"));
    (void)model->apply({C::delete_({id(2)})}, agent, std::nullopt, std::nullopt, true); // the history checks see it
    // Puts the deletion of node 2 on the redo stack, so the snapshot carries entries in both
    // lists.
    model->undo();
    const UndoFile snapshot = model->undoSnapshot();
    EXPECT_EQ(snapshot.format, 1);
    EXPECT_EQ(snapshot.activities, model->activities());
    EXPECT_EQ(snapshot.redo, model->redoStack());
    // The fingerprint ties the history to this exact board and is what restoreUndo later compares.
    EXPECT_EQ(snapshot.fingerprint, BoardFingerprint(model->board()));

    // The store's round trip: the undo file's text and the board file's text.
    const auto undoText = undoFileText(snapshot);
    ASSERT_TRUE(undoText);
    const auto stored = readUndoFile(*undoText);
    ASSERT_TRUE(stored);
    const auto boardText = boardFileText(model->board());
    ASSERT_TRUE(boardText);
    const auto reread = readBoard(*boardText);
    ASSERT_TRUE(reread);

    // Built from the reread text, not the live board, so the fingerprint must also survive the
    // writing and reading of the board file.
    auto reopened = makeModel(*reread);
    CallbackLog log(*reopened);
    EXPECT_TRUE(reopened->restoreUndo(*stored));
    EXPECT_EQ(reopened->activities().size(), 2);
    EXPECT_EQ(reopened->redoStack().size(), 1);
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_FALSE(reopened->restoreUndo(*stored)); // it already has a history
    // Shows that the loaded steps still work: the redo deletes node 2, and the three undos then
    // bring it back, remove node 3 and return node 1 to x 0.
    reopened->redo();
    EXPECT_EQ(reopened->board().node(id(2)), nullptr);
    reopened->undo();
    reopened->undo();
    reopened->undo();
    EXPECT_EQ(reopened->board().node(id(3)), nullptr);
    EXPECT_EQ(reopened->board().node(id(1))->frame.origin.x, 0);

    // Changed outside the app: the version, a count or the digest differs.
    Board moved = *reread;
    // Version and counts still match here, so only the digest can reveal the moved node.
    moved.nodes[0].frame.origin.x += 1;
    Board renumbered = *reread;
    renumbered.version += 1;
    Board fewer = *reread;
    fewer.edges.clear();
    for (const Board& outside : {moved, renumbered, fewer}) {
        auto other = makeModel(outside);
        EXPECT_FALSE(other->restoreUndo(*stored));
        EXPECT_TRUE(other->activities().isEmpty());
    }
    UndoFile withoutDigest = *stored;
    withoutDigest.fingerprint.digest.reset();
    // The board is the right one, but without a digest that cannot be confirmed, so the history is
    // refused.
    EXPECT_FALSE(makeModel(*reread)->restoreUndo(withoutDigest));
}

} // namespace

} // namespace board_model_history_tests
