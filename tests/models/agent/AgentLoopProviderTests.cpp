// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TempProjectSupport.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/LoopbackHTTPServer.h"
#include "services/ai/MockProvider.h"
#include "services/ai/UsageLedger.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_loop_provider_tests {

using namespace wexly;

namespace {

QByteArray event(const char* type, const QByteArray& data)
{
    // Frames one server-sent event: a line with its type, a line with its data and the blank line
    // that ends it. The data must stay on a single line, as a line break inside it would cut the
    // JSON.
    return "event: " + QByteArray(type) + "\ndata: " + data + "\n\n";
}

// Reasoning with its signature, then a call of describe_board.
QByteArray toolReply()
{
    // Blocks open empty and are filled by deltas: the thinking text and its signature come in
    // separate events for index 0, and the input of the call at index 1 comes as a piece of JSON
    // text. The stop reason tool_use marks a reply that expects results.
    return event("message_start",
                 R"({"type":"message_start","message":{"id":"msg_1","type":"message","role":"assistant","model":"m","content":[],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":1}}})") +
           event("content_block_start", R"({"type":"content_block_start","index":0,"content_block":{"type":"thinking","thinking":"","signature":""}})") +
           event("content_block_delta", R"({"type":"content_block_delta","index":0,"delta":{"type":"thinking_delta","thinking":"見てみる"}})") +
           event("content_block_delta", R"({"type":"content_block_delta","index":0,"delta":{"type":"signature_delta","signature":"SIG123"}})") +
           event("content_block_stop", R"({"type":"content_block_stop","index":0})") +
           event("content_block_start", R"({"type":"content_block_start","index":1,"content_block":{"type":"tool_use","id":"toolu_1","name":"describe_board","input":{}}})") +
           event("content_block_delta", R"({"type":"content_block_delta","index":1,"delta":{"type":"input_json_delta","partial_json":"{}"}})") +
           event("content_block_stop", R"({"type":"content_block_stop","index":1})") +
           event("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"tool_use"},"usage":{"output_tokens":5}})") +
           event("message_stop", R"({"type":"message_stop"})");
}

QByteArray textReply()
{
    // A single text block with the stop reason end_turn. It asks for no tool, so the run that
    // receives it comes to its end.
    return event("message_start",
                 R"({"type":"message_start","message":{"id":"msg_2","type":"message","role":"assistant","model":"m","content":[],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":1}}})") +
           event("content_block_start", R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") +
           event("content_block_delta", R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"見ました"}})") +
           event("content_block_stop", R"({"type":"content_block_stop","index":0})") +
           event("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"end_turn"},"usage":{"output_tokens":5}})") +
           event("message_stop", R"({"type":"message_stop"})");
}

TEST(AgentLoopProvider, theSecondRequestCarriesTheToolResultAndTheReasoningUnchanged)
{
    wexly::test::LoopbackHTTPServer server;
    wexly::test::PreparedReply first;
    first.body = toolReply();
    // The shortest event of this reply is 51 bytes, so with slices of 37 bytes no event fits into
    // one slice and the provider has to put the pieces together before it can read them.
    first.sliceBytes = 37;
    wexly::test::PreparedReply second;
    second.body = textReply();
    // The replies are used in the order of the requests: the first request gets the tool call, the
    // second, which carries the result, gets the text.
    server.setReplies({first, second});
    // The provider keeps the address of the ledger, so the ledger is declared first and outlives
    // it.
    UsageLedger ledger(std::nullopt);
    auto provider = std::make_shared<AnthropicProvider>(AnthropicProvider::Auth::apiKey(QStringLiteral("sk-test")),
                                                        QUrl(server.url()), &ledger);
    model_test::TempProject project;
    AgentRunner runner(QUuid::createUuid(), provider, QStringLiteral("claude-test"));
    QList<SessionState> states;
    ChatMessage last;
    runner.onStateChange = [&](SessionState state) { states.append(state); };
    runner.onMessageUpdate = [&](const ChatMessage& message) { last = message; };
    runner.send(QStringLiteral("ボードを見て"), {}, project.model.get(), Author::agent(runner.sessionID(), QStringLiteral("AI")),
                QStringLiteral("system"));
    QElapsedTimer clock;
    clock.start();
    // The server, the provider and the runner work through the event loop of this thread, so the
    // wait has to keep it turning. The limit of 10 seconds ends a run that hangs, and the
    // assertion after the loop reports it.
    while (runner.isRunning() && clock.elapsed() < 10000)
        wexly::test::awaitEvents(10);
    ASSERT_FALSE(runner.isRunning());
    // Exactly two reports: describe_board needs no card, so the tool round in the middle passes
    // without a state of its own.
    EXPECT_EQ(states, (QList<SessionState>{SessionState::running, SessionState::done}));
    ASSERT_EQ(server.requests().size(), 2);
    const JSONValue body = *JSONValue::parse(QByteArrayView(server.requests()[1].body));
    const JSONArray& messages = body.find(u"messages")->array();
    // The prompt, the assistant's turn with its call, and the turn that holds the result, in that
    // order.
    ASSERT_EQ(messages.size(), 3);
    const JSONArray& assistant = messages[1].find(u"content")->array();
    ASSERT_GE(assistant.size(), 2);
    // The reasoning has to stand before the call it led to. Its signature vouches for the thinking
    // text, so text and signature go back exactly as they were put together from the deltas.
    EXPECT_EQ(assistant[0].find(u"type")->string(), QStringLiteral("thinking"));
    EXPECT_EQ(assistant[0].find(u"thinking")->string(), QStringLiteral("見てみる"));
    EXPECT_EQ(assistant[0].find(u"signature")->string(), QStringLiteral("SIG123"));
    EXPECT_EQ(assistant[1].find(u"type")->string(), QStringLiteral("tool_use"));
    const JSONValue& result = messages[2].find(u"content")->array()[0];
    EXPECT_EQ(result.find(u"type")->string(), QStringLiteral("tool_result"));
    // The result names the id the service gave the call; with another id the service could not
    // match the two.
    EXPECT_EQ(result.find(u"tool_use_id")->string(), QStringLiteral("toolu_1"));
    // The number of tools offered in the request. A tool added or taken away changes it, and this
    // figure has to follow.
    EXPECT_EQ(body.find(u"tools")->array().size(), 24);
    EXPECT_EQ(last.replyText(), QStringLiteral("見ました"));
    // One message spans both rounds: its first part is the row of the board reading from the first
    // reply, and its text comes from the second. The reasoning leaves no part ahead of that row.
    EXPECT_EQ(last.parts.first().as<ActionRow>()->kind, ActionRow::Kind::readBoard);
}

// Every call of an assistant message is answered in the next message and every result answers
// a call of the one before: what the service asks of a conversation.
void expectPairedCalls(const JSONArray& messages)
{
    // Collects the ids under the given key from the blocks of one type in message i. An index
    // outside the list gives an empty list, so the loop below may ask for i + 1 at the end and i -
    // 1 at the start. Content that is not an array, such as a plain string, counts as holding no
    // blocks.
    const auto blocks = [&](qsizetype i, const char* type, const char16_t* key) {
        QStringList ids;
        if (i < 0 || i >= messages.size() || !messages[i].find(u"content")->isArray())
            return ids;
        for (const JSONValue& block : messages[i].find(u"content")->array())
            if (block.find(u"type")->string() == QLatin1StringView(type))
                ids.append(block.find(key)->string());
        return ids;
    };
    // Looks in both directions. A call in the last message fails because message i + 1 does not
    // exist, and a result in message 0 fails because nothing stands before it.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        for (const QString& id : blocks(i, "tool_use", u"id"))
            EXPECT_TRUE(blocks(i + 1, "tool_result", u"tool_use_id").contains(id)) << "call " << id.toStdString();
        for (const QString& id : blocks(i, "tool_result", u"tool_use_id"))
            EXPECT_TRUE(blocks(i - 1, "tool_use", u"id").contains(id)) << "result " << id.toStdString();
    }
}

TEST(AgentLoopProvider, aReplyCutInsideAToolCallFailsAndTheNextRequestIsWhole)
{
    // One call whole, the next cut in its input; the body simply ends, as a closed connection
    // ends it.
    const QByteArray whole = toolReply();
    // Everything up to message_delta is kept, so the stop reason and message_stop are gone. The
    // added block at index 2 opens a second call whose input reaches just {"fo and which has no
    // content_block_stop.
    const QByteArray cut = whole.left(whole.indexOf("event: message_delta")) +
                           event("content_block_start", R"({"type":"content_block_start","index":2,"content_block":{"type":"tool_use","id":"toolu_2","name":"read_board","input":{}}})") +
                           event("content_block_delta", R"({"type":"content_block_delta","index":2,"delta":{"type":"input_json_delta","partial_json":"{\"fo"}})");
    // The outcome must not depend on how the body is framed, so the same cut reply is served in
    // both ways.
    for (const auto framing : {wexly::test::PreparedReply::Framing::close, wexly::test::PreparedReply::Framing::chunked}) {
        wexly::test::LoopbackHTTPServer server;
        wexly::test::PreparedReply first;
        first.body = cut;
        first.framing = framing;
        first.sliceBytes = 53;
        wexly::test::PreparedReply second;
        second.body = textReply();
        server.setReplies({first, second});
        UsageLedger ledger(std::nullopt);
        auto provider = std::make_shared<AnthropicProvider>(AnthropicProvider::Auth::apiKey(QStringLiteral("sk-test")),
                                                            QUrl(server.url()), &ledger);
        model_test::TempProject project;
        AgentRunner runner(QUuid::createUuid(), provider, QStringLiteral("claude-test"));
        QList<SessionState> states;
        ChatMessage last;
        runner.onStateChange = [&](SessionState state) { states.append(state); };
        runner.onMessageUpdate = [&](const ChatMessage& message) { last = message; };
        // Sends and waits for the end. An ASSERT needs a function that returns void, and on
        // failure it leaves just this lambda, so the checks after the call still run.
        const auto send = [&](const QString& text) {
            runner.send(text, {}, project.model.get(), Author::agent(runner.sessionID(), QStringLiteral("AI")), QStringLiteral("system"));
            QElapsedTimer clock;
            clock.start();
            while (runner.isRunning() && clock.elapsed() < 10000)
                wexly::test::awaitEvents(10);
            ASSERT_FALSE(runner.isRunning());
        };
        send(QStringLiteral("ボードを見て"));
        EXPECT_EQ(states.last(), SessionState::error);
        ASSERT_FALSE(last.parts.isEmpty());
        // Asserted before the next line dereferences it: as gives a null pointer when the part is
        // of another kind.
        ASSERT_TRUE(last.parts.last().as<ActionRow>());
        EXPECT_EQ(last.parts.last().as<ActionRow>()->text,
                  QStringLiteral("通信が途中で切れたので、ここで止まりました。「続けて」と送ると続きから進めます"));
        // The call that ran is kept with its result; the cut one is nowhere.
        ASSERT_EQ(runner.turns.size(), 3);
        // Being the last block of the turn also shows that nothing was stored after it, neither
        // toolu_2 nor a part of its input. The input text {} has become an empty object.
        EXPECT_EQ(runner.turns[1].content.last(), ContentBlock::toolUse(QStringLiteral("toolu_1"), QStringLiteral("describe_board"),
                                                                        JSONValue(JSONObject())));
        // One result for the one call that was kept; a second entry would answer a call that no
        // longer exists in the turn before.
        ASSERT_EQ(runner.turns[2].content.size(), 1);
        EXPECT_TRUE(runner.turns[2].content[0].as<ContentBlock::ToolResult>());

        // The same runner goes on with the turns left by the failed run, so this request shows
        // whether they still make a conversation the service accepts.
        send(QStringLiteral("続けて"));
        EXPECT_EQ(states.last(), SessionState::done);
        ASSERT_EQ(server.requests().size(), 2);
        const JSONValue body = *JSONValue::parse(QByteArrayView(server.requests()[1].body));
        const JSONArray& messages = body.find(u"messages")->array();
        expectPairedCalls(messages);
        // Searches the raw bytes of the request, so toolu_2 would be found wherever it turned up,
        // be it as a call, as the id of a result or inside a text.
        EXPECT_TRUE(server.requests()[1].body.contains("toolu_1"));
        EXPECT_FALSE(server.requests()[1].body.contains("toolu_2"));
        EXPECT_EQ(last.replyText(), QStringLiteral("見ました"));
    }
}

TEST(AgentLoopProvider, aTurnHoldingACallThatNeverCompletedKeepsNoCall)
{
    // A provider may close a turn with a call that never completed (no result ran for it).
    auto provider = std::make_shared<MockProvider>(QList<QList<ModelEvent>>{
        {ModelEvent::textDelta(QStringLiteral("見ます")), ModelEvent::toolUseStarted(QStringLiteral("t9"), QStringLiteral("read_board")),
         ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("見ます")),
                                    ContentBlock::toolUse(QStringLiteral("t9"), QStringLiteral("read_board"), JSONValue(JSONObject()))},
                                   std::nullopt)}});
    model_test::TempProject project;
    AgentRunner runner(QUuid::createUuid(), provider, QStringLiteral("claude-test"));
    runner.send(QStringLiteral("見て"), {}, project.model.get(), Author::agent(runner.sessionID(), QStringLiteral("AI")), QString());
    QElapsedTimer clock;
    clock.start();
    // Turns the event loop until the run ends, for 10 seconds at most.
    while (runner.isRunning() && clock.elapsed() < 10000)
        wexly::test::awaitEvents(10);
    // The prompt and the assistant's turn. A third turn would mean that a result was made up for a
    // call that was merely started.
    ASSERT_EQ(runner.turns.size(), 2);
    // The turn arrives with a text and the call t9, and just the text is stored. Keeping t9
    // without a result would leave an unanswered call in the next request.
    EXPECT_EQ(runner.turns[1].content, QList<ContentBlock>{ContentBlock::text(QStringLiteral("見ます"))});
}

} // namespace
} // namespace agent_loop_provider_tests
