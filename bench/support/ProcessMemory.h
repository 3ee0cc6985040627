// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's resident memory as the kernel counts it, for the memory figures.
#include <QtCore/QByteArray>
#include <QtCore/QFile>

namespace wexly::bench {

// Resident kilobytes: "VmRSS:" the current size, "VmHWM:" the peak since the last reset.
inline long residentKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts the peak again from what is resident now.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace wexly::bench
