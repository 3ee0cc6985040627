// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's local MCP server of one project window: HTTP/1.1 on the loopback interface,
// bearer tokens, and the checks each request passes before its JSON-RPC message reaches the
// service. Main thread only.

#include "domain/core/IdHash.h"
#include "services/mcp/MCPActivity.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QHostAddress;
class QTcpServer;
class QTcpSocket;

namespace wexly {

class JSONValue;
class MCPService;
struct HTTPRequest;
struct HTTPReply;
struct Project;

class MCPServer final : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumConnections = 64;
    static constexpr int headerTimeoutMs = 10000;
    // A longer batch is refused whole (-32600) before any of it runs.
    static constexpr qsizetype batchLimit = 100;

    MCPServer(MCPService& service, std::function<Project()> project, QObject* parent = nullptr);
    ~MCPServer() override;

    // Listens on the preferred port, else on any free one; false only when no listener could
    // be made at all. The port is known when this returns true.
    bool start(std::optional<quint16> preferredPort);
    std::optional<quint16> port() const { return m_port; }
    bool isRunning() const { return m_port.has_value(); }
    // "http://127.0.0.1:" + port + "/mcp" while running.
    std::optional<QString> url() const;

    MCPService& service() const { return m_service; }

    // The outside-access token; none refuses outside agents from the next request on.
    const std::optional<QString>& externalToken() const { return m_externalToken; }
    void setExternalToken(const std::optional<QString>& token);

    // The tab's own token, made on first need; the same while the tab lives.
    QString token(const QUuid& tab);
    void revokeToken(const QUuid& tab);
    // The server's own token (the application itself).
    const QString& serverToken() const { return m_token; }

    // For tests: how long a header block may take to arrive.
    void setHeaderTimeout(int ms) { m_headerTimeoutMs = ms; }
    int connectionCount() const { return int(m_connections.size()); }

    // 16 random bytes as 32 lower-case hexadecimal digits.
    static QString newToken();
    static bool isLoopback(const QHostAddress& address);
    static bool isAllowedHost(const std::optional<QString>& host, std::optional<quint16> port);
    // Compares in time that depends only on the length.
    static bool sameToken(QStringView a, QStringView b);
    static std::optional<QString> headerMismatch(const HTTPRequest& request, const JSONValue& body);
    static QString decodeHeaderValue(const QString& value);

signals:
    void urlChanged();

private:
    struct Connection;
    struct Caller {
        std::optional<QUuid> tab;
        MCPActivity::Origin origin = MCPActivity::Origin::app;
    };

    bool listen(std::optional<quint16> port);
    void acceptPending();
    void onAcceptError();
    void receive(QTcpSocket* socket);
    void drop(QTcpSocket* socket);
    std::optional<HTTPReply> checkHead(const HTTPRequest& head) const;
    std::optional<Caller> caller(const HTTPRequest& request) const;
    void respond(const HTTPRequest& request, QTcpSocket* socket);

    MCPService& m_service;
    std::function<Project()> m_project;
    std::unique_ptr<QTcpServer> m_listener;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    QString m_token;
    // Tab tokens are kept by their SHA-256 and found by the digest of the token presented.
    QHash<QByteArray, QUuid> m_tabByDigest;
    IdMap<QString> m_tokenByTab;
    std::optional<quint16> m_port;
    std::optional<QString> m_externalToken;
    bool m_startedWithPreferred = false;
    int m_headerTimeoutMs = headerTimeoutMs;
};

} // namespace wexly
