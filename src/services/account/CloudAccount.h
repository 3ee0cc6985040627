// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Date.h"
#include "domain/json/JSONValue.h"
#include "services/account/WexlyAccount.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace wexly {

class CallableClient;

// The application's account of the cloud service. The person signs in in the browser with a
// code challenge; the page returns through "wexly://auth?state&code", which the shell hands to
// receiveAuthCallback(). The one-time code becomes a custom token, the custom token an ID token
// and a refresh token at the identity provider. The refresh token lives only in the secret
// store ("wexly.refreshToken"), the user record in the preferences ("wexly.user"), the ID
// token in memory. Main thread only.
class CloudAccount final : public WexlyAccount {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    explicit CloudAccount(std::optional<WexlyServer> server, QObject* parent = nullptr);
    ~CloudAccount() override;

    std::optional<WexlyServer> server() const override { return m_server; }
    std::optional<User> user() const override { return m_user; }
    bool isSignedIn() const override { return m_user.has_value(); }
    bool isSigningIn() const override { return m_signingIn; }
    void signIn(std::function<void(Expected<void, AccountError>)> done) override;
    void cancelSignIn() override;
    void reopenSignInPage() override;
    QUrl signInPageURL() const override { return m_signInPageURL; }
    void signOut() override;
    void deleteAccount(std::function<void(Expected<void, AccountError>)> done) override;
    void currentIDToken(std::function<void(Expected<QString, AccountError>)> done) override;

    // The browser's way back; taken only while a sign-in waits and only as "wexly://auth".
    void receiveAuthCallback(const QUrl& url);
    // Fetches the account record; failures end it silently. `done` (optional) follows either way.
    void refresh(std::function<void()> done = {});
    std::optional<Date> lastRefresh() const { return m_lastRefresh; }
    // Whether the shell should refresh on becoming active: signed in, and no refresh for 300 s.
    bool wantsRefresh() const;
    // How the sign-in page reaches the browser (QDesktopServices by default).
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    CallableClient& client() { return *m_client; }

    // The payload of a JSON Web Token; empty for anything that is not one.
    static JSONObject claims(QStringView token);
    // `bytes` from the system's secure generator, base64url without padding.
    static QString randomURLSafe(int bytes);
    static QString base64URLEncoded(QByteArrayView bytes);
    // The S256 challenge of a code verifier.
    static QString codeChallenge(const QString& verifier);
    // "wexly://auth" with no path, user or port, and a query of a sane size.
    static bool isAuthCallback(const QUrl& url);
    // The one-time code of a callback whose first "state" is exactly `state`; nothing else.
    static std::optional<QString> callbackCode(const QUrl& callback, const QString& state);

signals:
    // A callback completed the waiting sign-in: the shell brings its window to the front.
    void callbackTaken();

private:
    using TokenWaiter = std::function<void(Expected<QString, AccountError>)>;
    using Finish = std::function<void(Expected<void, AccountError>)>;

    void continueSignIn(quint64 generation, const QString& verifier, const QString& state, Expected<QUrl, AccountError> callback,
                        Finish done);
    void finishSignIn(quint64 generation, Expected<void, AccountError> result, const Finish& done);
    void signInWithCustomToken(quint64 generation, const QString& customToken, Finish done);
    Expected<void, AccountError> adopt(const JSONObject& reply);
    void persist();
    void forgetLocal();
    void setUser(std::optional<User> user);
    void setSigningIn(bool signingIn);
    void setSignInPageURL(QUrl url);
    void refreshToken();

    std::optional<WexlyServer> m_server;
    std::optional<User> m_user;
    bool m_signingIn = false;
    std::optional<Date> m_lastRefresh;
    struct IDToken {
        QString value;
        Date expires;
    };
    std::optional<IDToken> m_idToken;
    std::function<void(Expected<QUrl, AccountError>)> m_pendingAuth;
    QUrl m_signInPageURL;
    quint64 m_signInGeneration = 0;
    // One refresh at a time; every caller that finds the cache stale waits for it.
    QList<TokenWaiter> m_tokenWaiters;
    bool m_refreshing = false;
    Opener m_opener;
    CallableClient* m_client = nullptr;
};

} // namespace wexly
