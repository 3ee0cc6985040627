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

std::function<void()>& quitRequest()
{
    static std::function<void()> request;
    return request;
}

} // namespace

void setQuitRequest(std::function<void()> request) { quitRequest() = std::move(request); }

QStringList shellArguments(qint64 pid, const QString& executable)
{
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$1\"").arg(pid);
    // "$0" names the shell in messages; "$1" is the path, never read as syntax.
    return {QStringLiteral("-c"), script, QStringLiteral("wexly-relaunch"), executable};
}

std::optional<qint64> startWaitingShell(qint64 pid, const QString& executable)
{
    qint64 shell = 0;
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), shellArguments(pid, executable), QString(), &shell) ||
        shell <= 0)
        return std::nullopt;
    return shell;
}

void relaunch()
{
    const std::optional<qint64> shell =
        startWaitingShell(qint64(::getpid()), QCoreApplication::applicationFilePath());

    if (quitRequest())
        quitRequest()();
    else
        QCoreApplication::quit();

    if (!shell)
        return;
    // Still here after 2 seconds: the quit was refused, so no later quit may reopen the app.
    static std::unique_ptr<Timer> stopTimer;
    stopTimer = Clock::shared().makeTimer(2000, Clock::TimerKind::singleShot, [pid = *shell] {
        if (::kill(pid_t(pid), 0) == 0)
            ::kill(pid_t(pid), SIGTERM);
    });
    stopTimer->start();
}

} // namespace wexly::AppRelauncher
