// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One run of an agent's shell command: the login shell in a session of its own, standard
// output and error in one bounded record, the null device as input, a time limit on the
// shared clock and an end that takes every process of the run with it.

#include "services/tools/CommandTool.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringDecoder>

#include <functional>
#include <memory>

class QProcess;

namespace wexly {

class Timer;

class CommandRun final : public QObject {
    Q_OBJECT
public:
    // After a limit or a stop, processes still running this long after SIGTERM get SIGKILL.
    static constexpr int graceMs = 2000;

    // `onOutput` runs on this thread whenever new output has arrived; `onFinished` once, at
    // the end (also when the shell did not start).
    CommandRun(const QString& command, const QString& folder, double timeoutSeconds, QObject* parent = nullptr);
    ~CommandRun() override;

    std::function<void()> onOutput;
    std::function<void(const CommandTool::Result&)> onFinished;

    // Starts the shell; the end is reported later, from the event loop.
    void start();
    // The person stopped the run.
    void stop();
    const CommandOutput& output() const { return m_output; }
    bool isFinished() const { return m_finished; }
    // The shell's process id, which is also its session's; 0 before it started.
    qint64 processID() const { return m_pid; }
    // The limit the run keeps: 1 to 600 seconds.
    static double clampedLimit(double seconds);

private:
    void readAvailable();
    void takeBytes(QByteArrayView bytes);
    void releasePrelude();
    // Output after the prelude: a last line that could be bash's own note is held back.
    void release(QByteArrayView bytes);
    void finish(std::optional<qint32> exitCode);
    void terminate();

    QString m_command;
    QString m_folder;
    double m_limit = 120;
    QProcess* m_process = nullptr;
    qint64 m_pid = 0;
    std::unique_ptr<Timer> m_timer;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QByteArray m_prelude; // the first lines, until the shell's job-control notes are ruled out
    bool m_preludeDone = false;
    // bash's `exit` in an interactive login shell says "logout" as the shell's last line.
    bool m_exitNote = false;
    QByteArray m_held;
    CommandOutput m_output;
    bool m_timedOut = false;
    bool m_stopped = false;
    bool m_finished = false;
};

} // namespace wexly
