// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/AppRelauncher.h"

#include "services/platform/Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace wexly::AppRelauncher {

namespace {

// Restarts the application by leaving a detached shell behind that waits for the old process to
// end and then runs the executable. relaunch() starts that shell first, then asks for the quit,
// and arms a timer that ends the shell if this process lives on. The quit request and the argument
// source sit in function-local statics, filled by the setters and read at each relaunch.
std::function<void()>& quitRequest()
{
    static std::function<void()> request;
    return request;
}

std::function<QStringList()>& argumentsSource()
{
    static std::function<QStringList()> arguments;
    return arguments;
}

} // namespace

void setQuitRequest(std::function<void()> request) { quitRequest() = std::move(request); }

void setRelaunchArguments(std::function<QStringList()> arguments) { argumentsSource() = std::move(arguments); }

QStringList relaunchArguments() { return argumentsSource() ? argumentsSource()() : QStringList(); }

QStringList shellArguments(qint64 pid, const QString& executable, const QStringList& arguments)
{
    // kill -0 sends no signal and only tells whether the process exists, so the loop looks every
    // 0.2 seconds until it is gone. exec then puts the application in the shell's place, under the
    // same process id.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$@\"").arg(pid);
    // "$0" names the shell in messages; "$@" is the path and its arguments, never read as syntax.
    return QStringList{QStringLiteral("-c"), script, QStringLiteral("wexly-relaunch"), executable} + arguments;
}

std::optional<qint64> startWaitingShell(qint64 pid, const QString& executable, const QStringList& arguments)
{
    qint64 shell = 0;
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), shellArguments(pid, executable, arguments), QString(), &shell) ||
        shell <= 0)
        return std::nullopt;
    return shell;
}

void relaunch()
{
    // The shell has to exist before the quit is asked for, since the process may end during that
    // request.
    const std::optional<qint64> shell =
        startWaitingShell(qint64(::getpid()), QCoreApplication::applicationFilePath(), relaunchArguments());

    if (quitRequest())
        quitRequest()();
    else
        QCoreApplication::quit();

    if (!shell)
        return;
    // Still here after 2 seconds: the quit was refused, so no later quit may reopen the app.
    static std::unique_ptr<Timer> stopTimer;
    // The timer is static because it must outlive this call; another relaunch replaces it, which
    // stops the earlier one.
    stopTimer = Clock::shared().makeTimer(2000, Clock::TimerKind::singleShot, [pid = *shell] {
        if (::kill(pid_t(pid), 0) == 0)
            ::kill(pid_t(pid), SIGTERM);
    });
    stopTimer->start();
}

} // namespace wexly::AppRelauncher
