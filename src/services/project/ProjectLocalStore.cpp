// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectLocalStore.h"

#include "domain/core/Sha256.h"
#include "domain/core/Uuid.h"
#include "services/platform/Clock.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

// Names of kept copies carry whole Unix seconds of the shared clock.
qint64 unixSecondsNow()
{
    return qint64(std::floor(Clock::shared().now().secondsSince2001 + Date::unixOffset));
}

std::mutex overrideMutex;
std::optional<QString> overrideFolder;

constexpr int privateFolderMode = 0700;
constexpr int privateFileMode = 0600;
constexpr int maximumTours = 20;

bool sessionsDecode(const QByteArray& bytes)
{
    return readSessionsFile(bytes).hasValue();
}

bool createExclusively(const QString& path, const QByteArray& bytes)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, privateFileMode);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            ok = false;
        else if (n > 0)
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(encoded.constData());
    return ok;
}
} // namespace

ProjectLocalStore::ProjectLocalStore(const QString& projectRoot)
{
    const QString base = rootOverride().value_or(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessary/Projects"));
    const QString absolute = QDir::isAbsolutePath(projectRoot) ? projectRoot : QDir::currentPath() + u'/' + projectRoot;
    m_directory = base + u'/' + sha256Hex(QDir::cleanPath(absolute).toUtf8());
}

void ProjectLocalStore::setRootOverride(const std::optional<QString>& folder)
{
    const std::lock_guard lock(overrideMutex);
    overrideFolder = folder;
}

std::optional<QString> ProjectLocalStore::rootOverride()
{
    const std::lock_guard lock(overrideMutex);
    return overrideFolder;
}

std::optional<QString> ProjectLocalStore::useFreshRootOverride()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/wexly-store-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const QString folder = QFile::decodeName(pattern);
    setRootOverride(folder);
    return folder;
}

bool ProjectLocalStore::write(const QByteArray& bytes, const QString& path, quint64 ticket, SafeFile::Sync sync)
{
    SafeFile::makeFolders(QFileInfo(path).path(), privateFolderMode);
    return SafeFile::writeAtomically(path, bytes, ticket, privateFileMode, sync);
}

void ProjectLocalStore::moveAsideIfDamaged(const QString& path, bool (*decodes)(const QByteArray&))
{
    struct stat info {};
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const std::optional<QByteArray> bytes = SafeFile::readRegular(path);
    if (!bytes || decodes(*bytes))
        return;
    const QString aside = path + QStringLiteral(".damaged-%1").arg(unixSecondsNow());
    ::rename(encoded.constData(), QFile::encodeName(aside).constData());
}

QString ProjectLocalStore::undoURL(const QUuid& boardID) const
{
    return m_directory + QStringLiteral("/undo/") + uuidString(boardID) + QStringLiteral(".json");
}

QString ProjectLocalStore::toursURL(const QUuid& boardID) const
{
    return m_directory + QStringLiteral("/tours/") + uuidString(boardID) + QStringLiteral(".json");
}

std::optional<SessionsFile> ProjectLocalStore::loadSessions() const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(sessionsURL());
    if (!bytes)
        return std::nullopt;
    auto file = readSessionsFile(*bytes);
    return file ? std::optional(std::move(*file)) : std::nullopt;
}

void ProjectLocalStore::saveSessions(const SessionsFile& file, quint64 ticket) const
{
    const std::optional<QByteArray> text = sessionsFileText(file);
    if (!text)
        return;
    moveAsideIfDamaged(sessionsURL(), sessionsDecode);
    write(*text, sessionsURL(), ticket);
}

void ProjectLocalStore::saveSessions(const SessionsFile& file) const
{
    saveSessions(file, SafeFile::takeTicket());
}

void ProjectLocalStore::removeSessions() const
{
    ::unlink(QFile::encodeName(sessionsURL()).constData());
}

QList<PermissionCategory> ProjectLocalStore::loadAlwaysAllowed() const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(permissionsURL());
    if (!bytes)
        return {};
    auto read = readPermissions(*bytes);
    return read ? *read : QList<PermissionCategory>();
}

bool ProjectLocalStore::saveAlwaysAllowed(const QList<PermissionCategory>& categories) const
{
    const std::optional<QByteArray> text = permissionsText(categories);
    return text && write(*text, permissionsURL(), SafeFile::takeTicket());
}

QList<SavedTour> ProjectLocalStore::loadTours(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(toursURL(boardID));
    if (!bytes)
        return {};
    auto read = readSavedTours(*bytes);
    return read ? *read : QList<SavedTour>();
}

std::optional<SavedTour> ProjectLocalStore::savedTour(const QString& key, const QUuid& boardID) const
{
    for (const SavedTour& tour : loadTours(boardID)) {
        if (tour.key == key)
            return tour;
    }
    return std::nullopt;
}

void ProjectLocalStore::saveTour(const JSONObject& tour, const QString& key, const QUuid& boardID, const Date& at) const
{
    const quint64 ticket = SafeFile::takeTicket();
    QList<SavedTour> tours = loadTours(boardID);
    tours.removeIf([&](const SavedTour& saved) { return saved.key == key; });
    tours.prepend({key, at, tour});
    if (tours.size() > maximumTours)
        tours.resize(maximumTours);
    if (const std::optional<QByteArray> text = savedToursText(tours))
        write(*text, toursURL(boardID), ticket);
}

bool ProjectLocalStore::keepUnreadableCopy(const QString& file) const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(file);
    if (!bytes)
        return false;
    const QString folder = m_directory + QStringLiteral("/unreadable");
    if (!SafeFile::makeFolders(folder, privateFolderMode))
        return false;
    const QString stem = QFileInfo(file).completeBaseName();
    const QString base = folder + u'/' + stem + u'-' + QString::number(unixSecondsNow());
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".json") : base + QStringLiteral("-%1.json").arg(n);
        if (createExclusively(name, *bytes))
            return true;
        if (errno != EEXIST)
            return false;
        if (SafeFile::readRegular(name) == bytes)
            return true;
    }
    return false;
}

std::optional<UndoFile> ProjectLocalStore::loadUndo(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(undoURL(boardID));
    if (!bytes)
        return std::nullopt;
    auto file = readUndoFile(*bytes);
    return file ? std::optional(std::move(*file)) : std::nullopt;
}

void ProjectLocalStore::saveUndo(const UndoFile& file, const QUuid& boardID, quint64 ticket) const
{
    saveUndo(trimmedUndoFile(file), boardID, ticket);
}

void ProjectLocalStore::saveUndo(const TrimmedUndo& trimmed, const QUuid& boardID, quint64 ticket) const
{
    if (trimmed.file.activities.isEmpty() && trimmed.file.redo.isEmpty()) {
        removeUndo(boardID);
        return;
    }
    if (trimmed.text)
        // Not synced: a record torn by a power cut reads as damaged and is ignored, and its
        // fingerprint already guards against a board that moved on.
        write(*trimmed.text, undoURL(boardID), ticket, SafeFile::Sync::none);
}

void ProjectLocalStore::saveUndo(const UndoFile& file, const QUuid& boardID) const
{
    saveUndo(file, boardID, SafeFile::takeTicket());
}

void ProjectLocalStore::removeUndo(const QUuid& boardID) const
{
    ::unlink(QFile::encodeName(undoURL(boardID)).constData());
}

} // namespace wexly
