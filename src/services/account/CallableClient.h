// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"
#include "services/account/WexlyAccount.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace wexly {

// The reply envelope of a callable function: {"result": …} or {"error": {"message", "status"}}.
namespace CallableEnvelope {
// Whether a result has the shape its call expects.
using Fits = std::function<bool(const JSONValue& result)>;
// The result, or why the body is not one: `badResponse` naming the function when it is not
// an envelope of the expected shape, `server` with the readable text when it carries no result.
Expected<JSONValue, AccountError> decode(QByteArrayView body, const QString& function, const Fits& fits);
} // namespace CallableEnvelope

// What came back over HTTP; `failure` is set when nothing usable did (no connection, no answer
// in time, a body past the size limit).
struct ServiceReply {
    int status = 0;
    QByteArray body;
    std::optional<AccountError> failure;
};

// Requests to the cloud service for one account: callable functions in their envelope, bare
// JSON posts to the identity provider, and the form post of a token refresh. No redirect is
// followed (a bearer never travels on), nothing is logged, and only addresses the configuration
// allows are reached. Lives on the main thread; callbacks come there, never after the client is gone.
class CallableClient final : public QObject {
public:
    explicit CallableClient(WexlyAccount& account, QObject* parent = nullptr);
    ~CallableClient() override;

    // Calls `name` with {"data": input}; with `authorized`, the account's bearer ID token goes
    // along, and a reply that arrives after the signed-in user changed counts as cancelled.
    void call(const QString& name, const JSONObject& input, bool authorized, CallableEnvelope::Fits fits,
              std::function<void(Expected<JSONValue, AccountError>)> done);
    // POSTs a JSON object; the reply body read as an object (an empty one when it is not one).
    void postJSON(const QUrl& url, const JSONObject& body, std::function<void(Expected<JSONObject, AccountError>)> done);
    // POSTs raw bytes of a content type, with optional bearer, and hands back what came.
    void post(const QUrl& url, const QByteArray& contentType, const QByteArray& body, const QString& bearer, int timeoutMs,
              std::function<void(ServiceReply)> done);

    // The person's text for a failure message of the service.
    static QString readableServerError(const std::optional<QString>& message);

    // 30 s for function calls and 60 s for identity requests; tests shorten them.
    void setTimeouts(int callMs, int identityMs);
    int identityTimeoutMs() const { return m_identityMs; }
    // Replies larger than this are not read.
    static constexpr qsizetype replyLimit = 8 * 1024 * 1024;

private:
    WexlyAccount& m_account;
    QNetworkAccessManager* m_network = nullptr;
    int m_callMs = 30000;
    int m_identityMs = 60000;
};

} // namespace wexly
