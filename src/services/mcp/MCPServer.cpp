// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/MCPServer.h"

#include "domain/core/Sha256.h"
#include "domain/json/JSONValue.h"
#include "domain/project/Project.h"
#include "services/mcp/HTTPRequest.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Clock.h"

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace wexly {

namespace {

// Serves JSON-RPC messages over HTTP on the loopback address and hands them to MCPService. An
// accepted socket gets a Connection with its own reader; receive() feeds the reader, which calls
// checkHead() when a header block is complete, and finished requests go on to respond(). A caller
// is known by its bearer token: a tab's, the outside one, or the server's own. m_connections
// decides which sockets are live, so code that may have dropped one looks it up again before using
// it. Sockets have no parent and must be freed by drop(), the refusal path or the destructor.
const QByteArray forbiddenOrigin = R"({"error":"browser requests are not allowed"})";
const QByteArray forbiddenHost = R"({"error":"unexpected Host header"})";
const QByteArray badToken = R"({"error":"bad token"})";
const QByteArray usePost = R"({"error":"use POST"})";
const QByteArray parseError = R"({"jsonrpc":"2.0","error":{"code":-32700,"message":"parse error"}})";

QByteArray compact(const JSONValue& value)
{
    // A value that cannot be encoded goes out as null, so the body is still JSON.
    return value.encoded(false).value_or(QByteArrayLiteral("null"));
}

std::optional<double> errorCode(const JSONValue& reply)
{
    const JSONValue* error = reply.find(u"error");
    const JSONValue* code = error ? error->find(u"code") : nullptr;
    if (!code)
        return std::nullopt;
    if (code->isNumber())
        return code->number();
    // A code sent as text counts too: " -32601 " is trimmed and read as -32601.
    if (code->isString()) {
        bool ok = false;
        const double value = code->string().trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

// Maps a JSON-RPC result to an HTTP status. No reply at all, as for a notification, gives 202. A
// reply without a readable error code leaves the optional empty, which equals none of the numbers
// below, so it ends as 200; so does an error with another code.
QByteArray statusFor(const std::optional<JSONValue>& reply)
{
    if (!reply)
        return QByteArrayLiteral("202 Accepted");
    const auto code = errorCode(*reply);
    if (code == -32601)
        return QByteArrayLiteral("404 Not Found");
    if (code == -32022 || code == -32020)
        return QByteArrayLiteral("400 Bad Request");
    return QByteArrayLiteral("200 OK");
}

} // namespace

// State of one live socket. The socket pointer does not own, while the reader and timer die with
// this entry.
struct MCPServer::Connection {
    QTcpSocket* socket = nullptr;
    std::unique_ptr<HTTPRequestReader> reader;
    std::unique_ptr<Timer> headerTimer;
    qint64 lastActivityMs = 0;
};

// Each server object makes its own m_token, so a token from an earlier run is not accepted as the
// app's.
MCPServer::MCPServer(MCPService& service, std::function<Project()> project, QObject* parent)
    : QObject(parent), m_service(service), m_project(std::move(project)), m_token(newToken())
{
}

MCPServer::~MCPServer()
{
    for (auto& [socket, connection] : m_connections) {
        // abort() can emit disconnected, whose slot calls drop() and would erase from
        // m_connections during this loop, so the slots are cut first.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_connections.clear();
}

// Four 32-bit words from the system's random source make 16 bytes, written as 32 hex digits. The
// result is plain ASCII, so it fits in a header or a shell command without escaping.
QString MCPServer::newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    return QString::fromLatin1(bytes.toHex());
}

std::optional<QString> MCPServer::url() const
{
    if (!m_port)
        return std::nullopt;
    return QStringLiteral("http://127.0.0.1:") + QString::number(*m_port) + QStringLiteral("/mcp");
}

// Takes effect on open connections as well, since the token is checked for each request; an empty
// optional shuts outside callers out.
void MCPServer::setExternalToken(const std::optional<QString>& token) { m_externalToken = token; }

// A tab keeps one token until it is revoked. Both maps must change together: m_tokenByTab hands
// the token out again, and m_tabByDigest finds the tab for a presented token by its SHA-256
// digest.
QString MCPServer::token(const QUuid& tab)
{
    const auto it = m_tokenByTab.constFind(tab);
    if (it != m_tokenByTab.cend())
        return *it;
    const QString token = newToken();
    m_tokenByTab.insert(tab, token);
    m_tabByDigest.insert(sha256(token.toLatin1()), tab);
    return token;
}

void MCPServer::revokeToken(const QUuid& tab)
{
    m_tokenByTab.remove(tab);
    // This map is keyed by digest, so the tab's entry is found by scanning the values. Requests
    // with the old token are refused from here on, even on a connection already open.
    m_tabByDigest.removeIf([&](const auto& entry) { return entry.value() == tab; });
}

bool MCPServer::start(std::optional<quint16> preferredPort)
{
    // A second start changes nothing, even with another preferred port.
    if (m_port || m_listener)
        return true;
    m_startedWithPreferred = preferredPort.has_value();
    if (preferredPort && listen(preferredPort))
        return true;
    // The preferred port may be taken by another program; the server then runs on a port chosen by
    // the system, and url() tells which.
    return listen(std::nullopt);
}

bool MCPServer::listen(std::optional<quint16> port)
{
    auto listener = std::make_unique<QTcpServer>();
    listener->setMaxPendingConnections(maximumConnections);
    // Port 0 asks the system for a free port, so the real number has to be read back with
    // serverPort() below.
    if (!listener->listen(QHostAddress::LocalHost, port.value_or(0)))
        return false;
    connect(listener.get(), &QTcpServer::newConnection, this, &MCPServer::acceptPending);
    connect(listener.get(), &QTcpServer::acceptError, this, &MCPServer::onAcceptError);
    m_port = listener->serverPort();
    m_listener = std::move(listener);
    emit urlChanged();
    return true;
}

void MCPServer::onAcceptError()
{
    if (!m_listener)
        return;
    m_listener->close();
    // This slot runs inside a signal of the listener, so the listener must not be deleted here;
    // the event loop deletes it later.
    m_listener.release()->deleteLater();
    m_port.reset();
    emit urlChanged();
    if (m_startedWithPreferred) {
        // Clearing the flag first limits the recovery to one new listener; after a second accept
        // error the server stays down until start() is called.
        m_startedWithPreferred = false;
        listen(std::nullopt);
    }
}

void MCPServer::acceptPending()
{
    // One signal can stand for several waiting connections, so the queue is emptied. m_listener is
    // tested each time because onAcceptError() can release it.
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        if (!socket)
            break;
        // A pending socket is a child of the listener and would be deleted with it; without a
        // parent it outlives a change of listener.
        socket->setParent(nullptr);
        // Replies are small and awaited: no waiting to fill a segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!isLoopback(socket->peerAddress())) {
            socket->abort();
            delete socket;
            continue;
        }
        // At the limit the connection idle for longest makes room, so a new client is served and
        // the count never passes maximumConnections.
        if (int(m_connections.size()) >= maximumConnections) {
            auto idlest = m_connections.begin();
            for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
                if (it->second->lastActivityMs < idlest->second->lastActivityMs)
                    idlest = it;
            }
            drop(idlest->first);
        }
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->reader = std::make_unique<HTTPRequestReader>(
            [this](const HTTPRequest& head) { return checkHead(head); });
        connection->lastActivityMs = Clock::shared().monotonicMs();
        QPointer<QTcpSocket> guard(socket);
        // The timer starts at once, so a client that connects and sends nothing is dropped too.
        // The QPointer keeps a late timeout from reaching a deleted socket.
        connection->headerTimer = Clock::shared().makeTimer(m_headerTimeoutMs, Clock::TimerKind::singleShot, [this, guard] {
            if (guard)
                drop(guard);
        });
        connection->headerTimer->start();
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
        // Bytes that came before readyRead was connected would cause no signal here, so they are
        // read now.
        if (socket->bytesAvailable() > 0)
            receive(socket);
    }
}

void MCPServer::drop(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // The entry leaves the map before the socket is aborted, so a nested drop() finds nothing and
    // returns. The local pointer keeps the reader and timer alive until this function ends, and
    // deleteLater() lets drop() run from the socket's own signals.
    std::unique_ptr<Connection> connection = std::move(it->second);
    m_connections.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void MCPServer::receive(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection& connection = *it->second;
    const QByteArray bytes = socket->readAll();
    connection.lastActivityMs = Clock::shared().monotonicMs();
    const QList<HTTPRequestReader::Step> steps = connection.reader->feed(bytes);
    QPointer<QTcpSocket> guard(socket);
    for (const HTTPRequestReader::Step& step : steps) {
        // Handling one request can drop the connection, for example through a write error, so the
        // socket is checked again before each step.
        if (!guard || !m_connections.count(socket))
            return;
        switch (step.kind) {
        case HTTPRequestReader::Step::Kind::request:
            respond(step.request, socket);
            break;
        case HTTPRequestReader::Step::Kind::refuse:
            // Unlike drop(), this path must deliver the reply: disconnectFromHost() lets queued
            // bytes go out first, where abort() would discard them. The entry is erased and the
            // slots are cut so that the later disconnected signal does not lead to drop(); it only
            // deletes the socket.
            socket->write(httpReplyBytes(step.reply));
            socket->flush();
            socket->disconnectFromHost();
            m_connections.erase(socket);
            socket->disconnect(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            return;
        case HTTPRequestReader::Step::Kind::close:
            drop(socket);
            return;
        }
    }
    if (!guard)
        return;
    const auto still = m_connections.find(socket);
    if (still == m_connections.end())
        return;
    // The timer limits the time for a whole header block. It is not restarted while active, so a
    // client that sends a few bytes at a time gains no extra time. While a body is arriving or the
    // connection is idle between requests, it is stopped.
    if (still->second->reader->inHeaderBlock()) {
        if (!still->second->headerTimer->isActive())
            still->second->headerTimer->start();
    } else {
        still->second->headerTimer->stop();
    }
}

// Finds out who sent a request, or returns nothing for an unknown token. The tab tokens are tried
// first, then the outside token, then the server's own; the match decides the origin that is
// logged.
std::optional<MCPServer::Caller> MCPServer::caller(const HTTPRequest& request) const
{
    const auto authorization = request.header(QStringLiteral("authorization"));
    if (!authorization || !authorization->startsWith(QLatin1String("Bearer ")))
        return std::nullopt;
    // Skips the seven characters of "Bearer ". Tokens are ASCII hex, so the UTF-8 bytes hashed
    // here equal the Latin-1 bytes hashed in token().
    const QString presented = authorization->mid(7);
    const auto tab = m_tabByDigest.constFind(sha256(presented.toUtf8()));
    if (tab != m_tabByDigest.cend())
        return Caller{*tab, MCPActivity::Origin::appTerminal};
    if (m_externalToken && sameToken(presented, *m_externalToken))
        return Caller{std::nullopt, MCPActivity::Origin::externalTerminal};
    if (sameToken(presented, m_token))
        return Caller{std::nullopt, MCPActivity::Origin::app};
    return std::nullopt;
}

// Runs twice for a request: from the reader, before the body is read, and again in respond(). The
// order sets the answer: a request with an Origin header gets 403 even when its token is good.
std::optional<HTTPReply> MCPServer::checkHead(const HTTPRequest& head) const
{
    if (head.headers.contains(QStringLiteral("origin")))
        return HTTPReply{"403 Forbidden", forbiddenOrigin};
    if (!isAllowedHost(head.header(QStringLiteral("host")), m_port))
        return HTTPReply{"403 Forbidden", forbiddenHost};
    if (!caller(head))
        return HTTPReply{"401 Unauthorized", badToken};
    return std::nullopt;
}

void MCPServer::respond(const HTTPRequest& request, QTcpSocket* socket)
{
    const auto send = [socket](const QByteArray& status, const QByteArray& body) {
        socket->write(httpReplyBytes(HTTPReply{status, body}));
    };
    // A token can be revoked between the header block and the end of the body, so the check is
    // repeated. It also guarantees that caller() below has a value to dereference.
    if (auto refusal = checkHead(request)) {
        send(refusal->status, refusal->body);
        return;
    }
    const Caller who = *caller(request);
    if (request.method != QLatin1String("POST")) {
        send("405 Method Not Allowed", usePost);
        return;
    }
    const auto body = JSONValue::parse(QByteArrayView(request.body));
    if (!body) {
        send("400 Bad Request", parseError);
        return;
    }
    // Asked for at each request, so a change of project applies to connections already open.
    const Project project = m_project ? m_project() : Project{QStringLiteral("/")};
    if (body->isArray() && body->array().size() > batchLimit) {
        send("400 Bad Request",
             compact(JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("id"), JSONValue()},
                                {QStringLiteral("error"),
                                 JSONObject{{QStringLiteral("code"), -32600},
                                            {QStringLiteral("message"),
                                             QStringLiteral("一度に送れる要求は %1 件までです").arg(batchLimit)}}}}));
        return;
    }
    if (body->isArray()) {
        JSONArray replies;
        for (const JSONValue& element : body->array()) {
            // handleRequest() has no parameter for the caller, so it is set on the service before
            // each element. A single message passes the caller to handle() as arguments instead.
            m_service.currentTerminal = who.tab;
            m_service.currentOrigin = who.origin;
            if (auto reply = m_service.handleRequest(element, project))
                replies.append(std::move(*reply));
        }
        // A batch made only of notifications has no replies, so it gets 202 with no body, not an
        // empty array.
        if (replies.isEmpty())
            send("202 Accepted", {});
        else
            send("200 OK", compact(JSONValue(replies)));
        return;
    }
    if (const auto mismatch = headerMismatch(request, *body)) {
        // The id is echoed so the client can match the error to its request; it is null when the
        // message has none.
        const JSONValue* id = body->find(u"id");
        send("400 Bad Request",
             compact(JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                {QStringLiteral("id"), id ? *id : JSONValue()},
                                {QStringLiteral("error"),
                                 JSONObject{{QStringLiteral("code"), -32020}, {QStringLiteral("message"), *mismatch}}}}));
        return;
    }
    // The reply may come after the connection has gone. The callback holds only the guarded socket
    // and not the server, so a late reply is dropped quietly.
    QPointer<QTcpSocket> guard(socket);
    m_service.handle(*body, project, who.tab, who.origin, [guard](std::optional<JSONValue> reply) {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        guard->write(httpReplyBytes(HTTPReply{statusFor(reply), reply ? compact(*reply) : QByteArray()}));
    });
}

bool MCPServer::isLoopback(const QHostAddress& address) { return !address.isNull() && address.isLoopback(); }

// Accepts only the loopback names, and a given port must be the server's own: with the server on
// 41000, "localhost:41000" and "localhost" pass and "localhost:41001" does not.
bool MCPServer::isAllowedHost(const std::optional<QString>& host, std::optional<quint16> port)
{
    if (!host || host->isEmpty())
        return false;
    QString name;
    std::optional<QString> portText;
    // In "[::1]:41000" the bracket closes at index 4, so the name is "::1" and the port text
    // "41000".
    if (host->startsWith(QLatin1Char('['))) {
        const qsizetype close = host->indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        name = host->mid(1, close - 1);
        const QString rest = host->mid(close + 1);
        if (rest.startsWith(QLatin1Char(':')))
            portText = rest.mid(1);
    } else if (host->count(QLatin1Char(':')) == 1) {
        const qsizetype colon = host->lastIndexOf(QLatin1Char(':'));
        name = host->left(colon);
        portText = host->mid(colon + 1);
    } else {
        // A bare "::1" also ends here, because its two colons cannot mark a port.
        name = *host;
    }
    std::optional<quint16> given;
    if (portText && !portText->isEmpty()) {
        bool digits = true;
        for (const QChar c : *portText)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits && portText->size() <= 5) {
            const int value = portText->toInt();
            if (value <= 65535)
                given = quint16(value);
        }
    }
    name = name.toLower();
    if (name != QLatin1String("127.0.0.1") && name != QLatin1String("localhost") && name != QLatin1String("::1"))
        return false;
    return !given || !port || *given == *port;
}

// Goes through all bytes and collects the differences instead of stopping at the first one, so the
// time taken does not tell how much of a token matched. Only a difference in length ends it early.
bool MCPServer::sameToken(QStringView a, QStringView b)
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

// Unwraps "=?base64?YWJj?=" to "abc". A value that is not wrapped, or whose content does not
// decode, comes back unchanged and is compared as it was sent.
QString MCPServer::decodeHeaderValue(const QString& value)
{
    const QLatin1String open("=?base64?");
    const QLatin1String close("?=");
    // The size test keeps the two markers from sharing a character: "=?base64?=" has 10
    // characters, starts and ends correctly, but needs at least 11.
    if (!value.startsWith(open) || !value.endsWith(close) || value.size() < open.size() + close.size())
        return value;
    const QString inner = value.mid(open.size(), value.size() - open.size() - close.size());
    const auto decoded = QByteArray::fromBase64Encoding(inner.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool latin = true;
    // toLatin1() replaces characters it cannot hold, so the original text is tested for non-ASCII
    // characters and spaces.
    for (const QChar c : inner)
        latin = latin && c.unicode() < 128 && !c.isSpace();
    if (!latin || !decoded)
        return value;
    // Stateless makes a character cut off at the end count as an error; otherwise the decoder
    // would wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(*decoded);
    if (decoder.hasError())
        return value;
    return text;
}

// Compares the headers that repeat parts of the message with the message itself and returns the
// error text for the first difference. respond() sends that text with code -32020 and status 400.
std::optional<QString> MCPServer::headerMismatch(const HTTPRequest& request, const JSONValue& body)
{
    const JSONValue* params = body.find(u"params");
    const JSONValue* meta = params ? params->find(u"_meta") : nullptr;
    const JSONValue* versionValue = meta ? meta->find(u"io.modelcontextprotocol/protocolVersion") : nullptr;
    const std::optional<QString> version =
        versionValue && versionValue->isString() ? std::optional<QString>(versionValue->string()) : std::nullopt;
    const auto headerVersion = request.header(QStringLiteral("mcp-protocol-version"));
    const auto headerMethod = request.header(QStringLiteral("mcp-method"));
    if (version) {
        if (!headerVersion)
            return QStringLiteral("Header mismatch: MCP-Protocol-Version header is missing");
        if (*headerVersion != *version) {
            return QStringLiteral("Header mismatch: MCP-Protocol-Version '") + *headerVersion +
                   QStringLiteral("' does not match body '") + *version + QStringLiteral("'");
        }
    }
    // A client that puts no version in the body and sends no Mcp-Method header is not held to
    // these headers. Either one alone turns on the checks below.
    if (!version && !headerMethod)
        return std::nullopt;
    const JSONValue* methodValue = body.find(u"method");
    const QString method = methodValue && methodValue->isString() ? methodValue->string() : QString();
    if (headerMethod && *headerMethod != method) {
        return QStringLiteral("Header mismatch: Mcp-Method '") + *headerMethod + QStringLiteral("' does not match body '") +
               method + QStringLiteral("'");
    }
    if (version && !headerMethod)
        return QStringLiteral("Header mismatch: Mcp-Method header is missing");
    // Only these three methods address something by name, so only they need Mcp-Name.
    if (method != QLatin1String("tools/call") && method != QLatin1String("resources/read") &&
        method != QLatin1String("prompts/get"))
        return std::nullopt;
    QString name;
    // params.name is preferred, and params.uri is used only when there is no name string.
    if (const JSONValue* value = params ? params->find(u"name") : nullptr; value && value->isString())
        name = value->string();
    else if (const JSONValue* uri = params ? params->find(u"uri") : nullptr; uri && uri->isString())
        name = uri->string();
    const auto headerName = request.header(QStringLiteral("mcp-name"));
    if (!headerName)
        return QStringLiteral("Header mismatch: Mcp-Name header is missing");
    // The header is decoded for the comparison, but the message quotes it as it was sent.
    if (decodeHeaderValue(*headerName) != name) {
        return QStringLiteral("Header mismatch: Mcp-Name '") + *headerName + QStringLiteral("' does not match body '") + name +
               QStringLiteral("'");
    }
    return std::nullopt;
}

} // namespace wexly
