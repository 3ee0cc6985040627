// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace wexly::SafeFile {

// Reads a regular file only: opened without blocking and checked on the descriptor, so a
// FIFO or device under a store file's name is refused at once. Nothing past `maxBytes`.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes = -1);

// A ticket orders writes of one file: take it together with the snapshot that will be
// written. Tickets rise per process.
quint64 takeTicket();

// Whether a write waits for its bytes to reach the disk before they replace the file. Either
// way a killed process leaves the old or the new whole file; a synced write also does after
// a power cut. Unsynced is for records that are checked when read and only help (undo files).
enum class Sync { data, none };

// Writes through a hidden temporary file in the target's folder (never ending in ".json"),
// fsync and rename; the folder is synced too when the name is new (a replaced name keeps
// the old or the new file). A target that is a symbolic link is refused. Writes of one
// file run one at a time, and a write whose ticket is older than one that already landed
// is dropped. Leftover temporary files of earlier crashes are cleared at the first write
// of a file in this process. Whether the bytes landed.
bool writeAtomically(const QString& path, const QByteArray& bytes, quint64 ticket, int mode = 0644,
                     Sync sync = Sync::data);
inline bool writeAtomically(const QString& path, const QByteArray& bytes, int mode = 0644)
{
    return writeAtomically(path, bytes, takeTicket(), mode);
}

// Like writeAtomically, but puts the file in place only while nothing has that name: a file
// that appeared meanwhile is left alone and the call answers false.
bool createAtomically(const QString& path, const QByteArray& bytes, int mode = 0644);

// Creates the folder and its missing parents with this mode (applied whatever the umask).
bool makeFolders(const QString& path, int mode = 0755);

// Whether a temporary file name of the writer (readers skip these).
bool isTemporaryName(const QString& name);

} // namespace wexly::SafeFile
