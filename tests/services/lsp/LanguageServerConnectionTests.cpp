// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/LanguageServerConnection.h"
#include "services/lsp/LanguageServerFraming.h"
#include "support/BuildPaths.h"
#include "support/EventWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

namespace LanguageServerConnectionTests {

using namespace wexly;

// Checks the length-prefixed message framing on raw bytes, then the connection built on a server
// process. The connection tests start a Node script whose mode argument selects how it behaves or
// misbehaves. A Peer object owns the connection and records its signals, while replies arrive
// through callbacks. Signals and replies come in only while the event loop runs, so the tests wait
// through waitFor and look at the recorded state afterwards.
TEST(LanguageServerFraming, ReadsBodiesInAnySlicing)
{
    // The stream covers an extra header before the length, a two-byte character, an empty body and
    // a plain one. Lengths count bytes: {"b":"é"} has 9 characters but a length of 10.
    const QByteArray stream = LanguageServerFraming::frame(R"({"a":1})") + "Content-Type: x\r\n"
        + LanguageServerFraming::frame(R"({"b":"é"})") + LanguageServerFraming::frame("") + LanguageServerFraming::frame("[]");
    // Steps of 1 and 3 cut through headers, separators and the é, while the last step delivers all
    // frames in one call. The bodies must come out the same.
    for (qsizetype step : {qsizetype(1), qsizetype(3), stream.size()}) {
        LanguageServerFraming framing;
        QList<QByteArray> bodies;
        for (qsizetype at = 0; at < stream.size(); at += step)
            bodies += framing.feed(QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at)));
        EXPECT_FALSE(framing.error());
        EXPECT_EQ(bodies, (QList<QByteArray>{R"({"a":1})", R"({"b":"é"})", "", "[]"})) << step;
        EXPECT_EQ(framing.buffered(), 0);
    }
}

TEST(LanguageServerFraming, BadHeadersEndTheStream)
{
    // Lengths must be plain decimal numbers within the limit: 268435457 is one too many, and the
    // twenty-digit value does not even fit in 64 bits. The last row never ends its header, so the
    // header size must be bounded as well.
    const QByteArray rows[] = {
        "Content-Type: x\r\n\r\n{}",
        "Content-Length: -5\r\n\r\n",
        "Content-Length: 0x10\r\n\r\n",
        "Content-Length: 12a\r\n\r\n",
        "Content-Length: \r\n\r\n",
        "Content-Length: 268435457\r\n\r\n",
        "Content-Length: 99999999999999999999\r\n\r\n",
        "no colon here\r\n\r\n",
        "X: " + QByteArray(9000, 'a'),
    };
    for (const QByteArray& row : rows) {
        LanguageServerFraming framing;
        EXPECT_TRUE(framing.feed(row).isEmpty()) << row.left(40).constData();
        EXPECT_TRUE(framing.error()) << row.left(40).constData();
        EXPECT_EQ(framing.buffered(), 0);
        // An error is final: even a well-formed frame fed afterwards yields nothing, because the
        // reader can no longer tell where a message starts.
        EXPECT_TRUE(framing.feed(LanguageServerFraming::frame("{}")).isEmpty());
    }
    // The largest allowed length is accepted; no body comes out yet because none of its bytes have
    // arrived.
    LanguageServerFraming exact;
    EXPECT_EQ(exact.feed("Content-Length: 268435456\r\n\r\n").size(), 0);
    EXPECT_FALSE(exact.error());
}

QString peerScript() { return wexly::build::testData("/fixtures/lsp/hostile-peer.js"); }

// Runs the event loop until `done` holds or the time passes, asleep between events.
template <class Done>
bool waitFor(Done done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first wait, so an already true one returns at once. A
    // condition that never holds turns the call into a fixed delay, which some tests use to give
    // unwanted events time to arrive.
    while (!done() && timer.elapsed() < ms)
        wexly::test::awaitEvents(20);
    // Tested once more, so a condition met during the last wait still counts as success.
    return done();
}

// One running server process together with what its connection has reported so far. The signal
// handlers capture this, so an object must stay where it was built.
struct Peer {
    explicit Peer(const char* mode)
    {
        // The handlers are connected before start, so that nothing the process reports early is
        // lost.
        QObject::connect(&connection, &LanguageServerConnection::streamError, [this](const QString& m) { errors << m; });
        QObject::connect(&connection, &LanguageServerConnection::finished, [this] { ended = true; });
        QObject::connect(&connection, &LanguageServerConnection::notificationReceived,
                         [this](const QString&, const JSONValue&) { ++notifications; });
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        EXPECT_FALSE(node.isEmpty()) << "node is missing (run scripts/setup)";
        // The process gets PATH and no other variable, which keeps the tests independent of the
        // user's environment.
        QMap<QString, QString> environment{{QStringLiteral("PATH"), qEnvironmentVariable("PATH")}};
        startFailure = connection.start({node, {peerScript(), QString::fromUtf8(mode)}, environment, QDir::tempPath()});
        EXPECT_FALSE(startFailure) << startFailure.value_or(QString()).toStdString();
    }
    // Sends the first request and runs the event loop until its answer comes. The result is empty
    // on timeout, whereas a server that ends gives a reply with a failure, so callers must check
    // both levels.
    std::optional<RPCReply> initialize()
    {
        std::optional<RPCReply> reply;
        connection.request(QStringLiteral("initialize"), JSONObject{{"capabilities", JSONObject{}}},
                           [&reply](const RPCReply& r) { reply = r; });
        waitFor([&] { return reply.has_value(); });
        return reply;
    }
    LanguageServerConnection connection{QStringLiteral("peer")};
    std::optional<QString> startFailure;
    QStringList errors;
    bool ended = false;
    int notifications = 0;
};

TEST(LanguageServerConnection, BrokenFramesFromThePeerStopItWithAStreamError)
{
    for (const char* mode : {"long-header", "no-length", "negative-length", "hex-length", "huge-length", "not-json",
                             "stdout-noise"}) {
        Peer peer(mode);
        std::optional<RPCReply> reply;
        peer.connection.request(QStringLiteral("initialize"), JSONObject{}, [&reply](const RPCReply& r) { reply = r; });
        // Waits for both the end signal and the reply, so the test does not depend on which comes
        // first.
        EXPECT_TRUE(waitFor([&] { return peer.ended && reply; })) << mode;
        // One broken frame gives exactly one error report, and the open request is still answered,
        // with a failure text, so no caller is left hanging.
        EXPECT_EQ(peer.errors.size(), 1) << mode;
        ASSERT_TRUE(reply) << mode;
        EXPECT_EQ(reply->failure, QStringLiteral("サーバが終了しました")) << mode;
        EXPECT_EQ(peer.connection.pendingRequests(), 0);
    }
}

TEST(LanguageServerConnection, StrayIdsEarlyRepliesAndSecondAnswersAreDropped)
{
    for (const char* mode : {"wrong-ids", "early-reply"}) {
        Peer peer(mode);
        int calls = 0;
        std::optional<RPCReply> reply;
        peer.connection.request(QStringLiteral("initialize"), JSONObject{}, [&](const RPCReply& r) {
            ++calls;
            reply = r;
        });
        ASSERT_TRUE(waitFor([&] { return reply.has_value(); })) << mode;
        // Let a second answer arrive, if one comes.
        waitFor([] { return false; }, 300);
        EXPECT_EQ(calls, 1) << mode;
        // A reply with an unexpected id is well framed, so it must not count as a stream error or
        // end the connection.
        EXPECT_TRUE(peer.errors.isEmpty()) << mode;
        EXPECT_FALSE(peer.ended) << mode;
    }
}

TEST(LanguageServerConnection, ACrashMidRequestEndsTheRequest)
{
    Peer peer("crash-mid-request");
    const std::optional<RPCReply> reply = peer.initialize();
    ASSERT_TRUE(reply);
    // The crash reaches the caller as a failed reply, not as a timeout.
    EXPECT_EQ(reply->failure, QStringLiteral("サーバが終了しました"));
    EXPECT_TRUE(waitFor([&] { return peer.ended; }));
}

TEST(LanguageServerConnection, FloodsAndChattyErrorOutputNeverBlock)
{
    Peer flood("flood");
    ASSERT_TRUE(flood.initialize());
    flood.connection.notify(QStringLiteral("initialized"), JSONObject{});
    // The exact count shows that no notification was dropped; the limit is raised to 30 seconds
    // for the volume.
    EXPECT_TRUE(waitFor([&] { return flood.notifications == 20000; }, 30000)) << flood.notifications;

    Peer chatty("chatty-stderr");
    const std::optional<RPCReply> reply = chatty.initialize();
    ASSERT_TRUE(reply && reply->result);
    // Only the end of the error output is kept, so its size stops at the limit however much the
    // server writes.
    EXPECT_EQ(chatty.connection.standardErrorTail().size(), LanguageServerConnection::stderrTailLimit);
}

TEST(LanguageServerConnection, AFiftyMegabyteAnswerArrivesWhole)
{
    Peer peer("big-completion");
    ASSERT_TRUE(peer.initialize());
    std::optional<RPCReply> reply;
    peer.connection.request(QStringLiteral("textDocument/hover"), JSONObject{}, [&reply](const RPCReply& r) { reply = r; });
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }, 60000));
    ASSERT_TRUE(reply->result);
    // Counting the items shows that the large body was put together completely before it was
    // parsed.
    EXPECT_EQ(reply->result->find(u"items")->array().size(), 400000);
    EXPECT_TRUE(peer.errors.isEmpty());
}

TEST(LanguageServerConnection, CancelForgetsTheRequestAndTellsThePeer)
{
    Peer peer("polite");
    ASSERT_TRUE(peer.initialize());
    bool called = false;
    const qint64 id = peer.connection.request(QStringLiteral("textDocument/hover"), JSONObject{},
                                              [&called](const RPCReply&) { called = true; });
    peer.connection.cancel(id);
    waitFor([] { return false; }, 300);
    // After a cancel the callback must stay silent, even if the server's answer was already on its
    // way.
    EXPECT_FALSE(called);
    EXPECT_EQ(peer.connection.pendingRequests(), 0);

    peer.connection.shutdown();
    EXPECT_TRUE(waitFor([&] { return peer.ended; }, 5000));
}

TEST(LanguageServerConnection, AServerClosingItsOutputOnShutdownIsKilledInTime)
{
    Peer peer("shutdown-closes");
    ASSERT_TRUE(peer.initialize());
    peer.connection.shutdown();
    // The connection must report its end within 5 seconds, whatever the server does after the
    // shutdown request.
    EXPECT_TRUE(waitFor([&] { return peer.ended; }, 5000));
}

} // namespace LanguageServerConnectionTests
