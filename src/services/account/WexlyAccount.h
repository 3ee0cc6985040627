// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace wexly {

// The cloud service's configuration.
struct WexlyServer {
    QUrl functionsBase; // the base URL of the callable functions

    // The base URL with the function's name appended as one path component.
    QUrl function(const QString& name) const;

    friend bool operator==(const WexlyServer&, const WexlyServer&) = default;
};

// Why no ID token could be had; its text asks the person to sign in again.
struct AccountError {
    QString message;
    friend bool operator==(const AccountError&, const AccountError&) = default;
};

// The signed-in account of the product's cloud service, as the model providers see it. Used
// on the main thread.
class WexlyAccount {
public:
    virtual ~WexlyAccount();

    // Absent when the application has no cloud configuration.
    virtual std::optional<WexlyServer> server() const = 0;
    virtual bool isSignedIn() const = 0;
    // Calls `done` once, on the main thread, with the bearer ID token of the signed-in user (the
    // cached one while it stays valid for more than 120 seconds, else a fresh one), or with the
    // error of an account that could not get one and has signed out locally.
    virtual void currentIDToken(std::function<void(Expected<QString, AccountError>)> done) = 0;

    // The application's account; null while none is set.
    static WexlyAccount* shared();
    // For start-up and tests: the caller keeps the account alive; nullptr clears it.
    static void setShared(WexlyAccount* account);
};

} // namespace wexly
