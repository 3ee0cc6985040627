// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectFiles.h"

#include "domain/core/NativePath.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace wexly::ProjectFiles {

// Turns a path into a place below the project root and writes or prepares a file there. resolve
// works out root and target and yields nothing unless the target lies below the root; openFor then
// opens the folder, and the file is reached by name from that descriptor. write and prepare both
// go through openFor and report a WriteError. writeFile and prepareFile join these steps, and use
// SafeFile's writing by path when resolve yields nothing.
std::optional<Place> resolve(const QString& root, const QString& path)
{
    // System calls end a path at the first NUL, so a name with one inside would stand for a
    // different file.
    if (SafeFile::holdsNul(root) || SafeFile::holdsNul(path))
        return std::nullopt;
    const std::optional<QString> realRoot = ProjectPaths::resolved(root);
    const std::optional<QString> target =
        ProjectPaths::resolved(path.startsWith(u'/') ? path : root + u'/' + path);
    if (!realRoot || !target)
        return std::nullopt;
    // With the root "/work/app", "/work/app/src/a.cpp" becomes "src/a.cpp", while
    // "/work/app2/a.cpp" fails the prefix test because of the slash.
    const QString prefix = *realRoot == u"/" ? *realRoot : *realRoot + u'/';
    if (!target->startsWith(prefix) || target->size() == prefix.size())
        return std::nullopt;
    return Place{*realRoot, target->mid(prefix.size())};
}

namespace {

// `name` is a single piece, to be used only relative to `folder`, whose descriptor stays open as
// long as this value lives.
struct Opened {
    SafeFile::Descriptor folder;
    QString name;
    int mode;
};

// The place's folder, opened one folder at a time, and the mode the file gets.
Expected<Opened, WriteError> openFor(const Place& place, int mode, bool makeFolders)
{
    std::optional<QStringList> pieces = SafeFile::components(place.relative);
    if (!pieces || pieces->isEmpty())
        return unexpected(WriteError{WriteError::Kind::outside, place.path(), EINVAL});
    const QString name = pieces->takeLast();
    auto folder =
        SafeFile::openFolder(place.root, *pieces, makeFolders ? std::optional<int>(SafeFile::umaskMode) : std::nullopt);
    if (!folder) {
        const SafeFile::FolderError& error = folder.error();
        // Names the folder where opening stopped: for "a/b/c.txt" and depth 1, the first two
        // pieces give "a/b" below the root.
        const QString reached = place.root + u'/' + QStringList(pieces->mid(0, error.depth + 1)).join(u'/');
        if (error.code == ELOOP)
            return unexpected(WriteError{WriteError::Kind::outside, reached, error.code});
        if (error.code == ENOTDIR)
            return unexpected(WriteError{WriteError::Kind::notFolder, reached, error.code});
        return unexpected(WriteError{WriteError::Kind::failed, reached, error.code});
    }
    struct stat info {};
    // The entry itself is looked at: a link counts neither as a folder nor as a regular file, so
    // the permissions of its target are not taken over. An explicit `mode` also stays as given.
    const bool found = ::fstatat(folder->get(), NativePath::encode(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (found && S_ISDIR(info.st_mode))
        return unexpected(WriteError{WriteError::Kind::isFolder, place.path(), EISDIR});
    // A file written over keeps its permissions (an executable script stays executable).
    if (found && S_ISREG(info.st_mode) && mode == SafeFile::umaskMode)
        mode = int(info.st_mode & 07777);
    return Opened{std::move(*folder), name, mode};
}

// ELOOP is told as outside, the same way openFor tells it for a folder.
WriteError failedAt(const Place& place, int code)
{
    return WriteError{code == ELOOP ? WriteError::Kind::outside : WriteError::Kind::failed, place.path(), code};
}

} // namespace

Expected<void, WriteError> write(const Place& place, const QByteArray& bytes, int mode, bool makeFolders)
{
    auto opened = openFor(place, mode, makeFolders);
    if (!opened)
        return unexpected(opened.error());
    // errno is read straight after the failed call, while the folder is still open; closing the
    // descriptor first could change it.
    if (!SafeFile::writeAt(opened->folder.get(), opened->name, bytes, SafeFile::takeTicket(), opened->mode))
        return unexpected(failedAt(place, errno));
    return {};
}

Expected<SafeFile::PreparedWrite, WriteError> prepare(const Place& place, const QByteArray& bytes, int mode)
{
    // Folders are not made here, so a missing one is an error, unlike in write with `makeFolders`
    // set.
    auto opened = openFor(place, mode, false);
    if (!opened)
        return unexpected(opened.error());
    std::optional<SafeFile::PreparedWrite> prepared =
        SafeFile::prepareAt(opened->folder.get(), opened->name, bytes, SafeFile::takeTicket(), opened->mode);
    if (!prepared)
        return unexpected(failedAt(place, errno));
    return std::move(*prepared);
}

std::optional<SafeFile::PreparedWrite> prepareFile(const QString& root, const QString& path, const QByteArray& bytes,
                                                   int mode)
{
    // Once a place is found, its failure is final: the writing by path below is only for paths
    // that resolve gives no place for.
    if (const std::optional<Place> place = resolve(root, path)) {
        auto prepared = prepare(*place, bytes, mode);
        if (!prepared)
            return std::nullopt;
        return std::move(*prepared);
    }
    return SafeFile::prepareAtomically(path, bytes, SafeFile::takeTicket(), mode);
}

bool writeFile(const QString& root, const QString& path, const QByteArray& bytes, int mode)
{
    // The WriteError is dropped here; callers that need the reason or the folder reached use
    // resolve and write themselves.
    if (const std::optional<Place> place = resolve(root, path))
        return write(*place, bytes, mode).hasValue();
    return SafeFile::writeAtomically(path, bytes, mode);
}

} // namespace wexly::ProjectFiles
