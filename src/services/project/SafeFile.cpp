// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <QtCore/QFile>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wexly::SafeFile {

namespace {

struct FileLane {
    std::mutex mutex;
    quint64 landed = 0;
    // Leftovers come from processes that died mid-write, so one look per process is enough.
    bool leftoversCleared = false;
};

// One lane per target path; lanes live for the process (there are few files per project).
FileLane& laneFor(const QString& path)
{
    static std::mutex registryMutex;
    static QHash<QString, std::shared_ptr<FileLane>> lanes;
    const std::lock_guard lock(registryMutex);
    std::shared_ptr<FileLane>& lane = lanes[path];
    if (!lane)
        lane = std::make_shared<FileLane>();
    return *lane;
}

const QString temporaryMarker = QStringLiteral(".wexly-tmp-");

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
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

void clearLeftovers(const QString& folder, const QString& name)
{
    const QString prefix = u'.' + name + temporaryMarker;
    const QStringList leftovers = QDir(folder).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& leftover : leftovers)
        ::unlink(QFile::encodeName(folder + u'/' + leftover).constData());
}

} // namespace

std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    const qint64 limit = maxBytes < 0 ? std::numeric_limits<qint64>::max() : maxBytes;
    // The whole file at once, with room after it for the JSON parser's padding, which then
    // reads the text in place.
    bytes.reserve(qsizetype(std::min<qint64>(info.st_size, limit)) + 64);
    char buffer[65536];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, buffer, size_t(std::min<qint64>(sizeof buffer, limit - bytes.size())));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

quint64 takeTicket()
{
    static std::atomic<quint64> next{1};
    return next.fetch_add(1);
}

bool makeFolders(const QString& path, int mode)
{
    const QString clean = QDir::cleanPath(path);
    struct stat info {};
    if (::stat(QFile::encodeName(clean).constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !makeFolders(parent, mode))
        return false;
    const QByteArray encoded = QFile::encodeName(clean);
    if (::mkdir(encoded.constData(), mode_t(mode)) != 0 && errno != EEXIST)
        return false;
    ::chmod(encoded.constData(), mode_t(mode));
    return ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isTemporaryName(const QString& name)
{
    return name.startsWith(u'.') && name.contains(temporaryMarker);
}

namespace {

// The target's folder with its links resolved, and the file's name in it.
std::optional<std::pair<QString, QString>> resolvedTarget(const QString& path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    char* resolved = ::realpath(QFile::encodeName(target.path()).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString folder = QFile::decodeName(resolved);
    ::free(resolved);
    if (name.isEmpty())
        return std::nullopt;
    return std::pair{folder, name};
}

// The bytes in a fresh temporary file beside the target, synced unless told otherwise; its
// path, empty on failure.
QByteArray writeTemporary(const QString& folder, const QString& name, const QByteArray& bytes, int mode,
                          bool sync = true)
{
    QByteArray temporary = QFile::encodeName(folder + u'/' + u'.' + name + temporaryMarker) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool ok = ::fchmod(fd, mode_t(mode)) == 0 && writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    ::close(fd);
    if (!ok) {
        ::unlink(temporary.constData());
        return {};
    }
    return temporary;
}

void syncFolder(const QString& folder)
{
    const int dirfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
}

} // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes, quint64 ticket, int mode, Sync sync)
{
    const auto target = resolvedTarget(path);
    if (!target)
        return false;
    const auto& [folder, name] = *target;
    const QString finalPath = folder + u'/' + name;
    const QByteArray finalEncoded = QFile::encodeName(finalPath);

    FileLane& lane = laneFor(finalPath);
    const std::lock_guard lock(lane.mutex);
    if (ticket < lane.landed)
        return false;
    struct stat info {};
    const bool replacing = ::lstat(finalEncoded.constData(), &info) == 0;
    if (replacing && S_ISLNK(info.st_mode))
        return false;
    if (!lane.leftoversCleared) {
        clearLeftovers(folder, name);
        lane.leftoversCleared = true;
    }
    const QByteArray temporary = writeTemporary(folder, name, bytes, mode, sync == Sync::data);
    if (temporary.isEmpty())
        return false;
    if (::rename(temporary.constData(), finalEncoded.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    if (!replacing && sync == Sync::data)
        syncFolder(folder);
    lane.landed = ticket;
    return true;
}

bool createAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const auto target = resolvedTarget(path);
    if (!target)
        return false;
    const auto& [folder, name] = *target;
    const QString finalPath = folder + u'/' + name;
    FileLane& lane = laneFor(finalPath);
    const std::lock_guard lock(lane.mutex);
    const QByteArray temporary = writeTemporary(folder, name, bytes, mode);
    if (temporary.isEmpty())
        return false;
    // A hard link fails on any existing name, where a rename would replace it.
    const bool placed = ::link(temporary.constData(), QFile::encodeName(finalPath).constData()) == 0;
    ::unlink(temporary.constData());
    if (!placed)
        return false;
    syncFolder(folder);
    return true;
}

} // namespace wexly::SafeFile
