// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "services/account/WexlyServer.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace wexly {

// Why an account action failed, in a sentence for the person; `cancelled` marks a request
// the person (or a sign-out) called off, which nobody reports.
struct AccountError {
    enum class Kind { server, badResponse, notConfigured, cancelled, transport, keychain };
    QString message;
    bool cancelled = false;
    Kind kind = Kind::server;

    // "サーバの応答を読めませんでした：" and what could not be read.
    static AccountError badResponse(const QString& what);
    static AccountError server(const QString& message);
    // "サインインは、まだ使えません"
    static AccountError notConfigured();
    // "サインインを取り消しました"
    static AccountError cancelledSignIn();
    // A request that did not reach the service or got no answer in time.
    static AccountError transport(bool timedOut);
    static AccountError keychain(qint32 status);
    friend bool operator==(const AccountError&, const AccountError&) = default;
};

// The signed-in account of the product's cloud service, as the model providers and the
// settings see it. Used on the main thread; `changed` follows every change of what it
// reports (availability, user, sign-in under way).
class WexlyAccount : public QObject {
    Q_OBJECT
public:
    struct User {
        QString uid;
        std::optional<QString> email;
        std::optional<QString> displayName;
        friend bool operator==(const User&, const User&) = default;
    };

    ~WexlyAccount() override;

    // Whether sign-in and the built-in AI service can be offered: the application has a
    // cloud configuration.
    virtual bool isAvailable() const { return server().has_value(); }
    // Nothing while signed out.
    virtual std::optional<User> user() const = 0;
    // A browser sign-in waits for its callback.
    virtual bool isSigningIn() const = 0;
    // Browser sign-in; `done` is called once on the main thread: success, the cancelled
    // error when cancelSignIn() ended the wait, or another failure.
    virtual void signIn(std::function<void(Expected<void, AccountError>)> done) = 0;
    virtual void cancelSignIn() = 0;
    // Opens the waiting sign-in's page in the browser again.
    virtual void reopenSignInPage() {}
    // The page the waiting sign-in opened; empty while none waits.
    virtual QUrl signInPageURL() const { return {}; }
    // Forgets the user, its tokens and the stored refresh token locally; asks the service nothing.
    virtual void signOut() = 0;
    // Deletes the cloud account and then signs out; on failure nothing changes locally.
    virtual void deleteAccount(std::function<void(Expected<void, AccountError>)> done) = 0;

    // Absent when the application has no cloud configuration.
    virtual std::optional<WexlyServer> server() const = 0;
    virtual bool isSignedIn() const = 0;
    // Calls `done` once, on the main thread (before returning when the token is cached), with the bearer ID token of the signed-in user (the
    // cached one while it stays valid for more than 120 seconds, else a fresh one), or with the
    // error of an account that could not get one and has signed out locally.
    virtual void currentIDToken(std::function<void(Expected<QString, AccountError>)> done) = 0;

    // The application's account; null while none is set.
    static WexlyAccount* shared();
    // For start-up and tests: the caller keeps the account alive; nullptr clears it.
    static void setShared(WexlyAccount* account);

signals:
    void changed();
};

} // namespace wexly
