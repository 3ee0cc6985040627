// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"
#include "services/lsp/JSONSlices.h"
#include "services/lsp/LanguageServerFraming.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace wexly {

// The error object of a JSON-RPC reply.
struct RPCError {
    qint64 code = 0;
    QString message;
    std::optional<JSONValue> data;
    friend bool operator==(const RPCError&, const RPCError&) = default;
};

// What became of one request: a result, the server's error, or the end of the connection.
struct RPCReply {
    std::optional<JSONValue> result;
    std::optional<RPCError> error;
    // Set when no answer can come (the server ended, the stream broke, the request was
    // abandoned); the text says why.
    std::optional<QString> failure;
    // The result's JSON text in place of `result`, for requests that asked for it.
    std::optional<QByteArray> resultText = std::nullopt;
    // Where the elements of that result's list sit in it, found while the reply was read, so
    // a reader need not look for them again; nothing when they could not be found as written.
    std::optional<JSONSlices::ListSpans> resultList = std::nullopt;
};

// One language server process and the JSON-RPC 2.0 conversation over its standard streams.
// Main thread; everything it reports comes by signal or by the request's own callback, at
// most once per request. Standard error is read and dropped (its tail kept for the trace).
class LanguageServerConnection : public QObject {
    Q_OBJECT
public:
    struct Launch {
        QString program;
        QStringList arguments;
        QMap<QString, QString> environment;
        QString workingFolder;
    };
    using ReplyHandler = std::function<void(const RPCReply&)>;

    explicit LanguageServerConnection(QString label, QObject* parent = nullptr);
    ~LanguageServerConnection() override;

    // Starts the process; the failure's text when it cannot be started.
    std::optional<QString> start(const Launch& launch);
    bool isRunning() const;
    qint64 processId() const;

    // Sends a request and returns its id. `params` absent leaves the member out.
    // With `resultAsText` the reply carries the result as JSON text: a large answer is then
    // handed on as it came, unparsed (its reader parses it once).
    qint64 request(const QString& method, const std::optional<JSONValue>& params, ReplyHandler handler,
                   bool resultAsText = false);
    void notify(const QString& method, const std::optional<JSONValue>& params);
    // Notifications of `method` come by `notificationTextReceived`, their params as JSON text
    // with where the list under `listKey` sits in them, when they can be found as written.
    void receiveAsText(const QString& method, const QByteArray& listKey);
    // Forgets the request (its handler never runs) and tells the server with $/cancelRequest.
    void cancel(qint64 id);
    void reply(const JSONValue& id, const JSONValue& result);
    void replyError(const JSONValue& id, qint64 code, const QString& message);
    // "shutdown" (no params), "exit", then the process is ended, and killed 2 s later.
    void shutdown();
    // Ends the process at once.
    void terminate();

    qsizetype pendingRequests() const { return m_pending.size(); }
    const QByteArray& standardErrorTail() const { return m_stderrTail; }
    static constexpr qsizetype stderrTailLimit = 64 * 1024;

    // Reads one body as the server's output would deliver it (tests and the fuzz target).
    void receiveBytes(QByteArrayView bytes);

signals:
    void notificationReceived(const QString& method, const JSONValue& params);
    void notificationTextReceived(const QString& method, const QByteArray& params,
                                  const std::optional<JSONSlices::ListSpans>& list);
    void requestReceived(const JSONValue& id, const QString& method, const JSONValue& params);
    // The stream from the server broke; the process is being stopped.
    void streamError(const QString& message);
    void finished();

private:
    void send(const JSONValue& message);
    void dispatch(QByteArray& body);
    bool dispatchTextReply(QByteArray& body);
    bool dispatchTextNotification(const QByteArray& body);
    void failAll(const QString& reason);
    void onStandardOutput();
    void onStandardError();
    void onFinished();

    QString m_label;
    QProcess* m_process = nullptr;
    LanguageServerFraming m_framing;
    QHash<qint64, ReplyHandler> m_pending;
    QSet<qint64> m_textReplies; // pending requests whose result goes on as text
    QHash<QByteArray, QByteArray> m_textNotifications; // quoted method → the key of its list
    qint64 m_nextID = 1;
    QByteArray m_stderrTail;
    bool m_broken = false;
    bool m_finished = false;
};

} // namespace wexly
