// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One HTTP/1.1 request of the board's local server, and the reader that frames requests out
// of a connection's bytes. The reader owns no socket, so tests and fuzzing drive it directly.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

struct HTTPRequest {
    QString method; // as sent, case kept
    QString path;
    // Names lower-cased, values trimmed; a repeated name keeps its last value.
    QHash<QString, QString> headers;
    // The body's bytes when they are UTF-8, else empty.
    QByteArray body;

    std::optional<QString> header(const QString& name) const;
};

// A finished reply: the status line's text ("403 Forbidden") and a JSON body.
struct HTTPReply {
    QByteArray status;
    QByteArray body;
    friend bool operator==(const HTTPReply&, const HTTPReply&) = default;
};

// The reply on the wire, always as "application/json" and keep-alive.
QByteArray httpReplyBytes(const HTTPReply& reply);

class HTTPRequestReader {
public:
    static constexpr qsizetype headerLimit = 65536;
    static constexpr qsizetype bodyLimit = 8388608;

    // Runs once a request's header block is complete, before any of its body is read; a
    // reply refuses the request and ends the connection.
    using HeadCheck = std::function<std::optional<HTTPReply>(const HTTPRequest& head)>;

    struct Step {
        enum class Kind { request, refuse, close };
        Kind kind = Kind::request;
        HTTPRequest request;      // request
        HTTPReply reply;          // refuse: sent before the connection ends
    };

    explicit HTTPRequestReader(HeadCheck check = {});
    ~HTTPRequestReader();
    HTTPRequestReader(const HTTPRequestReader&) = delete;
    HTTPRequestReader& operator=(const HTTPRequestReader&) = delete;

    // What these bytes complete, in order. After a refuse or a close nothing more is read.
    QList<Step> feed(QByteArrayView bytes);
    bool isClosed() const;
    // Whether a request has begun whose header block is still incomplete.
    bool inHeaderBlock() const;
    qsizetype buffered() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wexly
