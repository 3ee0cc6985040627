// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An HTTP/1.1 server on 127.0.0.1 inside the test process, standing in for the model service:
// it records each request (line, headers, body) and answers with a prepared reply, framed by
// length, chunked or delimited by the close, in slices with pauses between them.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>

namespace wexly::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct PreparedReply {
    enum class Framing { length, chunked, close };
    int status = 200;
    QByteArray contentType = "text/event-stream";
    QByteArray body;
    Framing framing = Framing::length;
    int sliceBytes = 0; // 0: all at once
    int pauseMs = 0;    // between slices
    // Bytes after which the server goes silent, keeping the connection open; -1 for never.
    qsizetype stallAfter = -1;
    // The connection is reset where the body ends: a chunked body gets no closing chunk.
    bool reset = false;
};

class LoopbackHTTPServer {
public:
    LoopbackHTTPServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString url(const QString& path = QStringLiteral("/v1/messages")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    void setReply(PreparedReply reply) { m_reply = std::move(reply); }
    // One reply per request in order; the single reply answers any beyond them.
    void setReplies(QList<PreparedReply> replies) { m_replies = std::move(replies); }
    const QList<RecordedRequest>& requests() const { return m_requests; }

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool answered = false;
    };

    void accept(QTcpSocket* socket)
    {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { read(*connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void read(Connection& connection)
    {
        connection.received += connection.socket->readAll();
        const qsizetype headEnd = connection.received.indexOf("\r\n\r\n");
        if (connection.answered || headEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = connection.received.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (connection.received.size() < headEnd + 4 + length)
            return;
        request.body = connection.received.mid(headEnd + 4, length);
        connection.answered = true;
        m_requests.append(request);
        answer(connection.socket);
    }

    void answer(QTcpSocket* socket)
    {
        const qsizetype number = m_requests.size() - 1;
        const PreparedReply reply = number < m_replies.size() ? m_replies[number] : m_reply;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: " + reply.contentType + "\r\n";
        if (reply.framing == PreparedReply::Framing::length)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        else if (reply.framing == PreparedReply::Framing::chunked)
            head += "Transfer-Encoding: chunked\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        const QByteArray body = reply.stallAfter >= 0 ? reply.body.left(reply.stallAfter) : reply.body;
        const int slice = reply.sliceBytes > 0 ? reply.sliceBytes : int(std::max<qsizetype>(body.size(), 1));
        auto at = std::make_shared<qsizetype>(0);
        auto step = std::make_shared<std::function<void()>>();
        const std::weak_ptr<std::function<void()>> weakStep = step;
        const QPointer<QTcpSocket> guarded(socket);
        // The socket holds the step until it goes (its connections go with it); the step and its
        // timers name it only weakly, so a socket closed in the middle of a reply leaves nothing.
        QObject::connect(socket, &QObject::destroyed, [step] {});
        *step = [guarded, body, slice, reply, at, weakStep] {
            if (!guarded)
                return;
            if (*at < body.size()) {
                const QByteArray piece = body.mid(*at, slice);
                *at += piece.size();
                if (reply.framing == PreparedReply::Framing::chunked)
                    guarded->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                else
                    guarded->write(piece);
                guarded->flush();
                QTimer::singleShot(reply.pauseMs, guarded, [weakStep] {
                    if (const auto next = weakStep.lock())
                        (*next)();
                });
                return;
            }
            if (reply.stallAfter >= 0)
                return; // silent, the connection kept open
            if (reply.reset) {
                guarded->abort();
                return;
            }
            if (reply.framing == PreparedReply::Framing::chunked)
                guarded->write("0\r\n\r\n");
            guarded->disconnectFromHost();
        };
        (*step)();
    }

    QTcpServer m_server;
    PreparedReply m_reply;
    QList<PreparedReply> m_replies;
    QList<RecordedRequest> m_requests;
};

} // namespace wexly::test
