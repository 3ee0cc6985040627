// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTestSupport.h"

#include "models/board/AgentPresence.h"
#include "models/board/ObservedFieldSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_presence_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Drives a board model on a fake clock and checks the brief traces that edits leave behind:
// ripples on newly created nodes and a cursor for each agent session. Edits go in through the
// model, the traces are read from its presence object, and the clock is advanced to just before
// and then exactly onto each expiry. Each timed test installs its clock before making the model.
// This helper writes an agent's session id the way the cursor map keys it, in upper case without
// braces, and must be given an agent.
QString sessionKey(const Author& author) { return author.asAgent()->sessionID.toString(QUuid::WithoutBraces).toUpper(); }

// Thirty notes in five rows of six, listed bottom row first so that reading order differs
// from list order.
QList<BoardCommand> thirtyNotes()
{
    // Ids follow reading order, 100 + row * 6 + column, so the top left note is 100 and the last
    // row starts at 124, although 124 comes first in this list.
    QList<BoardCommand> commands;
    for (int row = 4; row >= 0; --row) {
        for (int column = 0; column < 6; ++column)
            commands.append(C::create(node(100 + unsigned(row * 6 + column), NodeKind::note, {},
                                           Rect(column * 150.0, row * 120.0, 120, 96))));
    }
    return commands;
}

TEST(BoardModelPresence, AnEqualValueSignalsNothingAndAnotherSignalsOnce)
{
    using M = AgentPresence;
    const QUuid a = QUuid::fromString(QStringLiteral("{a0000000-0000-4000-8000-000000000001}"));
    // Writes a field's current value straight back through its setter, which is the case that has
    // to stay silent.
    const auto same = [](auto getter, auto setter) {
        return [=](M& m) { (m.*setter)((m.*getter)()); };
    };
    const QList<observed_test::ObservedField<M>> fields = {
        {"ripples", &M::ripplesChanged, same(&M::ripples, &M::setRipples), [=](M& m) { m.setRipples({{a, Date{1}}}); }},
        {"agentCursors", &M::agentCursorsChanged, same(&M::agentCursors, &M::setAgentCursors),
         [](M& m) { m.setAgentCursors({{QStringLiteral("S"), {}}}); }},
        {"slideEditingLock", &M::slideEditingLockChanged, same(&M::slideEditingLock, &M::setSlideEditingLock),
         [=](M& m) { m.setSlideEditingLock(a); }},
    };
    for (const auto& field : fields) {
        // A fresh model for each field keeps the change made for one from being the starting value
        // of the next.
        auto model = makeModel(board({}));
        observed_test::expectSignalsOnlyRealChanges(model->presence(), field);
    }
}

TEST(BoardModelPresence, CreatedNodesRippleInReadingOrderUntilTheirBatchEnds)
{
    // Runs for both kinds of author because the delays differ while the choice of nodes and the
    // expiry don't.
    for (const Author& author : {agent, person}) {
        FakeClock clock;
        const SharedClockScope scope(clock);
        auto model = makeModel(board({}));
        ASSERT_TRUE(model->apply(thirtyNotes(), author, std::nullopt, std::nullopt, author.isAgent()));

        // Only 24 of the 30 notes ripple. They are the first four rows in reading order, ids 100
        // to 123, so the bottom row is left out even though it was created first.
        ASSERT_EQ(model->presence().ripples().size(), 24);
        for (int i = 0; i < 24; ++i) {
            const QUuid rippled = id(100 + unsigned(i));
            ASSERT_TRUE(model->presence().ripples().contains(rippled)) << i;
            EXPECT_EQ(model->presence().ripples().value(rippled), clock.now());
            // An agent's notes start one after another, 0.06 s apart, which puts the last at 23 *
            // 0.06 = 1.38 s. A person's notes all start at once.
            EXPECT_DOUBLE_EQ(model->presence().rippleDelays.value(rippled), author.isAgent() ? i * 0.06 : 0.0) << i;
        }
        EXPECT_FALSE(model->presence().ripples().contains(id(124)));

        // The whole batch ends together at 2340 ms, that is 960 ms plus 23 steps of 60 ms. The
        // person's batch lasts just as long, though its delays are zero.
        clock.advance(2339);
        EXPECT_EQ(model->presence().ripples().size(), 24);
        clock.advance(1);
        EXPECT_TRUE(model->presence().ripples().isEmpty());
        EXPECT_TRUE(model->presence().rippleDelays.isEmpty());
    }
}

TEST(BoardModelPresence, WhatRipplesAndWhatDoesNot)
{
    BoardNode part = node(11, NodeKind::text, 10);
    // The role on the part is what keeps it from rippling. The frame below also has a role, but
    // the value group is an exception and ripples like an ordinary frame.
    part.props.insert(QStringLiteral("role"), QStringLiteral("title"));
    BoardNode group = frame(12);
    group.props.insert(QStringLiteral("role"), QStringLiteral("group"));
    const struct {
        const char* name;
        QList<BoardCommand> commands;
        bool exporting;
        QList<QUuid> rippled;
    } cases[] = {
        {"a placed preset ripples on its frame, not its parts",
         {C::create(frame(10)), C::create(part), C::create(group)}, false, {id(10), id(12)}},
        {"a change of an existing node", {moveTo(1, 40)}, false, {}},
        {"nothing while exporting", {C::create(node(13))}, true, {}},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        const SharedClockScope scope(clock);
        auto model = makeModel(board({node(1)}));
        model->setExporting(c.exporting);
        ASSERT_TRUE(model->apply(c.commands, agent, std::nullopt, std::nullopt, true)) << c.name;
        QList<QUuid> rippled;
        for (const IdKey& key : model->presence().ripples().keys())
            rippled.append(key);
        // The keys are sorted so that the comparison doesn't hang on the map's order; the expected
        // lists above are therefore written in ascending order.
        std::sort(rippled.begin(), rippled.end());
        EXPECT_EQ(rippled, c.rippled) << c.name;
    }
}

TEST(BoardModelPresence, ANodeMadeAgainKeepsItsRippleUntilTheLaterBatchEnds)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({}));
    // A single note ripples for 960 ms, so this batch ends at 960. The one made again at 500 ends
    // at 1460, and the checks fall at 960, 1459 and 1460.
    model->act({C::create(node(1))}, QStringLiteral("置く"));
    clock.advance(500);
    model->act({C::delete_({id(1)})}, QStringLiteral("消す"));
    model->act({C::create(node(1))}, QStringLiteral("置く"));
    clock.advance(460); // the first batch's time is up
    // When the first batch expires it must leave this entry alone, because the later creation has
    // replaced its start time.
    EXPECT_TRUE(model->presence().ripples().contains(id(1)));
    clock.advance(499);
    EXPECT_TRUE(model->presence().ripples().contains(id(1)));
    clock.advance(1);
    EXPECT_FALSE(model->presence().ripples().contains(id(1)));
}

TEST(BoardModelPresence, AnAgentsCursorFollowsItsEditsAndLeavesFourSecondsAfterTheLast)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({node(1), node(2, NodeKind::note, {}, {500, 300, 120, 96})}, {edge(20, 1, 2)}));
    // Records the animation the model offers at the moment of each cursor signal, since it is
    // unset again outside of one.
    QList<std::optional<BoardModel::Animation>> hints;
    QObject::connect(&model->presence(), &AgentPresence::agentCursorsChanged,
                     [&] { hints.append(model->animation()); });
    const QString key = sessionKey(agent);

    ASSERT_TRUE(model->apply({moveTo(1, 40, 10), C::create(node(3, NodeKind::note, {}, {200, 400, 100, 50}))}, agent));
    ASSERT_TRUE(model->presence().agentCursors().contains(key));
    // The lower right corner of the created note: 200 + 100 and 400 + 50.
    EXPECT_EQ(model->presence().agentCursors().value(key).point, (Point{300, 450}));
    EXPECT_EQ(model->presence().agentCursors().value(key).author, agent);
    EXPECT_EQ(model->presence().agentCursors().value(key).at, clock.now());

    clock.advance(3000);
    // Deleting, edges and the person's edits leave the cursor where it is, without renewing it.
    ASSERT_TRUE(model->apply({C::delete_({id(3)})}, agent));
    ASSERT_TRUE(model->apply({C::disconnect({id(20)})}, agent));
    model->act({moveTo(2, 900)}, QStringLiteral("動かす"));
    EXPECT_EQ(model->presence().agentCursors().value(key).point, (Point{300, 450}));
    // Completes 4000 ms since the first edit. Had the deletion, the disconnect or the person's
    // move renewed the cursor, it would still be here.
    clock.advance(1000);
    EXPECT_TRUE(model->presence().agentCursors().isEmpty());

    ASSERT_TRUE(model->apply({moveTo(1, 0)}, agent));
    clock.advance(3000);
    // Renews the cursor at 3000 ms of its life, so its four seconds begin again, in step with the
    // other agent's cursor set right after. The point becomes 60 + 120 = 180 across and 96 down.
    ASSERT_TRUE(model->apply({moveTo(1, 60)}, agent));
    ASSERT_TRUE(model->apply({moveTo(2, 0)}, otherAgent));
    EXPECT_EQ(model->presence().agentCursors().size(), 2);
    EXPECT_EQ(model->presence().agentCursors().value(key).point, (Point{180, 96}));
    clock.advance(3999);
    EXPECT_EQ(model->presence().agentCursors().size(), 2);
    clock.advance(1);
    EXPECT_TRUE(model->presence().agentCursors().isEmpty());

    using A = BoardModel::Animation;
    const std::optional<A> spring = A{A::Curve::spring, 0.55}, fade = A{A::Curve::easeOut, 0.3};
    // One entry for each signal: cursors appear or move with a spring and leave with a fade. The
    // deletion, disconnect and person's move add none, and the two cursors that expire together
    // signal separately, hence the two fades at the end.
    EXPECT_EQ(hints, (QList<std::optional<A>>{spring, fade, spring, spring, spring, fade, fade}));
    EXPECT_EQ(model->animation(), std::nullopt);
}

TEST(BoardModelPresence, HistoryStepsLeaveNoTraces)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({node(1)}));
    // Deleting sets no cursor, and the wait clears whatever timed trace could remain, so anything
    // found at the end would come from the history steps.
    ASSERT_TRUE(model->apply({C::delete_({id(1)})}, agent));
    clock.advance(5000);
    model->undo();
    model->redo();
    // Ends on a step that brings the node back, which must not ripple as a creation would.
    model->undo();
    EXPECT_TRUE(model->presence().ripples().isEmpty());
    EXPECT_TRUE(model->presence().agentCursors().isEmpty());
}

TEST(BoardModelPresence, TracesOfAModelThatIsGoneExpireQuietly)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({}));
    ASSERT_TRUE(model->apply({C::create(node(1))}, agent));
    // One timer for the ripple and one for the agent's cursor.
    EXPECT_EQ(clock.activeTimerCount(), 2);
    model.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0);
    // Goes well past both expiries, 960 ms and 4 s, so a callback that outlived the model would
    // run here.
    clock.advance(10000);
}

} // namespace

} // namespace agent_presence_tests
