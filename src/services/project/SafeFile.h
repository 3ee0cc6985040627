// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <utility>

struct stat;

namespace wexly::SafeFile {

// A descriptor closed on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A mode the umask narrows, as for any program's new file (0666 for files, 0777 for
// folders): the project's own files. Any other mode is applied whatever the umask.
inline constexpr int umaskMode = -1;

// Whether the text holds U+0000, where the file system would end the path early.
bool holdsNul(QStringView text);
// A name of one entry: not empty, ".", "..", and without "/" or U+0000.
bool isPlainName(QStringView name);
// The components of a relative path ("." and empty pieces dropped); nothing for an absolute
// path, a ".." component or U+0000.
std::optional<QStringList> components(QStringView relative);

struct FolderError {
    int code = 0;        // errno: ELOOP for a link on the way, ENOTDIR for something else
    qsizetype depth = -1; // the failing folder's place in the list; -1 for the anchor
};

// Opens `anchor` as named (links on the way to it are followed: it is a project root or a
// store's own base folder), then each of `folders` below it one at a time without following a
// link, so a folder swapped for a link meanwhile is never passed. With `makeMode`, missing
// folders are made (the anchor too, by its path).
Expected<Descriptor, FolderError> openFolder(const QString& anchor, const QStringList& folders,
                                             std::optional<int> makeMode = std::nullopt);
// The same below a folder already open.
Expected<Descriptor, FolderError> openFolder(int base, const QStringList& folders,
                                             std::optional<int> makeMode = std::nullopt);

// Opens the folder `name` below the open `base`. A link in its place is followed once, and
// the folder it opened is kept only when it lies strictly below `within` (a resolved path):
// a data folder linked elsewhere inside the project opens, one leading out never does
// (ELOOP). Nothing is made through a link.
Expected<Descriptor, FolderError> openFolderWithin(int base, const QString& name, const QString& within,
                                                   std::optional<int> makeMode = std::nullopt);

struct ReadError {
    enum class Kind { missing, link, notRegular, tooLarge, failed };
    Kind kind = Kind::failed;
    int code = 0; // errno of the failure
    friend bool operator==(const ReadError&, const ReadError&) = default;
};

// Whether a link in the file's own place is read through (the folders on the way never are).
enum class Link { refuse, follow };

// The bytes of the regular file `name` in the open folder, without blocking on a FIFO. A file
// over `maxBytes` is refused unread; the buffer grows with the bytes read, never with the size
// the file claims. Room for the JSON parser's padding is left after them. `info`, when given,
// gets the status of the file read.
// With `within` (a resolved folder path), a link is followed only to a file that lies below
// it, judged by the file opened; any other counts as a link (refused).
Expected<QByteArray, ReadError> readAt(int folder, const QString& name, qint64 maxBytes, Link link = Link::refuse,
                                       struct stat* info = nullptr, const std::optional<QString>& within = std::nullopt);
// The same below an anchor, every folder of `relative` opened as openFolder does.
Expected<QByteArray, ReadError> readInside(const QString& anchor, const QString& relative, qint64 maxBytes,
                                           Link link = Link::refuse, const std::optional<QString>& within = std::nullopt,
                                           struct stat* info = nullptr);

// Where the open file or folder lies now, every link resolved, as the kernel tells it; nothing
// when it cannot be told (the entry was removed meanwhile, or /proc is not there). A check of
// what was opened, never of a name that may point elsewhere by the next call.
std::optional<QString> openedPath(int fd);
// Whether `path` (resolved) is `folder` itself or lies below it.
bool liesIn(const QString& path, const QString& folder);

// Files larger than this are not read where the caller names no bound of its own.
inline constexpr qint64 readBound = 1ll << 30;

// Reads a regular file only: opened without blocking and checked on the descriptor, so a
// FIFO or device under a store file's name is refused at once. Nothing past `maxBytes`;
// without it, a file over readBound is refused unread.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes = -1);

// A ticket orders writes of one file: take it together with the snapshot that will be
// written. Tickets rise per process.
quint64 takeTicket();

// Whether a write waits for its bytes to reach the disk before they replace the file. Either
// way a killed process leaves the old or the new whole file; a synced write also does after
// a power cut. Unsynced is for records that are checked when read and only help (undo files).
enum class Sync { data, none };

// The one file a write may replace, for a write of something read earlier (a repair written
// back, a record merged with what was there): the file as it was read, told by its identity,
// size and modification time, or no file at all. Another program's file under the name
// meanwhile, however late in the write it came, is left as it is.
struct Replaces {
    bool nothing = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;

    static Replaces file(const struct stat& status);
    static Replaces none();
    // Whether the status (nothing for no file) is the file meant.
    bool matches(const struct stat* status) const;
    friend bool operator==(const Replaces&, const Replaces&) = default;
};

// Writes `name` in the open folder through a hidden temporary file beside it (never ending in
// ".json"), fsync and rename, all relative to the folder's descriptor; the folder is synced
// too when the name is new (a replaced name keeps the old or the new file). A link in the
// name's place is refused. Writes of one file run one at a time, and a write whose ticket is
// older than one that already landed is dropped. Leftover temporary files of earlier crashes
// are cleared at the first write of a file in this process. Whether the bytes landed; errno
// tells why not (ESTALE: another file than `only` names was there). `landed`, when given,
// gets the status of the file that took the name.
bool writeAt(int folder, const QString& name, const QByteArray& bytes, quint64 ticket, int mode = umaskMode,
             Sync sync = Sync::data, struct stat* landed = nullptr, const std::optional<Replaces>& only = std::nullopt);

// A streamed write: `fill` hands the bytes to `put` a piece at a time, and `put` answers
// whether the piece was written. The file is replaced, as writeAt replaces it, only when `fill`
// answers true and every piece was written: a fill that fails or stops midway, or a process
// killed meanwhile, leaves the old file and no temporary one under a readable name.
using Put = std::function<bool(QByteArrayView)>;
using Fill = std::function<bool(const Put& put)>;

// `superseded`: the name no longer held the file the write may replace, and nothing was written.
enum class Streamed { written, unchanged, failed, superseded };
// With `keepSame`, bytes equal to those of the file already there leave that file in place
// (`unchanged`, its status in `landed`). `failed` sets errno. With `only`, the write replaces
// that file and no other: judged again once the bytes are down, and by what the final
// exchange of names took out (put back when it was another file). Where the file system
// cannot exchange names, the judgement just before the rename is the last one.
Streamed writeStreamAt(int folder, const QString& name, const Fill& fill, quint64 ticket, int mode = umaskMode,
                       Sync sync = Sync::data, struct stat* landed = nullptr, bool keepSame = false,
                       const std::optional<Replaces>& only = std::nullopt);
// The same below an anchor (openFolder); missing folders are made with `folderMode` when given.
Streamed writeStreamInside(const QString& anchor, const QString& relative, const Fill& fill, quint64 ticket,
                           int mode = umaskMode, Sync sync = Sync::data, std::optional<int> folderMode = std::nullopt,
                           const std::optional<Replaces>& only = std::nullopt);

// The same below an anchor (openFolder); missing folders are made with `folderMode` when given.
bool writeInside(const QString& anchor, const QString& relative, const QByteArray& bytes, quint64 ticket,
                 int mode = umaskMode, Sync sync = Sync::data, std::optional<int> folderMode = std::nullopt,
                 const std::optional<Replaces>& only = std::nullopt);
// The same in the target's own folder, opened by its path.
bool writeAtomically(const QString& path, const QByteArray& bytes, quint64 ticket, int mode = umaskMode,
                     Sync sync = Sync::data);
inline bool writeAtomically(const QString& path, const QByteArray& bytes, int mode = umaskMode)
{
    return writeAtomically(path, bytes, takeTicket(), mode);
}

// For tests: runs with the name once a write with `only` has judged the file for the last
// time, right before the names are exchanged (another program's write lands there), and
// makes the file system's refusal of exchanged names the answer when `refuseExchange` is set.
// Process-wide until set again (an empty hook and false end it).
void setBeforeReplaceForTesting(std::function<void(const QString& name)> hook, bool refuseExchange = false);

// For tests: how many folders were listed for a dead process's leftovers since the start.
quint64 leftoverListings();

// A write in two steps, for saving several files together: prepareAt fills and syncs a
// temporary file beside the name, commit puts it in place. Many can sync at once on other
// threads and still land one by one in their owner's order; one dropped uncommitted takes its
// temporary file with it. Tickets and links are judged as writeAt does, at both steps.
class PreparedWrite;
// The first step of writeAt; nothing, with errno, when the file could not be filled.
std::optional<PreparedWrite> prepareAt(int folder, const QString& name, const QByteArray& bytes, quint64 ticket,
                                       int mode = umaskMode, Sync sync = Sync::data);

class PreparedWrite {
public:
    PreparedWrite() = default;
    ~PreparedWrite();
    PreparedWrite(const PreparedWrite&) = delete;
    PreparedWrite& operator=(const PreparedWrite&) = delete;
    PreparedWrite(PreparedWrite&& other) noexcept;
    PreparedWrite& operator=(PreparedWrite&& other) noexcept;

    // Whether it still waits for its commit.
    bool pending() const { return !m_temporary.isEmpty(); }
    // Puts the file in place; false with errno when it could not. Either way nothing is left
    // pending. `landed`, when given, gets the status of the file that took the name.
    bool commit(struct stat* landed = nullptr);
    // Removes the temporary file without touching the name.
    void discard();

private:
    friend std::optional<PreparedWrite> prepareAt(int, const QString&, const QByteArray&, quint64, int, Sync);
    Descriptor m_folder;
    QByteArray m_name;
    QByteArray m_temporary;
    quint64 m_ticket = 0;
    Sync m_sync = Sync::data;
};

// The same in the target's own folder, opened by its path.
std::optional<PreparedWrite> prepareAtomically(const QString& path, const QByteArray& bytes, quint64 ticket,
                                               int mode = umaskMode, Sync sync = Sync::data);

// Writes all of the bytes to the descriptor, past interruptions; false on an error.
bool writeAll(int fd, const char* data, qsizetype size);

enum class Placed { placed, taken, failed };
// Fills a new temporary file in the open folder, syncs it and puts it in place only while
// nothing has that name: a name taken meanwhile is left alone (`taken`).
Placed placeAt(int folder, const QString& name, const std::function<bool(int fd)>& fill, int mode = umaskMode);
// Like writeAtomically, but only while nothing has that name (placeAt).
bool createAtomically(const QString& path, const QByteArray& bytes, int mode = umaskMode);

// Creates the folder and its missing parents with this mode (umaskMode, or applied whatever
// the umask).
bool makeFolders(const QString& path, int mode = umaskMode);

// Whether a temporary file name of the writer (readers skip these).
bool isTemporaryName(const QString& name);

// Renames `name` in the open folder to `aside`, or `aside` + "-2", "-3"…: a copy kept
// aside is never replaced. The name it got.
std::optional<QString> moveAside(int folder, const QString& name, const QString& aside);

} // namespace wexly::SafeFile
