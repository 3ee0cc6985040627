// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cloud service on 127.0.0.1, inside the test process: the browser sign-in page, the code
// exchange, the identity provider's custom-token sign-in and token refresh, and the functions
// "account", "deleteAccount", "report" and "ttsProxy". It records every request and checks
// what the real service checks (the challenge of the verifier, the bearer ID token, the key).

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <memory>

namespace wexly::test {

// Answers HTTP requests from the event loop of the thread that made it, so a test must keep that
// loop running while it waits for a reply. `accept` gathers the bytes of a connection into one
// Request, records it, and sends what `serve` returns. Sign-in is a chain in which each step
// checks what the one before left behind: `followSignIn` stores a challenge under a code,
// authExchange spends the code for a custom token, and that token buys the ID and refresh tokens.
// The public fields are read as requests come in, so a test may change them between two.
class FakeCloud {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QString path() const { return QUrl(QString::fromUtf8(target)).path(); }
        QUrlQuery query() const { return QUrlQuery(QUrl(QString::fromUtf8(target))); }
        // Gives an empty array for a missing header or another scheme, so a caller must not take
        // "equal to the current token" as proof while that token is itself empty.
        QByteArray bearer() const
        {
            const QByteArray value = headers.value("authorization");
            return value.startsWith("Bearer ") ? value.mid(7) : QByteArray();
        }
    };
    struct Reply {
        Reply() = default;
        Reply(int code, QByteArray content, QByteArray type = "application/json", QByteArray redirect = {})
            : status(code), body(std::move(content)), contentType(std::move(type)), location(std::move(redirect))
        {
        }
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QByteArray location; // for a redirect
        int delayMs = 0;
        bool never = false; // accept and never answer
    };
    // `ok` keeps the refresh token through a refresh and `rotate` replaces it each time. The
    // status modes refuse every refresh before looking at what was sent.
    enum class TokenMode { ok, rotate, status400, status401, status500 };

    static constexpr const char* apiKey = "fake-web-api-key";

    FakeCloud()
    {
        // Port 0 lets the system pick a free one, so several fakes can run side by side; `base`
        // reads the port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied until it gives null.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The configuration file's text for this server, in the emulator form.
    QByteArray configuration() const
    {
        // The two host names come back as path segments in `serve`
        // ("/identity/accounts.fake/v1/..."), so a change here needs the same change there.
        QJsonObject object{{"functions", base() + "/functions"}, {"auth", base() + "/identity"}, {"web", base() + "/web"},
                           {"apiKey", apiKey}, {"isEmulator", true}, {"signInHost", "accounts.fake"},
                           {"tokenHost", "tokens.fake"}};
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    bool writeConfiguration(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(configuration()) > 0;
    }

    // The account the service signs in.
    QString uid = QStringLiteral("fake-uid-1");
    QString email = QStringLiteral("person@example.com");
    // When false, the sign-in answer leaves out "localId", and the uid is found only in the
    // "user_id" claim of the ID token.
    bool giveLocalId = true;
    qint64 expiresIn = 3600;
    TokenMode tokenMode = TokenMode::ok;
    // Delays the answers of the token refresh only, refusals included.
    int tokenDelayMs = 0;
    // Answers in place of the service's own for one path ("/functions/report" ...).
    QHash<QString, std::function<Reply(const Request&)>> overrides;

    // A reference to the live list, which grows as events are handled; `requestsTo` gives a copy
    // that stays as it was.
    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const
    {
        QList<Request> out;
        for (const Request& request : m_requests)
            if (request.path() == path)
                out.append(request);
        return out;
    }
    QByteArray currentRefreshToken() const { return m_refreshToken; }
    QByteArray currentIDToken() const { return m_idToken; }
    // Counts refused refreshes too, but not those an override answered.
    int tokenRefreshes() const { return m_refreshes; }

    // An unsigned JWT with these claims.
    static QByteArray jwt(const QJsonObject& claims)
    {
        const auto part = [](const QByteArray& bytes) {
            return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        };
        // The text ends in a dot with nothing after it: the signature part is there but empty, so
        // a reader that splits at the dots still finds three parts.
        return part(R"({"alg":"none","typ":"JWT"})") + '.' + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.';
    }
    // A mono 16-bit WAV of a quiet tone, `seconds` long: what "ttsProxy" answers with.
    static QByteArray wav(double seconds)
    {
        const int rate = 8000;
        const int samples = int(seconds * rate);
        QByteArray data;
        for (int i = 0; i < samples; ++i) {
            // A square wave: 8 samples at -2000, then 8 at +2000, so 16 samples a period, or 500
            // Hz at this rate.
            const qint16 value = qint16((i / 8 % 2 ? 1 : -1) * 2000);
            data.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
        }
        const auto le32 = [](quint32 v) {
            QByteArray out;
            for (int shift = 0; shift < 32; shift += 8)
                out.append(char((v >> shift) & 0xff));
            return out;
        };
        const auto le16 = [](quint16 v) { return QByteArray().append(char(v & 0xff)).append(char(v >> 8)); };
        // 36 is the length of the header after the RIFF size field. For 0.25 seconds there are
        // 2000 samples, so 4000 bytes of data, a RIFF size of 4036 and 4044 bytes in all.
        return "RIFF" + le32(quint32(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
               le32(rate * 2) + le16(2) + le16(16) + "data" + le32(quint32(data.size())) + data;
    }
    static QByteArray challengeOf(const QByteArray& verifier)
    {
        return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
    // The address the sign-in page sends the browser to, for a page address the app opened.
    QByteArray followSignIn(const QUrl& page)
    {
        const QUrlQuery query(page);
        // Codes are numbered "code-1", "code-2" and so on, so several sign-ins can be open at
        // once, each with its own challenge.
        const QByteArray code = "code-" + QByteArray::number(++m_codes);
        m_challenges.insert(code, query.queryItemValue("challenge").toUtf8());
        // The state is decoded and encoded anew, so that a character such as & stays inside it:
        // "a%26b" is read as "a&b" and goes out as "a%26b".
        return "wexly://auth?state=" + QUrl::toPercentEncoding(query.queryItemValue("state", QUrl::FullyDecoded)) +
               "&code=" + code;
    }

private:
    static QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
    // With the default status the error travels in a 200 answer, and the client can learn of it
    // only from the body.
    static Reply envelopeError(const QString& message, int status = 200)
    {
        return {status, json({{"error", QJsonObject{{"message", message}, {"status", "UNAUTHENTICATED"}}}})};
    }

    void issueTokens()
    {
        // The rising "n" makes each token differ from the last even for the same account, and
        // `serve` then refuses the older ones.
        m_idToken = jwt({{"user_id", uid}, {"email", email}, {"n", ++m_issued}});
    }

    Reply serve(const Request& request)
    {
        const QString path = request.path();
        // Overrides come first, so they skip every check below and can also add paths the service
        // does not have.
        if (const auto found = overrides.constFind(path); found != overrides.constEnd())
            return (*found)(request);
        if (path == u"/web/signin") {
            Reply reply{302, {}, "text/html", followSignIn(QUrl(base() + QString::fromUtf8(request.target)))};
            return reply;
        }
        if (path == u"/functions/authExchange") {
            const QJsonObject data = QJsonDocument::fromJson(request.body).object().value("data").toObject();
            const QByteArray code = data.value("code").toString().toUtf8();
            const QByteArray verifier = data.value("verifier").toString().toUtf8();
            // `take` removes the code at the first try, whether or not the verifier fits: a second
            // exchange of the same code fails, even with the right verifier.
            if (!m_challenges.contains(code) || m_challenges.take(code) != challengeOf(verifier))
                return envelopeError(QStringLiteral("invalid code"));
            // The sign-in below compares with the uid of that moment, so changing `uid` between
            // the two steps makes it refuse this token.
            return {200, json({{"result", QJsonObject{{"customToken", "custom-" + uid}}}})};
        }
        const bool keyed = request.query().queryItemValue("key") == QLatin1String(apiKey);
        if (path == u"/identity/accounts.fake/v1/accounts:signInWithCustomToken") {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (!keyed || body.value("token").toString() != "custom-" + uid)
                return {400, json({{"error", QJsonObject{{"message", "INVALID_CUSTOM_TOKEN"}}}})};
            issueTokens();
            // Needs the number `issueTokens` has just raised. The signs +, & and % test the
            // client's form encoding: a bare & would cut the value off at "refresh+".
            m_refreshToken = "refresh+&%-" + QByteArray::number(m_issued);
            QJsonObject reply{{"idToken", QString::fromLatin1(m_idToken)}, {"refreshToken", QString::fromLatin1(m_refreshToken)},
                              {"expiresIn", QString::number(expiresIn)}};
            if (giveLocalId)
                reply.insert("localId", uid);
            return {200, json(reply)};
        }
        if (path == u"/identity/tokens.fake/v1/token") {
            ++m_refreshes;
            const QUrlQuery form(QString::fromLatin1(request.body));
            const QByteArray sent = form.queryItemValue("refresh_token", QUrl::FullyDecoded).toUtf8();
            // Filled in step by step, so that the delay holds for each of the outcomes below.
            Reply reply;
            reply.delayMs = tokenDelayMs;
            // Comes before the checks, so the refusal does not depend on the request, and the
            // tokens already issued stay valid.
            if (tokenMode == TokenMode::status400 || tokenMode == TokenMode::status401 || tokenMode == TokenMode::status500) {
                reply.status = tokenMode == TokenMode::status400 ? 400 : tokenMode == TokenMode::status401 ? 401 : 500;
                reply.body = json({{"error", QJsonObject{{"message", "TOKEN_EXPIRED"}}}});
                return reply;
            }
            if (!keyed || form.queryItemValue("grant_type") != u"refresh_token" || sent != m_refreshToken) {
                reply.status = 400;
                reply.body = json({{"error", QJsonObject{{"message", "INVALID_REFRESH_TOKEN"}}}});
                return reply;
            }
            issueTokens();
            // After a sign-in (number 1) the first refresh hands out the token ending in 2, and
            // the one ending in 1 is refused from then on.
            if (tokenMode == TokenMode::rotate)
                m_refreshToken = "refresh+&%-" + QByteArray::number(m_issued);
            reply.body = json({{"id_token", QString::fromLatin1(m_idToken)}, {"refresh_token", QString::fromLatin1(m_refreshToken)},
                               {"expires_in", QString::number(expiresIn)}, {"user_id", uid}});
            return reply;
        }
        // Reports are taken with or without a bearer.
        if (path == u"/functions/report")
            return {200, "{}"};
        if (path.startsWith(u"/functions/")) {
            // Before the first sign-in the current token is empty, as is the bearer of a request
            // without one; the first test keeps those two from matching.
            if (m_idToken.isEmpty() || request.bearer() != m_idToken)
                return envelopeError(QStringLiteral("sign in required"), 401);
            if (path == u"/functions/account")
                return {200, json({{"result", QJsonObject{{"uid", uid}, {"email", email}}}})};
            // The audio stands at the top level of the answer, not inside "result" as with the two
            // other functions here.
            if (path == u"/functions/ttsProxy")
                return {200, json({{"audio", QString::fromLatin1(wav(0.25).toBase64())}})};
            if (path == u"/functions/deleteAccount")
                return {200, json({{"result", QJsonObject{{"deleted", true}}}})};
        }
        // A function name not known above also ends here, once its bearer was accepted.
        return {404, "not found", "text/plain"};
    }

    void accept(QTcpSocket* socket)
    {
        // Shared with the handler below, since the bytes must outlast this call: a request may
        // arrive in several pieces.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> lines = received->left(headEnd).split('\n');
            // `value` gives an empty array for a missing part, so a malformed first line yields an
            // empty method or target instead of an out-of-range access.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the blank line's "\r\n\r\n". With a head of 100 bytes and a body of 20,
            // nothing is recorded until 124 bytes are in; until then each new piece parses the
            // head again.
            if (received->size() < headEnd + 4 + length)
                return;
            request.body = received->mid(headEnd + 4, length);
            // Without this, more bytes on the connection would serve the same request again.
            received->clear();
            // Recorded before it is served, so requests that get no answer are counted too, and an
            // override already finds its own request in the list.
            m_requests.append(request);
            const Reply reply = serve(request);
            if (reply.never)
                return;
            // The client may hang up during the delay, and the socket then deletes itself.
            const QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(reply.delayMs, socket, [guarded, reply] {
                if (!guarded)
                    return;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\nContent-Type: " +
                                  reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
                if (!reply.location.isEmpty())
                    head += "Location: " + reply.location + "\r\n";
                guarded->write(head + "Connection: close\r\n\r\n" + reply.body);
                // Closes only after the bytes written above have gone out.
                guarded->disconnectFromHost();
            });
        });
    }

    QTcpServer m_server;
    QList<Request> m_requests;
    QHash<QByteArray, QByteArray> m_challenges; // code → challenge
    QByteArray m_idToken;
    QByteArray m_refreshToken;
    int m_codes = 0;
    // Shared by sign-ins and refreshes; it numbers both kinds of token.
    int m_issued = 0;
    int m_refreshes = 0;
};

} // namespace wexly::test
