// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectWalk.h"

#include "domain/core/NativePath.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wexly::ProjectWalk {

namespace {

// Walks a folder tree through open descriptors: the root is opened once, and each level reads its
// folder to the end, sorts the entries, shows them to the visitor and opens subfolders relative to
// itself. A level's directory stream stays open while its children are walked, so descriptors in
// use grow with the depth. A stop travels up as false through the levels, while a subfolder that
// cannot be opened is passed over.
struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

Kind kindOf(int folder, const Entry& entry)
{
    switch (entry.type) {
    case DT_DIR:
        return Kind::folder;
    case DT_REG:
        return Kind::file;
    case DT_LNK:
        return Kind::link;
    // Some file systems leave the type out of the directory entry; only then is the extra query
    // below made.
    case DT_UNKNOWN:
        break;
    default:
        return Kind::other;
    }
    struct stat info {};
    if (::fstatat(folder, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::other;
    if (S_ISDIR(info.st_mode))
        return Kind::folder;
    if (S_ISREG(info.st_mode))
        return Kind::file;
    if (S_ISLNK(info.st_mode))
        return Kind::link;
    return Kind::other;
}

// Takes over `fd`. Whether the walk goes on.
bool walkFolder(int fd, const QString& path, const std::function<Step(const Item&)>& visit)
{
    // fdopendir owns the descriptor only when it succeeds, hence the close by hand on failure.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return true;
    }
    std::vector<Entry> entries;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.')
            entries.push_back({e->d_name, e->d_type});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
    const int folder = ::dirfd(dir);
    bool goOn = true;
    for (const Entry& entry : entries) {
        Item item;
        item.folder = folder;
        item.name = entry.name.c_str();
        item.fileName = NativePath::decode(entry.name.c_str());
        item.folderPath = &path;
        item.kind = kindOf(folder, entry);
        const Step step = visit(item);
        if (step == Step::stop) {
            goOn = false;
            break;
        }
        if (step != Step::go || item.kind != Kind::folder)
            continue;
        // The entry may have been swapped for a link since its kind was read; O_NOFOLLOW makes the
        // open fail then, and the folder is skipped.
        const int child = ::openat(folder, item.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0 && !walkFolder(child, joined(path, item.fileName), visit)) {
            goOn = false;
            break;
        }
    }
    ::closedir(dir);
    return goOn;
}

} // namespace

QString Item::path() const
{
    return joined(*folderPath, fileName);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool walk(const QString& root, const QString& canonicalRoot, const std::function<Step(const Item&)>& visit)
{
    const int fd = ::open(NativePath::encode(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result is dropped because a visitor's stop is no failure of the walk.
    walkFolder(fd, canonicalRoot, visit);
    return true;
}

} // namespace wexly::ProjectWalk
