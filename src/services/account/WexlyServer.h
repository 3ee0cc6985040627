// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace wexly {

// Where the product's cloud service lives. The built-in form reads the configuration file the
// build names (WEXLY_CLOUD_CONFIG in the environment overrides its path); without one the
// application offers no cloud service at all.
struct WexlyServer {
    WexlyServer() = default;
    explicit WexlyServer(QUrl functionsBase, QUrl authBase = {}, QUrl webBase = {}, QString key = {}, bool emulator = false)
        : functions(std::move(functionsBase)), auth(std::move(authBase)), web(std::move(webBase)), apiKey(std::move(key)),
          isEmulator(emulator)
    {
    }

    QUrl functions;         // base address of the callable functions
    QUrl auth;              // the identity provider's base address, used only by an emulator
    QUrl web;               // the web site; the browser sign-in page is "signin" under it
    QString apiKey;         // sent to the identity provider as the query item "key"
    bool isEmulator = false;
    QString signInHost = QStringLiteral("identitytoolkit.googleapis.com");
    QString tokenHost = QStringLiteral("securetoken.googleapis.com");
    // The update feed and the Ed25519 public key its packages are signed with (raw 32 bytes);
    // without both, the application offers no updates.
    QUrl updates;
    QByteArray updateKey;

    // `functions` with the name appended as one path component.
    QUrl function(const QString& name) const;
    // The identity endpoint `path` on `host`, with exactly one query item "key".
    QUrl authEndpoint(const QString& host, const QString& path) const;

    // The configuration in use, read once.
    static const std::optional<WexlyServer>& current();
    // A configuration file's value: nothing when it is missing, unreadable, or names an
    // address that is not HTTPS (plain HTTP only for a loopback emulator).
    static std::optional<WexlyServer> fromFile(const QString& path);
    static std::optional<WexlyServer> fromJSON(const QByteArray& json);
    // Whether requests carrying a token may go to `url`.
    bool allows(const QUrl& url) const;

    friend bool operator==(const WexlyServer&, const WexlyServer&) = default;
};

} // namespace wexly
