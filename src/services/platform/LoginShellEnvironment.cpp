// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/LoginShellEnvironment.h"

#include "services/platform/StartupWork.h"

#include "services/platform/LoginShell.h"

#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <future>
#include <optional>

namespace wexly::LoginShellEnvironment {

namespace {

// Runs the login shell once, keeps the environment it prints and shares that answer through a
// future. started() launches the question on a thread of its own; prefetch() merely triggers it,
// while environment() waits for the result. ask() runs the shell and parse() reads its output; a
// failure yields the application's own environment. Application variables are removed after ask(),
// so they are gone from either result, but a direct caller of ask() still gets them.
constexpr char markerBytes[] = "\0WEXLY-ENVIRONMENT\0";
// The length is given because the marker begins with NUL and would otherwise count as empty; the 1
// taken off is the literal's own terminator.
constexpr QByteArrayView marker(markerBytes, sizeof(markerBytes) - 1);
// The marker comes first so that whatever the shell's start-up files print is skipped.
const QString command = QStringLiteral("printf '\\000WEXLY-ENVIRONMENT\\000'; exec env -0");

QMutex lock;
std::optional<std::shared_future<Environment>> pending;

std::shared_future<Environment> started()
{
    // Held only while the question is launched, not while the shell runs, so later callers quickly
    // get the same future.
    QMutexLocker guard(&lock);
    if (!pending)
        pending = std::async(std::launch::async, [] {
            Environment environment = ask(LoginShell::path(), 5000);
            removeApplicationSecrets(environment);
            return environment;
        }).share();
    return *pending;
}

} // namespace

Environment processEnvironment()
{
    Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment.insert(key, system.value(key));
    return environment;
}

void removeApplicationSecrets(Environment& environment)
{
    for (auto it = environment.begin(); it != environment.end();) {
        if (it.key().startsWith(u"TSRY_") || it.key().startsWith(u"WEXLY_"))
            it = environment.erase(it);
        else
            ++it;
    }
}

std::optional<Environment> parse(QByteArrayView output)
{
    const qsizetype at = output.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    Environment environment;
    QByteArrayView rest = output.sliced(at + marker.size());
    // "A=1\0B=x=y\0" gives A as "1" and B as "x=y": only the first equals sign splits an entry.
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\0');
        const QByteArrayView entry = end < 0 ? rest : rest.first(end);
        const qsizetype equals = entry.indexOf('=');
        // Skips entries with no equals sign or with an empty name.
        if (equals > 0)
            environment.insert(QString::fromLocal8Bit(entry.first(equals)), QString::fromLocal8Bit(entry.sliced(equals + 1)));
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return environment;
}

Environment ask(const QString& shell, int timeoutMs)
{
    QProcess process;
    process.setProgram(shell);
    process.setArguments(LoginShell::arguments(command));
    // An interactive shell that reads its input meets the end of file instead of waiting for a
    // person.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs))
        return processEnvironment();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return processEnvironment();
    }
    // Only a crash is refused here; a non-zero exit code still leaves the decision to the output.
    if (process.exitStatus() != QProcess::NormalExit)
        return processEnvironment();
    const std::optional<Environment> parsed = parse(process.readAllStandardOutput());
    if (!parsed || parsed->isEmpty())
        return processEnvironment();
    return *parsed;
}

// Early, but not before the first frame: the shell is a process of its own.
void prefetch()
{
    StartupWork::later([] { (void)started(); });
}

Environment environment() { return started().get(); }

} // namespace wexly::LoginShellEnvironment
