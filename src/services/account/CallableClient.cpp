// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/CallableClient.h"

#include "services/localization/UIText.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace wexly {

namespace {

// Absent and null are the same; anything else must be a string.
bool optionalString(const JSONObject& object, QStringView key, std::optional<QString>& out)
{
    // `out` is written only for a real string. For an absent or null key it keeps what it held, so
    // an error object without a message still counts as a well-formed one.
    const JSONValue* value = object.find(key);
    if (!value || value->isNull())
        return true;
    if (!value->isString())
        return false;
    out = value->string();
    return true;
}

} // namespace

// A non-null result wins even when a well-formed error stands beside it. With neither, as for
// "{}", the answer is a server error with the fallback text. An error member that is neither null
// nor an object spoils the whole envelope, whatever the result says.
Expected<JSONValue, AccountError> CallableEnvelope::decode(QByteArrayView body, const QString& function, const Fits& fits)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(body);
    if (!parsed || !parsed->isObject())
        return unexpected(AccountError::badResponse(function));
    const JSONObject& envelope = parsed->object();
    std::optional<QString> message;
    if (const JSONValue* error = envelope.find(u"error"); error && !error->isNull()) {
        if (!error->isObject())
            return unexpected(AccountError::badResponse(function));
        std::optional<QString> status;
        if (!optionalString(error->object(), u"message", message) || !optionalString(error->object(), u"status", status))
            return unexpected(AccountError::badResponse(function));
    }
    // An empty `fits` accepts any result that is not null. A caller that passes a check can rely
    // on that shape in its callback without testing it again.
    if (const JSONValue* result = envelope.find(u"result"); result && !result->isNull()) {
        if (fits && !fits(*result))
            return unexpected(AccountError::badResponse(function));
        return *result;
    }
    return unexpected(AccountError::server(CallableClient::readableServerError(message)));
}

CallableClient::CallableClient(WexlyAccount& account, QObject* parent)
    : QObject(parent), m_account(account), m_network(new QNetworkAccessManager(this))
{
}

CallableClient::~CallableClient() = default;

void CallableClient::setTimeouts(int callMs, int identityMs)
{
    m_callMs = callMs;
    m_identityMs = identityMs;
}

// The lookup needs the service's exact wording: "account unavailable" finds its text, while
// "Account unavailable" or no message at all gives the fallback. The table is built once, but
// UIText::l runs on each call.
QString CallableClient::readableServerError(const std::optional<QString>& message)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("sign in required"), QStringLiteral("サインインしてください")},
        {QStringLiteral("sign in with Google, Apple, GitHub, or an email link"), QStringLiteral("サインインしてください")},
        {QStringLiteral("account unavailable"), QStringLiteral("このアカウントは使えません")},
        {QStringLiteral("account is being deleted"), QStringLiteral("このアカウントは使えません")},
    };
    const QString fallback = QStringLiteral("うまくいきませんでした。少し待ってからもう一度お試しください");
    return UIText::l(message ? texts.value(*message, fallback) : fallback);
}

void CallableClient::post(const QUrl& url, const QByteArray& contentType, const QByteArray& body, const QString& bearer,
                          int timeoutMs, std::function<void(ServiceReply)> done)
{
    // The address is checked before a request exists, so a refused one sends neither body nor
    // bearer. The refusal is queued rather than called here, so `done` does not run before post
    // has returned.
    const std::optional<WexlyServer> server = m_account.server();
    if (!server || !server->allows(url)) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done({0, {}, AccountError::notConfigured()}); },
                                  Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // A bearer must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = m_network->post(request, body);
    // Both handlers need the same buffer and flag after post has returned, so they share ownership
    // of them instead of holding separate copies.
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // With `this` as context, both connections end with the client, which keeps `done` from
    // running after it is gone.
    connect(reply, &QNetworkReply::readyRead, this, [reply, received, tooLarge] {
        received->append(reply->readAll());
        if (received->size() > replyLimit) {
            *tooLarge = true;
            // The flag must be set before abort, because abort emits finished straight away and
            // that handler reads the flag to tell an oversized body from a cancelled transfer.
            received->clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, received, tooLarge, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply can still be read in the rest of this
        // handler and on both ways out.
        reply->deleteLater();
        ServiceReply answer;
        // Without an HTTP response the attribute is empty and the status becomes 0. A 500 with an
        // error envelope keeps its 500 and no failure, so decode can still read the message in it.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            // The last path segment stands for the function name: a path ending in "/account"
            // gives "account". The body stays empty in this case.
            answer.failure = AccountError::badResponse(reply->url().path().section(u'/', -1));
            done(std::move(answer));
            return;
        }
        received->append(reply->readAll());
        answer.body = std::move(*received);
        const QNetworkReply::NetworkError error = reply->error();
        // An HTTP status with a body is an answer; only a failed transfer is a failure.
        if (error != QNetworkReply::NoError && answer.status == 0)
            answer.failure = AccountError::transport(error == QNetworkReply::OperationCanceledError ||
                                                     error == QNetworkReply::TimeoutError);
        done(std::move(answer));
    });
}

// The HTTP status is not passed on. An error body that is a JSON object reaches the caller like
// any other reply, so the caller has to look for the members it needs and for "error".
void CallableClient::postJSON(const QUrl& url, const JSONObject& body,
                              std::function<void(Expected<JSONObject, AccountError>)> done)
{
    const QByteArray bytes = JSONValue(body).encoded().value_or(QByteArray("{}"));
    post(url, "application/json", bytes, QString(), m_identityMs, [done = std::move(done)](ServiceReply reply) {
        // An oversized reply is treated like one that is not an object and becomes an empty
        // object. Other failures, such as a lost connection, are handed on as errors.
        if (reply.failure) {
            if (reply.failure->kind == AccountError::Kind::badResponse)
                done(JSONObject());
            else
                done(unexpected(*reply.failure));
            return;
        }
        const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(reply.body));
        done(parsed && parsed->isObject() ? parsed->object() : JSONObject());
    });
}

void CallableClient::call(const QString& name, const JSONObject& input, bool authorized, CallableEnvelope::Fits fits,
                          std::function<void(Expected<JSONValue, AccountError>)> done)
{
    const std::optional<WexlyServer> server = m_account.server();
    if (!server) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(unexpected(AccountError::notConfigured())); },
                                  Qt::QueuedConnection);
        return;
    }
    // The user is noted before the token is fetched, so a change during either the token refresh
    // or the request itself is noticed when the reply comes.
    const std::optional<WexlyAccount::User> before = m_account.user();
    const std::optional<QString> uid = before ? std::optional<QString>(before->uid) : std::nullopt;
    const QUrl url = server->function(name);
    // The input is wrapped as the service expects it: {"code": "x"} is sent as {"data": {"code":
    // "x"}}.
    const QByteArray body = JSONValue(JSONObject{{QStringLiteral("data"), JSONValue(input)}}).encoded().value_or("{}");
    // The account holds the token callback, so it can run when this client no longer exists. The
    // guarded pointer is tested before each use.
    QPointer<CallableClient> self(this);
    auto send = [self, url, body, name, authorized, uid, fits = std::move(fits), done](const QString& bearer) mutable {
        if (!self)
            return;
        self->post(url, "application/json", body, bearer, self->m_callMs,
                   [self, name, authorized, uid, fits = std::move(fits), done](ServiceReply reply) {
                       if (!self)
                           return;
                       // This comes before the failure and the body are looked at, so a new user
                       // never gets an answer meant for the previous one. Two empty uids compare
                       // equal, so a call begun and ended with nobody signed in passes.
                       if (authorized) {
                           const std::optional<WexlyAccount::User> now = self->m_account.user();
                           if ((now ? std::optional<QString>(now->uid) : std::nullopt) != uid) {
                               done(unexpected(AccountError::cancelledSignIn()));
                               return;
                           }
                       }
                       if (reply.failure) {
                           done(unexpected(*reply.failure));
                           return;
                       }
                       done(CallableEnvelope::decode(QByteArrayView(reply.body), name, fits));
                   });
    };
    if (!authorized) {
        send(QString());
        return;
    }
    // A cached token answers inside this call, so the request may be posted before `call` returns.
    // `done` is kept beside `send` because a missing token has to be reported without sending
    // anything.
    m_account.currentIDToken([send = std::move(send), done](Expected<QString, AccountError> token) mutable {
        if (!token) {
            done(unexpected(token.error()));
            return;
        }
        send(token.value());
    });
}

} // namespace wexly
