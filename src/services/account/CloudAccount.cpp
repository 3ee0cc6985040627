// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/account/CloudAccount.h"

#include "services/account/CallableClient.h"
#include "services/localization/UIText.h"
#include "services/platform/BrowserPage.h"
#include "services/platform/Clock.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

#include <cmath>

namespace wexly {

namespace {

// The account is kept in two places: the user record in the preferences under this key, the
// refresh token in the secret store. The ID token is held in memory only, so each run has to fetch
// one again.
const QString userKey = QStringLiteral("wexly.user");
const QString refreshAccount = QStringLiteral("wexly.refreshToken");
constexpr double tokenMargin = 120;     // seconds a cached ID token must still be valid for
constexpr double defaultLifetime = 3600;
constexpr double refreshAge = 300;      // the shell's refresh on becoming active
constexpr qsizetype callbackQueryLimit = 16 * 1024;

// A record without a string uid is refused. A missing or null email or display name is left empty,
// but one of another type, such as a number, refuses the whole record.
std::optional<WexlyAccount::User> decodeUser(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const JSONObject& object = value.object();
    const QString* uid = object.findString(u"uid");
    if (!uid)
        return std::nullopt;
    WexlyAccount::User user{*uid, std::nullopt, std::nullopt};
    for (const auto& [key, field] : {std::pair{u"email", &user.email}, std::pair{u"displayName", &user.displayName}}) {
        const JSONValue* member = object.find(QStringView(key));
        if (!member || member->isNull())
            continue;
        if (!member->isString())
            return std::nullopt;
        *field = member->string();
    }
    return user;
}

// Empty fields are left out rather than written as null; decodeUser reads both the same way, so a
// user comes back equal.
JSONValue encodeUser(const WexlyAccount::User& user)
{
    JSONObject object{{QStringLiteral("uid"), JSONValue(user.uid)}};
    if (user.email)
        object.insert(QStringLiteral("email"), JSONValue(*user.email));
    if (user.displayName)
        object.insert(QStringLiteral("displayName"), JSONValue(*user.displayName));
    return JSONValue(std::move(object));
}

// A lifetime given as a string of decimal seconds; anything else is the default hour.
double lifetime(const JSONObject& reply, QStringView key)
{
    const QString* text = reply.findString(key);
    if (!text)
        return defaultLifetime;
    bool ok = false;
    const double seconds = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(seconds) ? seconds : defaultLifetime;
}

// Equal texts in a time that does not depend on where they differ.
bool sameSecret(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Differing lengths set a bit here, so "ab" and "abc" are unequal whatever the bytes say. The
    // loop runs to the longer length and counts missing bytes as 0.
    unsigned difference = unsigned(x.size() ^ y.size());
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        difference |= unsigned(uchar(i < x.size() ? x[i] : 0) ^ uchar(i < y.size() ? y[i] : 0));
    return difference == 0;
}

// The first item of that name decides, and an empty value counts as absent: "code=&code=x" gives
// nothing, not "x".
std::optional<QString> firstItem(const QUrlQuery& query, const QString& name)
{
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    return std::nullopt;
}

std::optional<QString> uidOf(const std::optional<WexlyAccount::User>& user)
{
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}

// Queued work runs from the event loop, after the caller has returned, and is dropped if the
// context is destroyed first.
void later(QObject* context, std::function<void()> work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

CloudAccount::CloudAccount(std::optional<WexlyServer> server, QObject* parent)
    : m_server(std::move(server)),
      m_opener([](const QUrl& url) { BrowserPage::open(url); }),
      m_client(new CallableClient(*this, this))
{
    setParent(parent);
    if (!m_server)
        return;
    // The user is taken over only if its record can be read and the refresh token is in the secret
    // store. The record is a JSON text inside a string, as persist writes it.
    const std::optional<JSONValue> stored = Preferences::standard().object(userKey);
    if (!stored || !stored->isString())
        return;
    const std::optional<JSONValue> parsed = JSONValue::parse(stored->string());
    const std::optional<User> user = parsed ? decodeUser(*parsed) : std::nullopt;
    if (!user)
        return;
    switch (Keychain::store().find(Keychain::service(), refreshAccount).outcome) {
    case SecretStore::Outcome::found:
        m_user = user;
        break;
    case SecretStore::Outcome::absent:
        // No user is set yet, so this removes the stored record without emitting changed.
        forgetLocal();
        break;
    case SecretStore::Outcome::unavailable:
        // A locked or unreachable store says nothing about the account: signed out for this
        // run only, with the stored user kept for the next.
        break;
    }
}

// The members still exist while this body runs, so the pending callback can go through its usual
// steps and reach the caller of signIn.
CloudAccount::~CloudAccount()
{
    // Waiting callers hear of the end instead of never.
    if (m_pendingAuth)
        std::exchange(m_pendingAuth, {})(unexpected(AccountError::cancelledSignIn()));
}

// An account not refreshed in this run is due at once. After that more than 300 seconds must pass:
// a refresh at 1000 is not due at 1300, but is at 1301.
bool CloudAccount::wantsRefresh() const
{
    return isSignedIn() &&
           (!m_lastRefresh || Clock::shared().now().secondsSince2001 - m_lastRefresh->secondsSince2001 > refreshAge);
}

QString CloudAccount::base64URLEncoded(QByteArrayView bytes)
{
    return QString::fromLatin1(
        QByteArray(bytes.data(), bytes.size()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The text is longer than the byte count: 32 bytes give 43 characters and 16 give 22. None of them
// needs escaping in a URL query.
QString CloudAccount::randomURLSafe(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return base64URLEncoded(data);
}

QString CloudAccount::codeChallenge(const QString& verifier)
{
    return base64URLEncoded(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

// This only reads the payload, the second of the dot-separated pieces, and does not check the
// signature. Whatever cannot be read gives an empty object, so callers find no claims rather than
// an error.
JSONObject CloudAccount::claims(QStringView token)
{
    QList<QStringView> pieces;
    for (QStringView piece : token.split(u'.'))
        if (!piece.isEmpty())
            pieces.append(piece);
    if (pieces.size() < 2)
        return {};
    QByteArray payload = pieces[1].toLatin1();
    // The decoder is used with the standard alphabet, so the URL-safe characters are mapped back
    // and the dropped padding is restored: a payload of 6 characters gets two "=" to reach 8.
    payload.replace('-', '+').replace('_', '/');
    while (payload.size() % 4 != 0)
        payload.append('=');
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(*decoded));
    return parsed && parsed->isObject() ? parsed->object() : JSONObject();
}

bool CloudAccount::isAuthCallback(const QUrl& url)
{
    return url.isValid() && url.scheme() == u"wexly" && url.host() == u"auth" && url.userInfo().isEmpty() &&
           url.port() == -1 && (url.path().isEmpty() || url.path() == u"/") &&
           url.query(QUrl::FullyEncoded).size() <= callbackQueryLimit;
}

// The state is compared before the code is read, so a callback that does not carry the state of
// this sign-in yields no code.
std::optional<QString> CloudAccount::callbackCode(const QUrl& callback, const QString& state)
{
    const QUrlQuery query(callback);
    const std::optional<QString> returnedState = firstItem(query, QStringLiteral("state"));
    if (!returnedState || !sameSecret(*returnedState, state))
        return std::nullopt;
    return firstItem(query, QStringLiteral("code"));
}

// The new value is in place before changed is emitted, so listeners read the current user. Setting
// an equal user stays silent.
void CloudAccount::setUser(std::optional<User> user)
{
    if (user == m_user)
        return;
    m_user = std::move(user);
    emit changed();
}

void CloudAccount::setSigningIn(bool signingIn)
{
    if (signingIn == m_signingIn)
        return;
    m_signingIn = signingIn;
    emit changed();
}

void CloudAccount::setSignInPageURL(QUrl url)
{
    if (url == m_signInPageURL)
        return;
    m_signInPageURL = std::move(url);
    emit changed();
}

void CloudAccount::signIn(std::function<void(Expected<void, AccountError>)> done)
{
    if (!m_server) {
        later(this, [done = std::move(done)] { done(unexpected(AccountError::notConfigured())); });
        return;
    }
    // A newer sign-in owns the waiting state: only the newest clears it on its way out.
    const quint64 generation = ++m_signInGeneration;
    setSigningIn(true);
    // The verifier stays here and only its SHA-256 hash goes into the page address. The verifier
    // itself is sent later with the code, which lets the service match the two.
    const QString verifier = randomURLSafe(32);
    const QString state = randomURLSafe(16);
    QUrl page = m_server->web;
    // The slash is added only when missing, so a web path of "/app" or "/app/" gives
    // "/app/signin", and an empty one gives "/signin".
    QString path = page.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    page.setPath(path + QStringLiteral("signin"));
    page.setQuery(QStringLiteral("challenge=%1&state=%2").arg(codeChallenge(verifier), state));

    // The previous sign-in is cancelled after the generation has moved on, so its callback reaches
    // its caller but leaves the signing-in flag alone. The new page address is set only after
    // that.
    cancelSignIn();
    setSignInPageURL(page);
    QPointer<CloudAccount> self(this);
    m_pendingAuth = [self, generation, verifier, state, done = std::move(done)](Expected<QUrl, AccountError> callback) {
        if (!self) {
            done(unexpected(AccountError::cancelledSignIn()));
            return;
        }
        if (generation == self->m_signInGeneration)
            self->setSignInPageURL({});
        self->continueSignIn(generation, verifier, state, std::move(callback), done);
    };
    // The browser opens last, when the pending callback is already in place to take the answer.
    m_opener(page);
}

// The steps run in a chain: the code is exchanged for a custom token, that for an ID and refresh
// token, then the account is refreshed. Every exit taken while this object lives goes through
// finishSignIn, which ends the waiting state.
void CloudAccount::continueSignIn(quint64 generation, const QString& verifier, const QString& state,
                                  Expected<QUrl, AccountError> callback, Finish done)
{
    if (!callback) {
        finishSignIn(generation, unexpected(callback.error()), done);
        return;
    }
    const std::optional<QString> code = callbackCode(callback.value(), state);
    if (!code) {
        finishSignIn(generation, unexpected(AccountError::badResponse(QStringLiteral("callback"))), done);
        return;
    }
    const JSONObject input{{QStringLiteral("code"), JSONValue(*code)}, {QStringLiteral("verifier"), JSONValue(verifier)}};
    // A result that is not an object, or has a member that is not a string, is turned into
    // badResponse by decode. That is why the callback can call object() on a successful result
    // without a check.
    const auto allStrings = [](const JSONValue& result) {
        if (!result.isObject())
            return false;
        for (const auto& member : result.object())
            if (!member.second.isString())
                return false;
        return true;
    };
    QPointer<CloudAccount> self(this);
    // The exchange goes out unauthorized: the code and verifier stand in for a bearer, and a
    // change of user does not cancel it.
    m_client->call(QStringLiteral("authExchange"), input, false, allStrings,
                   [self, generation, done](Expected<JSONValue, AccountError> result) {
                       if (!self)
                           return;
                       if (!result) {
                           self->finishSignIn(generation, unexpected(result.error()), done);
                           return;
                       }
                       const QString* token = result.value().object().findString(u"customToken");
                       if (!token) {
                           self->finishSignIn(generation, unexpected(AccountError::badResponse(QStringLiteral("customToken"))), done);
                           return;
                       }
                       self->signInWithCustomToken(generation, *token, done);
                   });
}

void CloudAccount::signInWithCustomToken(quint64 generation, const QString& customToken, Finish done)
{
    const QUrl url = m_server->authEndpoint(m_server->signInHost, QStringLiteral("v1/accounts:signInWithCustomToken"));
    const JSONObject body{{QStringLiteral("token"), JSONValue(customToken)}, {QStringLiteral("returnSecureToken"), JSONValue(true)}};
    QPointer<CloudAccount> self(this);
    m_client->postJSON(url, body, [self, generation, done](Expected<JSONObject, AccountError> reply) {
        if (!self)
            return;
        if (!reply) {
            self->finishSignIn(generation, unexpected(reply.error()), done);
            return;
        }
        if (Expected<void, AccountError> adopted = self->adopt(reply.value()); !adopted) {
            self->finishSignIn(generation, std::move(adopted), done);
            return;
        }
        // The user is already signed in here. refresh reports no error to its callback, so a
        // failed account call still ends in a successful sign-in.
        self->refresh([self, generation, done] {
            if (self)
                self->finishSignIn(generation, {}, done);
        });
    });
}

// The flag is cleared before `done` runs, so the caller sees the settled state. An overtaken
// sign-in still reports its result but does not clear the flag of the newer one.
void CloudAccount::finishSignIn(quint64 generation, Expected<void, AccountError> result, const Finish& done)
{
    if (generation == m_signInGeneration)
        setSigningIn(false);
    done(std::move(result));
}

Expected<void, AccountError> CloudAccount::adopt(const JSONObject& reply)
{
    const QString* idToken = reply.findString(u"idToken");
    const QString* refresh = reply.findString(u"refreshToken");
    // A refusal arrives as an ordinary object without these tokens, so its error message is looked
    // up here; "sign-in failed" is used when there is none.
    if (!idToken || !refresh) {
        QString message = QStringLiteral("sign-in failed");
        if (const JSONValue* error = reply.find(u"error"); error && error->isObject())
            if (const QString* text = error->object().findString(u"message"))
                message = *text;
        return unexpected(AccountError::server(message));
    }
    // The refresh token is stored before anything else changes. If the store refuses it, the
    // previous user and cached ID token stay as they were.
    if (Expected<void, KeychainError> stored = Keychain::write(*refresh, refreshAccount); !stored)
        return unexpected(AccountError::keychain(stored.error().status));
    const Date now = Clock::shared().now();
    // The expiry is kept as a point in time: received at 1000 with "3600", the token runs out at
    // 4600. It is set before setUser emits changed, so a listener asking for a token gets the new
    // one.
    m_idToken = IDToken{*idToken, Date{now.secondsSince2001 + lifetime(reply, u"expiresIn")}};
    const JSONObject payload = claims(*idToken);
    User user;
    // The reply's own fields come first and the token's claims only fill the gaps. The display
    // name has no such fallback.
    if (const QString* localId = reply.findString(u"localId"))
        user.uid = *localId;
    else if (const QString* claimed = payload.findString(u"user_id"))
        user.uid = *claimed;
    if (const QString* email = reply.findString(u"email"))
        user.email = *email;
    else if (const QString* claimed = payload.findString(u"email"))
        user.email = *claimed;
    if (const QString* name = reply.findString(u"displayName"))
        user.displayName = *name;
    setUser(std::move(user));
    persist();
    return {};
}

// This writes whatever m_user holds at the moment, so it has to follow the change of user; without
// a user the stored record is removed.
void CloudAccount::persist()
{
    Preferences& preferences = Preferences::standard();
    if (!m_user) {
        preferences.removeObject(userKey);
        return;
    }
    preferences.setObject(userKey, JSONValue(encodeUser(*m_user).encodedString()));
}

void CloudAccount::forgetLocal()
{
    // The cached token goes first, because setUser emits changed and a listener asking for a token
    // then must not get the one of the user who left.
    m_idToken.reset();
    setUser(std::nullopt);
    persist();
}

void CloudAccount::cancelSignIn()
{
    // The callback is taken out before it runs, so it is called once, and a new sign-in started
    // from within it is not overwritten.
    if (m_pendingAuth)
        std::exchange(m_pendingAuth, {})(unexpected(AccountError::cancelledSignIn()));
}

void CloudAccount::reopenSignInPage()
{
    // The address is cleared when the newest sign-in gets its callback or is cancelled, so after
    // that nothing is opened.
    if (!m_signInPageURL.isEmpty())
        m_opener(m_signInPageURL);
}

void CloudAccount::receiveAuthCallback(const QUrl& url)
{
    if (!m_pendingAuth || !isAuthCallback(url))
        return;
    // Taking the callback out first means a second delivery of the same address finds nothing
    // pending and is ignored.
    auto pending = std::exchange(m_pendingAuth, {});
    emit callbackTaken();
    pending(url);
}

void CloudAccount::signOut()
{
    // Calls still under way are not aborted. Their replies find another uid or none and end as
    // cancelled, and a running token refresh neither stores nor caches what it gets.
    Keychain::deleteItem(refreshAccount);
    forgetLocal();
}

// `done` tells only that the attempt is over, not that it worked. With nobody signed in it is
// still called, but later and without a request.
void CloudAccount::refresh(std::function<void()> done)
{
    if (!m_user) {
        if (done)
            later(this, std::move(done));
        return;
    }
    const QString uid = m_user->uid;
    QPointer<CloudAccount> self(this);
    m_client->call(QStringLiteral("account"), JSONObject(), true, {},
                   [self, uid, done = std::move(done)](Expected<JSONValue, AccountError> result) {
                       // On failure the time of the last refresh stays as it was, so wantsRefresh
                       // does not take the failed attempt for a fresh one.
                       if (self && result && self->m_user && self->m_user->uid == uid) {
                           self->m_lastRefresh = Clock::shared().now();
                           self->persist();
                           emit self->changed();
                       }
                       if (done)
                           done();
                   });
}

void CloudAccount::deleteAccount(std::function<void(Expected<void, AccountError>)> done)
{
    const auto deleted = [](const JSONValue& result) {
        const JSONValue* flag = result.isObject() ? result.object().find(u"deleted") : nullptr;
        return flag && flag->isBool();
    };
    QPointer<CloudAccount> self(this);
    m_client->call(QStringLiteral("deleteAccount"), JSONObject(), true, deleted,
                   [self, done = std::move(done)](Expected<JSONValue, AccountError> result) {
                       if (!result) {
                           done(unexpected(result.error()));
                           return;
                       }
                       // The sign-out comes before `done`, so the caller already finds nobody
                       // signed in. A failed deletion leaves the account signed in.
                       if (self)
                           self->signOut();
                       done({});
                   });
}

void CloudAccount::currentIDToken(std::function<void(Expected<QString, AccountError>)> done)
{
    // The cached token needs more than 120 seconds left: one that expires at 4600 is handed out at
    // 4479 but renewed from 4480 on.
    const double now = Clock::shared().now().secondsSince2001;
    // A cached token answers at once: every request of the service asks for one.
    if (m_idToken && m_idToken->expires.secondsSince2001 - now > tokenMargin) {
        done(m_idToken->value);
        return;
    }
    // Nobody signed in has no token to hand out, whatever the store holds.
    if (!m_server || !m_user || !Keychain::read(refreshAccount)) {
        later(this, [done = std::move(done)] { done(unexpected(AccountError::notConfigured())); });
        return;
    }
    // Callers that arrive during a refresh only join the list, so one request serves them all and
    // the refresh token is not sent several times in parallel.
    m_tokenWaiters.append(std::move(done));
    if (!m_refreshing)
        refreshToken();
}

void CloudAccount::refreshToken()
{
    const std::optional<QString> sent = Keychain::read(refreshAccount);
    const auto answerAll = [this](const Expected<QString, AccountError>& answer) {
        // The flag is cleared and the list emptied before the first waiter runs, so a waiter that
        // asks again starts a new refresh instead of joining a list already being worked off.
        m_refreshing = false;
        for (const TokenWaiter& waiter : std::exchange(m_tokenWaiters, {}))
            waiter(answer);
    };
    if (!sent) {
        answerAll(unexpected(AccountError::notConfigured()));
        return;
    }
    m_refreshing = true;
    // The uid is noted now because the user may sign out or change while the request is on its
    // way.
    const std::optional<QString> uid = uidOf(m_user);
    const QUrl url = m_server->authEndpoint(m_server->tokenHost, QStringLiteral("v1/token"));
    // Form-encoded, so "+", "&" and "%" in a token reach the service as they are.
    const QByteArray body = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(*sent);
    QPointer<CloudAccount> self(this);
    m_client->post(url, "application/x-www-form-urlencoded", body, QString(), m_client->identityTimeoutMs(),
                   [self, sent = *sent, uid, answerAll](ServiceReply reply) {
                       if (!self)
                           return;
                       // An oversized reply is let through with its empty body. It holds no
                       // id_token and so ends in the request to sign in again at the bottom.
                       if (reply.failure && reply.failure->kind != AccountError::Kind::badResponse) {
                           answerAll(unexpected(*reply.failure));
                           return;
                       }
                       // This has to come before any token is kept, or the previous user's tokens
                       // would be stored for whoever is signed in now.
                       if (uidOf(self->m_user) != uid) {
                           answerAll(unexpected(AccountError::cancelledSignIn()));
                           return;
                       }
                       const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(reply.body));
                       const JSONObject object = parsed && parsed->isObject() ? parsed->object() : JSONObject();
                       if (const QString* token = object.findString(u"id_token")) {
                           // The service may replace the refresh token with each answer. A new one
                           // is stored before the waiters run, so a refresh started by one of them
                           // sends the new token.
                           if (const QString* rotated = object.findString(u"refresh_token"); rotated && *rotated != sent)
                               (void)Keychain::write(*rotated, refreshAccount);
                           const double seconds = lifetime(object, u"expires_in");
                           self->m_idToken = IDToken{*token, Date{Clock::shared().now().secondsSince2001 + seconds}};
                           answerAll(*token);
                           return;
                       }
                       // Refused: sign out only if the token refused is still the one kept (a
                       // stale one that lost a race with a rotation says nothing).
                       if (reply.status == 400 && Keychain::read(refreshAccount) == sent)
                           self->signOut();
                       // The waiters are answered whether or not the user was signed out above, so
                       // none is left without a reply.
                       answerAll(unexpected(AccountError::server(UIText::l(QStringLiteral("もう一度サインインしてください")))));
                   });
}

} // namespace wexly
