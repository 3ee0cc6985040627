// SPDX-License-Identifier: GPL-3.0-or-later
// Answers to the board's questions and actions reach whoever asked: the in-app session, the
// outside agent's terminal tab, or the AI panel for the person's own action; and a terminal
// answer is taken back only while it is still the tab's last typed text.
#include "models/project/ProjectModelSupport.h"

#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "models/terminals/TerminalsModel.h"
#include "services/ai/MockProvider.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_asks_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

QList<ModelEvent> answerReply()
{
    const QString text = QStringLiteral("了解");
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

BoardNode question(unsigned n, const Author& author)
{
    BoardNode q = node(n, NodeKind::question);
    q.author = author;
    q.props.insert(QStringLiteral("text"), QStringLiteral("続けますか"));
    q.props.insert(QStringLiteral("form"), QStringLiteral("yesno"));
    return q;
}

class AsksDeliveryTest : public ProjectFixture {
protected:
    ProjectModel& start()
    {
        ProjectHandle& handle = loaded();
        model = &handle.root();
        model->sessions().setProviderOverride(std::make_shared<MockProvider>(
            QList<QList<ModelEvent>>{answerReply(), answerReply(), answerReply(), answerReply()}));
        if (model->layout().rightOpen())
            model->layout().togglePanel(PanelSide::right);
        return *model;
    }
    BoardModel& shown() const { return *shownBoard(*model); }
    void place(QList<BoardNode> nodes) const
    {
        QList<BoardCommand> commands;
        for (BoardNode& n : nodes)
            commands.append(C::create(n));
        ASSERT_TRUE(shown().apply(commands, person));
    }
    QString stored(unsigned n, const QString& key) const
    {
        const BoardNode* found = shown().board().node(id(n));
        const QString* text = found ? found->props.findString(key) : nullptr;
        return text ? *text : QStringLiteral("<none>");
    }
    void idle(const QUuid& session) const
    {
        ASSERT_TRUE(waitFor([&] { return !model->sessions().isRunning(session); }));
    }
    ProjectModel* model = nullptr;
};

} // namespace

TEST_F(AsksDeliveryTest, AnAgentsQuestionGoesBackToItsOwnSessionWhenItCanTakeIt)
{
    ProjectModel& root = start();
    const Session asking = root.sessions().newSession(QStringLiteral("調査"));
    const Session other = root.sessions().newSession(QStringLiteral("別件"));
    root.sessions().setCurrentSessionID(other.id);
    place({question(1, Author::agent(asking.id, QStringLiteral("AI"))), question(2, Author::agent(asking.id, QStringLiteral("AI")))});

    const std::optional<Asks::Delivery> first = answerQuestion(shown(), id(1), QStringLiteral("はい"));
    EXPECT_TRUE(root.layout().rightOpen());
    const std::optional<Session> got = root.sessions().session(asking.id);
    ASSERT_TRUE(got && !got->messages.isEmpty());
    // The route names the session as it is called after the send.
    EXPECT_EQ(first, Asks::Delivery::session(got->name));
    EXPECT_EQ(stored(1, QStringLiteral("deliveredTo")), QStringLiteral("session:") + got->name);
    EXPECT_EQ(got->messages.first().text, stored(1, QStringLiteral("delivered")));
    EXPECT_TRUE(got->messages.first().contextChips.isEmpty());
    EXPECT_TRUE(root.sessions().session(other.id)->messages.isEmpty());

    // While its agent still works nothing is sent: the answer waits on the board.
    ASSERT_TRUE(root.sessions().isRunning(asking.id));
    root.layout().togglePanel(PanelSide::right);
    const qsizetype before = root.sessions().session(asking.id)->messages.size();
    EXPECT_EQ(answerQuestion(shown(), id(2), QStringLiteral("いいえ")), Asks::Delivery::board());
    EXPECT_EQ(stored(2, QStringLiteral("deliveredTo")), QStringLiteral("board"));
    EXPECT_TRUE(root.layout().rightOpen());
    EXPECT_EQ(root.sessions().session(asking.id)->messages.size(), before);
    idle(asking.id);

    // A session can never be taken back by the project; the board still marks the retraction.
    EXPECT_FALSE(root.retract(QStringLiteral("x"), *shown().board().node(id(1)), Asks::Delivery::session(QStringLiteral("調査"))));
}

TEST_F(AsksDeliveryTest, AnOutsideAgentsAnswerIsTypedIntoItsTabAndTakenBackWhileLast)
{
    ProjectModel& root = start();
    TerminalsModel& terminals = root.terminals();
    const TerminalsModel::Tab tab = terminals.newTab(QStringLiteral("claude"));
    const TerminalsModel::Tab decoy = terminals.newTab(QStringLiteral("続けますか"));
    QStringList sent;
    terminals.registerTyper(tab.id, [&](const QString& text) {
        sent.append(text);
        return false;
    });
    const QUuid unknownIdentity = newUuid();

    // Before the board's server exists no terminal is known.
    place({question(1, Author::agent(unknownIdentity, QStringLiteral("Claude Code")))});
    EXPECT_EQ(answerQuestion(shown(), id(1), QStringLiteral("はい")), Asks::Delivery::board());

    std::optional<std::optional<QString>> url;
    root.startMCP([&](const std::optional<QString>& given) { url = given; });
    ASSERT_TRUE(waitFor([&] { return url.has_value(); }));
    ASSERT_TRUE(root.mcp());
    MCPService& service = root.mcp()->service();
    service.currentTerminal = tab.id;
    const QUuid identity = service.identity(QStringLiteral("claude-code"));
    service.currentTerminal.reset();
    place({question(2, Author::agent(identity, QStringLiteral("Claude Code"))),
           question(3, Author::agent(identity, QStringLiteral("Claude Code"))),
           question(4, Author::agent(unknownIdentity, QStringLiteral("Claude Code")))});

    // An identity the service does not know reaches no tab, whatever the board says.
    EXPECT_EQ(answerQuestion(shown(), id(4), QStringLiteral("はい")), Asks::Delivery::board());
    EXPECT_TRUE(sent.isEmpty());

    terminals.setCurrentID(decoy.id);
    EXPECT_EQ(answerQuestion(shown(), id(2), QStringLiteral("はい")), Asks::Delivery::terminal(QStringLiteral("claude")));
    EXPECT_EQ(stored(2, QStringLiteral("deliveredTo")), QStringLiteral("terminal:claude"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), TerminalsModel::cleanedForTyping(stored(2, QStringLiteral("delivered"))));
    EXPECT_FALSE(sent.first().endsWith(u'\n') || sent.first().endsWith(u'\r'));
    EXPECT_EQ(terminals.currentID(), tab.id);
    EXPECT_TRUE(terminals.isOpen());

    // Taken back right away: one DEL per character of the answer.
    const QString delivered = stored(2, QStringLiteral("delivered"));
    const BoardNode answered = *shown().board().node(id(2));
    EXPECT_TRUE(root.retract(delivered, answered, Asks::Delivery::terminal(QStringLiteral("claude"))));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last(), QString(delivered.size(), QChar(0x7f)));
    // Nothing is left to take back a second time.
    EXPECT_FALSE(root.retract(delivered, answered, Asks::Delivery::terminal(QStringLiteral("claude"))));
    // A board delivery or a person's node has nothing to take back.
    EXPECT_FALSE(root.retract(delivered, answered, Asks::Delivery::board()));

    // Something typed after the answer keeps it where it is.
    EXPECT_EQ(answerQuestion(shown(), id(3), QStringLiteral("いいえ")), Asks::Delivery::terminal(QStringLiteral("claude")));
    const QString third = stored(3, QStringLiteral("delivered"));
    terminals.type(QStringLiteral("ls"), tab.id);
    EXPECT_FALSE(root.retract(third, *shown().board().node(id(3)), Asks::Delivery::terminal(QStringLiteral("claude"))));

    // Once the tab's process has ended the answer stays on the board.
    terminals.finished(tab.id, 0);
    ASSERT_TRUE(retract(shown(), id(3)));
    const qsizetype typed = sent.size();
    EXPECT_EQ(answerQuestion(shown(), id(3), QStringLiteral("はい")), Asks::Delivery::board());
    EXPECT_EQ(sent.size(), typed);
}

TEST_F(AsksDeliveryTest, APersonsActionSelectsItsExistingTargetsAndGoesToThePanel)
{
    ProjectModel& root = start();
    place({node(1), node(2), node(3)});
    ASSERT_TRUE(shown().apply({C::delete_({id(3)})}, person));
    const std::optional<QUuid> action =
        addAction(shown(), QStringLiteral("整える"), QStringLiteral("この二つを整えて"), Point{500, 500});
    ASSERT_TRUE(action);
    JSONArray targets{JSONValue(uuidString(id(1))), JSONValue(7.0), JSONValue(uuidString(id(3))),
                      JSONValue(QStringLiteral("not-an-id")), JSONValue(JSONObject{}), JSONValue(uuidString(id(2)).toLower()),
                      JSONValue(uuidString(id(1)))};
    JSONObject patch;
    patch.insert(QStringLiteral("targets"), JSONValue(targets));
    ASSERT_TRUE(shown().apply({BoardCommand::update(*action, patch)}, person));

    const std::optional<Asks::Delivery> delivery = pressAction(shown(), *action);
    EXPECT_EQ(shown().selection(), (QList<QUuid>{id(1), id(2)}));
    EXPECT_TRUE(root.layout().rightOpen());
    const std::optional<Session> current = root.sessions().current();
    ASSERT_TRUE(current && !current->messages.isEmpty());
    EXPECT_EQ(delivery, Asks::Delivery::session(current->name));
    EXPECT_EQ(current->messages.first().contextChips.value(0), QStringLiteral("選択 2 件"));
    idle(current->id);

    // Targets all gone: still sent, the selection left as it was.
    const std::optional<QUuid> lone = addAction(shown(), QStringLiteral("次"), QStringLiteral("次へ"), Point{900, 900});
    ASSERT_TRUE(lone);
    JSONObject gone;
    gone.insert(QStringLiteral("targets"), JSONValue(JSONArray{JSONValue(uuidString(id(3)))}));
    ASSERT_TRUE(shown().apply({BoardCommand::update(*lone, gone)}, person));
    shown().select(QList<QUuid>{id(2)});
    EXPECT_EQ(pressAction(shown(), *lone), Asks::Delivery::session(current->name));
    EXPECT_EQ(shown().selection(), QList<QUuid>{id(2)});
    idle(current->id);
}

} // namespace project_model_asks_tests
