// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process table as /proc shows it: whose child a process is and which session it is in.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::ProcessTree {

struct Process {
    qint32 pid = 0;
    qint32 parent = 0;
    qint32 group = 0;
    qint32 session = 0;
    friend bool operator==(const Process&, const Process&) = default;
};

// Every process this user can see, in /proc order.
QList<Process> all();
// The direct children of a process.
QList<qint32> children(qint32 pid);
// Every descendant, each after its own descendants (children before parents).
QList<qint32> descendants(qint32 pid);
// The processes of a session, its leader included while it lives.
QList<qint32> session(qint32 sid);

// A folder shaped as /proc: the real one, or a copy of its shape for tests.
class ProcSource {
public:
    explicit ProcSource(QString root = QStringLiteral("/proc"));

    // Every process's direct children, in the folder's listing order, from one pass over
    // the stat files.
    QHash<qint32, QList<qint32>> childrenByParent() const;
    // The executable's path (the exe link, without the " (deleted)" mark of a replaced file).
    std::optional<QString> path(qint32 pid) const;
    // The argument list, argument zero first; empty when it cannot be read.
    QStringList arguments(qint32 pid) const;

private:
    QString m_root;
};

struct Info {
    QString path;
    QStringList arguments;
};

// One look at the parent links, which every question of a pass shares.
class Snapshot {
public:
    explicit Snapshot(ProcSource source = ProcSource());

    QList<qint32> children(qint32 pid) const;
    // Everything below, down to depth levels: a child, then all below it, then the next child.
    QList<qint32> descendants(qint32 pid, int depth) const;
    std::optional<QString> path(qint32 pid) const { return m_source.path(pid); }
    QStringList arguments(qint32 pid) const { return m_source.arguments(pid); }
    std::optional<Info> info(qint32 pid) const;

private:
    ProcSource m_source;
    QHash<qint32, QList<qint32>> m_children;
};

} // namespace wexly::ProcessTree
