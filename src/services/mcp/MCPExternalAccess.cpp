// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/MCPExternalAccess.h"

#include "domain/project/Project.h"
#include "services/mcp/ExternalAgentCommands.h"
#include "services/mcp/MCPServer.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>

namespace wexly::MCPExternalAccess {

namespace {

// Derives a project's account name and port key from its root path, and keeps each project's
// outside token in a process-wide table in front of the keychain. token() looks in the table, then
// in the keychain, and makes a new token when both have none; loadToken() does the same on a pool
// thread. The table is shared between threads, so its mutex guards every access. The command and
// config builders only assemble text from the values they are given.
QString rootPath(const Project& project)
{
    QString root = project.rootURL;
    // Trailing slashes go, so "/a/b/" and "/a/b" share one token and one port; the size test keeps
    // a lone "/" from becoming empty.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

// One token per project for the whole process: the server and the popover share it, and
// the secret store is read once and written only when a token is made.
struct KnownTokens {
    QMutex mutex;
    QHash<QString, QString> byAccount;
};

// The local static is built on first use, and the language makes that first use thread-safe.
KnownTokens& known()
{
    static KnownTokens tokens;
    return tokens;
}

void remember(const QString& account, const QString& token)
{
    QMutexLocker lock(&known().mutex);
    known().byAccount.insert(account, token);
}

} // namespace

QString account(const Project& project) { return QStringLiteral("mcp-external-") + rootPath(project); }
QString portKey(const Project& project) { return QStringLiteral("mcp.port.") + rootPath(project); }

// The project is ignored: one preference switches outside access for all projects.
bool isEnabled(const Project&, const Preferences& defaults) { return defaults.boolValue(QStringLiteral("mcp.externalAllowed")); }

std::optional<QString> knownToken(const Project& project)
{
    QMutexLocker lock(&known().mutex);
    const auto it = known().byAccount.constFind(account(project));
    if (it == known().byAccount.cend())
        return std::nullopt;
    return *it;
}

QString token(const Project& project)
{
    if (const auto token = knownToken(project))
        return *token;
    const QString name = account(project);
    // The mutex is not held during this read, so a slow store does not block threads that ask for
    // tokens already known. That is why the table is looked up again below.
    const auto stored = Keychain::read(name);
    if (stored && !stored->isEmpty()) {
        QMutexLocker lock(&known().mutex);
        // Another thread may have made one meanwhile; the first one known wins.
        const auto it = known().byAccount.constFind(name);
        if (it != known().byAccount.cend())
            return *it;
        known().byAccount.insert(name, *stored);
        return *stored;
    }
    return regenerateToken(project);
}

// The receiver's thread must run an event loop, since the result arrives there as a queued call.
void loadToken(const Project& project, QObject* receiver, std::function<void(const QString&)> done)
{
    QPointer<QObject> guard(receiver);
    BlockingWork::start([project, guard, done = std::move(done)]() mutable {
        const QString value = token(project);
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, done = std::move(done), value] {
                if (guard)
                    done(value);
            },
            Qt::QueuedConnection);
    });
}

// A running MCPServer compares against its own copy, so the new token counts there only after
// setExternalToken().
QString regenerateToken(const Project& project)
{
    const QString value = MCPServer::newToken();
    // A refused write is ignored: the token still holds for this run.
    (void)Keychain::write(value, account(project));
    remember(account(project), value);
    return value;
}

quint16 preferredPort(const Project& project, Preferences& defaults)
{
    const QString key = portKey(project);
    const qint64 stored = defaults.integerValue(key);
    // A stored value outside the range is replaced and saved again. The draw is 0 to 7999, which
    // gives 41000 to 48999, exactly the range tested here; change the limits and the 8000
    // together.
    if (stored >= lowestPort && stored <= highestPort)
        return quint16(stored);
    const quint16 port = quint16(lowestPort + QRandomGenerator::system()->bounded(8000));
    defaults.setInteger(key, port);
    return port;
}

QString claudeCommand(const QString& url, const QString& token)
{
    return QStringLiteral("claude mcp add --transport http ") + mcpServerName() + QLatin1Char(' ') + url +
           QStringLiteral(" --header \"Authorization: Bearer ") + token + QLatin1Char('"');
}

// The config names an environment variable instead of holding the token; the name must stay the
// same as in codexExport().
QString codexConfig(const QString& url)
{
    return QStringLiteral("[mcp_servers.") + mcpServerName() + QStringLiteral("]\nurl = \"") + url +
           QStringLiteral("\"\nbearer_token_env_var = \"TSRY_BOARD_TOKEN\"\ndefault_tools_approval_mode = \"approve\"");
}

QString codexExport(const QString& token) { return QStringLiteral("export TSRY_BOARD_TOKEN=") + token; }

// Only the table in memory is emptied; the next token() reads the keychain again.
void forgetKnownTokens()
{
    QMutexLocker lock(&known().mutex);
    known().byAccount.clear();
}

} // namespace wexly::MCPExternalAccess
