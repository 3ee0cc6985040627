// SPDX-License-Identifier: GPL-3.0-or-later
// A folder shaped as /proc holding processes of any bytes (stat, command line, exe link): the
// walk below every process stays a list without repeats, bounded by its depth, and a tool
// found below a process is one of the walk's.

#include "services/platform/ProcessTree.h"
#include "services/terminal/AgentProcess.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace proc_table_fuzz {

using namespace wexly;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    // In memory where the system has it: the files are rewritten for every input.
    static QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/proc-table-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/proc-table-XXXXXX"));
    constexpr int most = 12;
    for (int pid = 1; pid <= most; ++pid)
        QDir(root.filePath(QString::number(pid))).removeRecursively();
    // Processes 1, 2, … separated by 0x1e; each: stat 0x1f cmdline 0x1f exe target.
    const QList<QByteArray> records =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x1e').mid(0, most);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QList<QByteArray> parts = records[i].split('\x1f');
        const QString folder = root.filePath(QString::number(i + 1));
        QDir().mkpath(folder);
        write(folder + "/stat", parts.value(0));
        write(folder + "/cmdline", parts.value(1));
        const QByteArray target = parts.value(2).left(4000);
        if (!target.isEmpty() && !target.contains('\0'))
            check(::symlink(target.constData(), QFile::encodeName(folder + "/exe").constData()) == 0);
    }
    const ProcessTree::Snapshot snapshot{ProcessTree::ProcSource(root.path())};
    for (qint32 pid = 0; pid <= most; ++pid) {
        const QList<qint32> below = snapshot.descendants(pid, AgentProcess::searchDepth);
        const QSet<qint32> distinct(below.cbegin(), below.cend());
        check(distinct.size() == below.size() && !distinct.contains(pid));
        check(snapshot.descendants(pid, 1).size() <= below.size());
        if (const auto found = AgentProcess::below(snapshot, pid, QStringLiteral("wexly")))
            check(distinct.contains(found->pid));
        if (const auto info = snapshot.info(pid))
            check(!info->path.isEmpty());
    }
    return 0;
}

} // namespace proc_table_fuzz
