// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TempProjectSupport.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/LoopbackHTTPServer.h"
#include "services/ai/UsageLedger.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace agent_loop_provider_tests {

using namespace wexly;

namespace {

QByteArray event(const char* type, const QByteArray& data)
{
    return "event: " + QByteArray(type) + "\ndata: " + data + "\n\n";
}

// Reasoning with its signature, then a call of describe_board.
QByteArray toolReply()
{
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
    first.sliceBytes = 37;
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
    runner.send(QStringLiteral("ボードを見て"), {}, project.model.get(), Author::agent(runner.sessionID(), QStringLiteral("AI")),
                QStringLiteral("system"));
    QElapsedTimer clock;
    clock.start();
    while (runner.isRunning() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(runner.isRunning());
    EXPECT_EQ(states, (QList<SessionState>{SessionState::running, SessionState::done}));
    ASSERT_EQ(server.requests().size(), 2);
    const JSONValue body = *JSONValue::parse(QByteArrayView(server.requests()[1].body));
    const JSONArray& messages = body.find(u"messages")->array();
    ASSERT_EQ(messages.size(), 3);
    const JSONArray& assistant = messages[1].find(u"content")->array();
    ASSERT_GE(assistant.size(), 2);
    EXPECT_EQ(assistant[0].find(u"type")->string(), QStringLiteral("thinking"));
    EXPECT_EQ(assistant[0].find(u"thinking")->string(), QStringLiteral("見てみる"));
    EXPECT_EQ(assistant[0].find(u"signature")->string(), QStringLiteral("SIG123"));
    EXPECT_EQ(assistant[1].find(u"type")->string(), QStringLiteral("tool_use"));
    const JSONValue& result = messages[2].find(u"content")->array()[0];
    EXPECT_EQ(result.find(u"type")->string(), QStringLiteral("tool_result"));
    EXPECT_EQ(result.find(u"tool_use_id")->string(), QStringLiteral("toolu_1"));
    EXPECT_EQ(body.find(u"tools")->array().size(), 24);
    EXPECT_EQ(last.replyText(), QStringLiteral("見ました"));
    EXPECT_EQ(last.parts.first().as<ActionRow>()->kind, ActionRow::Kind::readBoard);
}

} // namespace
} // namespace agent_loop_provider_tests
