// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardFile.h"
#include "domain/core/Uuid.h"
#include "models/board/TempProjectSupport.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "services/ai/ScenarioProvider.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_loop_board_tests {

using namespace wexly;
using wexly::model_test::TempProject;

namespace {

// A runner on a real board model in a temporary project.
struct AgentRun {
    // Declared before runner, so it is built first and destroyed last: send hands the runner a raw
    // pointer to the model that lives in here.
    TempProject project;
    AgentRunner runner;
    QList<SessionState> states;
    ChatMessage last;

    AgentRun(std::shared_ptr<ModelProvider> provider, Board board = model_test::board())
        : project(std::move(board)), runner(QUuid::createUuid(), std::move(provider), QStringLiteral("claude-test"))
    {
        // The callbacks capture this, so an AgentRun must stay at its address once built; a copy
        // or a move would leave them writing to the old object.
        runner.onStateChange = [this](SessionState state) { states.append(state); };
        runner.onMessageUpdate = [this](const ChatMessage& message) { last = message; };
        runner.policy = [] { return PermissionPolicy(); };
    }
    Author agent() const { return Author::agent(runner.sessionID(), QStringLiteral("AI")); }
    void send() { runner.send(QStringLiteral("構成図を描いて"), {}, project.model.get(), agent(), QStringLiteral("system")); }
    bool until(const std::function<bool()>& done)
    {
        // Polls the condition while a short nested event loop runs for 5 ms at a time, so timers
        // and queued signals of the run are delivered on this thread. It gives up after 20
        // seconds; the condition is then asked once more, so a change in the last slice still
        // counts.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000) {
            QEventLoop wait;
            QTimer::singleShot(5, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return done();
    }
    bool idle() { return until([this] { return !runner.isRunning(); }); }
    std::optional<QUuid> waitingCard() const
    {
        // Finds the first card without a decision in the message last reported; cards already
        // answered are passed over. The id is that of the message part, which is what
        // resolvePermission takes.
        for (const MessagePart& part : last.parts)
            if (const PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
                return part.id;
        return std::nullopt;
    }
    QStringList results() const
    {
        // Gathers the results over the whole conversation in turn order, so results()[1] is the
        // answer to the second call that was made.
        QStringList out;
        for (const ChatTurn& turn : runner.turns)
            for (const ContentBlock& block : turn.content)
                if (const auto* result = block.as<ContentBlock::ToolResult>())
                    out.append(result->content);
        return out;
    }
};

const BoardNode* titled(const Board& board, const QString& title)
{
    // The first node with the title wins. The pointer goes into board.nodes and holds only as long
    // as that list is neither changed nor destroyed; nullptr means no node has the title.
    for (const BoardNode& node : board.nodes)
        if (node.stringProp(u"title") == title)
            return &node;
    return nullptr;
}

} // namespace

TEST(AgentLoopBoard, theScenarioDrawsItsDiagramThroughTheRealTools)
{
    auto provider = std::make_shared<ScenarioProvider>();
    AgentRun run(provider, model_test::board());
    run.send();
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(run.states.last(), SessionState::done);

    const QStringList results = run.results();
    // Fatal, because the next check reads results[1] and indexing past the end of a QList is not
    // allowed.
    ASSERT_GE(results.size(), 5);
    // The first trial (one tall column of notes per layer) is warned about; nothing was placed by it.
    EXPECT_TRUE(results[1].contains(QStringLiteral("注意:"))) << results[1].toStdString();

    const BoardModel& model = *run.project.model;
    // Counts the activities of that one summary rather than all of them, as the drawing may leave
    // others. Exactly one means that neither the trial nor a repeated call drew the diagram a
    // second time.
    int diagrams = 0;
    for (const Activity& activity : model.activities())
        diagrams += activity.summary == u"構成図" ? 1 : 0;
    EXPECT_EQ(diagrams, 1);
    int dependencies = 0;
    for (const BoardEdge& edge : model.board().edges)
        dependencies += edge.kind == EdgeKind::dependency ? 1 : 0;
    EXPECT_EQ(dependencies, 3);
    for (const Activity& activity : model.activities())
        EXPECT_EQ(activity.author, run.agent()) << activity.summary.toStdString();

    // ドメイン now lies directly under 操作: the next layer down, above キャンバス.
    const Board& board = model.board();
    const BoardNode* outer = titled(board, QStringLiteral("構成図"));
    const BoardNode* operation = titled(board, QStringLiteral("操作"));
    const BoardNode* domain = titled(board, QStringLiteral("ドメイン"));
    const BoardNode* canvas = titled(board, QStringLiteral("キャンバス"));
    // The lookups return nullptr for a missing title, so the run of checks that dereference them
    // must not start unless the four nodes were found.
    ASSERT_TRUE(outer && operation && domain && canvas);
    EXPECT_EQ(domain->parent, outer->id);
    // y grows downwards: a greater y than 操作 and a smaller one than キャンバス puts the node between
    // the two layers.
    EXPECT_GT(domain->frame.origin.y, operation->frame.origin.y);
    EXPECT_LT(domain->frame.origin.y, canvas->frame.origin.y);

    // The board file holds all of it.
    const std::optional<QByteArray> file = boardFileText(board);
    // The board goes out as text and comes back through readBoard. Both steps can fail, so each
    // outcome is asserted before it is dereferenced.
    ASSERT_TRUE(file);
    const Expected<Board, BoardReadFailure> reread = readBoard(*file);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->nodes.size(), board.nodes.size());
    EXPECT_EQ(reread->edges.size(), board.edges.size());
    ASSERT_TRUE(titled(*reread, QStringLiteral("ドメイン")));
    EXPECT_EQ(titled(*reread, QStringLiteral("ドメイン"))->frame, domain->frame);

    // A second conversation with the same provider ends at once and changes nothing.
    const qsizetype activities = model.activities().size();
    // Kept by value before the second send, so the comparisons below are against the state the
    // first conversation left.
    const qint64 version = board.version;
    run.send();
    ASSERT_TRUE(run.idle());
    EXPECT_EQ(run.states.last(), SessionState::done);
    EXPECT_EQ(model.activities().size(), activities);
    EXPECT_EQ(model.board().version, version);
}

TEST(AgentLoopBoard, changingAPersonsNoteWaitsForTheCard)
{
    // Both decisions go through the same script; the board, the provider and the runner are built
    // anew in each pass, so an allowed change cannot leak into the denied one.
    for (const PermissionAsk::Decision decision : {PermissionAsk::Decision::allow, PermissionAsk::Decision::deny}) {
        const BoardNode note = model_test::node(1, NodeKind::note, {}, {0, 0, 120, 96},
                                                JSONObject{{QStringLiteral("text"), JSONValue("人の付箋")}});
        const Board board = model_test::board({note});
        const QString input = QStringLiteral(R"({"items":[{"id":"%1","props":{"text":"直した"}}]})").arg(uuidString(note.id));
        // Each inner list is one reply. The first completes a call and repeats it in the turn
        // under the same id, "u"; the second closes the conversation with text.
        auto provider = std::make_shared<MockProvider>(QList<QList<ModelEvent>>{
            {ModelEvent::toolUseCompleted(QStringLiteral("u"), QStringLiteral("update_nodes"), *JSONValue::parse(input)),
             ModelEvent::turnCompleted({ContentBlock::toolUse(QStringLiteral("u"), QStringLiteral("update_nodes"),
                                                              *JSONValue::parse(input))},
                                       QStringLiteral("tool_use"))},
            {ModelEvent::textDelta(QStringLiteral("終わり")),
             ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("終わり"))}, QStringLiteral("end_turn"))}});
        AgentRun run(provider, board);
        const qsizetype before = run.project.model->activities().size();
        run.send();
        // Waits for the card and not for idle(), since the run counts as running until the card is
        // answered.
        ASSERT_TRUE(run.until([&] { return run.waitingCard().has_value(); }));
        // Nothing changes while the card waits.
        EXPECT_EQ(run.project.model->board().node(note.id)->stringProp(u"text"), QStringLiteral("人の付箋"));
        run.runner.resolvePermission(decision, *run.waitingCard());
        ASSERT_TRUE(run.idle());
        const bool allowed = decision == PermissionAsk::Decision::allow;
        // One update gives one activity when allowed. A denied call must leave no activity at all,
        // so the count stays as it was before the send.
        EXPECT_EQ(run.project.model->activities().size(), before + (allowed ? 1 : 0));
        EXPECT_EQ(run.project.model->board().node(note.id)->stringProp(u"text"),
                  allowed ? QStringLiteral("直した") : QStringLiteral("人の付箋"));
        // After a denial the list may be empty, and last() must not be called on an empty list.
        if (allowed) {
            EXPECT_EQ(run.project.model->activities().last().author, run.agent());
        }
        // A denial is no failure of the run: the conversation goes on to the second reply and ends
        // as done.
        EXPECT_EQ(run.states.last(), SessionState::done);
    }
}

} // namespace agent_loop_board_tests
