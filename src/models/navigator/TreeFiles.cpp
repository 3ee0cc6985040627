// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/navigator/TreeFiles.h"
#include "services/localization/UIText.h"

#include "domain/core/NativePath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wexly::TreeFiles {

namespace {

// Makes, moves and copies items on disk through POSIX calls, turning each errno into a text for
// the user. A copy starts in copyItem, which opens both parent folders and has copyEntry build the
// result under a temporary name; copyEntry recurses through folders and hands regular files to
// copyFile, which passes their data ranges to copyRange. Only when that succeeds does copyItem
// rename the result to its final name, and otherwise it removes what was built. The cancel flag is
// polled all along the way, and creating calls demand a free name, so a taken one surfaces as
// EEXIST.
QString reason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }
QString taken() { return QStringLiteral("同じ名前があります"); }

Expected<void, QString> failure(int code)
{
    // EEXIST gets its own text because it is the one failure the user can answer by choosing
    // another name; the rest show the system's wording.
    if (code == EEXIST)
        return unexpected(taken());
    return unexpected(reason(code));
}

// Owns one descriptor and closes it at the end of the scope. It takes the raw result of an open,
// -1 included, so callers test get() before use. Copying is deleted because two owners would close
// the same number twice. A returned failure text is built from errno before the destructor runs,
// so the close cannot alter the reason.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A null flag means the work cannot be cancelled.
bool cancelledNow(const std::atomic_bool* cancelled) { return cancelled && cancelled->load(); }

// Copies the bytes of [from, to) (to the end with `to` < 0) at the same places.
Expected<void, QString> copyRange(int from, int out, off_t at, off_t to, std::vector<char>& buffer,
                                  const std::atomic_bool* cancelled, std::atomic<qint64>* copied)
{
    // Reading and writing by explicit offset leaves the file positions alone, so the lseek calls
    // in copyFile do not disturb this loop. Cancelling is noticed once per buffer, and also after
    // an interrupted read.
    while (to < 0 || at < to) {
        if (cancelledNow(cancelled))
            return unexpected(reason(ECANCELED));
        const size_t wanted = to < 0 ? buffer.size() : size_t(std::min<off_t>(off_t(buffer.size()), to - at));
        const ssize_t n = ::pread(from, buffer.data(), wanted, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(errno);
        // End of file is success even before `to`: the source may have shrunk meanwhile.
        if (n == 0)
            return {};
        // pwrite may take fewer bytes than offered. With n = 1000 and a first write of 600, the
        // next one sends the remaining 400 to at + 600.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buffer.data() + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return failure(errno);
            done += w;
        }
        at += n;
        if (copied)
            copied->fetch_add(n, std::memory_order_relaxed);
    }
    return {};
}

// Copies a regular file. Only its data is read and written: the holes of a sparse file (a
// disk image, a 4 GB file that is mostly unwritten) stay holes in the copy.
Expected<void, QString> copyFile(int from, int folder, const char* name, mode_t mode, const std::atomic_bool* cancelled,
                                 std::atomic<qint64>* copied)
{
    // O_EXCL makes the check for a free name and the creation one step, and the mask drops the
    // file type bits from the mode.
    Fd out(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777));
    if (out.get() < 0)
        return failure(errno);
    std::vector<char> buffer(1 << 20);
    struct stat info {};
    if (::fstat(from, &info) != 0)
        return failure(errno);
    const off_t size = info.st_size;
    off_t at = 0;
    while (at < size) {
        // Jumps from one data range to the next. With data in [0, 4096) and a hole up to 1 GiB,
        // the first round copies 4096 bytes and the second starts at 1 GiB, so the gap is never
        // written.
        const off_t data = ::lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // nothing but a hole up to the end
        if (data < 0)
            return copyRange(from, out.get(), at, -1, buffer, cancelled, copied); // a file system without holes
        off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            hole = size;
        // The range stops at the size taken at the start, even if the file has grown, because the
        // last call of this method copies everything from `size` on; without the limit those bytes
        // would be written and counted twice.
        auto range = copyRange(from, out.get(), data, std::min(hole, size), buffer, cancelled, copied);
        if (!range)
            return range;
        at = hole;
    }
    if (cancelledNow(cancelled))
        return unexpected(reason(ECANCELED));
    // The copy ends where the file ends, also after a hole.
    if (::ftruncate(out.get(), size) != 0)
        return failure(errno);
    // Bytes the file gained while it was copied come along.
    return copyRange(from, out.get(), size, -1, buffer, cancelled, copied);
}

// Copies the entry `name` of the open folder `source` to `name` of the open folder `target`.
// `shown` names the entry in skip reports.
Expected<void, QString> copyEntry(int source, const QByteArray& name, int target, const QByteArray& as,
                                  const QString& shown, CopyReport& report, const std::atomic_bool* cancelled, int depth)
{
    if (cancelledNow(cancelled))
        return unexpected(reason(ECANCELED));
    struct stat info {};
    if (::fstatat(source, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(errno);
    if (S_ISLNK(info.st_mode)) {
        // Some file systems report size 0 for a link, hence the 4096 fallback. The extra byte
        // holds the terminator, which readlinkat does not write but symlinkat needs.
        std::vector<char> link(size_t(info.st_size > 0 ? info.st_size : 4096) + 1);
        const ssize_t n = ::readlinkat(source, name.constData(), link.data(), link.size() - 1);
        if (n < 0)
            return failure(errno);
        link[size_t(n)] = 0;
        if (::symlinkat(link.data(), target, as.constData()) != 0)
            return failure(errno);
        return {};
    }
    if (S_ISREG(info.st_mode)) {
        // The entry may have been swapped since fstatat: O_NOFOLLOW refuses a link, and O_NONBLOCK
        // keeps the open from waiting on a FIFO.
        Fd in(::openat(source, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (in.get() < 0)
            return failure(errno);
        return copyFile(in.get(), target, as.constData(), info.st_mode, cancelled, report.copiedBytes);
    }
    if (S_ISDIR(info.st_mode)) {
        // Bounds the recursion, since each level keeps a stack frame and two open descriptors
        // while its children are copied.
        if (depth > 4096)
            return failure(ELOOP);
        Fd in(::openat(source, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return failure(errno);
        // The owner's rights are added while the folder is filled: a source with mode 0555 is
        // built as 0755, or its entries could not be created. The fchmod after the loop sets the
        // real mode, so it has to come last.
        if (::mkdirat(target, as.constData(), (info.st_mode & 07777) | S_IRWXU) != 0)
            return failure(errno);
        Fd out(::openat(target, as.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (out.get() < 0)
            return failure(errno);
        // closedir closes the descriptor given to fdopendir. The duplicate takes that fate, and
        // `in` stays open for the openat calls of the children.
        DIR* listing = ::fdopendir(::dup(in.get()));
        if (!listing)
            return failure(errno);
        // All names are collected first so that the listing is closed before the recursion starts
        // and does not cost a further descriptor per level.
        std::vector<QByteArray> names;
        while (dirent* entry = ::readdir(listing)) {
            const QByteArray entryName(entry->d_name);
            if (entryName != "." && entryName != "..")
                names.push_back(entryName);
        }
        ::closedir(listing);
        for (const QByteArray& entry : names) {
            auto copied = copyEntry(in.get(), entry, out.get(), entry, shown + u'/' + NativePath::decode(entry), report,
                                    cancelled, depth + 1);
            // The first failure ends the whole copy; the partial tree stays for copyItem to
            // remove.
            if (!copied)
                return copied;
        }
        ::fchmod(out.get(), info.st_mode & 07777);
        return {};
    }
    // A special file is reported but is no failure, so the rest of its folder is still copied.
    report.skipped.append(UIText::l(QStringLiteral("%@: 特殊なファイルはコピーしません"), {shown}));
    return {};
}

} // namespace

bool exists(const QString& path)
{
    // lstat looks at the link itself. Any error answers false, a folder that may not be searched
    // as well as a missing name.
    struct stat info {};
    return ::lstat(NativePath::encode(path).constData(), &info) == 0;
}

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(NativePath::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

Expected<void, QString> makeFolder(const QString& path)
{
    // Only the last part of the path is created; a missing parent is a failure. The process's
    // umask narrows 0777.
    if (::mkdir(NativePath::encode(path).constData(), 0777) != 0)
        return failure(errno);
    return {};
}

Expected<void, QString> makeEmptyFile(const QString& path)
{
    const int fd = ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(errno);
    ::close(fd);
    return {};
}

Expected<void, QString> moveNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = NativePath::encode(from);
    const QByteArray b = NativePath::encode(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // These two codes can mean that the flag or the call is not supported; any other is a real
    // answer, such as a taken name or a different file system.
    if (errno != EINVAL && errno != ENOSYS)
        return failure(errno);
    // A file system without exclusive rename: a hard link never replaces a name either.
    struct stat info {};
    if (::lstat(a.constData(), &info) != 0)
        return failure(errno);
    // Folders cannot be hard linked, so there is no second way for them. Moving a folder into
    // itself also gives EINVAL and ends here.
    if (S_ISDIR(info.st_mode))
        return failure(EINVAL);
    // The new name is made before the old one goes, so the item has a name at every moment.
    if (::link(a.constData(), b.constData()) != 0)
        return failure(errno);
    ::unlink(a.constData());
    return {};
}

Expected<void, QString> copyItem(const QString& from, const QString& to, CopyReport& report,
                                 const std::atomic_bool* cancelled)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    Fd sourceFolder(::open(NativePath::encode(source.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (sourceFolder.get() < 0)
        return failure(errno);
    Fd targetFolder(::open(NativePath::encode(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (targetFolder.get() < 0)
        return failure(errno);
    const QByteArray name = NativePath::encode(source.fileName());
    const QByteArray finalName = NativePath::encode(target.fileName());
    // A fresh UUID keeps copies running side by side, or a leftover of an earlier one, from
    // meeting under the same name.
    const QByteArray building = ".wexly-copy-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    auto copied = copyEntry(sourceFolder.get(), name, targetFolder.get(), building, source.fileName(), report,
                            cancelled, 0);
    if (copied && !cancelledNow(cancelled)) {
        // The final name is claimed only here, within one folder and thus one file system. If
        // someone took it during the copy, the rename fails with EEXIST and the built item is
        // removed below.
        if (::renameat2(targetFolder.get(), building.constData(), targetFolder.get(), finalName.constData(),
                        RENAME_NOREPLACE) == 0)
            return {};
        copied = failure(errno);
    } else if (copied) {
        copied = unexpected(reason(ECANCELED));
    }
    const QString left = target.path() + u'/' + NativePath::decode(building);
    struct stat info {};
    // The copy may have failed before anything was created, so the leftover is looked up first.
    // `copied` already holds the reason and the cleanup does not change it.
    if (::lstat(NativePath::encode(left).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            QDir(left).removeRecursively();
        else
            ::unlinkat(targetFolder.get(), building.constData(), 0);
    }
    return copied;
}

} // namespace wexly::TreeFiles
