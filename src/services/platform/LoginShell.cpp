// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LoginShell.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace wexly::LoginShell {

// Finds the shell to start and builds its arguments, reading the environment first and the user
// database second.
QString path()
{
    if (qEnvironmentVariableIsSet("SHELL")) {
        const QString shell = qEnvironmentVariable("SHELL");
        if (!shell.isEmpty())
            return shell;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. pw_shell points into
    // `buffer` and must be decoded before that goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell &&
        *found->pw_shell)
        return QFile::decodeName(found->pw_shell);
    return QStringLiteral("/bin/sh");
}

QStringList arguments(const std::optional<QString>& command)
{
    QStringList out{QStringLiteral("-l"), QStringLiteral("-i")};
    if (command)
        out << QStringLiteral("-c") << *command;
    return out;
}

} // namespace wexly::LoginShell
