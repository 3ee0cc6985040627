// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the agents' listed changes back: all of them or none, and only while nothing they
// wrote was touched since.
#include "BoardViewTestSupport.h"

#include "models/board/CanvasInteraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_revert_tests {

using namespace wexly;
using namespace wexly::view_test;
using view_test::person;

namespace {

// Runs agents' and the person's edits against small in-memory boards and checks when the listed
// agent work may be taken back and what the board holds afterwards. Edits go in through the
// model's own command path, so they land in its history and, for agents, in its review list. The
// plan is then computed from the ids the review names, newest first, and the revert must agree
// with it. The last test replays the same rule by hand on a copy of the board and compares the
// outcomes over random sequences.
const Author codex = Author::agent(uid(0xA2), QStringLiteral("Codex"));

// The text carries the number, so note 3 reads メモ 3 and two notes differ in content as well as id.
// Notes share one frame unless a caller passes another, which is harmless because nothing here
// depends on position.
BoardNode note(unsigned n, Rect frame = {0, 0, 120, 80})
{
    BoardNode out = makeNode(uid(n), NodeKind::note, {}, frame);
    out.props.insert(QStringLiteral("text"), QStringLiteral("メモ %1").arg(n));
    return out;
}

// One call is one activity however many commands it holds: three creates in a single run give a
// plan of one entry. The assertion is fatal for this helper but returns to the caller, so a
// refused edit does not stop the test by itself.
void run(BoardModel& model, const QList<BoardCommand>& commands, const Author& author)
{
    ASSERT_TRUE(model.apply(commands, author)) << "the edit was refused";
}

JSONObject text(const QString& value) { return JSONObject{{QStringLiteral("text"), JSONValue(value)}}; }

// Keeps the board's order, so comparing the result also checks where a restored node lands.
QList<QUuid> ids(const Board& board)
{
    QList<QUuid> out;
    for (const BoardNode& node : board.nodes)
        out.append(node.id);
    return out;
}

struct RevertCase {
    const char* name;
    // Agents' and the person's edits on a board that starts with notes 1 and 2.
    std::function<void(BoardModel&)> edits;
    // Expected both of canRevertReview and of revertPlan having a value; the two must not
    // disagree.
    bool offered;
    // The nodes after the revert when it is offered.
    QList<QUuid> after;
    // The plan, newest first, by the edits' order (0 the first edit).
    QList<int> plan;
};

} // namespace

TEST(BoardModelRevertTests, TheSevenCasesAndNothingIsEverHalfReverted)
{
    const QList<RevertCase> cases = {
        {"an agent places three notes; the person does nothing",
         [](BoardModel& m) { run(m, {BoardCommand::create(note(3)), BoardCommand::create(note(4)), BoardCommand::create(note(5))}, claude); }, true,
         {uid(1), uid(2)}, {0}},
        {"an agent places a note and the person drags it",
         [](BoardModel& m) {
             run(m, {BoardCommand::create(note(3))}, claude);
             // The drag changes the frame alone, from x 0 to 40, yet the note no longer equals
             // what the agent left, so nothing is offered.
             run(m, {BoardCommand::update(uid(3), std::nullopt, Rect{40, 0, 120, 80})}, person);
         },
         false, {}, {}},
        {"a second listed agent edit changes the note's text",
         [](BoardModel& m) {
             run(m, {BoardCommand::create(note(3))}, claude);
             // The later change has to go first: taking it back makes note 3 equal to what the
             // first activity left, and then the creation can be taken back too. Hence the plan 1,
             // 0.
             run(m, {BoardCommand::update(uid(3), text(QStringLiteral("直した")))}, codex);
         },
         true, {uid(1), uid(2)}, {1, 0}},
        {"an agent deletes a node and the person pastes an unrelated one",
         [](BoardModel& m) {
             run(m, {BoardCommand::delete_({uid(2)})}, claude);
             // Note 7 was not written by the agent, so it does not block. The deleted note 2 comes
             // back at the end, behind 7, not in its old place.
             run(m, {BoardCommand::create(note(7))}, person);
         },
         true, {uid(1), uid(7), uid(2)}, {0}},
        {"an agent changes a node the person later deleted",
         [](BoardModel& m) {
             run(m, {BoardCommand::update(uid(1), text(QStringLiteral("エージェント")))}, claude);
             // The agent left a changed note 1 behind and now finds none; an absent node counts as
             // touched.
             run(m, {BoardCommand::delete_({uid(1)})}, person);
         },
         false, {}, {}},
        {"the person undid one of two listed activities",
         [](BoardModel& m) {
             run(m, {BoardCommand::create(note(3))}, claude);
             // Two runs make two activities. The undo takes the second out of the history, so the
             // plan names the first alone, though both ids stay listed.
             run(m, {BoardCommand::create(note(4))}, claude);
             m.undo();
         },
         true, {uid(1), uid(2)}, {0}},
        {"an agent's move alone by one point after the person's edit",
         [](BoardModel& m) {
             run(m, {BoardCommand::update(uid(1), text(QStringLiteral("エージェント")))}, claude);
             // The agent wrote the text and the person moved the frame by one point. Different
             // fields of one node still clash, because the node is compared as a whole.
             run(m, {BoardCommand::update(uid(1), std::nullopt, Rect{1, 0, 120, 80})}, person);
         },
         false, {}, {}},
    };
    for (const RevertCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BoardModel> model = openModel(makeBoard({note(1), note(2)}));
        BoardModel& m = *model;
        c.edits(m);
        QList<QUuid> history;
        for (const Activity& activity : m.activities())
            history.append(activity.id);
        // A copy taken before the revert, to compare with when the revert must do nothing.
        const Board before = m.board();
        const QList<QUuid> listed = m.reviewActivityIDs();
        EXPECT_EQ(m.canRevertReview(), c.offered);
        const std::optional<QList<QUuid>> plan = m.revertPlan(m.review().activityIDs);
        EXPECT_EQ(plan.has_value(), c.offered);
        if (plan) {
            QList<QUuid> expected;
            for (const int at : c.plan)
                expected.append(listed.value(at));
            // The order matters here, not just the members. An index out of range yields a null id
            // through value(), so a short list shows up as a mismatch.
            EXPECT_EQ(*plan, expected);
        }
        // Called even when not offered, to show that it then leaves everything alone.
        m.revertReview();
        if (!c.offered) {
            // Not offered: the board and the history are as they were.
            EXPECT_EQ(m.board().nodes, before.nodes);
            EXPECT_EQ(m.activities().size(), history.size());
            EXPECT_EQ(m.reviewActivityIDs(), listed);
            continue;
        }
        EXPECT_EQ(ids(m.board()), c.after);
        EXPECT_TRUE(m.review().isEmpty());
        EXPECT_FALSE(m.canRevertReview());
        // Reverted activities leave the history and the list alike, so they cannot be offered a
        // second time.
        for (const QUuid& id : *plan) {
            EXPECT_FALSE(m.activity(id));
            EXPECT_FALSE(m.reviewActivityIDs().contains(id));
        }
    }
}

TEST(BoardModelRevertTests, ATextBeingWrittenIntoAListedNoteHoldsTheRevertBack)
{
    std::unique_ptr<BoardModel> model = openModel(makeBoard({note(1)}));
    BoardModel& m = *model;
    run(m, {BoardCommand::create(note(3))}, claude);
    ASSERT_TRUE(m.canRevertReview());
    // An open editor on a listed note blocks the revert before a single character has been written
    // to the board.
    m.interaction()->beginEditing(uid(3));
    ASSERT_EQ(m.interaction()->editingID(), uid(3));
    EXPECT_FALSE(m.canRevertReview());
    m.revertReview();
    EXPECT_TRUE(m.board().node(uid(3)));
    // An edit elsewhere keeps nothing back.
    m.interaction()->beginEditing(uid(1));
    EXPECT_TRUE(m.canRevertReview());
    m.interaction()->endEditing();
    m.revertReview();
    EXPECT_FALSE(m.board().node(uid(3)));
}

TEST(BoardModelRevertTests, AnUndoneActivityStaysListedAndComesBackWithRedo)
{
    std::unique_ptr<BoardModel> model = openModel(makeBoard({note(1)}));
    BoardModel& m = *model;
    run(m, {BoardCommand::create(note(3))}, claude);
    run(m, {BoardCommand::create(note(4))}, claude);
    // Index 1 is the newer activity, the one that made note 4 and that undo takes back first.
    const QUuid undone = m.reviewActivityIDs().at(1);
    m.undo();
    m.revertReview();
    EXPECT_EQ(m.reviewActivityIDs(), QList<QUuid>{undone});
    EXPECT_TRUE(m.review().isEmpty());
    // Redo still works after the revert, so reverting must not drop the undone step. Note 4
    // returns, counts as unseen work and can itself be reverted.
    m.redo();
    EXPECT_EQ(m.review().nodes, IdSet{uid(4)});
    EXPECT_TRUE(m.canRevertReview());
}

TEST(BoardModelRevertTests, RandomSequencesPlanAsTakingTheBeforesBackOneByOne)
{
    // Agents and the person edit a few notes at random; the plan exists exactly when, taking
    // the listed activities back newest first on a copy, each finds what it left behind,
    // and the revert then leaves what that copy holds.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Plain modulo on the engine's output keeps a seed's sequence the same on every platform,
        // which the standard distributions do not promise.
        const auto below = [&](unsigned n) { return unsigned(random() % n); };
        std::unique_ptr<BoardModel> model = openModel(makeBoard({note(1), note(2), note(3)}));
        BoardModel& m = *model;
        for (int step = 0; step < 8; ++step) {
            const Author& author = below(3) == 0 ? person : (below(2) ? claude : codex);
            // Targets run from 1 to 5 while the board starts with 1 to 3, so 4 and 5 are created
            // when first drawn, as is any note deleted earlier.
            const unsigned target = 1 + unsigned(below(5));
            const unsigned what = unsigned(below(4));
            const bool exists = m.board().node(uid(target)) != nullptr;
            if (!exists)
                (void)m.apply({BoardCommand::create(note(target))}, author);
            else if (what == 0)
                (void)m.apply({BoardCommand::delete_({uid(target)})}, author);
            else if (what == 1)
                (void)m.apply({BoardCommand::update(uid(target), std::nullopt, Rect{double(step), 0, 120, 80})}, author);
            else if (what == 2)
                (void)m.apply({BoardCommand::update(uid(target), text(QStringLiteral("版 %1").arg(step)))}, author);
            else
                m.undo();
        }
        const QList<QUuid> listed = m.review().activityIDs;
        Board copy = m.board();
        bool clean = true;
        int found = 0;
        // The index is signed so that it can reach -1 and end the loop, also for an empty list.
        for (qsizetype i = listed.size() - 1; i >= 0 && clean; --i) {
            const std::optional<Activity> activity = m.activity(listed.at(i));
            if (!activity)
                continue;
            // An entry without a value means the activity deleted the node, so it must still be
            // absent. With a value, the node must be there and equal.
            for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it) {
                const BoardNode* now = copy.node(it.key());
                if (it.value() ? !(now && *now == *it.value()) : now != nullptr)
                    clean = false;
            }
            copy.restore(activity->nodesBefore, activity->edgesBefore, activity->databasesBefore);
            ++found;
        }
        // A list in which no activity is left in the history gives no plan, even though nothing
        // clashed.
        const bool planned = clean && found > 0;
        EXPECT_EQ(m.revertPlan(listed).has_value(), planned);
        m.revertReview();
        if (planned) {
            EXPECT_EQ(m.board().nodes, copy.nodes);
        }
    }
}

} // namespace board_model_revert_tests
