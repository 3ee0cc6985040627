// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Outside access to the board's local server: whether agents started in other terminal
// programs may connect, the one outside token per project (kept in the secret store only),
// the project's preferred port, and the snippets the connection popover copies.

#include <QtCore/QString>

#include <functional>
#include <optional>

class QObject;

namespace wexly {

class Preferences;
struct Project;

namespace MCPExternalAccess {

inline constexpr quint16 lowestPort = 41000;
inline constexpr quint16 highestPort = 48999;

bool isEnabled(const Project& project, const Preferences& defaults);
// The project's outside token: the one known to this process, else the secret store's, else
// a new one that is stored. The first call per project may wait on the secret store.
QString token(const Project& project);
// The token when this process knows it already; never waits.
std::optional<QString> knownToken(const Project& project);
// token() on the thread pool; `done` runs on the receiver's thread, not once it is gone.
void loadToken(const Project& project, QObject* receiver, std::function<void(const QString&)> done);
// A new token in place of the old one; kept for this run even when the store refuses it.
QString regenerateToken(const Project& project);
quint16 preferredPort(const Project& project, Preferences& defaults);

QString claudeCommand(const QString& url, const QString& token);
QString codexConfig(const QString& url);
QString codexExport(const QString& token);

// The secret store's account and the preference keys of a project.
QString account(const Project& project);
QString portKey(const Project& project);
// Forgets the tokens this process knows (tests start each case afresh).
void forgetKnownTokens();

} // namespace MCPExternalAccess
} // namespace wexly
