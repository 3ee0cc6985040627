// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/FileWriters.h"

#include "domain/core/NativePath.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::FileWriters {

namespace {

// Finds a writer by walking /proc: the path is first turned into a device and inode, then the
// descriptors of each numbered process folder are compared with that pair, and a match counts only
// when its open flags allow writing. The walk ends at the first such descriptor. What can't be
// opened or read on the way is passed over, so false means only that no writer was seen.
bool isNumber(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// The open flags of one descriptor from its fdinfo ("flags:\t0100002"); -1 when unread.
long descriptorFlags(int fdinfo, const char* fd)
{
    const int file = ::openat(fdinfo, fd, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[512];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (!flags)
        return -1;
    // The kernel prints the flags in octal, hence base 8; strtol skips the tab after the six
    // characters of "flags:". From "0100002" the access mode is 2, which is O_RDWR.
    return std::strtol(flags + 6, nullptr, 8);
}

} // namespace

bool openForWriting(const QString& path)
{
    struct stat target {};
    if (::stat(NativePath::encode(path).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return false;
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return false;
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(processes);
        if (!process)
            break;
        if (!isNumber(process->d_name))
            continue;
        const int folder = ::openat(dirfd(processes), process->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            continue;
        // Both listings are opened from the one process folder, so they describe the same process
        // even if its number is used again meanwhile.
        const int fds = ::openat(folder, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int fdinfo = ::openat(folder, "fdinfo", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        DIR* list = fds >= 0 ? ::fdopendir(fds) : nullptr;
        // On success the stream owns `fds` and closedir closes it; only a failed fdopendir leaves
        // it to be closed here.
        if (!list && fds >= 0)
            ::close(fds);
        while (list && !found) {
            const dirent* entry = ::readdir(list);
            if (!entry)
                break;
            if (!isNumber(entry->d_name))
                continue;
            struct stat open {};
            // Followed: the descriptor's own file, wherever its name now is.
            if (::fstatat(dirfd(list), entry->d_name, &open, 0) != 0 || open.st_dev != target.st_dev ||
                open.st_ino != target.st_ino)
                continue;
            const long flags = fdinfo >= 0 ? descriptorFlags(fdinfo, entry->d_name) : -1;
            // Unread flags (-1) don't count as writing, and the search goes on.
            found = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
        }
        if (list)
            ::closedir(list);
        if (fdinfo >= 0)
            ::close(fdinfo);
    }
    ::closedir(processes);
    return found;
}

} // namespace wexly::FileWriters
