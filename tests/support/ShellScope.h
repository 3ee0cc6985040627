// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace wexly::test {

// Sets SHELL and an empty HOME for the test, and puts both back after: a login shell then reads
// no start-up file of the account running the tests, whose hooks can stall or print.
class ShellScope {
public:
    explicit ShellScope(const QByteArray& shell) : m_shell(saved("SHELL")), m_home(saved("HOME"))
    {
        qputenv("SHELL", shell);
        qputenv("HOME", QFile::encodeName(m_dir.path()));
    }
    ~ShellScope()
    {
        restore("SHELL", m_shell);
        restore("HOME", m_home);
    }
    ShellScope(const ShellScope&) = delete;
    ShellScope& operator=(const ShellScope&) = delete;

private:
    static std::optional<QByteArray> saved(const char* name)
    {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qgetenv(name);
    }
    static void restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    std::optional<QByteArray> m_shell;
    std::optional<QByteArray> m_home;
    QTemporaryDir m_dir;
};

} // namespace wexly::test
