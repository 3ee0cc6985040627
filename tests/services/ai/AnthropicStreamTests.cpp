// SPDX-License-Identifier: GPL-3.0-or-later
// The provider against a loopback HTTP/1.1 server that replays what the service sends, framed
// and sliced every way: events, texts, ends and the one usage record of each call.
#include "services/ai/AnthropicProvider.h"
#include "services/ai/AnthropicStreamReader.h"
#include "services/ai/ProviderErrorText.h"
#include "services/ai/UsageLedger.h"
#include "services/localization/UIText.h"
#include "services/platform/FakeClock.h"
#include "support/BuildPaths.h"

#include "services/ai/LoopbackHTTPServer.h"
#include "services/ai/StreamCollector.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace anthropic_stream_tests {

using namespace wexly;
using namespace wexly::test;
using Framing = PreparedReply::Framing;

namespace {

// Each test serves a prepared reply from a loopback server, lets AnthropicProvider stream it and
// compares the events, the end and the ledger's records with fixed expectations. Apart from the
// idle limit and the refused connection, calls go through run, which builds a new server, ledger
// and provider and returns copies of what they saw. Reply bodies are crossed with framings, so the
// same bytes must read the same however they arrive. Bodies come from fixture files; one that
// fails to open marks the test failed and reads as empty.
QByteArray fixture(const char* name)
{
    QFile file(wexly::build::testData("/fixtures/agent/streams/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

ModelRequest request()
{
    ModelRequest r;
    // The model asked for differs from the dated name the replies carry, which lets the usage
    // check tell which of the two was recorded.
    r.model = QStringLiteral("claude-sonnet-5");
    r.system = QStringLiteral("短く答える");
    r.turns = {ChatTurn{ChatRole::user, {ContentBlock::text(QStringLiteral("図を直して"))}}};
    return r;
}

struct CallRun {
    CollectedStream stream;
    QList<UsageRecord> usage;
    qsizetype requests = 0;
};

// Plays one whole call: the server gets its reply before the stream starts, collect runs the call,
// and the ledger and request count are read only afterwards. whileRunning is handed to collect and
// may take hold of the stream, even to destroy it.
CallRun run(const PreparedReply& reply, const std::function<void(CollectedStream&, std::unique_ptr<ModelStream>&)>& whileRunning = {})
{
    LoopbackHTTPServer server;
    server.setReply(reply);
    UsageLedger ledger(std::nullopt);
    AnthropicProvider provider(AnthropicProvider::Auth::apiKey(QStringLiteral("sk-test")), QUrl(server.url()), &ledger);
    CallRun out;
    out.stream = collect(provider.stream(request()), whileRunning);
    out.usage = ledger.records();
    out.requests = server.requests().size();
    return out;
}

struct Slicing {
    const char* name;
    Framing framing;
    int sliceBytes;
    int pauseMs;
};

// The close framing sends neither a length nor chunks, so the end of the body is known only from
// the connection closing. Slices of 7 and of 1 byte fall inside lines, and inside characters where
// a body holds them raw: kana take three bytes in UTF-8, the emoji four.
const Slicing slicings[] = {
    {"whole, by length", Framing::length, 0, 0},
    {"chunked in sevens", Framing::chunked, 7, 0},
    {"delimited by the close, slowly", Framing::close, 64, 3},
    {"one byte at a time", Framing::chunked, 1, 0},
};

JSONValue json(const char* text)
{
    return *JSONValue::parse(QByteArrayView(text));
}

struct Success {
    const char* fixture;
    QString text;
    QList<ModelEvent> toolEvents; // the events besides text, in order, before the turn
    QList<ContentBlock> content;
    QString stopReason;
    TokenUsage usage;
};

// The tool input appears twice, in the completed event and in the final content, and both must
// hold the same value. Thinking blocks are expected whole in the content, signature included, but
// raise no event: the event list of that row is empty and its text is the text block alone.
QList<Success> successes()
{
    const QString said = QStringLiteral("こんにちは。ボードを見ました。\n次は 🎉 です");
    const JSONValue input = json(R"({"items":[{"kind":"note","text":"日本語の付箋"}],"plan":true})");
    return {
        {"text.sse", said, {}, {ContentBlock::text(said)}, QStringLiteral("end_turn"), {1200, 42, 300, 4000}},
        {"tool.sse",
         QStringLiteral("図を置きます。"),
         {ModelEvent::toolUseStarted(QStringLiteral("toolu_01"), QStringLiteral("create_nodes")),
          ModelEvent::toolUseCompleted(QStringLiteral("toolu_01"), QStringLiteral("create_nodes"), input)},
         {ContentBlock::text(QStringLiteral("図を置きます。")),
          ContentBlock::toolUse(QStringLiteral("toolu_01"), QStringLiteral("create_nodes"), input)},
         QStringLiteral("tool_use"),
         {50, 77, 0, 0}},
        {"thinking.sse",
         QStringLiteral("考えました。"),
         {},
         {ContentBlock::raw(json(R"({"type":"thinking","thinking":"まず考える。","signature":"EqQBCgIYAhIM1gbcDa9GJwZA"})")),
          ContentBlock::raw(json(R"({"type":"redacted_thinking","data":"EmwKAhgBEgy3va3pzix"})")),
          ContentBlock::text(QStringLiteral("考えました。"))},
         QStringLiteral("end_turn"),
         {10, 15, 20, 30}},
    };
}

TEST(AnthropicStream, successfulRepliesReadTheSameInEverySlicing)
{
    for (const Success& expected : successes()) {
        const QByteArray body = fixture(expected.fixture);
        for (const Slicing& slicing : slicings) {
            SCOPED_TRACE(std::string(expected.fixture) + ", " + slicing.name);
            const CallRun result = run({200, "text/event-stream", body, slicing.framing, slicing.sliceBytes, slicing.pauseMs, -1});
            ASSERT_TRUE(result.stream.end.has_value());
            EXPECT_EQ(result.stream.end->kind, StreamEnd::Kind::finished) << errorDescription(*result.stream.end).toStdString();
            EXPECT_EQ(result.stream.endCount, 1);
            EXPECT_EQ(result.stream.text(), expected.text);
            QList<ModelEvent> others;
            for (const ModelEvent& e : result.stream.events) {
                if (!e.as<ModelEvent::TextDelta>() && !e.as<ModelEvent::TurnCompleted>())
                    others.append(e);
            }
            EXPECT_EQ(others, expected.toolEvents);
            const ModelEvent::TurnCompleted* turn = result.stream.turn();
            ASSERT_NE(turn, nullptr);
            EXPECT_EQ(turn->content, expected.content);
            EXPECT_EQ(turn->stopReason, expected.stopReason);
            ASSERT_EQ(result.usage.size(), 1);
            EXPECT_EQ(result.usage[0].usage, expected.usage);
            // The model the reply names, not the one asked for.
            EXPECT_EQ(result.usage[0].model, QStringLiteral("claude-sonnet-5-20260101"));
            EXPECT_EQ(result.usage[0].purpose, QStringLiteral("chat"));
            EXPECT_EQ(result.requests, 1);
        }
    }
}

// Each row must fail with an exact error and description. The 201 row sends a complete event
// stream and still fails, so 200 is the only status here whose body is read as events.
TEST(AnthropicStream, failuresEndTheCallWithTheirErrorAndStatusErrorsRecordNothing)
{
    const QByteArray rateLimit = fixture("rate-limit.json");
    const QByteArray unauthenticated = fixture("unauthenticated.json");
    const QByteArray serverError = fixture("server-error.txt");
    const QByteArray text = fixture("text.sse");
    // The 201 reply is sent with its line feeds, yet the error is expected to hold the body
    // without them.
    const QByteArray flatText = QByteArray(text).replace("\n", "");
    const QByteArray tool = fixture("tool.sse");
    // Keeps 40 bytes from the first input_json_delta on. The name takes 16 of them, so the cut
    // comes 24 bytes after it, when the text is already delivered and the tool call is still open.
    const QByteArray toolCut = tool.left(tool.indexOf("input_json_delta") + 40);
    // The five cut rows share this end, whether the body stopped by a close, a last chunk or a
    // reset, so the manner of the cut must not show in the error.
    const StreamEnd cut = StreamEnd::provider(ProviderError::stream(AnthropicStreamReader::cutType(), QString()));
    const QString cutText = QStringLiteral("通信が途中で切れたので、ここで止まりました。「続けて」と送ると続きから進めます");
    const QString placing = QStringLiteral("図を置きます。");
    const struct {
        const char* name;
        PreparedReply reply;
        StreamEnd end;
        QString description;
        QString deliveredText;
        std::optional<QList<ContentBlock>> turn;
        // In this table 1 for each reply with status 200, though the call fails, and 0 for each
        // other status.
        qsizetype usageRecords;
    } cases[] = {
        {"error event", {200, "text/event-stream", fixture("error-event.sse")},
         StreamEnd::provider(ProviderError::stream(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))),
         QStringLiteral("AI が混み合っています。少し待ってから試してください。"), QStringLiteral("途中まで"), std::nullopt, 1},
        {"refusal", {200, "text/event-stream", fixture("refusal.sse")},
         StreamEnd::provider(ProviderError::refused(QStringLiteral("それはできません。"))),
         QStringLiteral("モデルが応答を断りました: それはできません。"), QStringLiteral("それはできません。"), std::nullopt, 1},
        {"rate limit", {429, "application/json", rateLimit}, StreamEnd::provider(ProviderError::http(429, QString::fromUtf8(rateLimit))),
         QStringLiteral("Wexly AI が混み合っています。少し待ってから試してください。"), QString(), std::nullopt, 0},
        {"account", {401, "application/json", unauthenticated},
         StreamEnd::provider(ProviderError::account(QStringLiteral("unauthenticated"))),
         QStringLiteral("もう一度サインインしてください。"), QString(), std::nullopt, 0},
        {"server error", {500, "text/html", serverError, Framing::close},
         StreamEnd::provider(ProviderError::http(500, QStringLiteral("<html><body>Internal Server Error</body></html>"))),
         QStringLiteral("通信に失敗しました（500）。"), QString(), std::nullopt, 0},
        {"created", {201, "text/event-stream", text, Framing::chunked, 100},
         StreamEnd::provider(ProviderError::http(201, QString::fromUtf8(flatText))), QStringLiteral("通信に失敗しました（201）。"),
         QString(), std::nullopt, 0},
        {"redirect", {302, "text/plain", "moved"}, StreamEnd::provider(ProviderError::http(302, QStringLiteral("moved"))),
         QStringLiteral("通信に失敗しました（302）。"), QString(), std::nullopt, 0},
        // A body closed before its "message_stop" reads like a whole one to the transport: it
        // was cut, and the call fails with what came delivered.
        {"cut mid-line", {200, "text/event-stream", fixture("cut-mid-line.sse"), Framing::close}, cut, cutText,
         QStringLiteral("切れる前"), std::nullopt, 1},
        {"close after a whole event", {200, "text/event-stream", fixture("close-after-event.sse"), Framing::close}, cut, cutText,
         QStringLiteral("一つだけ"), std::nullopt, 1},
        {"cut inside a tool call, chunked", {200, "text/event-stream", toolCut, Framing::chunked, 9}, cut, cutText, placing,
         std::nullopt, 1},
        {"cut inside a tool call, by the close", {200, "text/event-stream", toolCut, Framing::close, 64, 1}, cut, cutText, placing,
         std::nullopt, 1},
        // Qt reports these as a failed transfer, in its own English words.
        {"chunked and reset mid-stream", {200, "text/event-stream", toolCut, Framing::chunked, 9, 0, -1, true}, cut, cutText,
         placing, std::nullopt, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const CallRun result = run(test.reply);
        ASSERT_TRUE(result.stream.end.has_value());
        EXPECT_EQ(*result.stream.end, test.end) << errorDescription(*result.stream.end).toStdString();
        EXPECT_EQ(result.stream.endCount, 1);
        EXPECT_EQ(errorDescription(*result.stream.end), test.description);
        EXPECT_EQ(result.stream.text(), test.deliveredText);
        if (test.turn) {
            ASSERT_NE(result.stream.turn(), nullptr);
            EXPECT_EQ(result.stream.turn()->content, *test.turn);
            EXPECT_FALSE(result.stream.turn()->stopReason.has_value());
        } else {
            EXPECT_EQ(result.stream.turn(), nullptr);
        }
        EXPECT_EQ(result.usage.size(), test.usageRecords);
        // Not even a 429, a 500 or a reset leads to a second request.
        EXPECT_EQ(result.requests, 1);
    }
}

// A failed transfer reads in the interface's language, never in Qt's own English words.
TEST(AnthropicStream, transferFailuresReadInTheInterfacesLanguage)
{
    const QByteArray tool = fixture("tool.sse");
    const QByteArray toolCut = tool.left(tool.indexOf("input_json_delta") + 40);
    UIText::setLanguage(QStringLiteral("en"));
    // The language is shared by the whole process. The guard puts ja back even when an ASSERT
    // returns early, and the Japanese texts expected in the other tests depend on it.
    const auto japaneseAfter = qScopeGuard([] { UIText::setLanguage(QStringLiteral("ja")); });
    const CallRun reset = run({200, "text/event-stream", toolCut, Framing::chunked, 9, 0, -1, true});
    ASSERT_TRUE(reset.stream.end.has_value());
    EXPECT_EQ(errorDescription(*reset.stream.end),
              QStringLiteral("The connection broke off, so the reply stopped here. Send “continue” to go on from where it stopped"));

    // Nothing listens on a port the server has just given up.
    QString closed;
    {
        // The server listens on port 0, so the system picks a free port. url returns a string of
        // its own, which outlives the server destroyed at the end of this block.
        LoopbackHTTPServer server;
        closed = server.url();
    }
    UsageLedger ledger(std::nullopt);
    AnthropicProvider provider(AnthropicProvider::Auth::apiKey(QStringLiteral("k")), QUrl(closed), &ledger);
    const CollectedStream refused = collect(provider.stream(request()));
    ASSERT_TRUE(refused.end.has_value());
    EXPECT_EQ(errorDescription(*refused.end), QStringLiteral("Could not connect to the AI server. Wait a moment and try again."));
    EXPECT_TRUE(ledger.records().isEmpty());
}

TEST(AnthropicStream, anErrorBodyIsReadToOneMebibyte)
{
    // Three mebibytes are 3,145,728 bytes, sent in 48 chunks of 65,536, so the limit is reached
    // well inside the body.
    const QByteArray huge(3 * 1024 * 1024, 'x');
    const CallRun result = run({400, "text/plain", huge, Framing::chunked, 64 * 1024});
    ASSERT_TRUE(result.stream.end.has_value());
    ASSERT_TRUE(result.stream.end->error.has_value());
    const auto* http = result.stream.end->error->as<ProviderError::Http>();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->status, 400);
    // The body is all ASCII, so its length as text equals the number of bytes kept.
    EXPECT_EQ(http->body.size(), AnthropicProvider::maximumErrorBodyBytes);
}

// Two kinds of time run here: the server's pauses are real, while the idle limit follows the fake
// clock, so waiting for events does not use up the limit.
TEST(AnthropicStream, theIdleLimitCountsFromTheLastReadAndEndsAStalledCall)
{
    FakeClock clock;
    SharedClockScope scope(clock);
    const QByteArray body = fixture("text.sse");
    LoopbackHTTPServer server;
    // The first text arrives with the fourth slice and more with the fifth; then silence with
    // the connection open.
    server.setReply({200, "text/event-stream", body, Framing::chunked, 150, 100, 750});
    UsageLedger ledger(std::nullopt);
    AnthropicProvider provider(AnthropicProvider::Auth::apiKey(QStringLiteral("k")), QUrl(server.url()), &ledger);
    std::unique_ptr<ModelStream> stream = provider.stream(request());
    CollectedStream out;
    QObject::connect(stream.get(), &ModelStream::arrived, [&](const ModelEvent& e) { out.events.append(e); });
    QObject::connect(stream.get(), &ModelStream::ended, [&](const StreamEnd& end) { out.end = end; });

    ASSERT_TRUE(spinUntil([&] { return !out.events.isEmpty(); }));
    const qsizetype first = out.events.size();
    clock.advance(AnthropicProvider::idleLimitMs - 1000);
    ASSERT_TRUE(spinUntil([&] { return out.events.size() > first; }));
    // The predicate never holds, so this spins the event loop for 200 ms, twice the pause between
    // slices. A piece read after the next advance would start the limit over, and the last 1000 ms
    // would not reach it.
    spinUntil([] { return false; }, 200); // whatever else comes is in
    // The two advances together make twice the limit less 2000 ms, but only the limit less 1000 ms
    // has passed since the last read. Counted from the first event, any limit of 2000 ms or more
    // would already be used up.
    clock.advance(AnthropicProvider::idleLimitMs - 1000);
    EXPECT_FALSE(out.end.has_value()); // the second read started the limit over
    // Brings the time since the last read to exactly the limit, which must be enough.
    clock.advance(1000);
    ASSERT_TRUE(spinUntil([&] { return out.end.has_value(); }));
    EXPECT_EQ(out.end->kind, StreamEnd::Kind::failed);
    EXPECT_FALSE(out.end->failure.isEmpty());
    EXPECT_EQ(ledger.records().size(), 1);
}

TEST(AnthropicStream, destroyingTheStreamCancelsTheTransfer)
{
    const CallRun result = run({200, "text/event-stream", fixture("text.sse"), Framing::chunked, 40, 20},
                           [](CollectedStream&, std::unique_ptr<ModelStream>& stream) { stream.reset(); });
    EXPECT_EQ(result.stream.events.size(), 1);
    // Destroying the stream is not an end of its own: no ended signal reaches the collector, and
    // the single event above shows that nothing more was delivered.
    EXPECT_FALSE(result.stream.end.has_value());
    EXPECT_EQ(result.usage.size(), 1); // cancelled while reading: the call still counts
}

} // namespace

} // namespace anthropic_stream_tests
