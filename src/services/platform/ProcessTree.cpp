// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ProcessTree.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace wexly::ProcessTree {

namespace {

// "pid (name) state ppid pgrp session …"; the name may hold blanks and parentheses.
bool parseStat(const QByteArray& stat, Process& out)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    out.pid = stat.left(stat.indexOf(' ')).toInt(&ok1);
    out.parent = fields[1].toInt(&ok2);
    out.group = fields[2].toInt(&ok3);
    out.session = fields[3].toInt(&ok4);
    return ok1 && ok2 && ok3 && ok4;
}

QByteArray readSmall(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return got > 0 ? QByteArray(buffer, qsizetype(got)) : QByteArray();
}

} // namespace

QList<Process> all()
{
    QList<Process> out;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return out;
    while (const dirent* entry = ::readdir(proc)) {
        const char* name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", name);
        Process process;
        if (parseStat(readSmall(path), process))
            out.append(process);
    }
    ::closedir(proc);
    return out;
}

QList<qint32> children(qint32 pid)
{
    QList<qint32> out;
    for (const Process& process : all())
        if (process.parent == pid)
            out.append(process.pid);
    return out;
}

QList<qint32> descendants(qint32 pid)
{
    QHash<qint32, QList<qint32>> byParent;
    for (const Process& process : all())
        byParent[process.parent].append(process.pid);
    QList<qint32> out;
    QSet<qint32> seen{pid};
    // Depth first, children written after their own children.
    std::function<void(qint32, int)> visit = [&](qint32 parent, int depth) {
        if (depth > 256)
            return;
        for (qint32 child : byParent.value(parent)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            visit(child, depth + 1);
            out.append(child);
        }
    };
    visit(pid, 0);
    return out;
}

QList<qint32> session(qint32 sid)
{
    QList<qint32> out;
    for (const Process& process : all())
        if (process.session == sid)
            out.append(process.pid);
    return out;
}

} // namespace wexly::ProcessTree
