// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/AgentProbe.h"

#include <QtCore/QProcess>

#include <unistd.h>

namespace wexly::AgentProbe {

// Finds out which agent tools the person's shell can run, starting one shell per tool in turn and
// judging by its exit status alone. The result has an entry for each tool: a shell that fails to
// start, overruns or crashes gives false.
QMap<ExternalAgent, bool> installed(const QString& shell,
                                    const std::function<QStringList(const std::optional<QString>&)>& arguments)
{
    QMap<ExternalAgent, bool> found;
    for (const auto agent : allExternalAgents) {
        QProcess process;
        process.setProgram(shell);
        process.setArguments(arguments(QStringLiteral("command -v ") + commandName(agent) + QStringLiteral(" >/dev/null")));
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // Background work: the login shells yield the processor to the interface, which is
        // usually drawing its first frame while they run.
        process.setChildProcessModifier([] { (void)::nice(10); });
        process.start();
        bool ok = process.waitForStarted(timeoutMs) && process.waitForFinished(timeoutMs);
        // A shell that failed to start is already NotRunning. One past its time is killed and
        // given a second to go.
        if (!ok && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        // waitForFinished also returns true after a crash, so the exit status is tested too.
        ok = ok && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        found.insert(agent, ok);
    }
    return found;
}

} // namespace wexly::AgentProbe
