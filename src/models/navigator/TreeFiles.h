// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The disk work of the file tree: nothing here replaces an item that is already there, and
// nothing follows a link.
#include "domain/core/Expected.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>

namespace wexly::TreeFiles {

// Failure texts carry the system's reason; a name taken meanwhile gives "同じ名前があります".
Expected<void, QString> makeFolder(const QString& path);
Expected<void, QString> makeEmptyFile(const QString& path);
// Renames without replacing what has the new name.
Expected<void, QString> moveNoReplace(const QString& from, const QString& to);

struct CopyReport {
    // Items left out (FIFOs, sockets, devices), each with its reason.
    QStringList skipped;
    // Counts the bytes written so far, when given; another thread may read it meanwhile.
    std::atomic<qint64>* copiedBytes = nullptr;
};
// Copies a file, a link (as a link) or a folder with its contents to `to`, which must not
// exist: the copy is built under a hidden name beside `to` and takes the name only when whole,
// so a failed or cancelled copy leaves nothing under it.
Expected<void, QString> copyItem(const QString& from, const QString& to, CopyReport& report,
                                 const std::atomic_bool* cancelled = nullptr);

// Whether something (a dangling link too) has that name.
bool exists(const QString& path);
// Whether it is a folder, links followed.
bool isFolder(const QString& path);

} // namespace wexly::TreeFiles
