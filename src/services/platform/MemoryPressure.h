// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#include <memory>
#include <optional>

namespace wexly {

class Timer;

// The machine's physical memory and its memory-pressure events (warning and critical),
// delivered on the thread that made the source.
class MemoryPressure : public QObject {
    Q_OBJECT
public:
    enum class Level { normal, warning, critical };

    virtual qint64 physicalMemory() const = 0;

    // The system's source unless a test replaced it.
    static MemoryPressure& shared();
    // For tests and start-up only: the caller keeps `source` alive; nullptr restores the system's.
    static void setShared(MemoryPressure* source);

signals:
    // A rise to warning or to critical.
    void pressure(wexly::MemoryPressure::Level level);
};

// Linux: physical memory from sysconf; pressure read from the kernel's stall figures
// (/proc/pressure/memory) every two seconds through the shared clock. A rise is reported
// once; it is reported again only after the pressure went down.
class SystemMemoryPressure final : public MemoryPressure {
    Q_OBJECT
public:
    explicit SystemMemoryPressure(QString pressureFile = QStringLiteral("/proc/pressure/memory"));
    ~SystemMemoryPressure() override;

    qint64 physicalMemory() const override;

    // Critical when all tasks stalled at least 10 % of the last ten seconds, warning when
    // some did; nothing for text that is not the kernel's stall table.
    static std::optional<Level> level(const QByteArray& stallTable);

    // Reads the file once and reports a rise (the timer calls this).
    void poll();

private:
    QString m_file;
    Level m_last = Level::normal;
    std::unique_ptr<Timer> m_timer;
};

} // namespace wexly
