// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TempProjectSupport.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "services/ai/UsageLedger.h"
#include "services/platform/Clock.h"
#include "services/platform/ProcessTree.h"
#include "support/ShellScope.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_loop_tests {

using namespace wexly;
using wexly::model_test::TempProject;

namespace {

using Script = QList<ModelEvent>;

// The parse result is dereferenced unchecked, so the text must be valid JSON. The temporary bytes
// live to the end of the full expression, long enough for the view that parse reads.
JSONValue json(const QString& text) { return *JSONValue::parse(QByteArrayView(text.toUtf8())); }

Script toolRound(const QString& id, const QString& name, const QString& input)
{
    // The call appears twice, as the completed event and as a block of the finished turn. Id, name
    // and input must agree, since the result is matched to the call by its id.
    return {ModelEvent::toolUseCompleted(id, name, json(input)),
            ModelEvent::turnCompleted({ContentBlock::toolUse(id, name, json(input))}, QStringLiteral("tool_use"))};
}

Script toolsRound(const QList<std::pair<QString, QString>>& calls)
{
    // One reply with several calls. Ids are counted from t1 in the order of the list, so two calls
    // become t1 and t2. The count starts over with each script, so two such rounds in one
    // conversation would share ids.
    Script script;
    QList<ContentBlock> content;
    int n = 0;
    for (const auto& [name, input] : calls) {
        const QString id = QStringLiteral("t%1").arg(++n);
        script.append(ModelEvent::toolUseCompleted(id, name, json(input)));
        content.append(ContentBlock::toolUse(id, name, json(input)));
    }
    // The turn closes after the last call and lists them in the same order as the events.
    script.append(ModelEvent::turnCompleted(content, QStringLiteral("tool_use")));
    return script;
}

Script answer(const QString& text)
{
    // The text comes once as a delta, as it would be streamed, and once in the finished turn. The
    // stop reason end_turn asks for no tools.
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

// A runner on a real board model in a temporary project, with every report recorded.
struct Loop {
    // Comes before runner so that the model the runner is given by pointer is destroyed after it.
    TempProject project;
    // Must stay above runner: members are initialised in the order of declaration, and the runner
    // is built from this pointer. Sharing it lets a test ask afterwards how many replies were
    // requested.
    std::shared_ptr<MockProvider> provider;
    AgentRunner runner;
    QList<SessionState> states;
    ChatMessage last;
    QList<PermissionCategory> alwaysAllowed;
    // Read through the policy callback whenever the runner asks for it, so a test can change it
    // after construction and before the send.
    PermissionPolicy currentPolicy;

    explicit Loop(QList<Script> scripts)
        : provider(std::make_shared<MockProvider>(std::move(scripts))),
          runner(QUuid::fromString(QStringLiteral("{5e551011-0000-4000-8000-000000000000}")), provider,
                 QStringLiteral("claude-test"))
    {
        // These callbacks point at this very object; a Loop must therefore not be copied or moved
        // once it is built.
        runner.onStateChange = [this](SessionState state) { states.append(state); };
        runner.onMessageUpdate = [this](const ChatMessage& message) { last = message; };
        runner.onAlwaysAllow = [this](PermissionCategory category) { alwaysAllowed.append(category); };
        runner.policy = [this] { return currentPolicy; };
    }
    Author agent() const { return Author::agent(runner.sessionID(), QStringLiteral("AI")); }
    void send(const QString& prompt = QStringLiteral("お願い"))
    {
        runner.send(prompt, {}, project.model.get(), agent(), QStringLiteral("system"));
    }
    // Runs the event loop until the condition holds (at most `ms`).
    bool until(const std::function<bool()>& done, int ms = 10000)
    {
        // Lets the event loop run in slices of 5 ms between two looks at the condition. Without it
        // no timer or signal of the run would arrive and the wait would simply use up its time.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            QEventLoop wait;
            QTimer::singleShot(5, &wait, &QEventLoop::quit);
            wait.exec();
        }
        return done();
    }
    // Tells that the run has ended, not how. A run that ended with a question to the user is idle
    // here although its last state is waiting, while an open permission card keeps the run going.
    bool idle(int ms = 10000) { return until([this] { return !runner.isRunning(); }, ms); }
    std::optional<QUuid> waitingCard() const
    {
        // Skips cards that carry a decision, so after an answer this gives nothing until another
        // card is put up.
        for (const MessagePart& part : last.parts)
            if (const PermissionAsk* card = part.as<PermissionAsk>(); card && !card->decision)
                return part.id;
        return std::nullopt;
    }
    QList<ActionRow> rows() const
    {
        // Takes just the action rows, in the order of the parts. Permission cards, questions and
        // texts are parts too but do not count here.
        QList<ActionRow> out;
        for (const MessagePart& part : last.parts)
            if (const ActionRow* row = part.as<ActionRow>())
                out.append(*row);
        return out;
    }
    QList<ContentBlock::ToolResult> results() const
    {
        // Walks the turns and not the message, so it shows what the model is told, including the
        // error flag, rather than what the person sees.
        QList<ContentBlock::ToolResult> out;
        for (const ChatTurn& turn : runner.turns)
            for (const ContentBlock& block : turn.content)
                if (const auto* result = block.as<ContentBlock::ToolResult>())
                    out.append(*result);
        return out;
    }
    QString readFile(const QString& relative) const
    {
        // A file that cannot be opened gives an empty string, which compares equal to the content
        // of an empty file.
        QFile file(project.inRoot(relative));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST(AgentLoop, describeReadThenAnAllowedWrite)
{
    // Three replies: two calls that need no card, a write that does, and the closing text. The
    // read has to come first, as an existing file may not be overwritten unread.
    Loop loop({toolsRound({{QStringLiteral("describe_board"), QStringLiteral("{}")},
                           {QStringLiteral("read_file"), QStringLiteral("{\"path\": \"./a.txt\"}")}}),
               toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                         QStringLiteral("{\"path\": \"a.txt\", \"content\": \"new\\n\"}")),
               answer(QStringLiteral("書きました"))});
    // Written after the Loop, since the Loop makes the project folder, and before the send, since
    // the first reply reads it.
    TempProject::write(loop.project.inRoot(QStringLiteral("a.txt")), "old\n");
    loop.send();
    ASSERT_TRUE(loop.until([&] { return loop.waitingCard().has_value(); }));
    // The state waiting is reported with the card, and the file still holds its old text at that
    // moment.
    EXPECT_EQ(loop.states, (QList<SessionState>{SessionState::running, SessionState::waiting}));
    EXPECT_EQ(loop.readFile(QStringLiteral("a.txt")), QStringLiteral("old\n"));
    // A request made while a run is going is dropped.
    const qsizetype turns = loop.runner.turns.size();
    const QUuid message = loop.last.id;
    loop.send(QStringLiteral("もう一つ"));
    EXPECT_EQ(loop.runner.turns.size(), turns);
    EXPECT_EQ(loop.last.id, message);
    loop.runner.resolvePermission(PermissionAsk::Decision::allow, QUuid::createUuid()); // not this card
    EXPECT_TRUE(loop.waitingCard());
    loop.runner.resolvePermission(PermissionAsk::Decision::allow, *loop.waitingCard());
    ASSERT_TRUE(loop.idle());
    // An answered card brings the run back to running before it ends, so waiting is followed by
    // running and not directly by done.
    EXPECT_EQ(loop.states, (QList<SessionState>{SessionState::running, SessionState::waiting, SessionState::running,
                                                SessionState::done}));
    EXPECT_EQ(loop.readFile(QStringLiteral("a.txt")), QStringLiteral("new\n"));
    // The call asked for ./a.txt, but the path is stored as a.txt. That is how the later write to
    // a.txt counts as read, while the row below still shows the path as the model spelled it.
    EXPECT_EQ(loop.runner.readPaths, QSet<QString>{QStringLiteral("a.txt")});
    ASSERT_EQ(loop.last.fileChanges.size(), 1);
    EXPECT_EQ(loop.last.fileChanges[0].before, QStringLiteral("old\n"));
    const QList<ActionRow> rows = loop.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].kind, ActionRow::Kind::readBoard);
    EXPECT_EQ(rows[1].text, QStringLiteral("./a.txt を読む"));
    EXPECT_EQ(rows[2].kind, ActionRow::Kind::edit);
    // The edit row refers to the recorded change by its id, which ties the row to the text before
    // and after.
    EXPECT_EQ(rows[2].changeID, loop.last.fileChanges[0].id);
    // One line replaced by one other counts as +1 and −1. The sign is the character U+2212 and not
    // a hyphen.
    EXPECT_EQ(loop.results().last().content, QStringLiteral("a.txt を書き換えました（+1 \u22121 行）"));
    EXPECT_FALSE(loop.last.isStreaming);
    EXPECT_EQ(loop.last.replyText(), QStringLiteral("書きました"));
    // user, assistant, results, assistant, results, assistant.
    EXPECT_EQ(loop.runner.turns.size(), 6);
    // One call for each scripted reply. The send dropped above asked the provider for nothing.
    EXPECT_EQ(loop.provider->calls(), 3);
}

TEST(AgentLoop, writeCardsDeniedUnreadStaleAndAllowedForGood)
{
    const QString write = QStringLiteral("{\"path\": \"a.txt\", \"content\": \"new\"}");
    // Four ways a write can end. Take "stale": the file is read as "old", the card goes up, the
    // disk changes to "changed", and the permission comes too late. The write is refused and
    // "changed" stays, so a change made during the wait is not lost.
    const struct {
        const char* name;
        bool readFirst;
        std::optional<PermissionAsk::Decision> decision; // none: no card expected
        bool changeOnDisk;
        const char* result;
        const char* onDisk;
    } cases[] = {
        {"denied", true, PermissionAsk::Decision::deny, false, "人が許可しなかった（", "old"},
        {"unread", false, std::nullopt, false, "a.txt はすでにあります。", "old"},
        {"stale", true, PermissionAsk::Decision::allow, true, "a.txt は確認の間に変わりました。read_file で読み直してから",
         "changed"},
        {"always", true, PermissionAsk::Decision::allowAlways, false, "a.txt を書き換えました", "new"},
    };
    for (const auto& c : cases) {
        // With readFirst the scripts are read, write, answer; without it the write is the first
        // call of the conversation and meets a file the runner has not seen.
        QList<Script> scripts;
        if (c.readFirst)
            scripts.append(toolRound(QStringLiteral("r"), QStringLiteral("read_file"), QStringLiteral("{\"path\": \"a.txt\"}")));
        scripts.append(toolRound(QStringLiteral("w"), QStringLiteral("write_file"), write));
        scripts.append(answer(QStringLiteral("ok")));
        Loop loop(scripts);
        TempProject::write(loop.project.inRoot(QStringLiteral("a.txt")), "old");
        loop.send();
        // Without a decision no card is waited for: the unread case is refused before anyone is
        // asked, so the run reaches idle by itself.
        if (c.decision) {
            ASSERT_TRUE(loop.until([&] { return loop.waitingCard().has_value(); })) << c.name;
            if (c.changeOnDisk)
                TempProject::write(loop.project.inRoot(QStringLiteral("a.txt")), "changed");
            // Given without a card id, the decision goes to the card that is waiting.
            loop.runner.resolvePermission(*c.decision);
        }
        ASSERT_TRUE(loop.idle()) << c.name;
        EXPECT_FALSE(loop.waitingCard()) << c.name;
        // The table holds the beginning of each message, as the rest may carry further details.
        EXPECT_TRUE(loop.results().last().content.startsWith(QString::fromUtf8(c.result)))
            << c.name << ": " << loop.results().last().content.toStdString();
        EXPECT_EQ(loop.readFile(QStringLiteral("a.txt")), QString::fromUtf8(c.onDisk)) << c.name;
        // An empty decision compares unequal to allowAlways, so the unread case expects no report,
        // just like deny and allow.
        EXPECT_EQ(loop.alwaysAllowed.size(), c.decision == PermissionAsk::Decision::allowAlways ? 1 : 0) << c.name;
        // A refused or denied write is told to the model as a result; it does not turn the run
        // into an error.
        EXPECT_EQ(loop.states.last(), SessionState::done);
    }
}

TEST(AgentLoop, aWriteWithoutAskingStillStaysInsideTheProject)
{
    Loop loop({toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                         QStringLiteral("{\"path\": \"n.txt\", \"content\": \"x\"}")),
               answer(QStringLiteral("ok"))});
    // In this mode the write puts up no card. Were one to appear, nobody would answer it and
    // idle() would run into its limit.
    loop.currentPolicy.mode = PermissionMode::auto_;
    loop.send();
    ASSERT_TRUE(loop.idle());
    EXPECT_EQ(loop.readFile(QStringLiteral("n.txt")), QStringLiteral("x"));
    // n.txt does not exist beforehand, so the write needs no earlier read, and the message speaks
    // of a new file with its one line.
    EXPECT_EQ(loop.results().last().content, QStringLiteral("n.txt を作りました（1 行）"));
}

TEST(AgentLoop, commandsRunAfterTheirCardAndEndWithTheirStatus)
{
    // The first command has blanks and a line break around it and still runs. The second gives its
    // limit as the string "1" and is ended long before its 5 seconds. The third leaves two
    // children in the background and waits for them, so a stop has more than the shell to end.
    const struct {
        const char* input;
        bool stop;
        CommandStatus::Kind status;
        const char* result;
        bool isError;
    } cases[] = {
        {"{\"command\": \"  echo ok \\n\"}", false, CommandStatus::Kind::finished, "終了コード 0\nok\n", false},
        {"{\"command\": \"sleep 5\", \"timeout_seconds\": \"1\"}", false, CommandStatus::Kind::timedOut,
         "時間の上限で止めました（終わらないコマンドは走らせない）", true},
        {"{\"command\": \"sleep 100 & sleep 100 & wait\"}", true, CommandStatus::Kind::stopped, "人が止めました", true},
    };
    for (const auto& c : cases) {
        // Declared before the Loop, so it is still in force while the command runs and until the
        // Loop is gone.
        const test::ShellScope shell("/bin/bash");
        Loop loop({toolRound(QStringLiteral("c"), QStringLiteral("run_command"), QString::fromUtf8(c.input)),
                   answer(QStringLiteral("ok"))});
        loop.currentPolicy.mode = PermissionMode::auto_; // commands are asked all the same
        loop.send();
        ASSERT_TRUE(loop.until([&] { return loop.waitingCard().has_value(); })) << c.input;
        loop.runner.resolvePermission(PermissionAsk::Decision::allowAlways);
        // Allowing a command for good counts for this one call: no category is reported, so later
        // commands ask again.
        EXPECT_TRUE(loop.alwaysAllowed.isEmpty());
        if (c.stop) {
            // Waits for the row to show a running command, as stopping earlier would test the
            // waiting card instead.
            ASSERT_TRUE(loop.until([&] {
                const QList<ActionRow> rows = loop.rows();
                return !rows.isEmpty() && rows.last().status == CommandStatus::running();
            }));
            // Another 300 ms give the shell time to start its two sleeps, so the stop meets a tree
            // of processes.
            QEventLoop wait;
            QTimer::singleShot(300, &wait, &QEventLoop::quit);
            wait.exec();
            loop.runner.stop();
            // The state is reported inside stop(), but the closing row comes later through the
            // event loop. That is why the next line waits for it.
            EXPECT_EQ(loop.states.last(), SessionState::idle);
            ASSERT_TRUE(loop.until([&] { return !loop.rows().isEmpty() && loop.rows().last().text == QStringLiteral("止めました"); }));
            const QList<ActionRow> rows = loop.rows();
            ASSERT_GE(rows.size(), 2);
            // The row 止めました stands last, so the row of the command is the one before it.
            EXPECT_EQ(rows[rows.size() - 2].status->kind, CommandStatus::Kind::stopped);
            // Nothing of the run is left: its children were ended with it.
            ASSERT_TRUE(loop.until([] {
                // Looks for processes whose parent is this test. The check is repeated for up to 5
                // seconds, since a process may take a moment to vanish after it was ended.
                for (const ProcessTree::Process& p : ProcessTree::all())
                    if (p.parent == qint32(QCoreApplication::applicationPid()))
                        return false;
                return true;
            }, 5000));
            // A stopped run has two rows or more, so it must not reach the checks below, which
            // expect one.
            continue;
        }
        ASSERT_TRUE(loop.idle()) << c.input;
        const QList<ActionRow> rows = loop.rows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].status->kind, c.status) << c.input;
        EXPECT_TRUE(loop.results().last().content.startsWith(QString::fromUtf8(c.result))) << loop.results().last().content.toStdString();
        // Reaching the time limit is flagged as an error to the model; a command that finished
        // with exit code 0 is not.
        EXPECT_EQ(loop.results().last().isError, c.isError);
    }
    // A number in place of the text counts as an empty command. It is refused before a card is
    // made, so the run ends without an answer from anyone.
    Loop empty({toolRound(QStringLiteral("c"), QStringLiteral("run_command"), QStringLiteral("{\"command\": 5}")),
                answer(QStringLiteral("ok"))});
    empty.send();
    ASSERT_TRUE(empty.idle());
    EXPECT_EQ(empty.results().last().content, QStringLiteral("command が空です"));
}

TEST(AgentLoop, stopOnAWaitingCardDeniesItAndAnotherSendStartsAfresh)
{
    // The JSON escape becomes the real character U+202E, which reverses the direction of the text
    // after it and is itself invisible.
    Loop loop({toolRound(QStringLiteral("c"), QStringLiteral("run_command"), QStringLiteral("{\"command\": \"echo \\u202Ex\"}")),
               answer(QStringLiteral("二度目"))});
    loop.send();
    ASSERT_TRUE(loop.until([&] { return loop.waitingCard().has_value(); }));
    for (const MessagePart& part : loop.last.parts) {
        if (const PermissionAsk* card = part.as<PermissionAsk>()) {
            EXPECT_TRUE(card->text.startsWith(QStringLiteral("コマンドを実行する：echo \\u202Ex\n")));
        }
    }
    loop.runner.stop();
    // The run is over as soon as stop() returns; the message with its closing row follows through
    // the event loop, hence the wait after this.
    EXPECT_FALSE(loop.runner.isRunning());
    ASSERT_TRUE(loop.until([&] { return !loop.rows().isEmpty(); }));
    // A copy, because the next send replaces loop.last with a new message.
    const ChatMessage first = loop.last;
    EXPECT_EQ(first.parts.last().as<ActionRow>()->text, QStringLiteral("止めました"));
    // Stopping settles the open card as denied, so no card is left that could still be answered
    // for a run that has ended.
    EXPECT_EQ(first.parts.first().as<PermissionAsk>()->decision, PermissionAsk::Decision::deny);
    EXPECT_EQ(loop.states.last(), SessionState::idle);

    // The first script was used up by the stopped run, so this request gets the second one, and
    // its text goes into a message of its own.
    loop.send(QStringLiteral("続けて"));
    ASSERT_TRUE(loop.idle());
    EXPECT_NE(loop.last.id, first.id);
    EXPECT_EQ(loop.last.replyText(), QStringLiteral("二度目"));
    EXPECT_EQ(loop.states.last(), SessionState::done);
}

TEST(AgentLoop, askUserEndsTheRunWaitingWithTheQuestionLast)
{
    // The question is the second call of one reply, after a call that runs as usual. The scripted
    // "never" must stay unused.
    Loop loop({toolsRound({{QStringLiteral("describe_board"), QStringLiteral("{}")},
                           {QStringLiteral("ask_user"), QStringLiteral("{\"question\": \"どれ？\", \"options\": [\"A\", \"B\"]}")}}),
               answer(QStringLiteral("never"))});
    loop.send();
    ASSERT_TRUE(loop.idle());
    // The run is over and yet its last state is waiting: what it waits for is the next message of
    // the person.
    EXPECT_EQ(loop.states, (QList<SessionState>{SessionState::running, SessionState::waiting}));
    ASSERT_TRUE(loop.last.parts.last().as<AgentQuestion>());
    EXPECT_EQ(loop.last.parts.last().as<AgentQuestion>()->options, (QStringList{"A", "B"}));
    EXPECT_EQ(loop.provider->calls(), 1);
    // The question gets a result as well. Both calls are thus answered in the stored turns, and
    // the next request can go out as they stand.
    EXPECT_EQ(loop.results().size(), 2);
}

TEST(AgentLoop, theCostQuestionComesOnceTheRequestPassesADollar)
{
    // The test's own ledger in memory: the application's ledger and its file stay untouched.
    UsageLedger ledger(std::nullopt);
    // An hour ahead of now, so entries added before the send still date from after the start of
    // the request and count towards it.
    const Date later{Clock::shared().now().secondsSince2001 + 3600};
    const auto describe = [] { return toolRound(QStringLiteral("d1"), QStringLiteral("describe_board"), QStringLiteral("{}")); };

    // 60 cents: the loop goes on to the answer.
    Loop cheap({describe(), answer(QStringLiteral("できました"))});
    // Set before the send, so that the run reads the sums of this ledger.
    cheap.runner.usageLedger = &ledger;
    ledger.add(QStringLiteral("claude-haiku-4-5"), {600000, 0, 0, 0}, QStringLiteral("chat"), later);
    // Other purposes and calls from before the request do not count.
    ledger.add(QStringLiteral("claude-haiku-4-5"), {5000000, 0, 0, 0}, QStringLiteral("tour"), later);
    // At 60 cents for 600000 tokens, each of these two entries would add five dollars. Counting
    // either would stop the run after its first reply.
    ledger.add(QStringLiteral("claude-haiku-4-5"), {5000000, 0, 0, 0}, QStringLiteral("chat"), Date{0});
    cheap.send();
    ASSERT_TRUE(cheap.idle());
    EXPECT_EQ(cheap.provider->calls(), 2);
    EXPECT_EQ(cheap.states.last(), SessionState::done);

    // Past a dollar the run stops after the tool results and asks, with the sum to the cent.
    ledger.add(QStringLiteral("claude-haiku-4-5"), {600000, 0, 0, 0}, QStringLiteral("chat"), later);
    Loop costly({describe(), answer(QStringLiteral("never"))});
    // The same ledger goes on: the entry from the cheap run also dates from after this request
    // began, so the sum is 0.60 + 0.60 = 1.20 dollars.
    costly.runner.usageLedger = &ledger;
    costly.send();
    ASSERT_TRUE(costly.idle());
    // The limit is checked after the tool round and before the next request, so the second reply
    // is not fetched.
    EXPECT_EQ(costly.provider->calls(), 1);
    EXPECT_EQ(costly.states, (QList<SessionState>{SessionState::running, SessionState::waiting}));
    const AgentQuestion* question = costly.last.parts.last().as<AgentQuestion>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text, QStringLiteral("この依頼で約 $1.20 使いました。続けますか？"));
    EXPECT_EQ(question->options, (QStringList{QStringLiteral("続ける"), QStringLiteral("ここまでで分かったことを返して")}));
    // The results are kept for the next request.
    EXPECT_EQ(costly.results().size(), 1);
    // Tool results are stored in a turn of the user role, and the conversation ends with it.
    EXPECT_EQ(costly.runner.turns.last().role, ChatRole::user);
}

TEST(AgentLoop, emptyRepliesAreRetriedTwiceAndNeverStoredAsEmptyTurns)
{
    // The first attempt and two retries use up the three empty replies; a third retry would reach
    // "never".
    Loop loop({{}, {}, {}, answer(QStringLiteral("never"))});
    loop.send();
    ASSERT_TRUE(loop.idle());
    EXPECT_EQ(loop.provider->calls(), 3);
    EXPECT_EQ(loop.rows().last().text,
              QStringLiteral("通信が途中で切れたので、ここで止まりました。「続けて」と送ると続きから進めます"));
    // Giving up after empty replies ends as done, with the row above telling the person, while a
    // stream that reports a failure ends as error.
    EXPECT_EQ(loop.states.last(), SessionState::done);
    // What remains is the prompt. An empty assistant turn would otherwise be sent along with the
    // next request.
    ASSERT_EQ(loop.runner.turns.size(), 1);
    EXPECT_EQ(loop.runner.turns[0].role, ChatRole::user);

    // A turn completed with no content adds no turn either.
    Loop silent({{ModelEvent::turnCompleted({}, QStringLiteral("end_turn"))}});
    silent.send();
    ASSERT_TRUE(silent.idle());
    // This reply did complete its turn, unlike the empty scripts above, and still just the prompt
    // is stored.
    EXPECT_EQ(silent.runner.turns.size(), 1);
    EXPECT_EQ(silent.states.last(), SessionState::done);
}

TEST(AgentLoop, limitsWrapTheRunUp)
{
    // A tool round at index 149 is followed by the wrap-up only.
    QList<Script> scripts;
    // Rounds 0 to 149, each with an id of its own, so the results can be matched over the whole
    // conversation.
    for (int i = 0; i < 150; ++i)
        scripts.append(toolRound(QStringLiteral("t%1").arg(i), QStringLiteral("find_icons"), QStringLiteral("{\"query\": \"x\", \"limit\": 1}")));
    // The closing reply still asks for a tool, although no round is left to run it.
    scripts.append({ModelEvent::textDelta(QStringLiteral("まとめ")),
                    ModelEvent::toolUseCompleted(QStringLiteral("late"), QStringLiteral("describe_board"), json("{}")),
                    ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("まとめ")),
                                               ContentBlock::toolUse(QStringLiteral("late"), QStringLiteral("describe_board"), json("{}"))},
                                              QStringLiteral("tool_use"))});
    Loop loop(scripts);
    loop.send();
    // 151 replies are played here, so the wait is given a minute instead of the usual ten seconds.
    ASSERT_TRUE(loop.idle(60000));
    EXPECT_EQ(loop.provider->calls(), 151);
    EXPECT_TRUE(loop.last.replyText().endsWith(
        QStringLiteral("まとめ\n\n（会話が大きくなったので、ここで一区切りにしました。続けるなら「続けて」と送ってください）")));
    // The late call is not run but gets a result that says so, because a call stored without a
    // result would break the next request.
    EXPECT_EQ(loop.results().last().content, QStringLiteral("上限のため行わなかった"));
    EXPECT_EQ(loop.states.last(), SessionState::done);
    // The size note came once, at round 145.
    int notes = 0;
    for (const ChatTurn& turn : loop.runner.turns)
        for (const ContentBlock& block : turn.content)
            if (const auto* text = block.as<ContentBlock::Text>(); text && text->text.startsWith(QStringLiteral("（Wexly より）会話が大きくなってきました")))
                ++notes;
    // Rounds 146 to 149 follow the note and must not repeat it.
    EXPECT_EQ(notes, 1);

    // A round whose results bring the conversation to 170001 tokens wraps up at once.
    QByteArray big;
    // 400 lines of 1401 bytes make 560400 bytes. The size just has to carry the estimate over the
    // limit, which the check on estimatedTokens confirms.
    for (int i = 0; i < 400; ++i)
        big += QByteArray(1400, 'x') + '\n';
    Loop large({toolRound(QStringLiteral("r"), QStringLiteral("read_file"), QStringLiteral("{\"path\": \"big.txt\"}")),
                answer(QStringLiteral("要点"))});
    TempProject::write(large.project.inRoot(QStringLiteral("big.txt")), big);
    large.send();
    ASSERT_TRUE(large.idle());
    EXPECT_GE(AgentRunner::estimatedTokens(large.runner.turns), 170001);
    // The reading and the wrap-up: the limit is noticed right after the first round, far from the
    // limit on rounds.
    EXPECT_EQ(large.provider->calls(), 2);
    EXPECT_TRUE(large.last.replyText().startsWith(QStringLiteral("要点\n\n（会話が大きくなったので")));
}

class FailingStream final : public ModelStream {
public:
    FailingStream()
    {
        // The events are sent from a timer, as signals emitted in the constructor would come
        // before anyone could connect to the stream. With this as its context the timer does not
        // fire once the stream is destroyed.
        QTimer::singleShot(0, this, [this] {
            emit arrived(ModelEvent::textDelta(QStringLiteral("途中")));
            emit ended(StreamEnd::failedWith(QStringLiteral("接続が切れました")));
        });
    }
};

class FailingProvider final : public ModelProvider {
public:
    QString name() const override { return QStringLiteral("Failing"); }
    // Each request gets a fresh stream that fails in the same way, whatever the request holds.
    std::unique_ptr<ModelStream> stream(const ModelRequest&) override { return std::make_unique<FailingStream>(); }
};

TEST(AgentLoop, aProviderErrorEndsTheRunWithItsText)
{
    TempProject project;
    AgentRunner runner(QUuid::createUuid(), std::make_shared<FailingProvider>(), QStringLiteral("m"));
    QList<SessionState> states;
    ChatMessage last;
    runner.onStateChange = [&](SessionState state) { states.append(state); };
    runner.onMessageUpdate = [&](const ChatMessage& message) { last = message; };
    // The two strings of the list are the context; they are joined with " / " and put below the
    // prompt in the same turn.
    runner.send(QStringLiteral("x"), {QStringLiteral("a"), QStringLiteral("b")}, project.model.get(),
                Author::agent(runner.sessionID(), QStringLiteral("AI")), QString());
    QElapsedTimer clock;
    clock.start();
    while (runner.isRunning() && clock.elapsed() < 5000)
        wexly::test::awaitEvents(10);
    EXPECT_EQ(states, (QList<SessionState>{SessionState::running, SessionState::error}));
    // The piece of text that arrived before the failure is not stored as a turn, so the
    // conversation holds the prompt alone.
    ASSERT_EQ(runner.turns.size(), 1);
    EXPECT_EQ(runner.turns[0].content[0].as<ContentBlock::Text>()->text, QStringLiteral("x\n\n[文脈] a / b"));
    // The reason given by the stream reaches the person word for word as the last row, and the
    // message no longer counts as streaming.
    EXPECT_EQ(last.parts.last().as<ActionRow>()->text, QStringLiteral("接続が切れました"));
    EXPECT_FALSE(last.isStreaming);
}

} // namespace
} // namespace agent_loop_tests
