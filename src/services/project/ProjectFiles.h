// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "services/project/SafeFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <utility>

// Writing the project's own files (the editor, the board's file changes, the agent
// instructions): every link on the way is resolved first and must lead inside the project,
// then the resolved path is opened from the resolved root one folder at a time without
// following a link, so a folder swapped for a link meanwhile stops the write instead of
// leading it out.
namespace wexly::ProjectFiles {

// Where a project path really lies: the resolved root and the resolved path below it.
struct Place {
    QString root;
    QString relative;
    QString path() const { return root == u"/" ? root + relative : root + u'/' + relative; }
};

// Nothing when `path` (relative to the root, or absolute) leads out of the project, is the
// root itself or holds U+0000.
std::optional<Place> resolve(const QString& root, const QString& path);

struct WriteError {
    enum class Kind {
        outside,   // a link on the way, swapped in after the path was resolved
        notFolder, // `path` is on the way but not a folder
        isFolder,  // the file's place holds a folder
        failed,    // `code` tells why
    };
    Kind kind = Kind::failed;
    QString path;
    int code = 0;
};

// Writes the bytes atomically at the place, making missing folders when asked.
Expected<void, WriteError> write(const Place& place, const QByteArray& bytes, int mode = SafeFile::umaskMode,
                                 bool makeFolders = false);

// A file at an absolute path: inside the project as `write` does, elsewhere in its own folder.
bool writeFile(const QString& root, const QString& path, const QByteArray& bytes, int mode = SafeFile::umaskMode);

// The first step of `write` (SafeFile::PreparedWrite): the file filled and synced beside its
// name, put in place by its commit. Missing folders are never made.
Expected<SafeFile::PreparedWrite, WriteError> prepare(const Place& place, const QByteArray& bytes,
                                                     int mode = SafeFile::umaskMode);
// The same for an absolute path, as `writeFile` does.
std::optional<SafeFile::PreparedWrite> prepareFile(const QString& root, const QString& path, const QByteArray& bytes,
                                                   int mode = SafeFile::umaskMode);

} // namespace wexly::ProjectFiles
