// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/CommandRun.h"

#include "services/platform/Clock.h"
#include "services/platform/LoginShell.h"
#include "services/platform/ProcessTree.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <cmath>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace wexly {

namespace {

// After the shell ends, what the pipe still holds is read for at most this long.
constexpr int drainMs = 500;
// The first lines are held back at most this long while they could still be the notes.
constexpr qsizetype preludeLimit = 512;

void signalSession(qint64 sid, int signal)
{
    if (sid <= 0)
        return;
    for (qint32 pid : ProcessTree::descendants(qint32(sid)))
        ::kill(pid, signal);
    ::kill(pid_t(sid), signal);
    ::killpg(pid_t(sid), signal);
    for (qint32 pid : ProcessTree::session(qint32(sid)))
        ::kill(pid, signal);
}

// SIGTERM now, SIGKILL to whatever of the session is left after the grace time.
void endSession(qint64 sid)
{
    signalSession(sid, SIGTERM);
    QTimer::singleShot(CommandRun::graceMs, [sid] {
        if (!ProcessTree::session(qint32(sid)).isEmpty())
            signalSession(sid, SIGKILL);
    });
}

// bash started with -i and no terminal says so in its first two lines.
bool isJobControlNote(const QByteArray& prelude)
{
    static const QRegularExpression notes(QStringLiteral(
        R"(^\S*bash: cannot set terminal process group \([^\n]*\n\S*bash: no job control in this shell\n)"));
    return notes.match(QString::fromUtf8(prelude)).hasMatch();
}

} // namespace

CommandRun::CommandRun(const QString& command, const QString& folder, double timeoutSeconds, QObject* parent)
    : QObject(parent), m_command(command), m_folder(folder), m_limit(clampedLimit(timeoutSeconds))
{
}

CommandRun::~CommandRun()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        endSession(m_pid);
        // The process object stays until the shell is reaped, so no zombie is left.
        QProcess* process = m_process;
        process->setParent(nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
}

double CommandRun::clampedLimit(double seconds)
{
    if (!std::isfinite(seconds))
        return 120;
    return std::clamp(seconds, 1.0, 600.0);
}

void CommandRun::start()
{
    m_process = new QProcess(this);
    const QString shell = LoginShell::path();
    // Only bash prints notes about job control before the command's own output, and a
    // "logout" as its last words when the line ran `exit`.
    const bool bash = shell.endsWith(QStringLiteral("bash"));
    m_preludeDone = !bash;
    static const QRegularExpression exits(QStringLiteral(R"(\bexit\b)"));
    m_exitNote = bash && exits.match(m_command).hasMatch();
    m_process->setProgram(shell);
    m_process->setArguments(LoginShell::arguments(m_command));
    m_process->setWorkingDirectory(m_folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    environment.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    environment.insert(QStringLiteral("PAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A session of its own, so that the end of the run reaches every process it started.
    m_process->setChildProcessModifier([] { ::setsid(); });
    connect(m_process, &QProcess::readyRead, this, &CommandRun::readAvailable);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || m_finished)
            return;
        const QString reason = m_process->errorString();
        m_preludeDone = true;
        m_output = CommandOutput::of(QStringLiteral("起動できませんでした：") + reason);
        QPointer<CommandRun> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->finish(std::nullopt);
        });
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // What is still in the pipe, read for a bounded time: children left behind may hold it open.
        QElapsedTimer drain;
        drain.start();
        while (m_process->bytesAvailable() > 0 && drain.elapsed() < drainMs)
            readAvailable();
        finish(status == QProcess::NormalExit ? std::optional<qint32>(code) : std::optional<qint32>(128 + code));
    });
    m_timer = Clock::shared().makeTimer(int(std::lround(m_limit * 1000)), Clock::TimerKind::singleShot, [this] {
        if (m_finished || !m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_timedOut = true;
        terminate();
    });
    m_process->start();
    if (m_process->state() != QProcess::NotRunning) {
        m_pid = m_process->processId();
        m_timer->start();
    }
}

void CommandRun::stop()
{
    if (m_finished || !m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_stopped = true;
    terminate();
}

void CommandRun::terminate() { endSession(m_pid); }

void CommandRun::readAvailable()
{
    const QByteArray bytes = m_process->readAll();
    if (bytes.isEmpty())
        return;
    const qint64 before = m_output.characters() + m_output.droppedUnits();
    takeBytes(bytes);
    // Bytes still held back with the shell's first lines are no news yet.
    if (onOutput && m_output.characters() + m_output.droppedUnits() != before)
        onOutput();
}

void CommandRun::release(QByteArrayView bytes)
{
    if (!m_exitNote) {
        m_output.append(QString(m_decoder.decode(bytes)));
        return;
    }
    // The longest end that is the start of the note stays back until more comes or the run ends.
    static const QByteArray note("logout\n");
    m_held += bytes;
    qsizetype keep = std::min(m_held.size(), note.size());
    while (keep > 0 && !note.startsWith(QByteArrayView(m_held).last(keep)))
        --keep;
    const QByteArrayView out = QByteArrayView(m_held).first(m_held.size() - keep);
    if (!out.isEmpty())
        m_output.append(QString(m_decoder.decode(out)));
    m_held = m_held.last(keep);
}

void CommandRun::takeBytes(QByteArrayView bytes)
{
    if (m_preludeDone) {
        release(bytes);
        return;
    }
    m_prelude += bytes;
    const qsizetype secondBreak = m_prelude.indexOf('\n', m_prelude.indexOf('\n') + 1);
    if (secondBreak < 0 && m_prelude.size() < preludeLimit && !bytes.isEmpty())
        return;
    releasePrelude();
}

void CommandRun::releasePrelude()
{
    m_preludeDone = true;
    const qsizetype secondBreak = m_prelude.indexOf('\n', m_prelude.indexOf('\n') + 1);
    QByteArray rest = m_prelude;
    if (secondBreak >= 0 && isJobControlNote(m_prelude.left(secondBreak + 1)))
        rest = m_prelude.mid(secondBreak + 1);
    m_prelude.clear();
    release(rest);
}

void CommandRun::finish(std::optional<qint32> exitCode)
{
    if (m_finished)
        return;
    if (!m_preludeDone)
        releasePrelude();
    // The shell's own "logout", the very last it wrote, is not the command's output.
    if (!m_held.isEmpty() && m_held != "logout\n")
        m_output.append(QString(m_decoder.decode(m_held)));
    m_held.clear();
    m_output.close();
    m_finished = true;
    m_timer.reset();
    // Children the shell left behind end with it.
    if (m_pid > 0 && !ProcessTree::session(qint32(m_pid)).isEmpty())
        endSession(m_pid);
    const CommandTool::Result result{exitCode, m_output, m_timedOut, m_stopped};
    if (onOutput)
        onOutput();
    if (onFinished)
        onFinished(result);
}

} // namespace wexly
