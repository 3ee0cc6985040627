// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program in a pseudo-terminal of its own: started from an argument list (never a shell
// string) with exactly the environment given, inheriting no descriptor but the terminal's.
// Output arrives in chunks of at most 64 KiB as the main thread's event loop reads them; the
// end is seen through a process descriptor, so no SIGCHLD handler is needed.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QSocketNotifier;

namespace wexly {

class PtyProcess final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype chunkBytes = 64 * 1024;

    explicit PtyProcess(QObject* parent = nullptr);
    // Stops the program (see stop()).
    ~PtyProcess() override;

    // `environment` as "NAME=value" entries; `program` is also argument zero.
    bool start(const QString& program, const QStringList& arguments, const QStringList& environment,
               const QString& workingDirectory, int columns, int rows);
    // The program's process id; 0 before a start and after the end.
    qint32 pid() const { return m_pid; }
    bool isRunning() const { return m_pid > 0; }
    // Bytes to the program's input, in order; what the terminal cannot take now waits.
    void write(const QByteArray& bytes);
    void resize(int columns, int rows);
    // Closes the terminal (the program's session is hung up), sends SIGTERM and reaps it;
    // a program that outlives a short grace gets SIGKILL. No `finished` after a stop.
    void stop();

signals:
    void output(const QByteArray& bytes);
    // The exit status; none when a signal ended it.
    void finished(std::optional<int> code);

private:
    void readMaster();
    void flushWrites();
    void reap(bool wait);
    void closeMaster();

    int m_master = -1;
    int m_pidfd = -1;
    qint32 m_pid = 0;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QByteArray m_pending;
    QByteArray m_buffer;
};

} // namespace wexly
