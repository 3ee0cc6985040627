// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalShell.h"

namespace wexly::TerminalShell {

// Seam(login shell): SHELL, else /bin/zsh, until the login-shell lookup arrives.
QString path()
{
    const QString shell = qEnvironmentVariable("SHELL");
    return shell.isEmpty() ? QStringLiteral("/bin/zsh") : shell;
}

// Seam(login shell): "-l", "-i" and the command after "-c", until the login-shell lookup arrives.
QStringList arguments(const std::optional<QString>& command)
{
    QStringList args{QStringLiteral("-l"), QStringLiteral("-i")};
    if (command)
        args << QStringLiteral("-c") << *command;
    return args;
}

} // namespace wexly::TerminalShell
