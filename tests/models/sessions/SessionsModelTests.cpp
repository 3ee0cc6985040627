// SPDX-License-Identifier: GPL-3.0-or-later
// The sessions model with real runners on a real board model, the provider replaced by
// prepared event lists.
#include "domain/project/Project.h"
#include "models/board/TempProjectSupport.h"
#include "models/sessions/SessionsModel.h"
#include "models/settings/AppSettings.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "services/platform/Preferences.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace sessions_model_tests {

using namespace wexly;
using wexly::model_test::TempProject;

namespace {

using Script = QList<ModelEvent>;

// The text must be valid JSON, as the result is dereferenced unchecked. The UTF-8 bytes are a
// temporary that lives until the end of the full expression, long enough for the view to be
// parsed.
JSONValue json(const QString& text) { return *JSONValue::parse(QByteArrayView(text.toUtf8())); }

// One model turn that only speaks: the text arrives as a delta and again as the content of the
// completed turn, which ends with "end_turn", so the run stops there.
Script answer(const QString& text)
{
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

// One model turn that asks for a tool. The same id, name and input appear in the event and in the
// completed turn, because the later tool result is matched to the call by its id. After the tool
// is settled the runner needs another script to go on, which is why a test that lets the tool run
// adds an answer().
Script toolRound(const QString& id, const QString& name, const QString& input)
{
    return {ModelEvent::toolUseCompleted(id, name, json(input)),
            ModelEvent::turnCompleted({ContentBlock::toolUse(id, name, json(input))}, QStringLiteral("tool_use"))};
}

// Waits in real time for a condition while events keep being delivered, which the runners need to
// make progress. The condition is tested before the first wait, so one that already holds returns
// at once. The last test after the loop decides the result, so a condition met just at the time
// limit still counts.
bool until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        // A short nested event loop of about 2 ms instead of a sleep, which would block the very
        // events being waited for.
        QEventLoop wait;
        QTimer::singleShot(2, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return done();
}

ChatMessage userMessage(const QString& text)
{
    return ChatMessage(ChatMessage::Role::user, text, {}, std::nullopt, std::nullopt, false);
}

// Builds an assistant message whose text is empty and whose content sits in a single part. With
// streaming set it looks like a reply that was cut off while still growing.
ChatMessage replyWith(MessagePart::Content content, bool streaming = false)
{
    ChatMessage m(ChatMessage::Role::assistant, QString(), {}, std::nullopt, std::nullopt, streaming);
    m.parts.append(MessagePart::make(std::move(content)));
    return m;
}

// A sessions model on a real board model in a temporary project.
struct Panel {
    // Order matters here: members are built from top to bottom and destroyed in reverse. The
    // settings need the preferences to exist, and the model goes away before the project,
    // preferences and settings it was used with.
    TempProject project;
    MemoryPreferences preferences;
    AppSettings settings{preferences};
    SessionsModel model;
    std::shared_ptr<MockProvider> provider;
    ProjectManifest manifest;
    QList<PermissionCategory> alwaysAllowed;
    int changes = 0;

    // Wires the model as an app would, with the panel playing the project. The hooks capture this,
    // so the panel must stay in place while the model lives. Without a provider the override is
    // left unset, which gives the tests the missing provider case.
    explicit Panel(QList<Script> scripts = {}, bool withProvider = true)
    {
        if (withProvider) {
            provider = std::make_shared<MockProvider>(std::move(scripts));
            model.setProviderOverride(provider);
        }
        model.setOnChange([this] { ++changes; });
        // The policy is built afresh at each call from alwaysAllowed. A category that the hook
        // below adds therefore counts in the next policy asked for, with no need to tell the
        // runner. Confirm mode is what makes a write_file call stop at a permission card.
        model.setBasePolicy([this] {
            PermissionPolicy policy;
            policy.mode = PermissionMode::confirm;
            for (PermissionCategory c : alwaysAllowed)
                policy.alwaysAllowed.insert(c);
            return policy;
        });
        model.setOnAlwaysAllow([this](PermissionCategory c) { alwaysAllowed.append(c); });
    }
    Project proj() const { return Project{project.root()}; }
    // Fills in the arguments that tests seldom vary. With no session named, the request goes to
    // the selected one, or to a new one when none is selected or a starter is attached.
    void send(const QString& prompt, const std::optional<QUuid>& to = std::nullopt, QStringList chips = {},
              QStringList context = {})
    {
        model.send(prompt, chips, settings, project.model.get(), proj(), manifest, QString(), to, context);
    }
    // Gives the selected session, or a shared empty one when nothing is selected, so callers need
    // no check. The reference leads into the model's own list; tests that send again and still
    // need the earlier state take a copy.
    const Session& currentSession() const
    {
        for (const Session& s : model.sessions())
            if (s.id == model.currentSessionID())
                return s;
        static const Session none;
        return none;
    }
    // Relies on send() having marked the session as running before it returns: until() tests
    // first, so a run that began later would look finished already.
    bool idle() { return until([this] { return model.currentSessionID() && !model.isRunning(*model.currentSessionID()); }); }
    // The text of the user turns the runner of the current session sent.
    QStringList requests() const
    {
        QStringList out;
        if (AgentRunner* runner = model.runner(*model.currentSessionID()))
            for (const ChatTurn& turn : runner->turns)
                if (turn.role == ChatRole::user)
                    for (const ContentBlock& block : turn.content)
                        if (const auto* text = block.as<ContentBlock::Text>())
                            out.append(text->text);
        return out;
    }
    // Looks for a permission card without a decision in the last message only, since that is where
    // a running session stops. Cards further up belong to past rounds and are not reported.
    std::optional<QUuid> waitingCard() const
    {
        const Session& s = currentSession();
        if (s.messages.isEmpty())
            return std::nullopt;
        for (const MessagePart& part : s.messages.last().parts)
            if (const PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
                return part.id;
        return std::nullopt;
    }
};

// Prefers a starter with a skeleton and falls back to the first of the registry, which must not be
// empty.
Starter starterWithSkeleton()
{
    for (const Starter& s : StarterRegistry::all())
        if (s.skeleton)
            return s;
    return StarterRegistry::all().first();
}

// Counts a signal's emissions.
template <typename Signal>
std::shared_ptr<int> count(SessionsModel& model, Signal signal)
{
    // The counter is shared between the caller and the connected lambda, so it stays valid
    // whichever goes first. The model is also the context object, which ends the connection with
    // it.
    auto n = std::make_shared<int>(0);
    QObject::connect(&model, signal, &model, [n] { ++*n; });
    return n;
}

} // namespace

// The default name is the first one free, and the bare name comes before numbers. With only "2"
// taken, the bare name is still free; with the bare name and "2" both taken, the next is "3".
TEST(SessionsModel, NamesDefaultAndShort)
{
    SessionsModel model;
    const QString base = QStringLiteral("新しいセッション");
    EXPECT_EQ(model.defaultName(), base);
    model.newSession(base + QStringLiteral(" 2"));
    EXPECT_EQ(model.defaultName(), base);
    model.newSession(base);
    EXPECT_EQ(model.defaultName(), base + QStringLiteral(" 3"));

    // Short names have two limits. Latin text with a space gets 24 characters and is cut back to a
    // whole word: 24 characters of the first case end in "of t", which leaves "of". Thirty letters
    // followed by " next" have no space within the limit, so the cut stays at 24. Japanese text,
    // and text without any space, gets 12 characters and is cut there even if a space comes
    // earlier. In the flag case "a b " is four characters and eight flags make up the twelve.
    const QString thirty(30, QLatin1Char('a'));
    const struct {
        QString text;
        QString name;
    } cases[] = {
        {QStringLiteral("  Draw the login flow of the auth module please  "), QStringLiteral("Draw the login flow of")},
        {thirty, thirty.left(12)},
        {thirty + QStringLiteral(" next"), (thirty + QStringLiteral(" next")).left(24)},
        {QStringLiteral("ログイン画面 の流れを図にしてください"), QStringLiteral("ログイン画面 の流れを図")},
        {QStringLiteral("short"), QStringLiteral("short")},
        // A flag is one character of two scalars; a Latin text with it is counted as wide.
        {QStringLiteral("a b 🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵"), QStringLiteral("a b 🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionsModel::shortName(c.text), c.name) << c.text.toStdString();
}

// Closes a session while its tool call waits for permission, then closes the others one by one.
// The script holds a single round, since the run is stopped and never needs another turn.
TEST(SessionsModel, ClosingSelectsTheLastAndStopsARun)
{
    Panel panel({toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                           QStringLiteral("{\"path\": \"a.txt\", \"content\": \"x\"}"))});
    const Session a = panel.model.newSession();
    const Session b = panel.model.newSession();
    const Session c = panel.model.newSession();
    // The middle session is selected, so that picking the last one after closing can be told from
    // picking a neighbour that comes before it.
    panel.model.setCurrentSessionID(b.id);
    panel.send(QStringLiteral("書いて"));
    ASSERT_TRUE(until([&] { return panel.waitingCard().has_value(); }));
    const QUuid card = *panel.waitingCard();
    EXPECT_TRUE(panel.model.isAwaitingPermission(b.id, card));
    EXPECT_EQ(SessionsModel::stateText(panel.currentSession()), QStringLiteral("許可を待っています"));

    QPointer<AgentRunner> runner = panel.model.runner(b.id);
    QList<SessionState> states;
    // The old callback is copied into the new one before the assignment replaces it, and is called
    // from there. Without that, the model would no longer hear of the runner's state and the test
    // would change what it watches.
    runner->onStateChange = [&, inner = runner->onStateChange](SessionState s) {
        states.append(s);
        inner(s);
    };
    panel.model.close(b.id);
    // Exactly one change, straight to idle: closing stops the run without passing through done or
    // error.
    EXPECT_EQ(states, QList<SessionState>{SessionState::idle});
    EXPECT_EQ(panel.model.currentSessionID(), c.id); // the last, not a neighbour
    EXPECT_EQ(panel.model.runner(b.id), nullptr);
    // The write was still waiting for an answer, so closing must not let it happen.
    EXPECT_FALSE(QFile::exists(panel.project.inRoot(QStringLiteral("a.txt"))));

    panel.model.close(c.id);
    EXPECT_EQ(panel.model.currentSessionID(), a.id);
    const int before = panel.changes;
    panel.model.close(QUuid::createUuid()); // names nothing: still a change report
    EXPECT_EQ(panel.changes, before + 1);
    EXPECT_EQ(panel.model.currentSessionID(), a.id);
    panel.model.close(a.id);
    EXPECT_FALSE(panel.model.currentSessionID());
}

// A session without messages has no state text. Once it has one, the state gives the words, except
// that an open card in the last reply goes first.
TEST(SessionsModel, StateWords)
{
    Session s;
    EXPECT_EQ(SessionsModel::stateText(s), QString());
    s.messages.append(userMessage(QStringLiteral("やって")));
    const struct {
        SessionState state;
        const char16_t* text;
    } words[] = {{SessionState::idle, u"待機"},
                 {SessionState::running, u"考えています"},
                 {SessionState::waiting, u"答えを待っています"},
                 {SessionState::done, u"終わりました"},
                 {SessionState::error, u"止まりました"}};
    for (const auto& w : words) {
        s.state = w.state;
        EXPECT_EQ(SessionsModel::stateText(s), QString::fromUtf16(w.text));
    }
    s.state = SessionState::done;
    // The state is done, yet the unanswered question decides the text. When a permission card
    // joins it in the same message, the permission wins.
    s.messages.append(replyWith(AgentQuestion{QStringLiteral("どちら？"), {}, std::nullopt}));
    EXPECT_EQ(SessionsModel::stateText(s), QStringLiteral("答えを待っています"));
    PermissionAsk ask;
    s.messages.last().parts.append(MessagePart::make(ask));
    EXPECT_EQ(SessionsModel::stateText(s), QStringLiteral("許可を待っています"));
}

TEST(SessionsModel, SignalsOnlyRealChanges)
{
    SessionsModel model;
    const auto attached = count(model, &SessionsModel::attachedChanged);
    const auto notice = count(model, &SessionsModel::noticeChanged);
    const auto hooks = count(model, &SessionsModel::hooksChanged);
    const SessionsModel::AttachedStarter one{QUuid::createUuid(), StarterRegistry::all().first(), std::nullopt};
    model.setAttached(one);
    model.setAttached(one);
    EXPECT_EQ(*attached, 1);
    // Everything but the id stays the same. The id is part of the comparison, so attaching the
    // same starter again counts as a change.
    SessionsModel::AttachedStarter again = one;
    again.id = QUuid::createUuid();
    model.setAttached(again);
    EXPECT_EQ(*attached, 2);
    model.setNotice(QStringLiteral("a"));
    model.setNotice(QStringLiteral("a"));
    EXPECT_EQ(*notice, 1);
    // Hooks are not compared with the ones before, so setting an empty hook twice signals twice,
    // unlike the notice and the starter above.
    model.setOnChange({});
    model.setOnChange({});
    EXPECT_EQ(*hooks, 2);
}

// Goes through the two reasons for refusing a send. A missing provider leaves a notice that tells
// the person what to do; a busy runner refuses without one.
TEST(SessionsModel, CanSendNeedsAProviderAndAnIdleRunner)
{
    Panel none({}, false);
    const Session s = none.model.newSession();
    EXPECT_FALSE(none.model.canSend(s.id, none.settings));
    ASSERT_TRUE(none.model.notice());
    EXPECT_EQ(*none.model.notice(), none.settings.missingProviderNotice(QStringLiteral("Wexly AI")));

    // Without a provider a first send makes an empty session and leaves the notice.
    Panel fresh({}, false);
    fresh.send(QStringLiteral("やって"));
    ASSERT_EQ(fresh.model.sessions().size(), 1);
    EXPECT_TRUE(fresh.model.sessions().first().messages.isEmpty());
    EXPECT_TRUE(fresh.model.notice());

    Panel busy({toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                          QStringLiteral("{\"path\": \"a.txt\", \"content\": \"x\"}"))});
    busy.send(QStringLiteral("書いて"));
    // Waiting at a permission card holds the runner busy for as long as the test needs, so the
    // checks below don't race with a run that ends.
    ASSERT_TRUE(until([&] { return busy.waitingCard().has_value(); }));
    const QUuid id = *busy.model.currentSessionID();
    EXPECT_FALSE(busy.model.canSend(id, busy.settings));
    EXPECT_FALSE(busy.model.notice());
    // A send to the running session records nothing and keeps the starter attached.
    const SessionsModel::AttachedStarter starter{QUuid::createUuid(), StarterRegistry::all().first(), std::nullopt};
    busy.model.setAttached(starter);
    // The message count is taken before the refused send. An equal count afterwards shows that the
    // prompt was dropped rather than queued in the conversation.
    const qsizetype messages = busy.currentSession().messages.size();
    busy.send(QStringLiteral("もう一つ"), id);
    EXPECT_EQ(busy.currentSession().messages.size(), messages);
    EXPECT_EQ(busy.model.attached(), starter);
    // The card would otherwise stay open, so the run is ended by hand.
    busy.model.stop(id);
}

// Compares what a conversation keeps with what the model is sent. The message stores the chip by
// itself, while the request is put together from the board state, the context lines, the prompt
// and the chips.
TEST(SessionsModel, SendingNamesRecordsAndComposesTheRequest)
{
    Panel panel({answer(QStringLiteral("できました")), answer(QStringLiteral("二つ目"))});
    panel.send(QStringLiteral("ログインの流れを図にして"), std::nullopt, {QStringLiteral("ボード：ボード")},
               {QStringLiteral("変更したファイル: a.txt")});
    ASSERT_TRUE(panel.idle());
    const Session first = panel.currentSession();
    // The prompt has exactly 12 characters, the limit for Japanese text, so it becomes the name
    // uncut.
    EXPECT_EQ(first.name, QStringLiteral("ログインの流れを図にして"));
    ASSERT_EQ(first.messages.size(), 2);
    EXPECT_EQ(first.messages[0].contextChips, QStringList{QStringLiteral("ボード：ボード")});
    EXPECT_EQ(first.messages[1].replyText(), QStringLiteral("できました"));
    EXPECT_EQ(first.state, SessionState::done);
    EXPECT_EQ(first.boardID, panel.project.model->board().id);
    const QString state = AgentRunner::stateNote(panel.project.model->board(), {});
    // The parts come in a fixed order: the state note, a line break and the context, a blank line
    // and the prompt, then a blank line and the chips. Without context or chips their parts vanish
    // along with their breaks, as the second request shows: note, blank line, prompt.
    EXPECT_EQ(panel.requests().first(), state + QStringLiteral("\n変更したファイル: a.txt\n\nログインの流れを図にして"
                                                               "\n\n[文脈] ボード：ボード"));

    panel.send(QStringLiteral("次"));
    ASSERT_TRUE(panel.idle());
    // The name comes from the first request and is not replaced by the second, which also goes to
    // the same session.
    EXPECT_EQ(panel.currentSession().name, first.name);
    EXPECT_EQ(panel.requests().last(), state + QStringLiteral("\n\n次"));
    EXPECT_EQ(panel.model.sessions().size(), 1);
}

// With a starter attached, even an empty prompt can be sent. It opens a new session although
// another is selected, and the starter is used up by it.
TEST(SessionsModel, AStarterGoesToANewSessionWithItsBadge)
{
    Panel panel({answer(QStringLiteral("はい")), answer(QStringLiteral("始めます"))});
    panel.send(QStringLiteral("最初"));
    ASSERT_TRUE(panel.idle());
    const QUuid firstID = *panel.model.currentSessionID();
    const Starter starter = starterWithSkeleton();
    const QUuid skeleton = QUuid::createUuid();
    panel.model.setAttached(SessionsModel::AttachedStarter{QUuid::createUuid(), starter, skeleton});
    panel.send(QString());
    ASSERT_TRUE(panel.idle());
    EXPECT_NE(*panel.model.currentSessionID(), firstID);
    EXPECT_FALSE(panel.model.attached());
    const Session s = panel.currentSession();
    // The name uses displayBadge(), while the message and the request carry the plain badge. The
    // message text stays empty; the request has the quick start line in place of a prompt.
    EXPECT_EQ(s.name, starter.displayBadge());
    EXPECT_EQ(s.messages.first().text, QString());
    EXPECT_EQ(s.messages.first().starterBadge, starter.badge);
    EXPECT_EQ(s.messages.first().starterSymbol, starter.symbol);
    EXPECT_TRUE(panel.requests().first().endsWith(QStringLiteral("\n\n［クイックスタート：") + starter.badge
                                                  + QStringLiteral("］")));
    // The skeleton is the session's own in every later policy; another session's is not.
    PermissionPolicy policy = panel.model.runner(s.id)->policy();
    EXPECT_TRUE(policy.entrusted.contains(skeleton));
    EXPECT_FALSE(panel.model.runner(firstID)->policy().entrusted.contains(skeleton));
}

// Restores a conversation whose reply holds two open questions and sends one request. The file
// names no selected session, so the last one is selected and the request reaches it without an id.
TEST(SessionsModel, ARequestAnswersTheNewestOpenQuestion)
{
    Panel panel({answer(QStringLiteral("了解"))});
    SessionsFile file;
    SavedSession saved;
    saved.session.id = QUuid::createUuid();
    saved.session.name = QStringLiteral("問い");
    saved.session.messages.append(userMessage(QStringLiteral("やって")));
    ChatMessage asked = replyWith(AgentQuestion{QStringLiteral("古い"), {}, std::nullopt});
    asked.parts.append(MessagePart::make(AgentQuestion{QStringLiteral("新しい"), {}, std::nullopt}));
    saved.session.messages.append(asked);
    file.sessions.append(saved);
    panel.model.restore(file);
    panel.send(QStringLiteral("A にする"));
    ASSERT_TRUE(panel.idle());
    const ChatMessage& reply = panel.currentSession().messages[1];
    // Questions later in the message are newer. Answering both with one text would put words in
    // the person's mouth, so the older stays open.
    EXPECT_FALSE(reply.parts[0].as<AgentQuestion>()->answer);
    EXPECT_EQ(reply.parts[1].as<AgentQuestion>()->answer, QStringLiteral("A にする"));
}

// A restored session keeps its open questions: a starter's request leaves them, each later
// request answers the newest still open, and the run goes on from the saved turns.
TEST(SessionsModel, RestoredQuestionsAreAnsweredNewestFirstAndTheTurnsGoOn)
{
    // Three answers for three sends: the starter's new session takes the first, and the restored
    // session takes the other two.
    Panel panel({answer(QStringLiteral("始めます")), answer(QStringLiteral("了解")), answer(QStringLiteral("こちらも"))});
    SessionsFile file;
    SavedSession saved;
    saved.session.id = QUuid::createUuid();
    saved.session.name = QStringLiteral("問い");
    saved.session.messages.append(userMessage(QStringLiteral("やって")));
    ChatMessage asked = replyWith(AgentQuestion{QStringLiteral("古い"), {}, std::nullopt});
    asked.parts.append(MessagePart::make(AgentQuestion{QStringLiteral("新しい"), {}, std::nullopt}));
    saved.session.messages.append(asked);
    // The turns are what the model is told of the past; the messages are what the person sees.
    // Both are saved, and the runner goes on from the turns.
    saved.turns = {ChatTurn{ChatRole::user, {ContentBlock::text(QStringLiteral("やって"))}},
                   ChatTurn{ChatRole::assistant, {ContentBlock::text(QStringLiteral("どちら？"))}}};
    file.sessions.append(saved);
    panel.model.restore(file);
    const QUuid id = saved.session.id;
    // Finds the session by id on each call, because the selected session changes during the test.
    // If it is gone, the result is a text and not an empty answer, so the checks for an open
    // question fail instead of passing by accident.
    const auto question = [&](int index) {
        for (const Session& s : panel.model.sessions())
            if (s.id == id)
                return s.messages[1].parts[index].as<AgentQuestion>()->answer;
        return std::optional<QString>(QStringLiteral("(no session)"));
    };

    panel.model.setAttached(SessionsModel::AttachedStarter{QUuid::createUuid(), StarterRegistry::all().first(), std::nullopt});
    panel.send(QString());
    ASSERT_TRUE(panel.idle());
    // The starter's request went to a session of its own, so it could not count as an answer to
    // the restored questions.
    EXPECT_NE(*panel.model.currentSessionID(), id);
    EXPECT_FALSE(question(0));
    EXPECT_FALSE(question(1));

    panel.model.setCurrentSessionID(id);
    panel.send(QStringLiteral("A にする"), id);
    ASSERT_TRUE(panel.idle());
    EXPECT_FALSE(question(0));
    EXPECT_EQ(question(1), QStringLiteral("A にする"));
    const QStringList sent = panel.requests();
    // One user turn from the file and one from this request. A runner that started anew would have
    // sent only the second.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QStringLiteral("やって"));
    EXPECT_TRUE(sent[1].endsWith(QStringLiteral("A にする"))) << sent[1].toStdString();

    panel.send(QStringLiteral("B にする"), id);
    ASSERT_TRUE(panel.idle());
    // The newest question is answered by now, so this request falls to the older one and leaves
    // the earlier answer untouched.
    EXPECT_EQ(question(0), QStringLiteral("B にする"));
    EXPECT_EQ(question(1), QStringLiteral("A にする"));
}

// Prepares four comments that differ in one respect each from the first and checks which of them
// the reply reaches: an unresolved task of this session whose last word is a person's.
TEST(SessionsModel, ADoneRunAnswersTheCommentsHandedToIt)
{
    Panel panel({answer(QStringLiteral("  直しました  ")), answer(QString())});
    // Made before the comments, since they have to carry its id to be handed to its run. It is
    // also the selected session, so the sends below go to it.
    const Session s = panel.model.newSession();
    // Builds one comment for this session, optionally with an agent's message at the end or a
    // resolution.
    const auto thread = [&](bool resolved, bool agentLast, CommentIntent intent) {
        BoardComment c = BoardComment::create({0, 0}, {BoardComment::Message::create(model_test::person, QStringLiteral("頼む"))});
        if (agentLast)
            c.messages.append(BoardComment::Message::create(Author::agent(s.id, QStringLiteral("x")), QStringLiteral("済")));
        if (resolved)
            c.resolved = BoardComment::Resolution{model_test::person, Date::now()};
        c.intent = intent;
        c.sessionID = s.id;
        return c;
    };
    const BoardComment open = thread(false, false, CommentIntent::task);
    const BoardComment answered = thread(false, true, CommentIntent::task);
    const BoardComment closed = thread(true, false, CommentIntent::task);
    const BoardComment question = thread(false, false, CommentIntent::question);
    // The change goes through the board model as an edit would.
    panel.project.model->changeComments([&](Board& b) {
        b.comments = {open, answered, closed, question};
        return true;
    });
    panel.send(QStringLiteral("コメントの件"));
    ASSERT_TRUE(panel.idle());
    const QList<BoardComment>& comments = panel.project.model->board().comments;
    ASSERT_EQ(comments.size(), 4);
    ASSERT_EQ(comments[0].messages.size(), 2);
    // The reply is stored without the blanks around it and signed with the agent's name.
    EXPECT_EQ(comments[0].messages[1].text, QStringLiteral("直しました"));
    EXPECT_EQ(comments[0].messages[1].author, Author::agent(s.id, QStringLiteral("Wexly AI")));
    // Two messages were there from the start, the request and the agent's answer, so nothing was
    // added.
    EXPECT_EQ(comments[1].messages.size(), 2);
    EXPECT_EQ(comments[2].messages.size(), 1);
    EXPECT_EQ(comments[3].messages.size(), 1);

    // An empty reply answers nothing.
    panel.send(QStringLiteral("もう一度"));
    ASSERT_TRUE(panel.idle());
    EXPECT_EQ(panel.project.model->board().comments[0].messages.size(), 2);
}

TEST(SessionsModel, AlwaysAllowReachesTheProjectUnlessDangerous)
{
    Panel panel({toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                           QStringLiteral("{\"path\": \"a.txt\", \"content\": \"x\"}")),
                 answer(QStringLiteral("書きました"))});
    panel.send(QStringLiteral("書いて"));
    ASSERT_TRUE(until([&] { return panel.waitingCard().has_value(); }));
    const QUuid id = *panel.model.currentSessionID();
    // An id that matches no waiting card is ignored, and the real card stays open. A late click on
    // some other card therefore can't settle this one.
    panel.model.resolvePermission(id, QUuid::createUuid(), PermissionAsk::Decision::deny); // another card
    EXPECT_TRUE(panel.waitingCard());
    panel.model.resolvePermission(id, *panel.waitingCard(), PermissionAsk::Decision::allowAlways);
    ASSERT_TRUE(panel.idle());
    // The decision reaches the project through the hook, and comes back through the base policy,
    // which the runner's policy is built on. The file shows that the waiting call itself went
    // ahead too.
    EXPECT_EQ(panel.alwaysAllowed, QList<PermissionCategory>{PermissionCategory::writeFile});
    EXPECT_TRUE(panel.model.runner(id)->policy().alwaysAllowed.contains(PermissionCategory::writeFile));
    EXPECT_TRUE(QFile::exists(panel.project.inRoot(QStringLiteral("a.txt"))));
}

// Takes sessions through snapshot() and restore() and checks what is left out, what is put to rest
// and what stays as it was.
TEST(SessionsModel, SnapshotAndRestore)
{
    // Only agent sessions with messages are saved; the selection is kept as it is.
    SessionsModel model;
    const Session empty = model.newSession();
    EXPECT_TRUE(model.snapshot().sessions.isEmpty());
    EXPECT_EQ(model.snapshot().currentSessionID, empty.id);
    SessionsModel other;
    other.restore(model.snapshot());
    // The snapshot still names the empty session, but the session itself was not saved. An id that
    // finds nothing must not remain selected, and here there is no last session to fall back on.
    EXPECT_FALSE(other.currentSessionID());

    // A running one comes back idle with the stopped row; a waiting card is denied.
    Session running(Session::Kind::agent, QStringLiteral("走り"), std::nullopt);
    running.state = SessionState::running;
    running.messages = {userMessage(QStringLiteral("a")), replyWith(GrowingText(QStringLiteral("途中")), true)};
    Session waiting(Session::Kind::agent, QStringLiteral("待ち"), std::nullopt);
    waiting.state = SessionState::waiting;
    waiting.messages = {userMessage(QStringLiteral("b")), replyWith(PermissionAsk{})};
    // A finished reply whose command still ran when the app quit: only the command stops.
    ActionRow command = ActionRow::make(ActionRow::Kind::run, QStringLiteral("sleep 9"));
    command.status = CommandStatus::running();
    const ChatMessage finished = replyWith(GrowingText(QStringLiteral("済み")));
    waiting.messages.append(finished);
    waiting.messages.append(replyWith(command));
    Session shell(Session::Kind::shell, QStringLiteral("殻"), std::nullopt);
    shell.messages = {userMessage(QStringLiteral("c"))};
    // The last turn is a tool call without a result. Sending such a history on would break the
    // pairing of calls and results, so restoring has to drop it.
    QList<ChatTurn> turns{ChatTurn{ChatRole::user, {ContentBlock::text(QStringLiteral("a"))}},
                          ChatTurn{ChatRole::assistant,
                                   {ContentBlock::toolUse(QStringLiteral("t"), QStringLiteral("read_board"), json("{}"))}}};
    SessionsFile file;
    file.currentSessionID = QUuid::createUuid(); // names none: the last is selected
    // The first and third entries share an id, and only the first has turns. This shows which of
    // two saved histories is used.
    file.sessions = {SavedSession{running, turns}, SavedSession{waiting, {}}, SavedSession{running, {}}};
    SessionsModel restored;
    const auto changes = count(restored, &SessionsModel::sessionsChanged);
    int reports = 0;
    restored.setOnChange([&] { ++reports; });
    restored.restore(file);
    // Restoring signals sessionsChanged but does not call the change hook, which tells the outside
    // of changes made since.
    EXPECT_EQ(reports, 0);
    ASSERT_EQ(restored.sessions().size(), 3);
    const Session& back = restored.sessions()[0];
    EXPECT_EQ(back.state, SessionState::idle);
    EXPECT_EQ(SessionsModel::stateText(back), QStringLiteral("待機"));
    EXPECT_FALSE(back.messages.last().isStreaming);
    // The stopped row is added behind the text that had arrived so far, so the partial reply is
    // kept.
    const ActionRow* stopped = back.messages.last().parts.last().as<ActionRow>();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->kind, ActionRow::Kind::error);
    EXPECT_EQ(stopped->text, QStringLiteral("アプリを閉じたので止まりました"));
    // The waiting state itself is not reset as the running one is; only the open card is settled
    // by denying it.
    EXPECT_EQ(restored.sessions()[1].state, SessionState::waiting);
    const QList<ChatMessage>& waited = restored.sessions()[1].messages;
    ASSERT_EQ(waited.size(), 4);
    EXPECT_EQ(waited[1].parts.first().as<PermissionAsk>()->decision, PermissionAsk::Decision::deny);
    // A finished reply must come back equal in every field. The command's message after it gets no
    // stopped row, just a new status.
    EXPECT_EQ(waited[2], finished);
    EXPECT_EQ(waited[3].parts.size(), 1);
    EXPECT_EQ(waited[3].parts.first().as<ActionRow>()->status, CommandStatus::stopped());
    EXPECT_EQ(restored.currentSessionID(), restored.sessions().last().id);
    // The first of a doubled id wins, trimmed of the unanswered tool call.
    const SessionsFile again = restored.snapshot();
    EXPECT_EQ(again.sessions[0].turns, QList<ChatTurn>{turns.first()});
    // The third session was saved without turns. It shows those of the first because both have one
    // id.
    EXPECT_EQ(again.sessions[2].turns, QList<ChatTurn>{turns.first()});
    // A card of a restored session is not waited on: no buttons.
    const QUuid card = restored.sessions()[1].messages[1].parts.first().id;
    EXPECT_FALSE(restored.isAwaitingPermission(restored.sessions()[1].id, card));

    // Once a conversation has messages, a second restore changes nothing.
    const int before = *changes;
    // The empty file would remove three sessions if it were applied. It is ignored, and no signal
    // is sent either.
    restored.restore(SessionsFile{});
    EXPECT_EQ(restored.sessions().size(), 3);
    EXPECT_EQ(*changes, before);

    // A shell session is not saved.
    SessionsModel withShell;
    withShell.restore(SessionsFile{1, std::nullopt, {SavedSession{shell, {}}}});
    EXPECT_TRUE(withShell.snapshot().sessions.isEmpty());
}

// Restores one streaming reply with a finished and a running command in it, to show that the
// status is settled row by row.
TEST(SessionsModelSave, ACommandRunningAtTheQuitComesBackStopped)
{
    ActionRow running = ActionRow::make(ActionRow::Kind::run, QStringLiteral("コマンド：sleep 40"));
    running.output = QStringLiteral("途中の出力");
    running.status = CommandStatus::running();
    ActionRow finished = ActionRow::make(ActionRow::Kind::run, QStringLiteral("コマンド：make"));
    finished.status = CommandStatus::finished(2);
    ChatMessage reply = replyWith(finished, true);
    reply.append(running);
    Session session(Session::Kind::agent, QStringLiteral("走り"), std::nullopt);
    session.state = SessionState::running;
    session.messages = {userMessage(QStringLiteral("a")), reply};
    SessionsModel restored;
    restored.restore(SessionsFile{1, std::nullopt, {SavedSession{session, {}}}});
    ASSERT_EQ(restored.sessions().size(), 1);
    QList<std::optional<CommandStatus>> statuses;
    for (const MessagePart& part : restored.sessions()[0].messages.last().parts)
        if (const ActionRow* row = part.as<ActionRow>())
            statuses.append(row->status);
    // The finished command keeps its exit status 2 and the running one becomes stopped. The third
    // row is the notice added because the reply was cut off; it is no command and so has no
    // status.
    EXPECT_EQ(statuses, (QList<std::optional<CommandStatus>>{CommandStatus::finished(2), CommandStatus::stopped(), std::nullopt}));
    const ActionRow* row = restored.sessions()[0].messages.last().parts[1].as<ActionRow>();
    ASSERT_TRUE(row);
    // What the command had printed before the quit is kept, as only its status changes.
    EXPECT_EQ(row->output, QStringLiteral("途中の出力"));
}

} // namespace sessions_model_tests
