// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/ProcessTree.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <functional>

namespace wexly::ProcessTree {

namespace {

// "pid (name) state ppid pgrp session …"; the name may hold blanks and parentheses.
bool parseStat(const QByteArray& stat, Process& out)
{
    // The name can itself hold ")", so only the last one surely ends it: in "7 (a) b) S 1 7 7" the
    // name is "a) b".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the ")" and the blank after it, so the fields count from the state: "42 (sh) S 1 42
    // 40" gives S, 1, 42, 40, with the parent at index 1.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 4)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    out.pid = stat.left(stat.indexOf(' ')).toInt(&ok1);
    out.parent = fields[1].toInt(&ok2);
    out.group = fields[2].toInt(&ok3);
    out.session = fields[3].toInt(&ok4);
    // On failure out may be partly filled, so callers use it only when this returns true.
    return ok1 && ok2 && ok3 && ok4;
}

// Reads at most limit bytes.
QByteArray readBounded(const QByteArray& path, qsizetype limit)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buffer[16384];
    // One read may return less than was asked for, so reading goes on until the end, an error or
    // the limit; an error keeps the bytes already read.
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, buffer, size_t(std::min<qsizetype>(qsizetype(sizeof buffer), limit - out.size())));
        if (got <= 0)
            break;
        out.append(buffer, qsizetype(got));
    }
    ::close(fd);
    return out;
}

// A single read is enough here: parseStat needs only the leading fields, so a cut tail does no
// harm. A file that cannot be opened gives empty bytes, which parseStat refuses.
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
        // Process folders are named by pid, which never starts with 0; this passes over ".",
        // "self", "meminfo" and the like.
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

// Reads the whole of /proc on each call, so two calls may see different moments; Snapshot answers
// several questions from one reading.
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
    // Grouping one reading by parent lets the walk below look up children without going back to
    // /proc.
    QHash<qint32, QList<qint32>> byParent;
    for (const Process& process : all())
        byParent[process.parent].append(process.pid);
    QList<qint32> out;
    // Starting with pid itself keeps it out of the result even when the parent links loop back to
    // it.
    QSet<qint32> seen{pid};
    // Depth first, children written after their own children.
    std::function<void(qint32, int)> visit = [&](qint32 parent, int depth) {
        // Bounds the recursion, and so the stack; anything deeper is left out without notice.
        if (depth > 256)
            return;
        for (qint32 child : byParent.value(parent)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            // Going down before appending puts the deepest first: with 1 over 2 and 4, and 2 over
            // 3, the result for 1 is 3, 2, 4.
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

ProcSource::ProcSource(QString root) : m_root(std::move(root)) {}

// A process given as its own parent is left out, so no pid is listed as its own child. A folder
// that cannot be opened gives an empty table.
QHash<qint32, QList<qint32>> ProcSource::childrenByParent() const
{
    QHash<qint32, QList<qint32>> out;
    const QByteArray root = QFile::encodeName(m_root);
    DIR* folder = ::opendir(root.constData());
    if (!folder)
        return out;
    while (const dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (*name < '1' || *name > '9')
            continue;
        Process process;
        // A process that ended since the listing has no stat left and is skipped.
        if (parseStat(readSmall((root + '/' + name + "/stat").constData()), process) && process.pid != process.parent)
            out[process.parent].append(process.pid);
    }
    ::closedir(folder);
    return out;
}

std::optional<QString> ProcSource::path(qint32 pid) const
{
    const QByteArray link = QFile::encodeName(m_root) + '/' + QByteArray::number(pid) + "/exe";
    char buffer[4096];
    // readlink writes no closing zero byte, so the length must come from its result.
    const ssize_t got = ::readlink(link.constData(), buffer, sizeof buffer);
    if (got < 1)
        return std::nullopt;
    QByteArray target(buffer, qsizetype(got));
    if (const qsizetype zero = target.indexOf('\0'); zero >= 0)
        target.truncate(zero);
    // The mark is 10 bytes with its leading blank: "/usr/bin/foo (deleted)" becomes
    // "/usr/bin/foo".
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    if (target.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(target);
}

QStringList ProcSource::arguments(qint32 pid) const
{
    // A command line can be megabytes; what names a tool or the server comes first.
    constexpr qsizetype limit = 256 * 1024;
    const QByteArray bytes =
        readBounded(QFile::encodeName(m_root) + '/' + QByteArray::number(pid) + "/cmdline", limit);
    if (bytes.isEmpty())
        return {};
    // Empty arguments keep their place: "a", zero, zero, "b", zero splits into "a", "", "b" and
    // the extra last piece.
    QList<QByteArray> pieces = bytes.split('\0');
    // The list ends with a zero byte, which leaves one empty piece after it.
    if (pieces.size() > 1 && pieces.last().isEmpty())
        pieces.removeLast();
    QStringList out;
    out.reserve(pieces.size());
    for (const QByteArray& piece : pieces)
        out.append(QString::fromUtf8(piece));
    return out;
}

// m_source is declared before m_children and so is set first; the table must be read through the
// member, as the parameter has been moved from by then.
Snapshot::Snapshot(ProcSource source) : m_source(std::move(source)), m_children(m_source.childrenByParent()) {}

QList<qint32> Snapshot::children(qint32 pid) const { return m_children.value(pid); }

QList<qint32> Snapshot::descendants(qint32 pid, int depth) const
{
    QList<qint32> out;
    QSet<qint32> seen{pid};
    // left counts the levels still allowed: with 1 over 2 and 4, and 2 over 3, depth 1 gives 2, 4
    // and depth 2 gives 2, 3, 4. Zero or less gives nothing.
    std::function<void(qint32, int)> visit = [&](qint32 parent, int left) {
        if (left <= 0)
            return;
        for (qint32 child : m_children.value(parent)) {
            // Parent links read while processes come and go can loop.
            if (seen.contains(child))
                continue;
            seen.insert(child);
            out.append(child);
            visit(child, left - 1);
        }
    };
    visit(pid, depth);
    return out;
}

// Path and arguments are read at the time of the call, not when the snapshot was taken, so a
// listed process may have ended and give nothing. Unreadable arguments only leave that list empty.
std::optional<Info> Snapshot::info(qint32 pid) const
{
    std::optional<QString> path = m_source.path(pid);
    if (!path)
        return std::nullopt;
    return Info{*path, m_source.arguments(pid)};
}

} // namespace wexly::ProcessTree
