// SPDX-License-Identifier: GPL-3.0-or-later
// The cloud account against the loopback service: configuration, browser sign-in, the ID token
// and its refresh, and the callable functions.
#include "services/account/CallableClient.h"
#include "services/account/CloudAccount.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "support/FakeCloud.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

namespace cloud_account_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

template <typename Predicate>
bool spinUntil(Predicate done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        wexly::test::awaitEvents(20);
    return done();
}

const QString refreshAccount = QStringLiteral("wexly.refreshToken");

// A clean process state for each test: secrets, preferences and the clock are the test's own.
class CloudAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousStore = Keychain::setStore(&secrets);
        Preferences::setStandard(&preferences);
        clock.setNow(Date{800000000});
    }
    void TearDown() override
    {
        Keychain::setStore(m_previousStore);
        Preferences::setStandard(nullptr);
    }

    WexlyServer server() const { return *WexlyServer::fromJSON(cloud.configuration()); }

    // The browser: follows the page's redirect and hands the link to the account.
    void browseWith(CloudAccount& account)
    {
        account.setOpener([this, &account](const QUrl& page) {
            opened.append(page);
            const QByteArray link = cloud.followSignIn(page);
            QMetaObject::invokeMethod(&account, [&account, link] { account.receiveAuthCallback(QUrl(QString::fromUtf8(link))); },
                                      Qt::QueuedConnection);
        });
    }

    Expected<void, AccountError> signIn(CloudAccount& account)
    {
        std::optional<Expected<void, AccountError>> result;
        account.signIn([&](Expected<void, AccountError> r) { result = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(unexpected(AccountError::server(QStringLiteral("no answer"))));
    }

    Expected<QString, AccountError> token(CloudAccount& account)
    {
        std::optional<Expected<QString, AccountError>> result;
        account.currentIDToken([&](Expected<QString, AccountError> r) { result = std::move(r); });
        EXPECT_TRUE(spinUntil([&] { return result.has_value(); }));
        return result.value_or(unexpected(AccountError::server(QStringLiteral("no answer"))));
    }

    FakeCloud cloud;
    MemorySecretStore secrets;
    MemoryPreferences preferences;
    FakeClock clock;
    SharedClockScope clockScope{clock};
    QList<QUrl> opened;

private:
    SecretStore* m_previousStore = nullptr;
};

} // namespace

TEST(WexlyServerTest, AddressesAndEquality)
{
    WexlyServer production{QUrl(u"https://functions.example/base"_qs), QUrl(u"https://auth.one"_qs),
                           QUrl(u"https://web.example"_qs), u"KEY123"_qs};
    WexlyServer otherAuth = production;
    otherAuth.auth = QUrl(u"https://auth.two"_qs);
    const QUrl endpoint = production.authEndpoint(u"accounts.example"_qs, u"v1/accounts:signInWithCustomToken"_qs);
    EXPECT_EQ(endpoint.toString(), u"https://accounts.example/v1/accounts:signInWithCustomToken?key=KEY123"_qs);
    EXPECT_EQ(endpoint, otherAuth.authEndpoint(u"accounts.example"_qs, u"v1/accounts:signInWithCustomToken"_qs));
    EXPECT_EQ(QUrlQuery(endpoint).queryItems().size(), 1);
    EXPECT_EQ(production.function(u"report"_qs).toString(), u"https://functions.example/base/report"_qs);

    WexlyServer emulator = production;
    emulator.isEmulator = true;
    emulator.auth = QUrl(u"http://127.0.0.1:9099/identity"_qs);
    EXPECT_NE(emulator, production);
    EXPECT_EQ(emulator.authEndpoint(u"tokens.example"_qs, u"v1/token"_qs).toString(),
              u"http://127.0.0.1:9099/identity/tokens.example/v1/token?key=KEY123"_qs);
}

TEST(WexlyServerTest, ConfigurationFilesRefuseWhatIsNotHTTPS)
{
    struct Row {
        const char* json;
        bool accepted;
    };
    const Row rows[] = {
        {R"({"functions":"https://f.example","web":"https://w.example","apiKey":"k"})", true},
        {R"({"functions":"http://f.example","web":"https://w.example","apiKey":"k"})", false},
        {R"({"functions":"http://127.0.0.1:5/f","web":"http://127.0.0.1:5/w","auth":"http://127.0.0.1:5/a","isEmulator":true})", true},
        {R"({"functions":"http://10.0.0.1:5/f","web":"http://127.0.0.1:5/w","auth":"http://127.0.0.1:5/a","isEmulator":true})", false},
        {R"({"functions":"https://f.example","web":"https://w.example","isEmulator":"yes"})", false},
        {R"({"functions":"https://f.example","web":"https://w.example","tokenHost":"evil.example/x?"})", false},
        {R"([1,2])", false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WexlyServer::fromJSON(QByteArray(row.json)).has_value(), row.accepted) << row.json;
}

TEST(CloudAccountStringsTest, RandomStringsAndTheChallenge)
{
    const QString verifier = CloudAccount::randomURLSafe(32);
    EXPECT_EQ(verifier.size(), 43);
    EXPECT_EQ(CloudAccount::randomURLSafe(16).size(), 22);
    EXPECT_NE(verifier, CloudAccount::randomURLSafe(32));
    for (const QChar c : verifier + CloudAccount::codeChallenge(verifier))
        EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_');
    EXPECT_EQ(CloudAccount::codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_qs),
              u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_qs);
}

TEST(CloudAccountStringsTest, ClaimsOfTokensGoodAndBad)
{
    const QByteArray good = FakeCloud::jwt({{"user_id", "u1"}, {"email", "a@b.example"}});
    EXPECT_EQ(*CloudAccount::claims(QString::fromLatin1(good)).findString(u"user_id"), u"u1"_qs);
    for (const char* bad : {"onlyonepiece", "a.!!!!.c", "a.WzEsMl0.c" /* an array */, "", "..."})
        EXPECT_TRUE(CloudAccount::claims(QString::fromLatin1(bad)).isEmpty()) << bad;
}

TEST(CloudAccountStringsTest, CallbacksTakenOnlyInTheirOneForm)
{
    EXPECT_TRUE(CloudAccount::isAuthCallback(QUrl(u"wexly://auth?state=s&code=c"_qs)));
    EXPECT_TRUE(CloudAccount::isAuthCallback(QUrl(u"wexly://auth/?code=c&state=s"_qs)));
    for (const QString& url : {u"wexly://other?state=s&code=c"_qs, u"wexly://auth/../x?state=s"_qs, u"https://auth?state=s"_qs,
                               u"wexly://user@auth?state=s"_qs, u"wexly://auth:99?state=s"_qs,
                               u"wexly://auth?state="_qs + QString(1 << 20, u'x')})
        EXPECT_FALSE(CloudAccount::isAuthCallback(QUrl(url))) << qPrintable(url.left(60));
}

TEST_F(CloudAccountTest, BrowserSignInStoresTheUserAndTheRefreshTokenOnly)
{
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery page(opened[0]);
    EXPECT_EQ(page.queryItems().size(), 2);
    EXPECT_EQ(page.queryItems()[0].first, u"challenge"_qs);
    EXPECT_EQ(page.queryItemValue(u"challenge"_qs).size(), 43);
    EXPECT_EQ(page.queryItemValue(u"state"_qs).size(), 22);
    EXPECT_TRUE(account.isSignedIn());
    EXPECT_FALSE(account.isSigningIn());
    EXPECT_TRUE(account.signInPageURL().isEmpty());
    EXPECT_EQ(account.user()->uid, cloud.uid);
    EXPECT_EQ(account.user()->email, std::optional<QString>(cloud.email));
    EXPECT_EQ(Keychain::read(refreshAccount), std::optional<QString>(QString::fromLatin1(cloud.currentRefreshToken())));
    // The stored user record holds no token.
    const QString stored = preferences.object(u"wexly.user"_qs)->string();
    EXPECT_TRUE(stored.contains(cloud.uid));
    EXPECT_FALSE(stored.contains(u"refresh"_qs));
    // The exchange went without a bearer, the account record with one.
    EXPECT_TRUE(cloud.requestsTo(u"/functions/authExchange"_qs).value(0).bearer().isEmpty());
    EXPECT_EQ(cloud.requestsTo(u"/functions/account"_qs).value(0).bearer(), cloud.currentIDToken());
    EXPECT_TRUE(account.lastRefresh().has_value());

    // The next start finds the user again; without the refresh token it signs out locally.
    EXPECT_TRUE(CloudAccount(server()).isSignedIn());
    Keychain::deleteItem(refreshAccount);
    EXPECT_FALSE(CloudAccount(server()).isSignedIn());
    EXPECT_FALSE(preferences.object(u"wexly.user"_qs).has_value());
}

TEST_F(CloudAccountTest, ALockedStoreAtStartKeepsTheStoredUser)
{
    {
        CloudAccount account(server());
        browseWith(account);
        ASSERT_TRUE(signIn(account));
    }
    secrets.setFailure(KeychainStatus::authFailed);
    EXPECT_FALSE(CloudAccount(server()).isSignedIn());
    EXPECT_TRUE(preferences.object(u"wexly.user"_qs).has_value());
    secrets.setFailure(std::nullopt);
    EXPECT_TRUE(CloudAccount(server()).isSignedIn());
}

TEST_F(CloudAccountTest, CallbacksThatDoNotMatchFailOrAreIgnored)
{
    CloudAccount account(server());
    QList<QUrl> pages;
    account.setOpener([&](const QUrl& page) { pages.append(page); });
    // Nothing waits: ignored.
    account.receiveAuthCallback(QUrl(u"wexly://auth?state=x&code=y"_qs));
    account.cancelSignIn();
    account.reopenSignInPage();
    EXPECT_TRUE(pages.isEmpty());

    struct Row {
        QString query; // with STATE standing for the right state
        bool succeeds;
    };
    const QList<Row> rows{
        {u"state=wrong&code=CODE"_qs, false},
        {u"state=STATE"_qs, false},
        {u"code=CODE&extra=1&state=STATE"_qs, true},
    };
    for (const Row& row : rows) {
        std::optional<Expected<void, AccountError>> result;
        account.signIn([&](Expected<void, AccountError> r) { result = std::move(r); });
        ASSERT_FALSE(pages.isEmpty());
        const QString state = QUrlQuery(pages.last()).queryItemValue(u"state"_qs);
        QString query = row.query;
        query.replace(u"STATE"_qs, state);
        if (row.succeeds) {
            const QByteArray link = cloud.followSignIn(pages.last());
            query.replace(u"CODE"_qs, QUrlQuery(QUrl(QString::fromLatin1(link))).queryItemValue(u"code"_qs));
        }
        account.receiveAuthCallback(QUrl(u"wexly://auth?"_qs + query));
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); })) << qPrintable(row.query);
        EXPECT_EQ(bool(*result), row.succeeds) << qPrintable(row.query);
        if (!row.succeeds) {
            EXPECT_EQ(result->error().message, u"サーバの応答を読めませんでした：callback"_qs);
        }
        EXPECT_FALSE(account.isSigningIn());
    }
}

TEST_F(CloudAccountTest, ANewerSignInEndsTheOlderAndKeepsItsOwnPage)
{
    CloudAccount account(server());
    QList<QUrl> pages;
    account.setOpener([&](const QUrl& page) { pages.append(page); });
    std::optional<Expected<void, AccountError>> first;
    std::optional<Expected<void, AccountError>> second;
    account.signIn([&](Expected<void, AccountError> r) { first = std::move(r); });
    account.signIn([&](Expected<void, AccountError> r) { second = std::move(r); });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->error().message, u"サインインを取り消しました"_qs);
    EXPECT_TRUE(first->error().cancelled);
    // The newer one still waits, with its page to reopen.
    EXPECT_TRUE(account.isSigningIn());
    EXPECT_EQ(account.signInPageURL(), pages.last());
    account.reopenSignInPage();
    EXPECT_EQ(pages.size(), 3);
    account.cancelSignIn();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->error().cancelled);
    EXPECT_FALSE(account.isSigningIn());
}

TEST_F(CloudAccountTest, IdentityRepliesAndTheirFailures)
{
    struct Row {
        const char* name;
        QByteArray reply;
        QString error;                    // empty: signed in
        std::optional<QString> uid;       // when signed in
        std::optional<QString> email;
        double lifetime = 3600;
    };
    const QByteArray jwt = FakeCloud::jwt({{"user_id", "claimed"}, {"email", "claim@example.com"}});
    const QList<Row> rows{
        {"error message", R"({"error":{"message":"INVALID_CUSTOM_TOKEN"}})", u"INVALID_CUSTOM_TOKEN"_qs, {}, {}},
        {"no tokens", R"({})", u"sign-in failed"_qs, {}, {}},
        {"html", "<html>502</html>", u"sign-in failed"_qs, {}, {}},
        {"claims fill in", R"({"idToken":")" + jwt + R"(","refreshToken":"r"})", {}, u"claimed"_qs, u"claim@example.com"_qs},
        {"reply over claims", R"({"idToken":")" + jwt + R"(","refreshToken":"r","localId":"L","email":"e@x","expiresIn":"600"})", {},
         u"L"_qs, u"e@x"_qs, 600},
        {"numeric lifetime", R"({"idToken":"a.b","refreshToken":"r","expiresIn":600})", {}, u""_qs, {}},
    };
    for (const Row& row : rows) {
        cloud.overrides[u"/identity/accounts.fake/v1/accounts:signInWithCustomToken"_qs] = [&](const FakeCloud::Request&) {
            return FakeCloud::Reply{400, row.reply};
        };
        // The account record fails: the sign-in stands.
        cloud.overrides[u"/functions/account"_qs] = [](const FakeCloud::Request&) { return FakeCloud::Reply{500, "nope"}; };
        CloudAccount account(server());
        browseWith(account);
        const Expected<void, AccountError> result = signIn(account);
        if (!row.error.isEmpty()) {
            ASSERT_FALSE(result) << row.name;
            EXPECT_EQ(result.error().message, row.error) << row.name;
            EXPECT_FALSE(account.isSignedIn()) << row.name;
            EXPECT_EQ(secrets.itemCount(), 0) << row.name;
            continue;
        }
        ASSERT_TRUE(result) << row.name;
        EXPECT_EQ(account.user()->uid, row.uid) << row.name;
        EXPECT_EQ(account.user()->email, row.email) << row.name;
        EXPECT_FALSE(account.user()->displayName.has_value()) << row.name;
        EXPECT_FALSE(account.lastRefresh().has_value()) << row.name;
        // The token stays cached until 120 s before its end.
        clock.advance(qint64(row.lifetime - 121) * 1000);
        EXPECT_TRUE(token(account)) << row.name;
        EXPECT_EQ(cloud.tokenRefreshes(), 0) << row.name;
        account.signOut();
    }
}

TEST_F(CloudAccountTest, TokenRefreshAtTheMarginAndItsStatuses)
{
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    const QByteArray first = cloud.currentIDToken();
    clock.advance((3600 - 121) * 1000);
    EXPECT_EQ(token(account).value(), QString::fromLatin1(first));
    clock.advance(1000); // 120 s left: refreshed
    const Expected<QString, AccountError> refreshed = token(account);
    ASSERT_TRUE(refreshed);
    EXPECT_NE(refreshed.value(), QString::fromLatin1(first));
    ASSERT_EQ(cloud.requestsTo(u"/identity/tokens.fake/v1/token"_qs).size(), 1);
    const FakeCloud::Request request = cloud.requestsTo(u"/identity/tokens.fake/v1/token"_qs)[0];
    EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.query().queryItemValue(u"key"_qs), QLatin1String(FakeCloud::apiKey));
    // "+", "&" and "%" in the token arrive as they are.
    EXPECT_EQ(request.body, "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(QString::fromLatin1(cloud.currentRefreshToken())));

    // 401 and 500 keep the session; 400 ends it.
    for (const FakeCloud::TokenMode mode : {FakeCloud::TokenMode::status401, FakeCloud::TokenMode::status500, FakeCloud::TokenMode::status400}) {
        cloud.tokenMode = mode;
        clock.advance(3600 * 1000);
        const Expected<QString, AccountError> refused = token(account);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, u"もう一度サインインしてください"_qs);
        EXPECT_EQ(account.isSignedIn(), mode != FakeCloud::TokenMode::status400);
        EXPECT_EQ(Keychain::exists(refreshAccount), mode != FakeCloud::TokenMode::status400);
    }
    EXPECT_FALSE(preferences.object(u"wexly.user"_qs).has_value());
    // Signed out: no token, and nothing is sent.
    const qsizetype sent = cloud.requests().size();
    EXPECT_EQ(token(account).error().message, u"サインインは、まだ使えません"_qs);
    EXPECT_EQ(cloud.requests().size(), sent);
}

TEST_F(CloudAccountTest, CallersShareOneRefreshAndARotationSurvives)
{
    cloud.tokenMode = FakeCloud::TokenMode::rotate;
    cloud.tokenDelayMs = 100;
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    clock.advance(3600 * 1000);
    QList<Expected<QString, AccountError>> answers;
    for (int i = 0; i < 3; ++i)
        account.currentIDToken([&](Expected<QString, AccountError> r) { answers.append(std::move(r)); });
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(cloud.tokenRefreshes(), 1);
    for (const auto& answer : answers)
        EXPECT_TRUE(answer);
    EXPECT_EQ(Keychain::read(refreshAccount), std::optional<QString>(QString::fromLatin1(cloud.currentRefreshToken())));
}

TEST_F(CloudAccountTest, SignOutDuringARefreshCancelsItAndStoresNothing)
{
    cloud.tokenDelayMs = 200;
    cloud.tokenMode = FakeCloud::TokenMode::rotate;
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    clock.advance(3600 * 1000);
    std::optional<Expected<QString, AccountError>> answer;
    account.currentIDToken([&](Expected<QString, AccountError> r) { answer = std::move(r); });
    account.signOut();
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->error().message, u"サインインを取り消しました"_qs);
    EXPECT_EQ(secrets.itemCount(), 0);
    EXPECT_FALSE(account.isSignedIn());
}

TEST(CallableEnvelopeTest, RepliesReadAsTheServiceMeantThem)
{
    const QString fallback = u"うまくいきませんでした。少し待ってからもう一度お試しください"_qs;
    const auto object = [](const JSONValue& v) { return v.isObject(); };
    struct Row {
        const char* body;
        QString error; // empty: a result
    };
    const Row rows[] = {
        {R"({"result":{"a":1},"error":{"message":"x"}})", {}},
        {R"({})", fallback},
        {R"({"result":null})", fallback},
        {"<html>502 Bad Gateway</html>", u"サーバの応答を読めませんでした：deleteAccount"_qs},
        {R"({"error":{"message":"sign in required","status":"OK"}})", u"サインインしてください"_qs},
        {R"({"error":{"message":"Sign in required"}})", fallback},
        {R"({"error":{"message":"sign in required."}})", fallback},
        {R"({"error":{"message":"account is being deleted"}})", u"このアカウントは使えません"_qs},
        {R"({"error":{"message":"x","status":3}})", u"サーバの応答を読めませんでした：deleteAccount"_qs},
        {R"({"result":[1]})", u"サーバの応答を読めませんでした：deleteAccount"_qs},
    };
    for (const Row& row : rows) {
        const Expected<JSONValue, AccountError> decoded =
            CallableEnvelope::decode(QByteArrayView(row.body), u"deleteAccount"_qs, object);
        if (row.error.isEmpty()) {
            EXPECT_TRUE(decoded) << row.body;
        } else {
            EXPECT_EQ(decoded ? QString() : decoded.error().message, row.error) << row.body;
        }
    }
}

TEST_F(CloudAccountTest, FunctionCallsStatusesAndDeletion)
{
    // Not configured: nothing is sent.
    {
        CloudAccount none(std::nullopt);
        std::optional<Expected<void, AccountError>> result;
        none.signIn([&](Expected<void, AccountError> r) { result = std::move(r); });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->error().message, u"サインインは、まだ使えません"_qs);
        EXPECT_FALSE(none.isSigningIn());
        EXPECT_TRUE(cloud.requests().isEmpty());
    }
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    // "sign in required" reads the same at every status.
    for (const int status : {200, 401, 500}) {
        cloud.overrides[u"/functions/deleteAccount"_qs] = [status](const FakeCloud::Request&) {
            return FakeCloud::Reply{status, R"({"error":{"message":"sign in required"}})"};
        };
        std::optional<Expected<void, AccountError>> result;
        account.deleteAccount([&](Expected<void, AccountError> r) { result = std::move(r); });
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->error().message, u"サインインしてください"_qs) << status;
        EXPECT_TRUE(account.isSignedIn());
    }
    // A result without "deleted" is unreadable; "deleted": false still signs out.
    cloud.overrides[u"/functions/deleteAccount"_qs] = [](const FakeCloud::Request&) { return FakeCloud::Reply{200, R"({"result":{}})"}; };
    std::optional<Expected<void, AccountError>> unreadable;
    account.deleteAccount([&](Expected<void, AccountError> r) { unreadable = std::move(r); });
    ASSERT_TRUE(spinUntil([&] { return unreadable.has_value(); }));
    EXPECT_EQ(unreadable->error().message, u"サーバの応答を読めませんでした：deleteAccount"_qs);
    cloud.overrides[u"/functions/deleteAccount"_qs] = [](const FakeCloud::Request&) {
        return FakeCloud::Reply{200, R"({"result":{"deleted":false}})"};
    };
    std::optional<Expected<void, AccountError>> deleted;
    account.deleteAccount([&](Expected<void, AccountError> r) { deleted = std::move(r); });
    ASSERT_TRUE(spinUntil([&] { return deleted.has_value(); }));
    EXPECT_TRUE(*deleted);
    EXPECT_FALSE(account.isSignedIn());
    EXPECT_EQ(secrets.itemCount(), 0);
}

TEST_F(CloudAccountTest, AnAuthorizedCallOutlivedByItsUserIsCancelled)
{
    CloudAccount account(server());
    browseWith(account);
    ASSERT_TRUE(signIn(account));
    cloud.overrides[u"/functions/account"_qs] = [](const FakeCloud::Request&) {
        FakeCloud::Reply reply{200, R"({"result":{}})"};
        reply.delayMs = 200;
        return reply;
    };
    std::optional<Expected<JSONValue, AccountError>> result;
    account.client().call(u"account"_qs, JSONObject(), true, {}, [&](Expected<JSONValue, AccountError> r) { result = std::move(r); });
    // Once the request is out, sign out.
    ASSERT_TRUE(spinUntil([&] { return cloud.requestsTo(u"/functions/account"_qs).size() == 2; }));
    account.signOut();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->error().cancelled);
}

TEST_F(CloudAccountTest, AServerThatNeverAnswersEndsAtTheTimeLimit)
{
    cloud.overrides[u"/functions/authExchange"_qs] = [](const FakeCloud::Request&) {
        FakeCloud::Reply reply;
        reply.never = true;
        return reply;
    };
    CloudAccount account(server());
    account.client().setTimeouts(300, 300);
    browseWith(account);
    const Expected<void, AccountError> result = signIn(account);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AccountError::Kind::transport);
    EXPECT_FALSE(account.isSigningIn());
}

} // namespace cloud_account_tests
