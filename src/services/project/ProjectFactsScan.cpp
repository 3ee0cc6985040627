// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectFactsScan.h"

#include "domain/project/AIExclusionRules.h"
#include "services/project/FileTree.h"

#include <QtCore/QFile>

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::ProjectFactsScan {

namespace {

enum class EntryKind { folder, file, other };

// From the listing's type where it has one, else from lstat. A link counts as a file only
// when it leads to a regular file; links to folders are never entered.
EntryKind entryKind(int folder, const dirent* entry)
{
    unsigned char type = entry->d_type;
    struct stat info {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryKind::other;
        if (S_ISDIR(info.st_mode))
            return EntryKind::folder;
        if (S_ISREG(info.st_mode))
            return EntryKind::file;
        if (!S_ISLNK(info.st_mode))
            return EntryKind::other;
        type = DT_LNK;
    }
    switch (type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_REG:
        return EntryKind::file;
    case DT_LNK:
        return ::fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) ? EntryKind::file
                                                                                      : EntryKind::other;
    default:
        return EntryKind::other;
    }
}

// Opens a folder below `parent` without following a link put in its place.
DIR* openFolder(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* stream = ::fdopendir(fd);
    if (!stream)
        ::close(fd);
    return stream;
}

} // namespace

ProjectFacts scan(const QString& root, const QStringList& excluded, qint64 maxDepth, qint64 maxEntries)
{
    ProjectFactsTally tally;
    const QByteArray rootPath = QFile::encodeName(root);
    std::vector<DIR*> open; // the folders being listed, root first
    if (DIR* stream = root.isEmpty() ? nullptr : ::opendir(rootPath.constData()))
        open.push_back(stream);
    // The names of the folders between the root and the folder being listed.
    QStringList folders;
    qint64 entryCount = 0;
    while (!open.empty()) {
        DIR* stream = open.back();
        const dirent* entry = ::readdir(stream);
        if (!entry) {
            ::closedir(stream);
            open.pop_back();
            if (!folders.isEmpty())
                folders.removeLast();
            continue;
        }
        if (entry->d_name[0] == '.') // hidden, and the "." and ".." entries
            continue;
        if (++entryCount > maxEntries)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        if (FileTree::hidden().contains(name))
            continue;
        const auto depth = qint64(open.size());
        if (depth > maxDepth)
            continue;
        const EntryKind kind = entryKind(::dirfd(stream), entry);
        const bool excludedEntry = AIExclusion::isExcluded(folders.isEmpty() ? name : folders.join(u'/') + u'/' + name, excluded);
        if (kind == EntryKind::folder) {
            if (!excludedEntry)
                tally.addFolder(name);
            // Excluded folders are still entered: their entries are tested one by one.
            if (DIR* child = openFolder(::dirfd(stream), entry->d_name)) {
                open.push_back(child);
                folders.append(name);
            }
        } else if (kind == EntryKind::file && !excludedEntry) {
            tally.addFile(name, folders);
        }
    }
    for (DIR* folder : open)
        ::closedir(folder);

    ProjectFacts facts = tally.facts();
    struct stat info {};
    // A linked working tree has a ".git" file, which counts too.
    facts.hasGit = ::stat(QFile::encodeName(root + QStringLiteral("/.git")).constData(), &info) == 0;
    return facts;
}

} // namespace wexly::ProjectFactsScan
