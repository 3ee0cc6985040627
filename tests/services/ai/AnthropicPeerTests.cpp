// SPDX-License-Identifier: GPL-3.0-or-later
// The official Messages API client (npm @anthropic-ai/sdk, pinned in third_party/anthropic-sdk and
// installed by scripts/setup) reads every successful recorded reply from the same loopback
// server as the provider: its final message and usage equal our closing event and usage record.
#include "services/ai/AnthropicProvider.h"
#include "services/ai/UsageLedger.h"
#include "support/BuildPaths.h"

#include "services/ai/LoopbackHTTPServer.h"
#include "services/ai/StreamCollector.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace anthropic_peer_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

const QString nodeModules = wexly::build::testData("/../third_party/anthropic-sdk/node_modules");
const QString peerScript = wexly::build::testData("/services/ai/peers/sdk_final_message.mjs");

QByteArray fixture(const char* name)
{
    QFile file(wexly::build::testData("/fixtures/agent/streams/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The peer's final message, read while this thread serves it. A missing peer is a failure.
std::optional<JSONValue> peerMessage(LoopbackHTTPServer& server)
{
    QProcess node;
    node.start(QStringLiteral("node"), {peerScript, nodeModules, server.url(QString())});
    if (!node.waitForStarted(10000)) {
        ADD_FAILURE() << "node could not be started (run scripts/setup): " << node.errorString().toStdString();
        return std::nullopt;
    }
    if (!spinUntil([&] { return node.state() == QProcess::NotRunning; }, 60000)) {
        node.kill();
        node.waitForFinished();
        ADD_FAILURE() << "the peer did not finish";
        return std::nullopt;
    }
    const QByteArray out = node.readAllStandardOutput();
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "the peer failed (run scripts/setup): " << node.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return JSONValue::parse(QByteArrayView(out));
}

TEST(AnthropicPeer, theOfficialClientReadsEverySuccessfulReplyAsWeDo)
{
    for (const char* name : {"text.sse", "tool.sse", "thinking.sse"}) {
        SCOPED_TRACE(name);
        LoopbackHTTPServer server;
        server.setReply({200, "text/event-stream", fixture(name), PreparedReply::Framing::chunked, 13});

        const std::optional<JSONValue> peer = peerMessage(server);
        ASSERT_TRUE(peer.has_value());
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].path, "/v1/messages");

        UsageLedger ledger(std::nullopt);
        AnthropicProvider provider(AnthropicProvider::Auth::apiKey(QStringLiteral("k")), QUrl(server.url()), &ledger);
        ModelRequest request;
        request.model = QStringLiteral("claude-sonnet-5");
        const CollectedStream ours = collect(provider.stream(request));
        ASSERT_NE(ours.turn(), nullptr);

        JSONArray blocks;
        for (const ContentBlock& block : ours.turn()->content)
            blocks.append(AnthropicProvider::encode(block));
        EXPECT_EQ(JSONValue(blocks), *peer->find(u"content")) << peer->encodedString().toStdString();
        EXPECT_EQ(JSONValue(ours.turn()->stopReason.value_or(QString())), *peer->find(u"stop_reason"));

        ASSERT_EQ(ledger.records().size(), 1);
        const TokenUsage& usage = ledger.records()[0].usage;
        const JSONValue* theirs = peer->find(u"usage");
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(theirs->find(u"input_tokens")->number(), double(usage.input));
        EXPECT_EQ(theirs->find(u"output_tokens")->number(), double(usage.output));
        EXPECT_EQ(theirs->find(u"cache_creation_input_tokens")->number(), double(usage.cacheWrite));
        EXPECT_EQ(theirs->find(u"cache_read_input_tokens")->number(), double(usage.cacheRead));
    }
}

} // namespace

} // namespace anthropic_peer_tests
