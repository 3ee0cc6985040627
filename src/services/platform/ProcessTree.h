// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process table as /proc shows it: whose child a process is and which session it is in.

#include <QtCore/QList>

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

} // namespace wexly::ProcessTree
