// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONValue.h"
#include "domain/project/Project.h"
#include "services/mcp/HTTPRequest.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/FakeClock.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mcp_server_tests {

using namespace wexly;

namespace {

// These tests drive a real server over loopback TCP and compare the exact HTTP status and body it
// sends back, then call its static check functions directly. A test builds raw bytes with
// request(), and Client writes them, runs the event loop and cuts complete replies out of its
// receive buffer. Client and server share one event loop, so a test has to pump events whenever it
// waits for the other side. Fixture supplies a started server whose service has no board open and
// an empty board list. Most tests therefore look at transport, tokens, limits and JSON-RPC errors
// rather than at board contents.
struct Reply {
    QByteArray status;
    QByteArray body;
};

// A raw HTTP client over a real loopback socket, pumping the server's events while it waits.
struct Client {
    QTcpSocket socket;
    // Received bytes that take() has not consumed yet. They stay here between calls, so a partial
    // reply is completed by a later pump and an extra reply is not lost.
    QByteArray pending;
    bool closed = false;

    explicit Client(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // The lambda captures this, so a Client must stay at one address for its whole life.
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        // The constructor returns even when five seconds pass without a connection. In that case
        // the failure shows up in the test's own check on replies or on closed.
        pump([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Runs events in short slices until done() holds or the deadline passes. It does not report
    // which of the two happened, so callers check their condition again afterwards. done() is
    // tested first, so a condition that already holds costs no waiting.
    template <typename Done>
    void pump(Done done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            wexly::test::awaitEvents(10);
            // Reading after each slice lets the next done() see the new bytes, since send() parses
            // them inside that very callback.
            pending += socket.readAll();
        }
        // Collects bytes still buffered in the socket when the loop ends, for example data that
        // arrived together with the disconnect.
        pending += socket.readAll();
    }
    // Cuts one whole reply from the front of pending. An incomplete head or body gives nullopt and
    // leaves the buffer as it was, so the call can be repeated once more bytes have come.
    std::optional<Reply> take()
    {
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        const QByteArray head = pending.left(end);
        const qsizetype at = head.indexOf("Content-Length: ");
        // "Content-Length: " is 16 characters long, hence the offset. When the field is the last
        // one in head, the search for the line end gives -1, the count turns negative and mid()
        // takes the rest.
        const qsizetype length = head.mid(at + 16, head.indexOf("\r\n", at) - at - 16).toLongLong();
        // The 4 is the blank line "\r\n\r\n". With the head ending at 40 and a length of 5, the
        // reply is complete at 49 bytes.
        if (pending.size() < end + 4 + length)
            return std::nullopt;
        // "HTTP/1.1 " takes 9 characters, so the status keeps the code and its reason, as in "200
        // OK".
        Reply reply{head.mid(9, head.indexOf("\r\n") - 9), pending.mid(end + 4, length)};
        // Removes exactly one reply, so that a pipelined one behind it starts at offset 0 for the
        // next call.
        pending.remove(0, end + 4 + length);
        return reply;
    }
    // Writes the bytes and gathers replies until count of them have come, the connection closes or
    // the pump times out. The list can be shorter or longer than count, so tests assert its size
    // before indexing.
    QList<Reply> send(const QByteArray& bytes, int count = 1)
    {
        socket.write(bytes);
        QList<Reply> replies;
        pump([&] {
            while (auto reply = take())
                replies.append(*reply);
            // Stopping on closed spares a refused connection the full five seconds.
            return int(replies.size()) >= count || closed;
        });
        // pump() reads once more after its last done(), so a reply may have become complete only
        // now.
        while (auto reply = take())
            replies.append(*reply);
        return replies;
    }
    // Waits for the server to end the connection.
    bool endsWithoutReply()
    {
        pump([&] { return closed; });
        // Replies already taken by send() are gone from pending. After an answered refusal this
        // therefore means that nothing further was sent before the close.
        return closed && pending.isEmpty();
    }
};

// Builds one complete request. Each field in extra must bring its own "\r\n", because the
// Content-Length line follows it directly.
QByteArray request(const QByteArray& token, const QByteArray& body, const QByteArray& extra = {},
                   const QByteArray& method = "POST", const QByteArray& host = "127.0.0.1")
{
    QByteArray out = method + " /mcp HTTP/1.1\r\nHost: " + host + "\r\n";
    // The test is for null, not empty: passing {} leaves the Authorization field out altogether,
    // which is how the cases without a token are made.
    if (!token.isNull())
        out += "Authorization: Bearer " + token + "\r\n";
    // size() counts bytes, as Content-Length requires, so a body with multi-byte UTF-8 text is
    // framed correctly.
    return out + extra + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

struct Fixture {
    // The stub hooks give no board, a policy of never, an empty board list and a failed attempt to
    // open a board. That is why list_boards answers "ボードがありません" in the table below.
    MCPService service{[] { return nullptr; }, [] { return PermissionPolicy::never(); },
                       [] { return QList<MCPService::BoardEntry>{}; }, [](const QUuid&) { return false; }};
    // The server is built on the service, so it is declared after it and is destroyed first.
    MCPServer server{service, [] { return Project{QStringLiteral("/tmp/p")}; }};
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    Fixture() { EXPECT_TRUE(server.start(std::nullopt)); }
    QByteArray token() const { return server.serverToken().toLatin1(); }
};

// Bodies are compared byte for byte, including key order. The table also fixes the order of the
// checks: a GET without a token gets 401 rather than 405, so the token is looked at before the
// method.
TEST(MCPServer, answersEachCheckWithItsStatus)
{
    Fixture f;
    const QByteArray t = f.token();
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const QByteArray host = "127.0.0.1:" + QByteArray::number(*f.server.port());
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray status;
        QByteArray body;
    };
    // Unparsable bodies get 400 and unknown methods 404, while a failing tool is still 200 with
    // isError true. A batch answers only entries that have an id, so a ping plus a notification
    // gives an array of one, and an empty batch gives 202 with no body.
    const QList<Case> cases{
        {"origin", request(t, ping, "Origin: null\r\n"), "403 Forbidden", R"({"error":"browser requests are not allowed"})"},
        {"foreign host", request(t, ping, {}, "POST", "evil.example"), "403 Forbidden", R"({"error":"unexpected Host header"})"},
        {"other port", request(t, ping, {}, "POST", "localhost:1"), "403 Forbidden", R"({"error":"unexpected Host header"})"},
        {"no token", request({}, ping), "401 Unauthorized", R"({"error":"bad token"})"},
        {"wrong token", request("0123456789abcdef0123456789abcdef", ping), "401 Unauthorized", R"({"error":"bad token"})"},
        {"lower-case scheme", "POST / HTTP/1.1\r\nHost: localhost\r\nAuthorization: bearer " + t + "\r\n\r\n",
         "401 Unauthorized", R"({"error":"bad token"})"},
        {"GET without token", request({}, {}, {}, "GET"), "401 Unauthorized", R"({"error":"bad token"})"},
        {"GET", request(t, {}, {}, "GET", host), "405 Method Not Allowed", R"({"error":"use POST"})"},
        {"not JSON", request(t, "{"), "400 Bad Request", R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})"},
        {"not UTF-8", request(t, "\"\xff\""), "400 Bad Request",
         R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})"},
        {"too deep", request(t, QByteArray(5000, '[') + QByteArray(5000, ']')), "400 Bad Request",
         R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})"},
        {"ping", request(t, ping, {}, "POST", "[::1]:" + QByteArray::number(*f.server.port())), "200 OK",
         R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {"notification", request(t, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), "202 Accepted", ""},
        {"unknown notification", request(t, R"({"jsonrpc":"2.0","method":"notifications/whatever"})"), "202 Accepted", ""},
        {"unknown method", request(t, R"({"jsonrpc":"2.0","id":"a","method":"nope"})"), "404 Not Found",
         R"({"error":{"code":-32601,"message":"知らない手続きです: nope"},"id":"a","jsonrpc":"2.0"})"},
        {"no method", request(t, R"({"jsonrpc":"2.0"})"), "404 Not Found",
         R"({"error":{"code":-32601,"message":"知らない手続きです: "},"id":null,"jsonrpc":"2.0"})"},
        {"failing tool", request(t, R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"x"}})"), "200 OK",
         R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"この MCP サーバーにそのツールはありません: x","type":"text"}],"isError":true}})"},
        {"empty batch", request(t, "[]"), "202 Accepted", ""},
        {"batch", request(t, R"([{"jsonrpc":"2.0","id":3,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/cancelled"}])"),
         "200 OK", R"([{"id":3,"jsonrpc":"2.0","result":{}}])"},
        {"method header without name header",
         request(t, R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"list_boards"}})", "Mcp-Method: tools/call\r\n"),
         "400 Bad Request",
         R"({"error":{"code":-32020,"message":"Header mismatch: Mcp-Name header is missing"},"id":4,"jsonrpc":"2.0"})"},
        {"base64 name header",
         request(t, R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"list_boards"}})",
                 "Mcp-Method: tools/call\r\nMcp-Name: =?base64?bGlzdF9ib2FyZHM=?=\r\n"),
         "200 OK", R"({"id":5,"jsonrpc":"2.0","result":{"content":[{"text":"ボードがありません","type":"text"}],"isError":false}})"},
    };
    for (const Case& c : cases) {
        // Each case gets its own connection, so a refusal that closes the socket cannot affect the
        // next case.
        Client client(*f.server.port());
        const auto replies = client.send(c.bytes);
        ASSERT_EQ(replies.size(), 1) << c.name;
        EXPECT_EQ(replies[0].status, c.status) << c.name;
        EXPECT_EQ(replies[0].body, c.body) << c.name;
    }
}

// A flood of clients, long names, huge batches and doubled Host fields: each is bounded or
// refused with its JSON-RPC error, and what the server keeps stays small.
TEST(MCPServer, clientsNamesBatchesAndHostsAreBounded)
{
    Fixture f;
    const QByteArray t = f.token();
    const auto initialize = [&](const QString& name) {
        const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":")" +
                                name.toUtf8() + R"("}}})";
        Client client(*f.server.port());
        const auto replies = client.send(request(t, body));
        // An empty Reply stands for no answer, so the status check in the test fails instead of an
        // index running out of range.
        return replies.isEmpty() ? Reply{} : replies[0];
    };
    for (int i = 0; i < 100; ++i) {
        // Each name is padded on the left to exactly the limit. This makes 100 distinct names and
        // also shows that the limit itself is still allowed.
        const Reply reply = initialize(QString::number(i).rightJustified(MCPService::clientNameLimit, u'n'));
        ASSERT_EQ(reply.status, "200 OK") << i;
        // JSON-RPC errors can arrive with status 200, so the status alone does not prove that the
        // name was accepted.
        ASSERT_FALSE(reply.body.contains("\"error\"")) << i;
    }
    // The activity log and the service's list of known clients have separate caps, and 100 names
    // reach both.
    EXPECT_EQ(f.service.activity().clients().size(), MCPActivity::maximumClients);
    ASSERT_EQ(f.service.knownClients().size(), MCPService::clientLimit);
    // New names go to the end of the list, so the last one sent must have survived the trimming.
    EXPECT_EQ(f.service.knownClients().last(), QString::number(99).rightJustified(MCPService::clientNameLimit, u'n'));
    EXPECT_TRUE(f.service.activity().clients().contains(
        QStringLiteral("app/") + QString::number(99).rightJustified(MCPService::clientNameLimit, u'n')));

    // One character over the limit is refused with -32602, still under status 200, and the name
    // must not be remembered either.
    const Reply tooLong = initialize(QString(MCPService::clientNameLimit + 1, u'x'));
    EXPECT_EQ(tooLong.status, "200 OK");
    EXPECT_EQ(tooLong.body, QByteArray(R"({"error":{"code":-32602,"message":"clientInfo の name が長すぎます（256 文字まで）"},"id":1,"jsonrpc":"2.0"})"));
    EXPECT_FALSE(f.service.knownClients().contains(QString(MCPService::clientNameLimit + 1, u'x')));

    // Makes an array of pings with ids counting from 0; batch(2) sends ids 0 and 1. Every entry
    // has an id, so a full batch must give as many results as it has requests.
    const auto batch = [&](qsizetype count) {
        QByteArray body = "[";
        for (qsizetype i = 0; i < count; ++i)
            body += (i ? "," : "") + QByteArray(R"({"jsonrpc":"2.0","id":)") + QByteArray::number(i) + R"(,"method":"ping"})";
        Client client(*f.server.port());
        const auto replies = client.send(request(t, body + "]"));
        return replies.isEmpty() ? Reply{} : replies[0];
    };
    const Reply full = batch(MCPServer::batchLimit);
    EXPECT_EQ(full.status, "200 OK");
    EXPECT_EQ(JSONValue::parse(QByteArrayView(full.body))->array().size(), MCPServer::batchLimit);
    // One entry too many refuses the whole batch. The error has a null id because it belongs to no
    // single request.
    const Reply over = batch(MCPServer::batchLimit + 1);
    EXPECT_EQ(over.status, "400 Bad Request");
    EXPECT_EQ(over.body, QByteArray(R"({"error":{"code":-32600,"message":"一度に送れる要求は 100 件までです"},"id":null,"jsonrpc":"2.0"})"));

    Client twice(*f.server.port());
    // request() already writes a valid Host, so this adds a second one. The token is right and the
    // first Host is acceptable, yet the answer is 400 and the connection ends.
    const auto hosts = twice.send(request(t, R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "Host: evil.example\r\n"));
    ASSERT_EQ(hosts.size(), 1);
    EXPECT_EQ(hosts[0].status, "400 Bad Request");
    EXPECT_TRUE(twice.endsWithoutReply());
}

TEST(MCPServer, anUnsupportedVersionInMetaIs400)
{
    Fixture f;
    Client client(*f.server.port());
    // Header and body name the same version and the method header matches, so no mismatch is
    // reported first and the unsupported version itself is what gets refused.
    const auto replies = client.send(request(
        f.token(), R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"1999-01-01"}}})",
        "MCP-Protocol-Version: 1999-01-01\r\nMcp-Method: ping\r\n"));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].status, "400 Bad Request");
    EXPECT_TRUE(replies[0].body.contains("-32022"));
}

TEST(MCPServer, aRefusedHeadIsAnsweredAndTheConnectionCloses)
{
    Fixture f;
    Client client(*f.server.port());
    // The head announces 1000 body bytes that are not sent, so the answer has to come from the
    // head alone. The connection then closes, since on an open one those bytes could be taken for
    // the next request.
    const auto replies = client.send("POST / HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 1000\r\n\r\n");
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].status, "403 Forbidden");
    EXPECT_TRUE(client.endsWithoutReply());
}

TEST(MCPServer, pipelinedRequestsAreAllAnsweredInOrderOnOneConnection)
{
    Fixture f;
    Client client(*f.server.port());
    QByteArray bytes;
    for (int i = 0; i < 5; ++i)
        bytes += request(f.token(), R"({"jsonrpc":"2.0","method":"ping","id":)" + QByteArray::number(i) + "}");
    // The five requests go out in a single write, and the count of 5 keeps send() waiting for all
    // the replies.
    const auto replies = client.send(bytes, 5);
    ASSERT_EQ(replies.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(replies[i].body.startsWith("{\"id\":" + QByteArray::number(i) + ",")) << i;
    // Answered requests leave the connection open for further use.
    EXPECT_FALSE(client.closed);
}

TEST(MCPServer, oversizedOrBrokenFramingClosesWithoutReply)
{
    Fixture f;
    // The three inputs are a length of 8 × 1024 × 1024 + 1, a negative length, and a 70000-byte
    // header field without an end. None carries a token, yet no 401 comes back: broken framing
    // ends the connection before any such reply.
    for (const QByteArray& bytes : {QByteArray("POST / HTTP/1.1\r\nContent-Length: 8388609\r\n\r\n"),
                                    QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"),
                                    QByteArray("POST / HTTP/1.1\r\nX: ") + QByteArray(70000, 'x')}) {
        Client client(*f.server.port());
        client.socket.write(bytes);
        EXPECT_TRUE(client.endsWithoutReply());
    }
}

TEST(MCPServer, tokensOfTabsAndOutsideAgentsComeAndGo)
{
    Fixture f;
    const QUuid tab = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const QString tabToken = f.server.token(tab);
    // Asking again for the same tab gives the same token, so a terminal can keep using the one it
    // was given.
    EXPECT_EQ(f.server.token(tab), tabToken);
    const QString otherToken = f.server.token(other);
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    // Opens a new connection for each call, so the token is judged against the server's current
    // state.
    const auto status = [&](const QString& token) {
        Client client(*f.server.port());
        const auto replies = client.send(request(token.toLatin1(), ping));
        return replies.isEmpty() ? QByteArray() : replies[0].status;
    };
    EXPECT_EQ(status(tabToken), "200 OK");
    // Revoking one tab's token must leave the other tab's token valid.
    f.server.revokeToken(tab);
    EXPECT_EQ(status(tabToken), "401 Unauthorized");
    EXPECT_EQ(status(otherToken), "200 OK");

    // newToken() only makes a value. The server refuses it until setExternalToken() registers it,
    // and passing nullopt withdraws it again.
    const QString outside = MCPServer::newToken();
    EXPECT_EQ(status(outside), "401 Unauthorized");
    f.server.setExternalToken(outside);
    EXPECT_EQ(status(outside), "200 OK");
    f.server.setExternalToken(std::nullopt);
    EXPECT_EQ(status(outside), "401 Unauthorized");
}

TEST(MCPServer, theTokenDecidesTheOriginAndTheTab)
{
    Fixture f;
    std::optional<QUuid> seenTab;
    f.service.onClientConnected = [&](const QString&, const std::optional<QUuid>& tab) { seenTab = tab; };
    const QUuid tab = QUuid::createUuid();
    const QString outside = MCPServer::newToken();
    f.server.setExternalToken(outside);
    const QByteArray init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code"}}})";
    // One client name arrives through three kinds of token. The tab's token goes first, so the
    // later rounds also prove that the callback reports no tab instead of leaving the earlier one
    // in seenTab.
    for (const auto& [token, origin] : {std::pair{f.server.token(tab), MCPActivity::Origin::appTerminal},
                                        std::pair{outside, MCPActivity::Origin::externalTerminal},
                                        std::pair{f.server.serverToken(), MCPActivity::Origin::app}}) {
        Client client(*f.server.port());
        ASSERT_EQ(client.send(request(token.toLatin1(), init)).size(), 1);
        // currentOrigin keeps its value after the request has been answered, which is why it can
        // be read here.
        EXPECT_EQ(f.service.currentOrigin, origin);
        EXPECT_EQ(seenTab, origin == MCPActivity::Origin::appTerminal ? std::optional<QUuid>(tab) : std::nullopt);
    }
    // The log tells clients apart by origin as well as by name, so one name counts three times.
    EXPECT_EQ(f.service.activity().clients().size(), 3);
}

TEST(MCPServer, aBusyPreferredPortMovesToAFreeOne)
{
    QTcpServer squatter;
    // Port 0 lets the system choose a free port. The squatter holds it until the test ends, so the
    // server cannot have its preferred port.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    // Empty hooks are enough here because the test sends no request.
    MCPService service{{}, {}, {}, {}};
    MCPServer server(service, {});
    EXPECT_TRUE(server.start(squatter.serverPort()));
    ASSERT_TRUE(server.port());
    EXPECT_NE(*server.port(), squatter.serverPort());
    EXPECT_EQ(server.url(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(*server.port()));
    // A second start changes nothing.
    const auto port = server.port();
    EXPECT_TRUE(server.start(std::nullopt));
    EXPECT_EQ(server.port(), port);
}

TEST(MCPServer, idleAndExcessConnectionsAreClosed)
{
    FakeClock clock;
    // The fake clock is in place before the fixture starts its server and is removed after the
    // server has gone, so the timeouts below follow clock.advance().
    SharedClockScope scope(clock);
    Fixture f;
    // A header block that never completes is closed after the limit.
    Client slow(*f.server.port());
    slow.socket.write("POST / HTTP/1.1\r\nHost: localhost\r\n");
    // Waits until the server has counted the connection. Advancing the clock earlier could use up
    // time before the server had begun to measure it.
    slow.pump([&] { return f.server.connectionCount() == 1; });
    clock.advance(MCPServer::headerTimeoutMs - 1);
    // The condition is never true, so this gives the server 50 ms of real time in which it must
    // not close the connection. The next advance lands exactly on the limit.
    slow.pump([] { return false; }, 50);
    EXPECT_FALSE(slow.closed);
    clock.advance(1);
    EXPECT_TRUE(slow.endsWithoutReply());

    // Past 64 connections the longest idle one gives way.
    std::vector<std::unique_ptr<Client>> clients;
    // With 64 allowed this opens 65 clients, and the expected count stops growing at the maximum.
    for (int i = 0; i < MCPServer::maximumConnections + 1; ++i) {
        // A step of 1 ms gives each connection its own age, which makes the first client clearly
        // the longest idle.
        clock.advance(1);
        // Held by pointer because Client's signal handler captures this, and a growing vector
        // would otherwise have to move its elements.
        clients.push_back(std::make_unique<Client>(*f.server.port()));
        clients.back()->pump([&] { return f.server.connectionCount() == std::min(i + 1, MCPServer::maximumConnections); });
    }
    EXPECT_TRUE(clients.front()->endsWithoutReply());
    EXPECT_EQ(f.server.connectionCount(), MCPServer::maximumConnections);
    // The newcomer is served normally: room was made by closing the oldest connection, not by
    // refusing the newest.
    const auto replies = clients.back()->send(request(f.token(), R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].status, "200 OK");
}

TEST(MCPServerChecks, hostHeaders)
{
    const std::optional<quint16> port = 41000;
    struct Case {
        std::optional<QString> host;
        std::optional<quint16> port;
        bool allowed;
    };
    // Loopback names pass in any letter case, with the server's port or with none. A different
    // valid port such as 41001 is refused, but text that is no 16-bit port ("x", 99999) does not
    // cause a refusal. When the server's port is not known, localhost:1 passes too. A missing or
    // empty host and an unclosed bracket are refused.
    const QList<Case> cases{
        {"localhost:41000", port, true}, {"LOCALHOST:41000", port, true}, {"127.0.0.1:41000", port, true},
        {"[::1]:41000", port, true},     {"localhost", port, true},       {"127.0.0.1", port, true},
        {"[::1]", port, true},           {"::1", port, true},             {"localhost:41001", port, false},
        {"evil.example", port, false},   {"10.0.0.1:41000", port, false}, {std::nullopt, port, false},
        {"", port, false},               {"[::1", port, false},           {"localhost:99999", port, true},
        {"localhost:x", port, true},     {"localhost:1", std::nullopt, true}, {"[::2]:41000", port, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCPServer::isAllowedHost(c.host, c.port), c.allowed) << c.host.value_or("(none)").toStdString();
}

TEST(MCPServerChecks, tokensAndHeaderValues)
{
    const QString token = MCPServer::newToken();
    EXPECT_EQ(token.size(), 32);
    for (const QChar c : token)
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    EXPECT_NE(MCPServer::newToken(), token);
    EXPECT_TRUE(MCPServer::sameToken(token, QString(token)));
    EXPECT_FALSE(MCPServer::sameToken(token, token.left(31)));
    // The token holds just hexadecimal digits, so replacing its last character with '!' always
    // gives a different value of equal length.
    EXPECT_FALSE(MCPServer::sameToken(token, token.left(31) + u'!'));

    EXPECT_EQ(MCPServer::decodeHeaderValue(QStringLiteral("=?base64?5pel5pys?=")), QStringLiteral("日本"));
    // A value that cannot be decoded comes back as it was. In the last one the markers overlap:
    // the prefix "=?base64?" has 9 characters and the suffix "?=" has 2, but the whole string has
    // only 10.
    for (const QString& unchanged : {QStringLiteral("plain"), QStringLiteral("=?base64?!!?="), QStringLiteral("=?base64?5pel 5pys?="),
                                     QStringLiteral("=?base64?/w==?="), QStringLiteral("=?base64?=")})
        EXPECT_EQ(MCPServer::decodeHeaderValue(unchanged), unchanged) << unchanged.toStdString();

    EXPECT_TRUE(MCPServer::isLoopback(QHostAddress(QStringLiteral("127.0.0.2"))));
    EXPECT_TRUE(MCPServer::isLoopback(QHostAddress(QStringLiteral("::1"))));
    EXPECT_FALSE(MCPServer::isLoopback(QHostAddress(QStringLiteral("192.0.2.1"))));
}

TEST(MCPServerChecks, headerMismatches)
{
    // The body must be valid JSON, since the parse result is dereferenced unchecked. Header names
    // are given in lower case, the form in which the check looks them up.
    const auto mismatch = [](const char* body, QHash<QString, QString> headers) {
        HTTPRequest request;
        request.headers = std::move(headers);
        return MCPServer::headerMismatch(request, *JSONValue::parse(QByteArrayView(body)));
    };
    // Naming a protocol version in _meta makes the headers compulsory. The checks run in the order
    // version, method, name, so each case below adds the header that the previous one lacked.
    const char* stateless =
        R"({"method":"tools/call","params":{"name":"read_board","_meta":{"io.modelcontextprotocol/protocolVersion":"2025-11-25"}}})";
    EXPECT_EQ(mismatch(stateless, {}), QStringLiteral("Header mismatch: MCP-Protocol-Version header is missing"));
    EXPECT_EQ(mismatch(stateless, {{"mcp-protocol-version", "2025-06-18"}}),
              QStringLiteral("Header mismatch: MCP-Protocol-Version '2025-06-18' does not match body '2025-11-25'"));
    EXPECT_EQ(mismatch(stateless, {{"mcp-protocol-version", "2025-11-25"}}),
              QStringLiteral("Header mismatch: Mcp-Method header is missing"));
    EXPECT_EQ(mismatch(stateless, {{"mcp-protocol-version", "2025-11-25"}, {"mcp-method", "ping"}}),
              QStringLiteral("Header mismatch: Mcp-Method 'ping' does not match body 'tools/call'"));
    EXPECT_EQ(mismatch(stateless, {{"mcp-protocol-version", "2025-11-25"}, {"mcp-method", "tools/call"}, {"mcp-name", "x"}}),
              QStringLiteral("Header mismatch: Mcp-Name 'x' does not match body 'read_board'"));
    EXPECT_EQ(mismatch(stateless, {{"mcp-protocol-version", "2025-11-25"}, {"mcp-method", "tools/call"}, {"mcp-name", "read_board"}}),
              std::nullopt);
    // Without a version in _meta and without the headers there is nothing to compare, so older
    // clients pass.
    EXPECT_EQ(mismatch(R"({"method":"tools/call","params":{"name":"a"}})", {}), std::nullopt);
    // For resources/read the Mcp-Name header is compared with params.uri instead of params.name.
    EXPECT_EQ(mismatch(R"({"method":"resources/read","params":{"uri":"wexly://selection"}})",
                       {{"mcp-method", "resources/read"}, {"mcp-name", "wexly://selection"}}),
              std::nullopt);
    // ping has no name in its params, so the method header is enough.
    EXPECT_EQ(mismatch(R"({"method":"ping"})", {{"mcp-method", "ping"}}), std::nullopt);
}

} // namespace
} // namespace mcp_server_tests
