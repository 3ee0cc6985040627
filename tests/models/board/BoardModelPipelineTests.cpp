// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelTestSupport.h"

#include "models/board/AgentPresence.h"
#include "models/board/NodeState.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_pipeline_tests {

using namespace wexly;

namespace {

using namespace model_test;

// A slide (1) with a text (2) in it, and a note (3) beside it.
Board slideBoard()
{
    BoardNode slide = frame(1, {}, {0, 0, 960, 540});
    slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    return board({slide, node(2, NodeKind::text, 1, {40, 40, 200, 40}), node(3, NodeKind::note, {}, {1200, 0, 120, 96})});
}

TEST(BoardModelApply, RecordsWhoDidWhatUnderWhichSummary)
{
    const struct {
        const char* name;
        Author author;
        QList<BoardCommand> commands;
        std::optional<QString> summary;
        QString recorded;
    } cases[] = {
        {"person places a note", person, {C::create(node(10))}, std::nullopt, QStringLiteral("付箋を置く")},
        {"agent changes and deletes", agent, {recolor(3, "blue"), C::delete_({id(2)})}, std::nullopt,
         QStringLiteral("内容を変える、1 件を消す")},
        {"a given summary wins", person, {moveTo(3, 1300)}, QStringLiteral("「メモ」を動かす"),
         QStringLiteral("「メモ」を動かす")},
        {"agent connects", agent, {C::connect(edge(20, 2, 3))}, std::nullopt, QStringLiteral("つなぐ")},
    };
    for (const auto& c : cases) {
        auto model = makeModel(slideBoard());
        const auto result = model->apply(c.commands, c.author, c.summary, std::nullopt, c.author.isAgent());
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->summary, c.recorded) << c.name;
        EXPECT_EQ(result->author, c.author) << c.name;
        EXPECT_EQ(result->version, 6) << c.name;
        ASSERT_EQ(model->activities().size(), 1) << c.name;
        EXPECT_EQ(model->activities().last(), *result) << c.name;
        EXPECT_EQ(model->board().version, 6) << c.name;
    }
}

TEST(BoardModelApply, AgentCommandsOnTheSlideBeingEditedAreRefusedBeforeAnythingHappens)
{
    const QString refused = QStringLiteral("人がこのスライドを直している。直し終わってから変える: ") + id8(1);
    BoardNode inSlide = node(11, NodeKind::text, 1, {100, 100, 200, 40});
    const struct {
        const char* name;
        Author author;
        QList<BoardCommand> commands;
        bool applied;
    } cases[] = {
        {"agent updates the slide", agent, {recolor(1, "red")}, false},
        {"agent creates inside the slide", agent, {C::create(inSlide)}, false},
        {"agent deletes a list holding the slide", agent, {C::delete_({id(3), id(1)})}, false},
        {"agent pins the slide", agent, {C::pin({id(1)}, true)}, false},
        {"agent raises the slide", agent, {C::bringToFront(id(1))}, false},
        {"a later command touches it", agent, {recolor(3, "red"), recolor(1, "red")}, false},
        {"agent changes a child of the slide", agent, {recolor(2, "red")}, true},
        {"agent works beside the slide", agent, {moveTo(3, 1400)}, true},
        {"person updates the slide", person, {recolor(1, "red")}, true},
        {"person creates inside the slide", person, {C::create(inSlide)}, true},
    };
    for (const auto& c : cases) {
        auto model = makeModel(slideBoard());
        model->presence().setSlideEditingLock(id(1));
        CallbackLog log(*model);
        const Board before = model->board();
        const auto result = model->apply(c.commands, c.author, std::nullopt, std::nullopt, true);
        EXPECT_EQ(bool(result), c.applied) << c.name;
        if (c.applied)
            continue;
        EXPECT_EQ(result.error(), BoardError::editedByPerson(id(1))) << c.name;
        EXPECT_EQ(result.error().message(), refused) << c.name;
        EXPECT_EQ(model->board(), before) << c.name;
        EXPECT_TRUE(model->activities().isEmpty()) << c.name;
        EXPECT_TRUE(log.calls.isEmpty()) << c.name;
    }
}

TEST(BoardModelApply, AgentEditsCheckpointTheOldBoardThenReportTheNewOne)
{
    auto model = makeModel(slideBoard());
    CallbackLog log(*model);
    QStringList emitted;
    QObject::connect(model.get(), &BoardModel::boardChanged, [&] { emitted.append(QStringLiteral("board")); });
    QObject::connect(model.get(), &BoardModel::activitiesChanged, [&] { emitted.append(QStringLiteral("activities")); });

    ASSERT_TRUE(model->apply({C::create(node(10))}, agent, std::nullopt, 5, true));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("will:5"), QStringLiteral("change:6")}));
    EXPECT_EQ(log.boards[0].node(id(10)), nullptr);
    EXPECT_NE(log.boards[1].node(id(10)), nullptr);
    EXPECT_EQ(emitted, (QStringList{QStringLiteral("board"), QStringLiteral("activities")}));

    log.calls.clear();
    ASSERT_FALSE(model->act({recolor(3, "red")}, QStringLiteral("色を変える")));
    EXPECT_EQ(log.calls, QStringList{QStringLiteral("change:7")});

    // Deleting a selected node: the pruned selection is reported before the board.
    model->select({id(3), id(2)});
    log.calls.clear();
    ASSERT_TRUE(model->apply({C::delete_({id(3)})}, agent, std::nullopt, std::nullopt, true));
    EXPECT_EQ(log.calls, (QStringList{QStringLiteral("will:7"), QStringLiteral("selection:1"), QStringLiteral("change:8")}));
    EXPECT_EQ(model->selection(), QList<QUuid>{id(2)});
    EXPECT_EQ(model->state(id(3)), nullptr);

    // Nothing installed: the edit still goes through.
    auto bare = makeModel(slideBoard());
    EXPECT_TRUE(bare->apply({C::create(node(10))}, agent, std::nullopt, std::nullopt, true));
    EXPECT_EQ(bare->board().version, 6);
}

TEST(BoardModelApply, AgentEditsAreListedForReviewUntilUndone)
{
    auto model = makeModel(slideBoard());
    model->act({C::create(node(10))}, QStringLiteral("置く"));
    EXPECT_TRUE(model->review().isEmpty());
    ASSERT_TRUE(model->apply({C::create(node(11)), C::connect(edge(20, 3, 11))}, agent));
    EXPECT_EQ(model->review().nodes, IdSet{id(11)});
    EXPECT_EQ(model->review().edges, IdSet{id(20)});
    EXPECT_EQ(model->review().authors, QStringList{QStringLiteral("助手")});
    model->undo();
    EXPECT_TRUE(model->review().isEmpty());
    model->redo();
    EXPECT_EQ(model->review().nodes, IdSet{id(11)});
}

TEST(BoardModelApply, AnimatedEditsHintTheViewsWhileTheirStatesChange)
{
    using A = BoardModel::Animation;
    for (const bool animated : {true, false}) {
        auto model = makeModel(slideBoard());
        std::optional<std::optional<A>> seen;
        QObject::connect(model->state(id(3)), &NodeState::nodeChanged, [&] { seen = model->animation(); });
        ASSERT_TRUE(model->apply({moveTo(3, 1500)}, agent, std::nullopt, std::nullopt, animated));
        ASSERT_TRUE(seen) << animated;
        EXPECT_EQ(*seen, animated ? std::optional(A{A::Curve::easeOut, 0.2}) : std::nullopt) << animated;
        EXPECT_EQ(model->animation(), std::nullopt);
        // The model holds the final value at once.
        EXPECT_EQ(model->state(id(3))->node().frame.origin.x, 1500);
    }
}

TEST(BoardModelApply, ARefusedEditChangesNothingButTheAgentCheckpointWasTaken)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(slideBoard());
    model->act({recolor(3, "red")}, QStringLiteral("色を変える"), "color");
    ASSERT_TRUE(model->apply({moveTo(3, 1300)}, person));
    model->undo();
    CallbackLog log(*model);
    const Board before = model->board();
    const QList<Activity> history = model->activities();
    const QList<Activity> redo = model->redoStack();
    const auto merge = model->lastMerge();

    const struct {
        const char* name;
        Author author;
        QList<BoardCommand> commands;
        std::optional<qint64> expected;
        QString message;
        QStringList calls;
    } cases[] = {
        {"stale version from an agent", agent, {moveTo(3, 0)}, 5,
         QStringLiteral("ボードが更新されている（版 5 に対して現在 8）"), {QStringLiteral("will:8")}},
        {"missing node from the person", person, {moveTo(99, 0)}, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        const auto result = model->apply(c.commands, c.author, std::nullopt, c.expected, false);
        ASSERT_FALSE(result) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error().message(), c.message) << c.name;
        }
        EXPECT_EQ(log.calls, c.calls) << c.name;
        EXPECT_EQ(model->board(), before) << c.name;
        EXPECT_EQ(model->activities(), history) << c.name;
        EXPECT_EQ(model->redoStack(), redo) << c.name;
        ASSERT_TRUE(model->lastMerge()) << c.name;
        EXPECT_EQ(model->lastMerge()->activityID, merge->activityID) << c.name;
    }
    // The person's form hands the refusal back.
    EXPECT_EQ(model->act({moveTo(99, 0)}, QStringLiteral("動かす")), BoardError::nodeNotFound(id(99)));
}

TEST(BoardModelApply, HistoryKeepsTheNewest200AndEveryEditEmptiesRedo)
{
    auto model = makeModel(board({node(1)}));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(model->apply({moveTo(1, i + 1)}, person, QStringLiteral("%1").arg(i)));
    ASSERT_EQ(model->activities().size(), 200);
    const QUuid oldest = model->activities().first().id;
    const QUuid second = model->activities().at(1).id;

    ASSERT_TRUE(model->apply({moveTo(1, 500)}, person, QStringLiteral("200")));
    EXPECT_EQ(model->activities().size(), 200);
    EXPECT_NE(model->activities().first().id, oldest);
    EXPECT_EQ(model->activities().first().id, second);
    EXPECT_EQ(model->activities().last().summary, QStringLiteral("200"));

    // The person undoes; an agent's edit still empties the redo stack.
    model->undo();
    model->undo();
    EXPECT_EQ(model->redoStack().size(), 2);
    ASSERT_TRUE(model->apply({moveTo(1, 7)}, agent, std::nullopt, std::nullopt, true));
    EXPECT_TRUE(model->redoStack().isEmpty());
    model->redo();
    EXPECT_EQ(model->activities().last().author, agent);
}

TEST(BoardModelTouches, OnlyCommandsOnTheSlideItselfOrNewChildrenCount)
{
    BoardNode inSlide = node(11, NodeKind::text, 1);
    BoardNode elsewhere = node(12, NodeKind::text, 3);
    const struct {
        BoardCommand command;
        bool touches;
    } cases[] = {
        {C::create(inSlide), true},   {C::create(elsewhere), false},      {recolor(1, "red"), true},
        {recolor(2, "red"), false},   {C::bringToFront(id(1)), true},     {C::bringToFront(id(2)), false},
        {C::delete_({id(1)}), true},  {C::delete_({id(2)}), false},       {C::pin({id(2), id(1)}, false), true},
        {C::pin({id(2)}, true), false}, {C::arrange(id(1), FrameLayout::grid), false},
        {C::connect(edge(20, 1, 3)), false},
    };
    for (qsizetype i = 0; i < std::ssize(cases); ++i)
        EXPECT_EQ(BoardModel::touches({cases[i].command}, id(1)), cases[i].touches) << i;
    EXPECT_FALSE(BoardModel::touches({}, id(1)));
}

TEST(BoardModelAct, QuickEditsWithOneKeyJoinWithinThreeSecondsOnTheMonotonicClock)
{
    const struct {
        const char* name;
        qint64 pauseMs;
        double wallShift; // seconds the wall clock is moved after the pause
        const char* secondKey;
        int activities;
    } cases[] = {
        {"2.9 s later", 2900, 0, "color", 1},
        {"3.0 s later", 3000, 0, "color", 2},
        {"another key", 1000, 0, "radius", 2},
        {"wall clock set back ten minutes", 600000, -600, "color", 2},
        {"wall clock set forward meanwhile", 1000, 3600, "color", 1},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        const SharedClockScope scope(clock);
        auto model = makeModel(board({node(1), node(2)}));
        model->act({recolor(1, "red")}, QStringLiteral("色を変える"), "color");
        const Activity first = model->activities().last();
        clock.advance(c.pauseMs);
        clock.setNow(Date{clock.now().secondsSince2001 + c.wallShift});
        model->act({recolor(1, "blue"), moveTo(2, 300)}, QStringLiteral("色を塗り直す"), c.secondKey);
        ASSERT_EQ(model->activities().size(), c.activities) << c.name;
        ASSERT_TRUE(model->lastMerge()) << c.name;
        EXPECT_EQ(model->lastMerge()->key, QString::fromUtf8(c.secondKey)) << c.name;
        EXPECT_EQ(model->lastMerge()->activityID, model->activities().last().id) << c.name;
        if (c.activities != 1)
            continue;
        const Activity& merged = model->activities().last();
        EXPECT_EQ(merged.id, first.id) << c.name;
        EXPECT_EQ(merged.summary, QStringLiteral("色を変える")) << c.name;
        EXPECT_EQ(merged.version, 7) << c.name;
        EXPECT_FALSE(merged.nodesBefore.value(id(1))->props.contains(u"color")) << c.name;
        EXPECT_EQ(merged.nodesAfter.value(id(1))->props.value(u"color"), std::optional(JSONValue(QStringLiteral("blue")))) << c.name;
        EXPECT_EQ(merged.nodesBefore.value(id(2))->frame, (Rect{0, 0, 120, 96})) << c.name;
        // One undo takes the whole gesture back.
        model->undo();
        EXPECT_TRUE(model->board().nodes.at(0).props.isEmpty()) << c.name;
        EXPECT_EQ(model->board().nodes.at(1).frame, (Rect{0, 0, 120, 96})) << c.name;
    }
}

TEST(BoardModelAct, AGestureKeepsJoiningWhileEachStepFollowsWithinTheWindow)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = makeModel(board({node(1)}));
    for (int step = 0; step < 10; ++step) {
        model->act({moveTo(1, step * 10 + 10)}, QStringLiteral("動かす"), "nudge");
        clock.advance(2500);
    }
    EXPECT_EQ(model->activities().size(), 1);
}

TEST(BoardModelAct, WhatComesBetweenTwoKeyedEditsKeepsThemApart)
{
    const struct {
        const char* name;
        std::function<void(BoardModel&)> between;
        int activities;
    } cases[] = {
        {"nothing", [](BoardModel&) {}, 1},
        {"an agent edit", [](BoardModel& m) { ASSERT_TRUE(m.apply({moveTo(2, 50)}, agent)); }, 3},
        {"a plain person edit", [](BoardModel& m) { m.act({moveTo(2, 50)}, QStringLiteral("動かす")); }, 3},
        {"an undo", [](BoardModel& m) { m.undo(); }, 1},
        {"an undo and a redo", [](BoardModel& m) { m.undo(), m.redo(); }, 1},
        {"a refused keyed edit", [](BoardModel& m) { m.act({moveTo(99, 0)}, QStringLiteral("動かす"), "color"); }, 1},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        const SharedClockScope scope(clock);
        auto model = makeModel(board({node(1), node(2)}));
        model->act({recolor(1, "red")}, QStringLiteral("色を変える"), "color");
        c.between(*model);
        clock.advance(500);
        model->act({recolor(1, "blue")}, QStringLiteral("色を変える"), "color");
        EXPECT_EQ(model->activities().size(), c.activities) << c.name;
    }
}

TEST(BoardModelGrouping, FoldsWhatTheActionMadeIntoOneStep)
{
    // 1 is changed then deleted, 10 created then changed, edge 20 only touched by the last.
    const auto threeEdits = [](BoardModel& m) {
        m.act({recolor(1, "red"), C::create(node(10))}, QStringLiteral("a"));
        m.act({recolor(10, "blue")}, QStringLiteral("b"));
        m.act({C::delete_({id(1)}), C::connect(edge(20, 2, 10))}, QStringLiteral("c"));
    };
    const struct {
        const char* name;
        std::optional<QString> summary;
        int edits;
        QStringList summaries;
    } cases[] = {
        {"no edit", QStringLiteral("まとめる"), 0, {QStringLiteral("前")}},
        {"one edit, no summary", std::nullopt, 1, {QStringLiteral("前"), QStringLiteral("a")}},
        {"one edit with a summary", QStringLiteral("まとめる"), 1, {QStringLiteral("前"), QStringLiteral("まとめる")}},
        {"three edits, no summary", std::nullopt, 3, {QStringLiteral("前"), QStringLiteral("a")}},
        {"three edits with a summary", QStringLiteral("まとめる"), 3, {QStringLiteral("前"), QStringLiteral("まとめる")}},
    };
    for (const auto& c : cases) {
        auto model = makeModel(board({node(1), node(2)}));
        model->act({moveTo(2, 400)}, QStringLiteral("前"));
        const Board start = model->board();
        model->groupingUndo(c.summary, [&] {
            if (c.edits == 1)
                model->act({recolor(1, "red"), C::create(node(10))}, QStringLiteral("a"));
            else if (c.edits == 3)
                threeEdits(*model);
        });
        EXPECT_EQ(summaries(model->activities()), c.summaries) << c.name;
        if (c.edits != 3)
            continue;
        const Activity& folded = model->activities().last();
        EXPECT_EQ(folded.version, start.version + 3) << c.name;
        EXPECT_EQ(folded.nodesBefore.value(id(1))->props, JSONObject{}) << c.name;
        EXPECT_FALSE(folded.nodesAfter.value(id(1)).has_value()) << c.name;
        EXPECT_TRUE(folded.nodesBefore.contains(id(10)) && !folded.nodesBefore.value(id(10))) << c.name;
        EXPECT_EQ(folded.nodesAfter.value(id(10))->props.value(u"color"), std::optional(JSONValue(QStringLiteral("blue")))) << c.name;
        EXPECT_TRUE(folded.edgesBefore.contains(id(20)) && !folded.edgesBefore.value(id(20))) << c.name;
        EXPECT_EQ(folded.edgesAfter.value(id(20)), edge(20, 2, 10)) << c.name;
        model->undo();
        EXPECT_TRUE(sameContentByID(model->board(), start)) << c.name;
        model->redo();
        EXPECT_EQ(model->board().node(id(1)), nullptr) << c.name;
        EXPECT_NE(model->board().node(id(10)), nullptr) << c.name;
    }
}

TEST(BoardModelGrouping, AtTheHistoryLimitTheActionStillLeavesOneStep)
{
    for (const int edits : {3, 200, 250}) {
        auto model = makeModel(board({node(1)}));
        for (int i = 0; i < 200; ++i)
            model->act({moveTo(1, i + 1)}, QStringLiteral("前"));
        const QUuid newestBefore = model->activities().last().id;
        model->groupingUndo(QStringLiteral("まとめる"), [&] {
            for (int i = 0; i < edits; ++i)
                model->act({moveTo(1, 1000 + i)}, QStringLiteral("中"));
        });
        const QList<Activity>& history = model->activities();
        EXPECT_EQ(history.last().summary, QStringLiteral("まとめる")) << edits;
        EXPECT_FALSE(summaries(history).contains(QStringLiteral("中"))) << edits;
        if (edits < 200) {
            EXPECT_EQ(history.size(), 201 - edits) << edits;
            EXPECT_EQ(history.at(history.size() - 2).id, newestBefore) << edits;
        } else {
            EXPECT_EQ(history.size(), 1) << edits;
        }
    }
}

TEST(BoardModelWithdraw, TakesTheNewestEditBackForGood)
{
    auto model = makeModel(board({node(1)}));
    CallbackLog log(*model);
    model->withdrawLastActivity();
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(model->board().version, 5);

    model->act({moveTo(1, 100)}, QStringLiteral("動かす"));
    model->undo();
    model->redo();
    const Board before = model->board();
    model->act({C::create(node(2))}, QStringLiteral("置く"));
    model->withdrawLastActivity();
    EXPECT_TRUE(sameContentByID(model->board(), before));
    EXPECT_EQ(model->activities().size(), 1);
    EXPECT_TRUE(model->redoStack().isEmpty());
    model->redo();
    EXPECT_EQ(model->board().node(id(2)), nullptr);
    model->undo();
    EXPECT_EQ(model->board().node(id(1))->frame, (Rect{0, 0, 120, 96}));
}

} // namespace

} // namespace board_model_pipeline_tests
