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

// From the listing's type where it has one, else from lstat. Only a real folder is a
// folder; everything else (links of any kind, pipes, sockets, devices, entries whose type
// cannot be read) counts as a file by its name, and none of them is opened.
bool isFolder(int folder, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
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
        const bool folder = isFolder(::dirfd(stream), entry);
        const bool excludedEntry = AIExclusion::isExcluded(folders.isEmpty() ? name : folders.join(u'/') + u'/' + name, excluded);
        if (folder) {
            if (!excludedEntry)
                tally.addFolder(name);
            // Excluded folders are still entered: their entries are tested one by one.
            if (DIR* child = openFolder(::dirfd(stream), entry->d_name)) {
                open.push_back(child);
                folders.append(name);
            }
        } else if (!excludedEntry) {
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
