// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/MemoryPressure.h"

#include "services/platform/Clock.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QList>

#include <atomic>
#include <unistd.h>

namespace wexly {

namespace {
// Reports the machine's memory size and signals when memory stalls get worse. A repeating timer
// calls poll(), which reads the kernel's table, lets level() grade it and compares the grade with
// the last one. shared() returns the replacement if one is set, else a system source made on first
// use.
std::atomic<MemoryPressure*> replaced{nullptr};

constexpr int pollIntervalMs = 2000;
constexpr double stalledPercent = 10.0;

} // namespace

MemoryPressure& MemoryPressure::shared()
{
    if (MemoryPressure* source = replaced.load())
        return *source;
    static SystemMemoryPressure system;
    return system;
}

void MemoryPressure::setShared(MemoryPressure* source)
{
    replaced.store(source);
}

// An unreadable file leaves m_timer null; physicalMemory() works all the same.
SystemMemoryPressure::SystemMemoryPressure(QString pressureFile) : m_file(std::move(pressureFile))
{
    // Kernels without stall figures give no events.
    if (::access(QFile::encodeName(m_file).constData(), R_OK) != 0)
        return;
    m_timer = Clock::shared().makeTimer(pollIntervalMs, Clock::TimerKind::repeating, [this] { poll(); });
    m_timer->start();
}

SystemMemoryPressure::~SystemMemoryPressure() = default;

qint64 SystemMemoryPressure::physicalMemory() const
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 on failure, which becomes 0 here. Widening before the product keeps it
    // from overflowing a 32-bit long.
    return pages > 0 && pageSize > 0 ? qint64(pages) * qint64(pageSize) : 0;
}

std::optional<MemoryPressure::Level> SystemMemoryPressure::level(const QByteArray& stallTable)
{
    std::optional<double> some;
    std::optional<double> full;
    for (const QByteArray& line : stallTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith("avg10="))
            continue;
        bool ok = false;
        // Skips the six characters of "avg10=": "some avg10=12.50" gives 12.5, which is a warning
        // unless the full line also reaches the limit.
        const double value = fields[1].mid(6).toDouble(&ok);
        if (!ok)
            continue;
        if (fields[0] == "some")
            some = value;
        else if (fields[0] == "full")
            full = value;
    }
    if (!some)
        return std::nullopt;
    if (full && *full >= stalledPercent)
        return Level::critical;
    return *some >= stalledPercent ? Level::warning : Level::normal;
}

void SystemMemoryPressure::poll()
{
    const std::optional<QByteArray> table = SafeFile::readRegular(m_file, 4096);
    const std::optional<Level> now = table ? level(*table) : std::nullopt;
    // A failed read keeps m_last, so the same level is not reported again after it.
    if (!now)
        return;
    const Level before = m_last;
    // Falls are stored too, which lets a later rise be reported again. Stored before the signal,
    // so a slot that calls poll() compares with the new level.
    m_last = *now;
    if (*now > before)
        emit pressure(*now);
}

} // namespace wexly
