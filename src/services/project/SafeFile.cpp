// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/SafeFile.h"

#include "domain/core/NativePath.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly::SafeFile {

// Reads and replaces files through folder descriptors, so a folder is resolved once and later
// steps act on the one that was opened. A replacing write fills a hidden temporary file beside its
// target, syncs it when asked and then moves it under the name, so a reader meets the old bytes or
// the new ones, not a mixture. Writes of one file share a lane, which runs their critical steps
// one at a time and refuses a ticket older than the last one landed. Failure codes travel in
// errno, so cleanup that could overwrite it saves it first.
Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Closes the descriptor held so far before taking the other's. The other is left at -1, so its
// destructor closes nothing, and the self check keeps a move onto itself from closing the live
// descriptor.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

namespace {

// Ties three places together: createTemporary builds names with it, the leftover listing
// recognises them by it, and isTemporaryName tests for it.
const QByteArray temporaryMarker = QByteArrayLiteral(".wexly-tmp-");
// What the JSON parser reads past the end of the text.
constexpr qsizetype parserPadding = 64;

// A folder by identity and not by path, so that different spellings of its path, or different
// descriptors of it, lead to the same lane and the same leftover listing.
struct FolderKey {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FolderKey&, const FolderKey&) = default;
};

size_t qHash(const FolderKey& key, size_t seed = 0)
{
    return qHashMulti(seed, quint64(key.device), quint64(key.inode));
}

struct LaneKey {
    FolderKey folder;
    QByteArray name;
    friend bool operator==(const LaneKey&, const LaneKey&) = default;
};

size_t qHash(const LaneKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.folder, key.name);
}

// The mutex orders the writes of one file. `landed` is the ticket of the last write that took
// effect; it starts at 0, below the first ticket handed out, so the first write of a file passes.
struct FileLane {
    std::mutex mutex;
    quint64 landed = 0;
};

// One lane per file; lanes live for the process (a project has few files per folder).
FileLane& laneFor(const LaneKey& key)
{
    static std::mutex registryMutex;
    static QHash<LaneKey, std::shared_ptr<FileLane>> lanes;
    const std::lock_guard lock(registryMutex);
    // The hash may move its values when it grows, but a mutex cannot move. The shared pointer
    // keeps the lane at a fixed address, so the returned reference stays valid after the registry
    // lock is released.
    std::shared_ptr<FileLane>& lane = lanes[key];
    if (!lane)
        lane = std::make_shared<FileLane>();
    return *lane;
}

std::optional<FolderKey> keyOf(int folder)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return std::nullopt;
    return FolderKey{info.st_dev, info.st_ino};
}

// Leftovers come from processes that died mid-write, so each folder is listed once, at its
// first write, and each file's own leftovers go at the file's first write. A listing holds
// its folder open, so no other folder can take its inode while the listing is kept; the
// few folders written last are kept.
class Leftovers {
public:
    // Gives the leftovers of one file and forgets them, so a second write of the same name gets
    // none. The listing used is brought to the front in each branch, which is why the last line
    // can read from the front and why the one dropped is the one unused for longest.
    QList<QByteArray> take(int folder, const FolderKey& key, const QByteArray& name)
    {
        const std::lock_guard lock(m_mutex);
        auto listing = std::find_if(m_listings.begin(), m_listings.end(),
                                    [&](const Listing& l) { return l.key == key; });
        if (listing == m_listings.end()) {
            Listing made{key, Descriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), list(folder)};
            // Without its own descriptor the listing could not pin the inode, so it is not kept;
            // the next write into the folder tries again.
            if (!made.folder.valid())
                return {};
            m_listings.push_front(std::move(made));
            if (m_listings.size() > keptListings)
                m_listings.pop_back();
        } else if (listing != m_listings.begin()) {
            m_listings.splice(m_listings.begin(), m_listings, listing);
        }
        return m_listings.front().byName.take(name);
    }

private:
    static constexpr size_t keptListings = 32;

    struct Listing {
        FolderKey key;
        Descriptor folder;
        QHash<QByteArray, QList<QByteArray>> byName;
    };

    static QHash<QByteArray, QList<QByteArray>> list(int folder)
    {
        listings.fetch_add(1, std::memory_order_relaxed);
        QHash<QByteArray, QList<QByteArray>> found;
        // Opened anew instead of duplicated: a duplicate shares the read position with the
        // caller's descriptor, so listing would move that one as well.
        const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (own < 0)
            return found;
        DIR* dir = ::fdopendir(own);
        if (!dir) {
            ::close(own);
            return found;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray leftover(entry->d_name);
            // The last marker counts, because the file's own name might contain one, while the
            // base 36 suffix cannot. In ".a.wexly-tmp-k3" the marker is at 2, so the file is "a";
            // a marker at 1 would mean an empty name and is passed over.
            const qsizetype marker = leftover.lastIndexOf(temporaryMarker);
            if (leftover.startsWith('.') && marker > 1)
                found[leftover.mid(1, marker - 1)].append(leftover);
        }
        ::closedir(dir);
        return found;
    }

public:
    // A plain count of the listings made, read by leftoverListings. Nothing else is ordered by it,
    // so relaxed access is enough.
    static inline std::atomic<quint64> listings = 0;

private:
    std::mutex m_mutex;
    std::list<Listing> m_listings;
};

// Temporary files of prepared writes not yet put in place: a folder listed again meanwhile
// must not take them for a dead process's leftovers.
class PendingTemporaries {
public:
    void add(const QByteArray& name)
    {
        const std::lock_guard lock(m_mutex);
        m_names.insert(name);
    }
    void remove(const QByteArray& name)
    {
        const std::lock_guard lock(m_mutex);
        m_names.remove(name);
    }
    bool contains(const QByteArray& name)
    {
        const std::lock_guard lock(m_mutex);
        return m_names.contains(name);
    }

private:
    std::mutex m_mutex;
    QSet<QByteArray> m_names;
};

PendingTemporaries& pendingTemporaries()
{
    static PendingTemporaries pending;
    return pending;
}

} // namespace

quint64 leftoverListings() { return Leftovers::listings.load(std::memory_order_relaxed); }

namespace {

// Called with the file's lane held. Names still registered as pending belong to a prepared write
// of this process and are left alone.
void clearLeftovers(int folder, const FolderKey& key, const QByteArray& name)
{
    static Leftovers leftovers;
    for (const QByteArray& leftover : leftovers.take(folder, key, name))
        if (!pendingTemporaries().contains(leftover))
            ::unlinkat(folder, leftover.constData(), 0);
}

// Reads an open regular file to its end; past `limit` bytes either stops there (`cut`) or
// fails with EFBIG. The buffer is sized once from the size the file claims, with one byte more
// that tells a file grown since and room after it for the parser's padding; only a file that
// grew past its claim grows the buffer.
std::optional<QByteArray> readOpen(int fd, qint64 claimed, qint64 limit, bool cut)
{
    // Reading one byte past the limit tells a file that is exactly at it from a longer one.
    const qint64 wanted = cut ? limit : limit + 1;
    // With a claim of 100 bytes and a limit of 1000, 101 bytes are made ready: the first read gets
    // 100, the second finds the end with one byte of room left, and the buffer never grows. When
    // cutting at 50, only 50 are made ready.
    QByteArray bytes;
    const qint64 first = std::min<qint64>(std::max<qint64>(claimed, 0) + 1, wanted);
    bytes.reserve(qsizetype(first) + parserPadding);
    bytes.resize(qsizetype(first));
    qsizetype used = 0;
    while (used < wanted) {
        if (used == bytes.size()) {
            // Uses spare capacity where there is some and otherwise at least doubles, so a growing
            // file costs few copies. With 101 bytes used the size becomes 65738 or more, but never
            // above `wanted`.
            const qint64 grown = std::max<qint64>(qint64(bytes.capacity()) - parserPadding, 2 * qint64(used) + 65536);
            bytes.resize(qsizetype(std::min<qint64>(grown, wanted)));
        }
        const size_t room = size_t(bytes.size() - used);
        const ssize_t got = ::read(fd, bytes.data() + used, room);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        used += got;
    }
    if (!cut && used > limit) {
        // Set by hand, as no system call failed; readAt tells a file that is too large from a
        // failed read by this code.
        errno = EFBIG;
        return std::nullopt;
    }
    // A file that shrank since it was measured is not held in a buffer of its old size.
    if (bytes.capacity() - used > parserPadding + std::max<qsizetype>(used / 8, 65536)) {
        // Copied only when the spare room is worth it: for 1000000 bytes read, the slack must
        // exceed 125064, an eighth plus the padding.
        QByteArray fitted;
        fitted.reserve(used + parserPadding);
        fitted.append(bytes.constData(), used);
        return fitted;
    }
    bytes.truncate(used);
    // Truncating keeps the allocation, so this usually costs nothing; it reallocates only when
    // growth used up the room for the padding.
    bytes.reserve(used + parserPadding);
    return bytes;
}

// Retries when a signal interrupts the open. On failure the descriptor is invalid and errno still
// holds the reason, which callers read directly afterwards.
Descriptor openAt(int folder, const QByteArray& name, int flags, mode_t mode = 0)
{
    for (;;) {
        const int fd = ::openat(folder, name.constData(), flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR)
            return Descriptor(fd);
    }
}

// The code of a failed no-follow open of `name`: ELOOP when a link is there.
int failureAt(int folder, const QByteArray& name, int code)
{
    struct stat info {};
    // Linux reports ENOTDIR, not ELOOP, when a link is opened with both O_DIRECTORY and
    // O_NOFOLLOW, so the entry itself is looked at. ENOENT is passed on as it is, which also keeps
    // a followed link with no target reported as missing.
    if (code != ENOENT && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return code;
}

struct Temporary {
    Descriptor fd;
    QByteArray name;
};

// A new temporary file in the folder, named so that readers of the folder skip it.
Temporary createTemporary(int folder, const QByteArray& name, int mode)
{
    const mode_t created = mode == umaskMode ? 0666 : mode_t(mode & 07777);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For "plan.json" the name is ".plan.json.wexly-tmp-" and a random number in base 36. It
        // lies in the target's own folder because a rename cannot cross file systems.
        Temporary made{Descriptor(), '.' + name + temporaryMarker +
                                         QByteArray::number(QRandomGenerator::global()->generate64(), 36)};
        // O_EXCL makes the file certainly new. A clash of names is the one failure that is tried
        // again with another number, up to 16 times.
        made.fd = openAt(folder, made.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, created);
        if (made.fd.valid()) {
            // An explicit mode holds whatever the umask; otherwise the umask narrows it.
            if (mode != umaskMode && ::fchmod(made.fd.get(), created) != 0) {
                ::unlinkat(folder, made.name.constData(), 0);
                return Temporary{Descriptor(), QByteArray()};
            }
            return made;
        }
        if (errno != EEXIST)
            return Temporary{Descriptor(), QByteArray()};
    }
    return Temporary{Descriptor(), QByteArray()};
}

struct Parent {
    Descriptor folder;
    QString name;
};

// The folder of a path opened as named, and the name in it.
std::optional<Parent> parentOf(const QString& path)
{
    if (holdsNul(path))
        return std::nullopt;
    // "a/b.json" gives folder "a" and name "b.json". A path ending in "/" has an empty name and is
    // refused. Links in the folder part are followed, as O_NOFOLLOW is not given.
    const QFileInfo target(path);
    const QString name = target.fileName();
    if (!isPlainName(name))
        return std::nullopt;
    Descriptor folder = openAt(AT_FDCWD, NativePath::encode(target.path()), O_RDONLY | O_DIRECTORY);
    if (!folder.valid())
        return std::nullopt;
    return Parent{std::move(folder), name};
}

} // namespace

// A single write may take only part of the bytes, so the rest is offered again until nothing is
// left. On false, errno holds the reason and part of the data may already be in the file.
bool writeAll(int fd, const char* data, qsizetype size)
{
    qsizetype left = size;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool holdsNul(QStringView text)
{
    return text.contains(QChar(0));
}

bool isPlainName(QStringView name)
{
    // Refuses whatever could lead out of the folder a name is used in, or be cut short at a NUL
    // when handed to the system as a C string.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !holdsNul(name);
}

// Splits a relative path without touching the disk: "a//./b" gives "a" and "b", while "a/../b",
// "/a" and text with a NUL give nothing. An empty path or "." gives an empty list, which callers
// that need a file name must refuse themselves.
std::optional<QStringList> components(QStringView relative)
{
    if (relative.startsWith(u'/') || holdsNul(relative))
        return std::nullopt;
    QStringList pieces;
    for (QStringView piece : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u".")
            continue;
        if (piece == u"..")
            return std::nullopt;
        pieces.append(piece.toString());
    }
    return pieces;
}

Expected<Descriptor, FolderError> openFolder(const QString& anchor, const QStringList& folders,
                                             std::optional<int> makeMode)
{
    // Depth -1 in the error means the anchor itself; 0 and above is the index of the folder that
    // failed. The anchor may be reached through links, the folders below it may not.
    if (anchor.isEmpty() || holdsNul(anchor))
        return unexpected(FolderError{EINVAL, -1});
    if (makeMode && !makeFolders(anchor, *makeMode))
        return unexpected(FolderError{errno, -1});
    const Descriptor folder = openAt(AT_FDCWD, NativePath::encode(anchor), O_RDONLY | O_DIRECTORY);
    if (!folder.valid())
        return unexpected(FolderError{errno, -1});
    return openFolder(folder.get(), folders, makeMode);
}

Expected<Descriptor, FolderError> openFolder(int base, const QStringList& folders, std::optional<int> makeMode)
{
    // Working on a duplicate leaves the caller's `base` open and gives the result a descriptor of
    // its own even when `folders` is empty.
    Descriptor folder(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid())
        return unexpected(FolderError{errno, -1});
    for (qsizetype depth = 0; depth < folders.size(); ++depth) {
        if (!isPlainName(folders[depth]))
            return unexpected(FolderError{EINVAL, depth});
        const QByteArray name = NativePath::encode(folders[depth]);
        bool made = false;
        if (makeMode) {
            // Making first and accepting EEXIST leaves no gap between a check and the making. What
            // exists may still be a file or a link; the open below decides that.
            made = ::mkdirat(folder.get(), name.constData(), *makeMode == umaskMode ? 0777 : mode_t(*makeMode)) == 0;
            if (!made && errno != EEXIST)
                return unexpected(FolderError{errno, depth});
        }
        Descriptor next = openAt(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (!next.valid())
            return unexpected(FolderError{failureAt(folder.get(), name, errno), depth});
        // A folder made here gets its mode whatever the umask took away; one found is left as it is.
        if (made && *makeMode != umaskMode)
            ::fchmod(next.get(), mode_t(*makeMode));
        // The assignment closes the parent, so one folder at a time is held open however deep the
        // path goes.
        folder = std::move(next);
    }
    return folder;
}

// Tries the strict way first, so a plain folder never needs the check by path. Only ELOOP leads on
// to following the link; other errors are returned unchanged. The folder followed to must lie
// strictly below `within`: a link to `within` itself is refused.
Expected<Descriptor, FolderError> openFolderWithin(int base, const QString& name, const QString& within,
                                                   std::optional<int> makeMode)
{
    auto plain = openFolder(base, {name}, makeMode);
    if (plain || plain.error().code != ELOOP)
        return plain;
    Descriptor followed = openAt(base, NativePath::encode(name), O_RDONLY | O_DIRECTORY);
    if (!followed.valid())
        return unexpected(FolderError{ELOOP, 0});
    // Judged by the folder that was opened: a link changed meanwhile cannot lead elsewhere.
    const std::optional<QString> real = openedPath(followed.get());
    if (!real || *real == within || !liesIn(*real, within))
        return unexpected(FolderError{ELOOP, 0});
    return followed;
}

Expected<QByteArray, ReadError> readAt(int folder, const QString& name, qint64 maxBytes, Link link,
                                       struct stat* status, const std::optional<QString>& within)
{
    if (!isPlainName(name))
        return unexpected(ReadError{ReadError::Kind::failed, EINVAL});
    const QByteArray encoded = NativePath::encode(name);
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a named pipe, and
    // O_NOCTTY keeps a terminal from becoming the process's own. Both kinds are then turned away
    // by the regular file check.
    const Descriptor fd =
        openAt(folder, encoded, O_RDONLY | O_NONBLOCK | O_NOCTTY | (link == Link::refuse ? O_NOFOLLOW : 0));
    if (!fd.valid()) {
        const int code = failureAt(folder, encoded, errno);
        const ReadError::Kind kind = code == ENOENT ? ReadError::Kind::missing
                                     : code == ELOOP ? ReadError::Kind::link
                                                     : ReadError::Kind::failed;
        return unexpected(ReadError{kind, code});
    }
    // Checked on the open descriptor and before any byte is read. `within` has no effect when
    // links are refused, since then the name itself cannot be one.
    if (link == Link::follow && within) {
        const std::optional<QString> real = openedPath(fd.get());
        if (!real || *real == *within || !liesIn(*real, *within))
            return unexpected(ReadError{ReadError::Kind::link, ELOOP});
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return unexpected(ReadError{ReadError::Kind::failed, errno});
    if (!S_ISREG(info.st_mode))
        return unexpected(ReadError{ReadError::Kind::notRegular, EINVAL});
    // A negative bound means no bound. One below the maximum is used because readOpen adds one to
    // the limit, which would overflow otherwise.
    const qint64 limit = maxBytes < 0 ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
    if (info.st_size > limit)
        return unexpected(ReadError{ReadError::Kind::tooLarge, EFBIG});
    // Taken before the bytes are read and from the same descriptor, so it describes the very file
    // that was opened, whatever the name points to by then.
    if (status)
        *status = info;
    std::optional<QByteArray> bytes = readOpen(fd.get(), info.st_size, limit, false);
    if (!bytes)
        return unexpected(ReadError{errno == EFBIG ? ReadError::Kind::tooLarge : ReadError::Kind::failed, errno});
    return std::move(*bytes);
}

Expected<QByteArray, ReadError> readInside(const QString& anchor, const QString& relative, qint64 maxBytes, Link link,
                                           const std::optional<QString>& within, struct stat* info)
{
    std::optional<QStringList> pieces = components(relative);
    if (!pieces || pieces->isEmpty())
        return unexpected(ReadError{ReadError::Kind::failed, EINVAL});
    const QString name = pieces->takeLast();
    // Opened without a mode, so reading never makes folders. A missing folder on the way is
    // reported like a missing file.
    const auto folder = openFolder(anchor, *pieces);
    if (!folder) {
        const int code = folder.error().code;
        return unexpected(ReadError{code == ENOENT ? ReadError::Kind::missing
                                    : code == ELOOP ? ReadError::Kind::link
                                                    : ReadError::Kind::failed,
                                    code});
    }
    return readAt(folder->get(), name, maxBytes, link, info, within);
}

// Asks the kernel where an open descriptor lies now, through /proc. Unlike resolving a path again,
// this speaks of the object already opened.
std::optional<QString> openedPath(int fd)
{
    if (fd < 0)
        return std::nullopt;
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::readlink(link.constData(), target.data(), size_t(target.size()));
        if (got < 0)
            return std::nullopt;
        // readlink cuts a long target silently, so a full buffer may hold only a part. It is
        // doubled from 4096 bytes and tried again; after a buffer of 2 MiB has been filled too,
        // the path is given up.
        if (got < target.size()) {
            target.truncate(got);
            break;
        }
        if (target.size() > (1 << 20))
            return std::nullopt;
        target.resize(target.size() * 2);
    }
    // Only an absolute path names a place; anything else ("pipe:[…]") does not. A removed
    // entry is told by a suffix that cannot be distinguished from a real name's end.
    if (!target.startsWith('/') || target.endsWith(" (deleted)"))
        return std::nullopt;
    return NativePath::decode(target);
}

// A comparison of text only, so both paths must already be canonical. The slash after the prefix
// matters: "/a/bc" does not lie in "/a/b". The root is handled apart because its own slash already
// ends the prefix.
bool liesIn(const QString& path, const QString& folder)
{
    if (path == folder)
        return true;
    if (folder == u"/")
        return path.startsWith(u'/');
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == u'/';
}

std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes)
{
    if (holdsNul(path))
        return std::nullopt;
    const Descriptor fd = openAt(AT_FDCWD, NativePath::encode(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd.valid())
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The sign of `maxBytes` chooses between two behaviours: negative gives the whole file or
    // nothing, up to readBound; otherwise the first `maxBytes` bytes of a longer file are returned
    // and count as success.
    if (maxBytes < 0) {
        if (info.st_size > readBound)
            return std::nullopt;
        return readOpen(fd.get(), info.st_size, readBound, false);
    }
    return readOpen(fd.get(), info.st_size, maxBytes, true);
}

// Numbers start at 1 and rise through the process. A snapshot taken later has the higher ticket,
// so when its write lands first, the older snapshot is refused and does not bring old content
// back.
quint64 takeTicket()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1);
}

// Makes missing folders from the top down by calling itself for the parent first. A path that
// exists is left as it is and succeeds only if it leads to a folder; links are followed here.
bool makeFolders(const QString& path, int mode)
{
    if (path.isEmpty() || holdsNul(path)) {
        errno = EINVAL;
        return false;
    }
    const QString clean = QDir::cleanPath(path);
    struct stat info {};
    if (::stat(NativePath::encode(clean).constData(), &info) == 0) {
        errno = S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    const QString parent = QFileInfo(clean).path();
    // The comparison ends the recursion at "/" or ".", which are their own parents.
    if (parent != clean && !makeFolders(parent, mode))
        return false;
    const QByteArray encoded = NativePath::encode(clean);
    // EEXIST is accepted because another process may have made the folder since the look above;
    // the last stat settles whether it really is one.
    if (::mkdir(encoded.constData(), mode == umaskMode ? 0777 : mode_t(mode)) != 0 && errno != EEXIST)
        return false;
    if (mode != umaskMode)
        ::chmod(encoded.constData(), mode_t(mode));
    return ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isTemporaryName(const QString& name)
{
    return name.startsWith(u'.') && name.contains(QLatin1StringView(temporaryMarker));
}

namespace {

// Compares the bytes being written with those of the file they replace, a piece at a time.
class SameAsBefore {
public:
    // An old file that cannot be opened, is a link or is not regular counts as different from the
    // start, and the write then goes on as usual.
    SameAsBefore(int folder, const QByteArray& name)
        : m_fd(openAt(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW))
    {
        struct stat info {};
        m_same = m_fd.valid() && ::fstat(m_fd.get(), &info) == 0 && S_ISREG(info.st_mode);
    }
    void compare(QByteArrayView piece)
    {
        // After the first difference nothing more is read from the old file; the answer can no
        // longer turn back.
        if (!m_same)
            return;
        m_read.resize(piece.size());
        m_same = readFully(m_read.data(), piece.size()) == piece.size() &&
                 std::memcmp(m_read.constData(), piece.data(), size_t(piece.size())) == 0;
    }
    // Whether every byte matched and the old file has no more.
    bool same()
    {
        // Catches an old file that merely begins with the new bytes: old "abcd" against new "abc"
        // matches in every piece but still has one byte left.
        char past = 0;
        return m_same && readFully(&past, 1) == 0;
    }
    // The status of the file compared, which a file put in its place meanwhile does not have.
    bool status(struct stat* to) const { return ::fstat(m_fd.get(), to) == 0; }

private:
    // Collects short reads until the piece is full, since comparing needs as many old bytes as new
    // ones. Less than `size` means the end or an error.
    qsizetype readFully(char* to, qsizetype size)
    {
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::read(m_fd.get(), to + got, size_t(size - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        return got;
    }

    Descriptor m_fd;
    QByteArray m_read;
    bool m_same = false;
};

} // namespace

// Identity, size and modification time together: a file renamed into place normally differs by its
// inode, one rewritten in place by its time or size.
Replaces Replaces::file(const struct stat& status)
{
    return Replaces{false,
                    quint64(status.st_dev),
                    quint64(status.st_ino),
                    qint64(status.st_size),
                    qint64(status.st_mtim.tv_sec),
                    qint64(status.st_mtim.tv_nsec)};
}

Replaces Replaces::none()
{
    Replaces nothing;
    nothing.nothing = true;
    return nothing;
}

// A null status stands for a name with no file, which only none() matches. The regular file check
// keeps a link or folder under the name from ever matching.
bool Replaces::matches(const struct stat* status) const
{
    if (!status)
        return nothing;
    return !nothing && S_ISREG(status->st_mode) && *this == file(*status);
}

namespace {

struct ReplaceHook {
    std::mutex mutex;
    std::function<void(const QString&)> hook;
    bool refuseExchange = false;
};

ReplaceHook& replaceHook()
{
    static ReplaceHook hook;
    return hook;
}

std::atomic<bool> replaceHookSet{false};

// Runs the test's hook; whether the exchange is to be taken as refused.
bool beforeReplace(const QByteArray& name)
{
    // Ordinary writes leave here without taking the mutex. The flag only says that it is worth
    // looking; the hook itself is read under the lock.
    if (!replaceHookSet.load(std::memory_order_acquire))
        return false;
    std::function<void(const QString&)> hook;
    bool refuse = false;
    {
        ReplaceHook& set = replaceHook();
        const std::lock_guard lock(set.mutex);
        hook = set.hook;
        refuse = set.refuseExchange;
    }
    // Called on a copy and outside the lock, so the hook may itself set or clear the hook without
    // blocking on the mutex.
    if (hook)
        hook(NativePath::decode(name));
    return refuse;
}

std::optional<struct stat> statusAt(int folder, const QByteArray& name)
{
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info;
}

bool sameInode(const std::optional<struct stat>& a, const struct stat& b)
{
    return a && a->st_dev == b.st_dev && a->st_ino == b.st_ino;
}

// `superseded` means the name no longer held the expected file; `failed` means that the system
// refused, with errno telling why.
enum class Swapped { placed, superseded, failed };

// Puts the synced temporary file (whose status is `ours`) under the name only over the file
// `only` names. The names are exchanged, so the file taken out stays reachable under the
// temporary name and is judged after the fact: one that came in after the last look goes
// back, and the write is dropped.
Swapped replaceOnly(int folder, const QByteArray& temporary, const QByteArray& name, const Replaces& only,
                    const struct stat& ours)
{
    const bool refused = beforeReplace(name);
    // No file was expected, so the name must still be free at the very moment of placing;
    // RENAME_NOREPLACE lets the kernel judge that.
    if (only.nothing) {
        bool placed = !refused && ::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_NOREPLACE) == 0;
        // `refused` is tested before errno because in that case the rename was not tried and errno
        // means nothing. After a hard link the temporary name still exists; the caller removes it.
        if (!placed && (refused || errno == EINVAL || errno == ENOSYS))
            // A hard link never replaces a name either.
            placed = ::linkat(folder, temporary.constData(), folder, name.constData(), 0) == 0;
        if (placed)
            return Swapped::placed;
        return errno == EEXIST ? Swapped::superseded : Swapped::failed;
    }
    if (refused || ::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) != 0) {
        if (!refused && errno == ENOENT)
            return Swapped::superseded; // removed meanwhile: not brought back
        if (!refused && errno != EINVAL && errno != ENOSYS)
            return Swapped::failed;
        // No exchange on this file system: the look just taken is the last word.
        if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0)
            return Swapped::failed;
        return Swapped::placed;
    }
    // After the exchange the temporary name holds the file taken out. A rename leaves inode, size
    // and modification time alone, so the expected file still matches here.
    const std::optional<struct stat> out = statusAt(folder, temporary);
    if (out && only.matches(&*out))
        return Swapped::placed;
    // Another program's file: back under its name. Should a third have replaced ours in the
    // instant between, the newest goes back instead, and the one it replaced goes as it would have.
    if (::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) == 0 &&
        !sameInode(statusAt(folder, temporary), ours))
        (void)::renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE);
    // If A was expected but B had come, the name holds B again and the temporary name holds ours.
    // If C had replaced ours in between, the second exchange leaves C under the name and B under
    // the temporary one. The caller then removes whatever has the temporary name.
    return Swapped::superseded;
}

} // namespace

void setBeforeReplaceForTesting(std::function<void(const QString& name)> hook, bool refuseExchange)
{
    ReplaceHook& set = replaceHook();
    const std::lock_guard lock(set.mutex);
    // Release pairs with the acquire in beforeReplace. A writer that sees the flag early still has
    // to wait for this lock, so it reads the hook fully set.
    replaceHookSet.store(bool(hook) || refuseExchange, std::memory_order_release);
    set.hook = std::move(hook);
    set.refuseExchange = refuseExchange;
}

Streamed writeStreamAt(int folder, const QString& name, const Fill& fill, quint64 ticket, int mode, Sync sync,
                       struct stat* landed, bool keepSame, const std::optional<Replaces>& only)
{
    if (!isPlainName(name)) {
        errno = EINVAL;
        return Streamed::failed;
    }
    const std::optional<FolderKey> key = keyOf(folder);
    if (!key)
        return Streamed::failed;
    const QByteArray encoded = NativePath::encode(name);
    FileLane& lane = laneFor({*key, encoded});
    // Held until the return, through filling and syncing as well. `fill` must therefore not write
    // the same file through these functions: the mutex is not recursive and the call would wait
    // for itself.
    const std::lock_guard lock(lane.mutex);
    // With ticket 7 landed, ticket 5 is cancelled, while 7 itself may be written again because
    // only smaller numbers are refused.
    if (ticket < lane.landed) {
        errno = ECANCELED;
        return Streamed::failed;
    }
    struct stat info {};
    // Looks at the name itself, so a link is seen as a link. It is refused below because a rename
    // would replace the link and not write to its target.
    const bool replacing = ::fstatat(folder, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return Streamed::failed;
    }
    // An early look that saves filling a file which could not be placed anyway. Being superseded
    // is an outcome of its own and sets no error code here.
    if (only && !only->matches(replacing ? &info : nullptr))
        return Streamed::superseded;
    clearLeftovers(folder, *key, encoded);
    Temporary temporary = createTemporary(folder, encoded, mode);
    if (!temporary.fd.valid())
        return Streamed::failed;
    std::optional<SameAsBefore> before;
    // Opened before the filling starts, so each piece can be compared as it is written and the
    // whole text never has to be in memory.
    if (keepSame && replacing)
        before.emplace(folder, encoded);
    bool written = true;
    const int fd = temporary.fd.get();
    const Put put = [&](QByteArrayView piece) {
        // Once a piece fails, `written` stays false: later pieces are not written even if `fill`
        // ignores the answer, and the write cannot succeed.
        written = written && writeAll(fd, piece.data(), piece.size());
        if (written && before)
            before->compare(piece);
        return written;
    };
    // Cleared so that a code found afterwards comes from the filling. When `fill` gives up without
    // one, EIO stands in, and the caller never sees a failure with errno 0.
    errno = 0;
    bool ok = fill(put) && written;
    int code = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok && before && before->same()) {
        // The old file stays, with its inode and times, and nothing is synced. Only the temporary
        // file goes, and `landed` gets the status of the file that was compared.
        temporary.fd = Descriptor();
        ::unlinkat(folder, temporary.name.constData(), 0);
        if (landed && !before->status(landed))
            return Streamed::failed;
        // Counts as landed although nothing was replaced: this snapshot is the current state, and
        // an older one must not overwrite it later.
        lane.landed = ticket;
        return Streamed::unchanged;
    }
    struct stat ours {};
    // Synced before the rename, so that the name does not come to point at content that is not yet
    // on disk. The status is taken after the last byte and survives the rename, so it can be used
    // to recognise the file later.
    ok = ok && (sync == Sync::none || ::fsync(fd) == 0) && ::fstat(fd, &ours) == 0;
    if (ok && landed)
        *landed = ours;
    if (!ok && code == 0)
        code = errno;
    temporary.fd = Descriptor();
    if (ok && only) {
        // Judged again: the look at the start is as old as the write is long.
        const std::optional<struct stat> now = statusAt(folder, encoded);
        // errno is not meaningful when the second look already differs; it is used only when
        // replaceOnly reports a failure.
        const Swapped swapped = !only->matches(now ? &*now : nullptr)
                                    ? Swapped::superseded
                                    : replaceOnly(folder, temporary.name, encoded, *only, ours);
        if (swapped != Swapped::placed) {
            // Saved because the unlink that follows may set errno itself.
            code = errno;
            ::unlinkat(folder, temporary.name.constData(), 0);
            if (swapped == Swapped::superseded)
                return Streamed::superseded;
            errno = code;
            return Streamed::failed;
        }
        // The file taken out, or nothing when a plain rename put ours in place.
        ::unlinkat(folder, temporary.name.constData(), 0);
    } else if (ok && ::renameat(folder, temporary.name.constData(), folder, encoded.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlinkat(folder, temporary.name.constData(), 0);
        errno = code;
        return Streamed::failed;
    }
    // Syncing the file does not cover a new entry in its folder, so a name that did not exist
    // before needs the folder synced too.
    if (!replacing && sync == Sync::data)
        ::fsync(folder);
    // Only a write that took effect moves the lane on. After a failure the same ticket, or any
    // other not older than the last landed one, can be tried again.
    lane.landed = ticket;
    return Streamed::written;
}

bool writeAt(int folder, const QString& name, const QByteArray& bytes, quint64 ticket, int mode, Sync sync,
             struct stat* landed, const std::optional<Replaces>& only)
{
    // Hands the bytes over as one piece. keepSame is off in the call below, so `unchanged` cannot
    // come back and true always means a replaced or new file.
    const Fill whole = [&bytes](const Put& put) { return put(QByteArrayView(bytes)); };
    const Streamed outcome = writeStreamAt(folder, name, whole, ticket, mode, sync, landed, false, only);
    if (outcome == Streamed::superseded)
        errno = ESTALE;
    return outcome == Streamed::written;
}

// A prepared write that was never committed leaves no temporary file behind.
PreparedWrite::~PreparedWrite() { discard(); }

// An empty `m_temporary` is the sign that nothing is pending. Emptying the source's keeps its
// destructor from deleting the file that now belongs to this object.
PreparedWrite::PreparedWrite(PreparedWrite&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_temporary(std::exchange(other.m_temporary, QByteArray())), m_ticket(other.m_ticket), m_sync(other.m_sync)
{
}

PreparedWrite& PreparedWrite::operator=(PreparedWrite&& other) noexcept
{
    if (this != &other) {
        // Must come before the folder is replaced: removing the old temporary file needs the old
        // folder's descriptor.
        discard();
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_temporary = std::exchange(other.m_temporary, QByteArray());
        m_ticket = other.m_ticket;
        m_sync = other.m_sync;
    }
    return *this;
}

// Gives the write up, and does nothing when there is none or it was committed. The file is removed
// before its name is unregistered, so it is never on disk without being known as pending. errno is
// kept for callers that report an earlier failure.
void PreparedWrite::discard()
{
    if (m_temporary.isEmpty())
        return;
    const int code = errno;
    ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
    pendingTemporaries().remove(m_temporary);
    m_temporary.clear();
    errno = code;
}

// The second half of prepareAt: puts the filled file under its name. It works once; a later call,
// or one on a moved-from object, fails with EINVAL. The failures below discard the temporary file,
// so a new attempt has to prepare again.
bool PreparedWrite::commit(struct stat* landed)
{
    if (m_temporary.isEmpty()) {
        errno = EINVAL;
        return false;
    }
    const std::optional<FolderKey> key = keyOf(m_folder.get());
    if (!key) {
        discard();
        return false;
    }
    FileLane& lane = laneFor({*key, m_name});
    const std::lock_guard lock(lane.mutex);
    // Judged again because the lane was free since prepareAt: if ticket 5 was prepared and 7
    // landed meanwhile, 5 is dropped here.
    if (m_ticket < lane.landed) {
        discard();
        errno = ECANCELED;
        return false;
    }
    // The name's place is judged again: a link may have come there since the file was filled.
    struct stat info {};
    const bool replacing = ::fstatat(m_folder.get(), m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISLNK(info.st_mode)) {
        discard();
        errno = ELOOP;
        return false;
    }
    // Read under the temporary name, before the rename, while the file is still reachable by a
    // name nobody else uses. Inode, size and modification time stay the same after it.
    if (landed && ::fstatat(m_folder.get(), m_temporary.constData(), landed, AT_SYMLINK_NOFOLLOW) != 0) {
        discard();
        return false;
    }
    if (::renameat(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData()) != 0) {
        discard();
        return false;
    }
    // The temporary name no longer exists after the rename. Clearing it also keeps the destructor
    // from unlinking anything.
    pendingTemporaries().remove(m_temporary);
    m_temporary.clear();
    if (!replacing && m_sync == Sync::data)
        ::fsync(m_folder.get());
    lane.landed = m_ticket;
    return true;
}

// The first half of a write in two steps: the slow filling and syncing happen here, the rename in
// commit. Several files can be prepared first and then be put in place in quick succession.
std::optional<PreparedWrite> prepareAt(int folder, const QString& name, const QByteArray& bytes, quint64 ticket,
                                       int mode, Sync sync)
{
    if (!isPlainName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    const std::optional<FolderKey> key = keyOf(folder);
    if (!key)
        return std::nullopt;
    PreparedWrite prepared;
    // A descriptor of its own, so the caller may close `folder` before the commit.
    prepared.m_folder = Descriptor(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!prepared.m_folder.valid())
        return std::nullopt;
    prepared.m_name = NativePath::encode(name);
    prepared.m_ticket = ticket;
    prepared.m_sync = sync;
    Descriptor fd;
    {
        FileLane& lane = laneFor({*key, prepared.m_name});
        const std::lock_guard lock(lane.mutex);
        // An early refusal that saves writing bytes already out of date; commit makes the check
        // that counts.
        if (ticket < lane.landed) {
            errno = ECANCELED;
            return std::nullopt;
        }
        struct stat info {};
        if (::fstatat(folder, prepared.m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
            errno = ELOOP;
            return std::nullopt;
        }
        clearLeftovers(folder, *key, prepared.m_name);
        Temporary temporary = createTemporary(folder, prepared.m_name, mode);
        if (!temporary.fd.valid())
            return std::nullopt;
        // Registered while the lane is still held. Otherwise another write of this name could list
        // the folder, take the file for a leftover and delete it.
        pendingTemporaries().add(temporary.name);
        prepared.m_temporary = temporary.name;
        fd = std::move(temporary.fd);
    }
    // Filled and synced outside the lane: other files' writes sync meanwhile.
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || (sync == Sync::data && ::fdatasync(fd.get()) != 0)) {
        // Closing and discarding must not hide why the write or the sync failed.
        const int code = errno;
        fd = Descriptor();
        prepared.discard();
        errno = code;
        return std::nullopt;
    }
    return prepared;
}

std::optional<PreparedWrite> prepareAtomically(const QString& path, const QByteArray& bytes, quint64 ticket, int mode,
                                               Sync sync)
{
    const std::optional<Parent> parent = parentOf(path);
    if (!parent)
        return std::nullopt;
    return prepareAt(parent->folder.get(), parent->name, bytes, ticket, mode, sync);
}

Streamed writeStreamInside(const QString& anchor, const QString& relative, const Fill& fill, quint64 ticket, int mode,
                           Sync sync, std::optional<int> folderMode, const std::optional<Replaces>& only)
{
    std::optional<QStringList> pieces = components(relative);
    if (!pieces || pieces->isEmpty()) {
        errno = EINVAL;
        return Streamed::failed;
    }
    // The last piece is the file name; what remains are the folders. With "a/b/c.json" the folders
    // "a" and "b" are opened one after the other without following links, and made first when
    // `folderMode` is given.
    const QString name = pieces->takeLast();
    const auto folder = openFolder(anchor, *pieces, folderMode);
    if (!folder) {
        errno = folder.error().code;
        return Streamed::failed;
    }
    return writeStreamAt(folder->get(), name, fill, ticket, mode, sync, nullptr, false, only);
}

bool writeInside(const QString& anchor, const QString& relative, const QByteArray& bytes, quint64 ticket, int mode,
                 Sync sync, std::optional<int> folderMode, const std::optional<Replaces>& only)
{
    std::optional<QStringList> pieces = components(relative);
    if (!pieces || pieces->isEmpty()) {
        errno = EINVAL;
        return false;
    }
    const QString name = pieces->takeLast();
    const auto folder = openFolder(anchor, *pieces, folderMode);
    if (!folder) {
        errno = folder.error().code;
        return false;
    }
    return writeAt(folder->get(), name, bytes, ticket, mode, sync, nullptr, only);
}

bool writeAtomically(const QString& path, const QByteArray& bytes, quint64 ticket, int mode, Sync sync)
{
    const std::optional<Parent> parent = parentOf(path);
    if (!parent)
        return false;
    return writeAt(parent->folder.get(), parent->name, bytes, ticket, mode, sync);
}

// Gives a new file its name but never replaces one, whatever is there. It takes no ticket and
// leaves `landed` alone; the lane only keeps it apart from this process's other writes of the
// name.
Placed placeAt(int folder, const QString& name, const std::function<bool(int fd)>& fill, int mode)
{
    if (!isPlainName(name))
        return Placed::failed;
    const std::optional<FolderKey> key = keyOf(folder);
    if (!key)
        return Placed::failed;
    const QByteArray encoded = NativePath::encode(name);
    FileLane& lane = laneFor({*key, encoded});
    const std::lock_guard lock(lane.mutex);
    struct stat info {};
    // An early look that spares the filling. It does not follow links, so even a link with no
    // target counts as taken; the exclusive rename below decides for good.
    if (::fstatat(folder, encoded.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return Placed::taken;
    Temporary temporary = createTemporary(folder, encoded, mode);
    if (!temporary.fd.valid())
        return Placed::failed;
    // Synced before it takes the name: a name that exists always holds its whole content.
    const bool filled = fill(temporary.fd.get()) && ::fdatasync(temporary.fd.get()) == 0;
    temporary.fd = Descriptor();
    if (!filled) {
        ::unlinkat(folder, temporary.name.constData(), 0);
        return Placed::failed;
    }
    bool placed = ::renameat2(folder, temporary.name.constData(), folder, encoded.constData(), RENAME_NOREPLACE) == 0;
    // EEXIST means that another process took the name during the filling, which is reported as
    // `taken` and not as a failure.
    bool taken = !placed && errno == EEXIST;
    if (!placed && !taken && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without exclusive rename: a hard link fails the same way on a clash.
        placed = ::linkat(folder, temporary.name.constData(), folder, encoded.constData(), 0) == 0;
        taken = !placed && errno == EEXIST;
    }
    ::unlinkat(folder, temporary.name.constData(), 0);
    if (!placed)
        return taken ? Placed::taken : Placed::failed;
    ::fsync(folder);
    return Placed::placed;
}

bool createAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const std::optional<Parent> parent = parentOf(path);
    if (!parent)
        return false;
    // A name already taken and a real failure both come out as false here; callers that need to
    // tell them apart use placeAt.
    return placeAt(parent->folder.get(), parent->name, [&](int fd) {
        return writeAll(fd, bytes.constData(), bytes.size());
    }, mode) == Placed::placed;
}

// Renames a file within its folder to the first free name and returns that name. For "old" it
// tries "old", "old-2", "old-3" and so on up to "old-999", then gives up.
std::optional<QString> moveAside(int folder, const QString& name, const QString& aside)
{
    if (!isPlainName(name) || !isPlainName(aside))
        return std::nullopt;
    const QByteArray from = NativePath::encode(name);
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? aside : aside + u'-' + QString::number(n);
        const QByteArray to = NativePath::encode(candidate);
        // The kernel refuses a taken name, so a file that appears under the candidate just before
        // the rename is not lost.
        if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EINVAL || errno == ENOSYS) {
            // Without exclusive rename: a hard link never replaces a name either.
            if (::linkat(folder, from.constData(), folder, to.constData(), 0) == 0) {
                ::unlinkat(folder, from.constData(), 0);
                return candidate;
            }
        }
        // Only a taken name leads to the next number. After the fallback errno is that of the link
        // attempt, so a clash there goes on to the next candidate as well.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace wexly::SafeFile
