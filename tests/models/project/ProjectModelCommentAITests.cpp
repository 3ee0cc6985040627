// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectModelSupport.h"

#include "domain/board/BoardComments.h"
#include "domain/board/BoardLink.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/board/CommentState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "models/terminals/TerminalsModel.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "services/ai/ModelProvider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_comment_ai_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// A stream the test ends when it wants, with the events it chooses.
class HeldStream final : public ModelStream {
public:
    // Emits everything within the call, the end last. The tests rely on this when they check the
    // board right after answer() without waiting.
    void play(const QList<ModelEvent>& events, const StreamEnd& end)
    {
        for (const ModelEvent& e : events)
            emit arrived(e);
        emit ended(end);
    }
};

// Writes down every request and hands out held streams.
class HeldProvider final : public ModelProvider {
public:
    QString name() const override { return QStringLiteral("Held"); }
    std::unique_ptr<ModelStream> stream(const ModelRequest& request) override
    {
        requests.append(request);
        auto made = std::make_unique<HeldStream>();
        // The caller owns the stream. The provider keeps a QPointer, which turns null when the
        // stream is destroyed, so a test can tell whether the stream is still alive.
        streams.append(QPointer<HeldStream>(made.get()));
        return made;
    }
    // Plays the newest stream through.
    void answer(const QString& text, StreamEnd end = StreamEnd::finished())
    {
        // Two separate demands: something was asked, and whoever asked still holds the stream. A
        // thread or board that goes away meanwhile must therefore not destroy it.
        ASSERT_FALSE(streams.isEmpty());
        ASSERT_TRUE(streams.last());
        // The text comes in two pieces, cut after the third character, so the receiver has to join
        // them. A text of three characters or fewer leaves the second piece empty.
        streams.last()->play({ModelEvent::textDelta(text.left(3)), ModelEvent::textDelta(text.mid(3))}, end);
    }

    QList<ModelRequest> requests;
    QList<QPointer<HeldStream>> streams;
};

// One scripted turn for MockProvider: the text arrives as a delta and again as the content of the
// completed turn.
QList<ModelEvent> reply(const QString& text)
{
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

// Starts each test with a loaded project whose board holds notes 1 and 2, and whose comment
// answers come from a HeldProvider. Nothing is answered until a test calls answer(), so the state
// in between can be checked.
class CommentAITest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        handle = &loaded();
        provider = std::make_shared<HeldProvider>();
        // Set before any question is asked, so that no answer is sought from the provider in the
        // settings.
        handle->root().setCommentProviderOverride(provider);
        QList<BoardCommand> commands{C::create(node(1, NodeKind::note, {}, {0, 0, 200, 100})), C::create(node(2))};
        ASSERT_TRUE(board().apply(commands, person));
    }
    // Looked up anew on each call. After a switch it gives the newly shown board, so a reference
    // from before must not be kept.
    BoardModel& board() const { return *shownBoard(*handle); }
    // A thread posted on note 1 by the person, the AI not yet asked.
    QUuid thread(std::optional<CommentIntent> intent = std::nullopt, const QString& text = QStringLiteral("これは何？"))
    {
        // The draft says where the thread goes and which notes it concerns, so it has to be set
        // before posting.
        board().comments().setCommentDraft(CommentState::CommentDraft{{10, 10}, id(1), {id(2)}, CommentIntent::comment});
        const std::optional<QUuid> made = postComment(board(), text, false, intent ? intent : CommentIntent::comment);
        EXPECT_TRUE(made);
        if (intent) {
            board().changeComments([&](Board& b) {
                // The thread just posted is the last in the list. Its intent is written straight
                // into the board, so a test gets exactly the intent it named.
                b.comments.last().intent = intent;
                return true;
            });
        }
        return *made;
    }
    const BoardComment& stored(const QUuid& t) const
    {
        for (const BoardComment& c : board().board().comments)
            if (c.id == t)
                return c;
        // An unknown thread gives an empty comment, so a check on it fails instead of crashing.
        // The reference points into the board otherwise and holds only until the comments change.
        static const BoardComment none;
        return none;
    }

    ProjectHandle* handle = nullptr;
    std::shared_ptr<HeldProvider> provider;
};

} // namespace

TEST_F(CommentAITest, AQuestionIsAnsweredOnceTheStreamEndsWithItsWorkLine)
{
    const QUuid t = thread();
    handle->root().answerComment(t);
    EXPECT_TRUE(board().comments().answeringComments().contains(t));
    handle->root().answerComment(t);
    ASSERT_EQ(provider->requests.size(), 1) << "a second ask while one runs does nothing";
    const ModelRequest& request = provider->requests.first();
    EXPECT_EQ(request.purpose, QStringLiteral("comment"));
    EXPECT_EQ(request.maxTokens, 1500);
    EXPECT_TRUE(request.tools.isEmpty());
    EXPECT_TRUE(request.cacheable);
    EXPECT_EQ(request.system.split(u'\n').size(), 5);
    EXPECT_TRUE(request.system.startsWith(QStringLiteral("あなたはボード型エディター「Wexly」の中の AI です。")));
    ASSERT_EQ(request.turns.size(), 1);
    EXPECT_TRUE(request.turns[0].content[0].as<ContentBlock::Text>()->text.contains(QStringLiteral("これは何？")));
    EXPECT_EQ(stored(t).messages.size(), 1) << "nothing is written while it streams";

    // The line marked ［作業］ is taken out of the reply and kept as the thread's work, here 図を足す.
    // Only 付箋です。 becomes the message, without the line break that followed it.
    provider->answer(QStringLiteral("付箋です。\n［作業］図を足す"));
    EXPECT_FALSE(board().comments().answeringComments().contains(t));
    ASSERT_EQ(stored(t).messages.size(), 2);
    EXPECT_EQ(stored(t).messages.last().author, ProjectModel::commentAgent());
    EXPECT_EQ(stored(t).messages.last().author.displayName(), QStringLiteral("Wexly AI"));
    EXPECT_EQ(stored(t).messages.last().text, QStringLiteral("付箋です。"));
    EXPECT_EQ(stored(t).work, QStringLiteral("図を足す"));
    EXPECT_TRUE(isFresh(board(), stored(t)));

    handle->root().answerComment(t);
    provider->answer(QStringLiteral("もう作業はない"));
    EXPECT_FALSE(stored(t).work) << "an answer without a work line clears the note";
}

TEST_F(CommentAITest, AFailingStreamShowsItsTextAndAskingAgainClearsIt)
{
    const QUuid t = thread();
    handle->root().answerComment(t);
    // The partial text is dropped: the thread keeps its one message, the question, and the failure
    // is stored beside it under the thread's id.
    provider->answer(QStringLiteral("途中まで"), StreamEnd::failedWith(QStringLiteral("接続が切れました")));
    EXPECT_EQ(board().comments().commentAIErrors().value(t), QStringLiteral("接続が切れました"));
    EXPECT_FALSE(board().comments().answeringComments().contains(t));
    EXPECT_EQ(stored(t).messages.size(), 1);
    handle->root().answerComment(t);
    // The old error goes as soon as the thread is asked again, before the new stream has said
    // anything.
    EXPECT_FALSE(board().comments().commentAIErrors().contains(t));
    EXPECT_TRUE(board().comments().answeringComments().contains(t));
}

TEST_F(CommentAITest, AnEmptyReplyOrADeletedThreadWritesNothing)
{
    int saves = 0;
    // The earlier callback is kept and called from the new one, so the board is still saved while
    // the calls are counted.
    const BoardModel::ChangeCallback saving = board().onChange();
    board().setOnChange([&](const Board& b) {
        ++saves;
        saving(b);
    });
    const QUuid t = thread();
    // Posting the thread changes the board too. The count starts over here, so that it covers the
    // reply alone.
    saves = 0;
    handle->root().answerComment(t);
    // Nothing but spaces and line breaks counts as no answer, so there is neither a message nor a
    // save.
    provider->answer(QStringLiteral(" \n \n"));
    EXPECT_EQ(stored(t).messages.size(), 1);
    EXPECT_EQ(saves, 0);

    handle->root().answerComment(t);
    // The thread goes while its stream is still held. Deleting it changes the board as well, so
    // the count is reset once more before the late reply arrives.
    deleteComment(board(), t);
    saves = 0;
    provider->answer(QStringLiteral("答え"));
    EXPECT_TRUE(board().board().comments.isEmpty());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(board().comments().commentAIErrors().isEmpty());
    EXPECT_TRUE(board().comments().answeringComments().isEmpty());
}

TEST_F(CommentAITest, WithoutAProviderTheThreadCarriesTheNotice)
{
    handle->root().setCommentProviderOverride(nullptr);
    // With no override the settings are asked for a provider. The test only means something if
    // they have none either.
    ASSERT_FALSE(handle->settings().makeProvider());
    const QUuid t = thread();
    handle->root().answerComment(t);
    EXPECT_EQ(board().comments().commentAIErrors().value(t),
              handle->settings().missingProviderNotice(QStringLiteral("Wexly AI")));
    // The thread must not be left marked as answering, as no stream will ever end to clear it.
    EXPECT_TRUE(board().comments().answeringComments().isEmpty());
}

TEST_F(CommentAITest, TheReplyLandsOnTheBoardItWasAskedOnAfterASwitch)
{
    const QUuid t = thread();
    // Copied now, because board() shows a different board after the switch.
    const QUuid first = board().board().id;
    handle->root().answerComment(t);
    handle->boards().createBoard(BoardKind::free);
    settle(*handle);
    ASSERT_NE(board().board().id, first);
    // The old model goes once nothing shows it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With a live model the reply could simply be written there. Now it has to find its way to the
    // stored board by id.
    ASSERT_FALSE(handle->boards().liveModel(first)) << "the model the question was asked on is gone";
    provider->answer(QStringLiteral("別のボードから"));
    settle(*handle);
    // This is the new board on show, which must not receive the reply.
    EXPECT_TRUE(board().board().comments.isEmpty());
    const auto kept = std::find_if(handle->boards().list().cbegin(), handle->boards().list().cend(),
                                   [&](const Board& b) { return b.id == first; });
    ASSERT_NE(kept, handle->boards().list().cend());
    ASSERT_EQ(kept->comments.size(), 1);
    ASSERT_EQ(kept->comments[0].messages.size(), 2);
    EXPECT_EQ(kept->comments[0].messages[1].text, QStringLiteral("別のボードから"));
    // The list in memory is not enough: the reply must also have reached the file of the first
    // board.
    EXPECT_TRUE(fileBytes(first).contains("別のボードから"));
}

TEST_F(CommentAITest, ATaskIsHandedOffKeepingTheSelectionAndTheStarter)
{
    // The agent's session gets its own scripted provider. The held provider stays in place for
    // comments, and its empty request list shows that the task took the other way.
    handle->root().sessions().setProviderOverride(
        std::make_shared<MockProvider>(QList<QList<ModelEvent>>{reply(QStringLiteral("やります"))}));
    const QUuid t = thread(CommentIntent::task, QStringLiteral("図を作って"));
    // Note 2 is selected while the thread sits on note 1, so a hand-off that changed the selection
    // would be noticed.
    board().select(QList<QUuid>{id(2)});
    SessionsModel::AttachedStarter starter;
    starter.id = newUuid();
    starter.starter.id = QStringLiteral("starter");
    handle->root().sessions().setAttached(starter);
    // Closed beforehand, so that finding it open later proves that the hand-off opened it.
    if (handle->layout().rightOpen())
        handle->layout().togglePanel(PanelSide::right);

    handle->root().answerComment(t);
    EXPECT_TRUE(provider->requests.isEmpty()) << "a task goes to an agent, not to the answer";
    // A copy: the board is written again while the agent runs.
    const BoardComment handed = stored(t);
    ASSERT_TRUE(handed.sessionID);
    EXPECT_EQ(handed.intent, CommentIntent::task);
    EXPECT_EQ(handed.handedOff, true);
    EXPECT_EQ(handed.work, QStringLiteral("図を作って"));
    EXPECT_EQ(handle->root().sessions().currentSessionID(), handed.sessionID);
    EXPECT_TRUE(handle->layout().rightOpen());
    EXPECT_EQ(board().selection(), QList<QUuid>{id(2)});
    EXPECT_EQ(handle->root().sessions().attached(), starter);
    const std::optional<Session> session = handle->root().sessions().session(*handed.sessionID);
    ASSERT_TRUE(session);
    ASSERT_FALSE(session->messages.isEmpty());
    // The session shows just the person's words. The turn sent to the agent, checked next, also
    // carries the id of the note the thread is on.
    EXPECT_EQ(session->messages.first().text, QStringLiteral("図を作って"));
    AgentRunner* runner = handle->root().sessions().runner(*handed.sessionID);
    ASSERT_TRUE(runner && !runner->turns.isEmpty());
    const QString first = runner->turns[0].content[0].as<ContentBlock::Text>()->text;
    EXPECT_TRUE(first.contains(uuidString(id(1)))) << qPrintable(first);
    // The run must be over before its session is closed below.
    ASSERT_TRUE(waitFor([&] { return !handle->root().sessions().isRunning(*handed.sessionID); }));

    // The linked session closed: the next hand-off makes a new one.
    const QUuid old = *handed.sessionID;
    handle->root().sessions().close(old);
    // The thread still names the closed session, so the hand-off has to notice that it is gone
    // instead of reusing the id.
    handle->root().handOffComment(t);
    ASSERT_TRUE(stored(t).sessionID);
    EXPECT_NE(*stored(t).sessionID, old);
    // Waits for the second run too, so that no agent is at work when the fixture is taken down.
    ASSERT_TRUE(waitFor([&] { return !handle->root().sessions().isRunning(*stored(t).sessionID); }));
}

TEST_F(CommentAITest, TheSelectionIsTypedIntoTheTerminalAsMentions)
{
    TerminalsModel& terminals = handle->terminals();
    // Something is selected here, so the missing tab is the only reason why nothing is typed.
    board().select(QList<QUuid>{id(2), id(1)});
    handle->root().sendSelectionToTerminal();
    EXPECT_FALSE(terminals.lastTyped()) << "no tab";
    EXPECT_FALSE(board().notice());

    const TerminalsModel::Tab tab = terminals.newTab();
    board().select(QList<QUuid>{});
    handle->root().sendSelectionToTerminal();
    EXPECT_FALSE(terminals.lastTyped()) << "no selection";

    board().select(QList<QUuid>{id(2), id(1)});
    // This time the ids go in through the seams, as another part of the project would pass them,
    // and not through the root model.
    handle->seams().sendSelectionToTerminal(board().selection());
    ASSERT_TRUE(terminals.lastTyped());
    EXPECT_EQ(terminals.lastTyped()->tab, tab.id);
    // The mentions keep the order of the selection, 2 before 1. The space at the end sets them
    // apart from what is typed next, and without a line break the terminal does not submit the
    // input.
    EXPECT_EQ(terminals.lastTyped()->text, BoardLink::mentions(board().board().id, {id(2), id(1)}) + u' ');
    EXPECT_FALSE(terminals.lastTyped()->text.contains(u'\n'));
    EXPECT_EQ(board().notice(), QStringLiteral("ターミナルの入力欄に入れました"));
}

} // namespace project_model_comment_ai_tests
