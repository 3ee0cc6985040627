// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/ProjectLocalStore.h"

#include "domain/core/Sha256.h"
#include "domain/core/Uuid.h"
#include "services/platform/Clock.h"
#include "services/project/ProjectStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <limits>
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
    // Rounded down, so two copies kept within one second get the same stamp; the stamp alone does
    // not make a name unique.
    return qint64(std::floor(Clock::shared().now().secondsSince2001 + Date::unixOffset));
}

// Guards `overrideFolder`, which the static functions may reach from several threads. It is held
// only while the value is copied in or out.
std::mutex overrideMutex;
std::optional<QString> overrideFolder;

constexpr int privateFolderMode = 0700;
constexpr int privateFileMode = 0600;
constexpr int maximumTours = 20;

// Stricter than reading: a file of which even one part had to be set aside counts as damaged, so
// `saveSessions` keeps the whole old file before it writes over it.
bool sessionsDecode(const QByteArray& bytes)
{
    const auto read = readSessionsFileParts(bytes);
    return read && read->setAside == 0;
}

// Removes a file below the base without following a link on the way.
void removeBelow(const QString& base, const QString& relative)
{
    // The last piece is removed through its opened parent folder. `unlinkat` without flags takes
    // away a link itself, not its target, and refuses a folder. When the parent can't be opened,
    // nothing happens.
    std::optional<QStringList> pieces = SafeFile::components(relative);
    if (!pieces || pieces->isEmpty())
        return;
    const QByteArray name = QFile::encodeName(pieces->takeLast());
    if (const auto folder = SafeFile::openFolder(base, *pieces))
        ::unlinkat(folder->get(), name.constData(), 0);
}
} // namespace

// The override is looked up once, here, so a store keeps its base folder when the override changes
// later.
ProjectLocalStore::ProjectLocalStore(const QString& projectRoot)
{
    m_base = rootOverride().value_or(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tessary/Projects"));
    // The folder name is a hash of the cleaned absolute path, so "/home/me/app/" and
    // "/home/me/x/../app" share one store. `cleanPath` works on the text alone and resolves no
    // links: a root reached through a link gets a store of its own. Changing this step would cut
    // every project off from its existing records.
    const QString absolute = QDir::isAbsolutePath(projectRoot) ? projectRoot : QDir::currentPath() + u'/' + projectRoot;
    m_name = sha256Hex(QDir::cleanPath(absolute).toUtf8());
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
    // `mkdtemp` writes the chosen name over the X's in this buffer, so the folder's path is read
    // back from `pattern` afterwards. Nothing here removes the folder again.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/wexly-store-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    const QString folder = QFile::decodeName(pattern);
    setRootOverride(folder);
    return folder;
}

// Every record goes through here or `writeStreamed`, which fix the private modes for files and
// folders. `update` reads `errno` right after a failed call, so nothing that could change it may
// be added after `writeInside`.
bool ProjectLocalStore::write(const QByteArray& bytes, const QString& base, const QString& relative, quint64 ticket,
                              SafeFile::Sync sync, const std::optional<SafeFile::Replaces>& only)
{
    return SafeFile::writeInside(base, relative, bytes, ticket, privateFileMode, sync, privateFolderMode, only);
}

bool ProjectLocalStore::writeStreamed(const SafeFile::Fill& fill, const QString& base, const QString& relative,
                                      quint64 ticket, SafeFile::Sync sync)
{
    // Only `written` counts as success; every other outcome answers false.
    return SafeFile::writeStreamInside(base, relative, fill, ticket, privateFileMode, sync, privateFolderMode) ==
           SafeFile::Streamed::written;
}

namespace {

// A link in a record's own place is read (never written through) when it leads to a file of
// the same private folder; the store's folders are never passed as links.
Expected<QByteArray, SafeFile::ReadError> readStoreRecord(const QString& base, const QString& relative, qint64 maxBytes,
                                                          struct stat* info = nullptr)
{
    // A record lies at least one folder below the base, as in "name/sessions.json". The first
    // piece is the folder that bounds where a link may lead, so a path without one is refused.
    const std::optional<QStringList> pieces = SafeFile::components(relative);
    if (!pieces || pieces->size() < 2)
        return unexpected(SafeFile::ReadError{});
    const auto own = SafeFile::openFolder(base, {pieces->first()});
    // The bound is taken from the folder already opened, not from the path text, so it is the real
    // place of that folder when a link's target is compared with it.
    const std::optional<QString> within = own ? SafeFile::openedPath(own->get()) : std::nullopt;
    // Without the project's folder there can be no record, so this reads as a missing file and not
    // as a damaged one.
    if (!within)
        return unexpected(SafeFile::ReadError{SafeFile::ReadError::Kind::missing});
    return SafeFile::readInside(base, relative, maxBytes, SafeFile::Link::follow, within, info);
}

} // namespace

std::optional<QByteArray> ProjectLocalStore::read(const QString& base, const QString& relative, qint64 maxBytes,
                                                  std::optional<SafeFile::Replaces>* seen)
{
    struct stat info {};
    auto bytes = readStoreRecord(base, relative, maxBytes, seen ? &info : nullptr);
    if (seen) {
        // Three outcomes must stay apart for `update`: the file that was read, `none` when nothing
        // was there, and empty when something was there but could not be read, for instance
        // because it was too large.
        seen->reset();
        if (bytes)
            *seen = SafeFile::Replaces::file(info);
        else if (bytes.error().kind == SafeFile::ReadError::Kind::missing)
            *seen = SafeFile::Replaces::none();
    }
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// Reads, changes and writes under the condition that the file is still the one read. `change` may
// run once per round, so it must build its text from the bytes it is given and not from what an
// earlier round left behind.
bool ProjectLocalStore::update(const QString& base, const QString& relative, qint64 maxBytes, quint64 ticket,
                               const std::function<std::optional<QByteArray>(const std::optional<QByteArray>& now)>& change,
                               bool (*decodes)(const QByteArray&))
{
    // Each round follows a write of another instance that landed since the round before.
    for (int round = 0; round < 16; ++round) {
        std::optional<SafeFile::Replaces> seen;
        std::optional<QByteArray> bytes = read(base, relative, maxBytes, &seen);
        // Entered when something is there that did not read or does not decode; a missing file is
        // no damage. After the move the record starts from nothing, and the write expects an empty
        // place, so a file that another instance puts there meanwhile is not replaced unseen.
        if (decodes && !(seen && seen->nothing) && !(bytes && decodes(*bytes))) {
            moveAsideIfDamaged(base, relative, maxBytes, decodes);
            bytes.reset();
            seen = SafeFile::Replaces::none();
        }
        // No text ends the update without a write, though a damaged file may already have been
        // moved aside by then.
        const std::optional<QByteArray> text = change(bytes);
        if (!text)
            return false;
        if (write(*text, base, relative, ticket, SafeFile::Sync::data, seen))
            return true;
        // ESTALE is the one failure worth another round: the file is no longer the one read. Any
        // other error would most likely come back, so it ends the update at once.
        if (errno != ESTALE)
            return false;
    }
    return false;
}

void ProjectLocalStore::moveAsideIfDamaged(const QString& base, const QString& relative, qint64 maxBytes,
                                           bool (*decodes)(const QByteArray&))
{
    std::optional<QStringList> pieces = SafeFile::components(relative);
    if (!pieces || pieces->isEmpty())
        return;
    const QString name = pieces->takeLast();
    const auto folder = SafeFile::openFolder(base, *pieces);
    if (!folder)
        return;
    // Read and moved through the same open folder, so both steps act in one place even when the
    // path to it changes in between.
    const auto bytes = SafeFile::readAt(folder->get(), name, maxBytes);
    // A file too large to read can't be decoded either; it is kept like a damaged one.
    if (bytes ? decodes(*bytes) : bytes.error().kind != SafeFile::ReadError::Kind::tooLarge)
        return;
    (void)SafeFile::moveAside(folder->get(), name, name + QStringLiteral(".damaged-%1").arg(unixSecondsNow()));
}

QString ProjectLocalStore::undoFile(const QUuid& boardID) const
{
    return m_name + QStringLiteral("/undo/") + uuidString(boardID) + QStringLiteral(".json");
}

QString ProjectLocalStore::toursFile(const QUuid& boardID) const
{
    return m_name + QStringLiteral("/tours/") + uuidString(boardID) + QStringLiteral(".json");
}

// A partly readable file gives the sessions that did read, but the file itself has been moved away
// by then. Until the next `saveSessions`, those sessions are only in the returned value.
std::optional<SessionsFile> ProjectLocalStore::loadSessions(std::optional<QString>* keptAside) const
{
    const auto bytes = readStoreRecord(m_base, sessionsFile(), maximumSessionsBytes);
    // Too large is handled like damage and moved aside, since no later read could take it either.
    // Other failures, such as a missing file, leave everything as it is.
    const bool tooLarge = !bytes && bytes.error().kind == SafeFile::ReadError::Kind::tooLarge;
    if (!bytes && !tooLarge)
        return std::nullopt;
    std::optional<SessionsFileParts> read;
    if (bytes)
        if (auto parts = readSessionsFileParts(*bytes))
            read = std::move(*parts);
    if (!read || read->setAside > 0) {
        // Kept whole where the person can find it, before anything is written over it.
        std::optional<QStringList> pieces = SafeFile::components(sessionsFile());
        const QString name = pieces->takeLast();
        if (const auto folder = SafeFile::openFolder(m_base, *pieces))
            if (const std::optional<QString> aside =
                    SafeFile::moveAside(folder->get(), name, name + QStringLiteral(".damaged-%1").arg(unixSecondsNow()));
                aside && keptAside)
                *keptAside = directory() + u'/' + *aside;
    }
    if (!read)
        return std::nullopt;
    return std::move(read->file);
}

// Makes the full text first and returns it when it fits. Otherwise sessions are dropped by size
// until an estimate fits, and the text is made again. With a limit of 100, a text of 150 and
// sessions of 70, 40 and 30, dropping the 70 brings the estimate to 80, so one is left out.
std::optional<QByteArray> ProjectLocalStore::boundedSessionsText(const SessionsFile& file, qint64 maximumBytes, qsizetype* leftOut)
{
    if (leftOut)
        *leftOut = 0;
    std::optional<QByteArray> text = sessionsFileText(file);
    if (!text || text->size() <= maximumBytes)
        return text;
    // Each session's share of the text, the largest left out first.
    QList<std::pair<qint64, qsizetype>> sizes;
    for (qsizetype i = 0; i < file.sessions.size(); ++i) {
        SessionsFile one;
        one.sessions = {file.sessions[i]};
        const std::optional<QByteArray> alone = sessionsFileText(one);
        // A session that makes no text alone gets the largest size, so it sorts first and is the
        // first to go.
        sizes.append({alone ? alone->size() : std::numeric_limits<qint64>::max(), i});
    }
    // Pairs compare by size, then index: of two equally large sessions, the one later in the list
    // goes first.
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    qint64 estimate = text->size();
    QList<bool> dropped(file.sessions.size(), false);
    for (const auto& [size, index] : sizes) {
        if (estimate <= maximumBytes)
            break;
        dropped[index] = true;
        // Never takes off more than is left, so the estimate stops at 0 instead of turning
        // negative, even for the size given to a session without text.
        estimate -= std::min(size, estimate);
        if (leftOut)
            ++*leftOut;
    }
    // Refilled by index and not in the sorted order, so the sessions that stay keep their order in
    // the file.
    SessionsFile kept = file;
    kept.sessions.clear();
    for (qsizetype i = 0; i < file.sessions.size(); ++i)
        if (!dropped[i])
            kept.sessions.append(file.sessions[i]);
    text = sessionsFileText(kept);
    // The sizes only gave an estimate; the real text decides. `leftOut` may already be above zero
    // here, so the count means something only together with a text.
    if (!text || text->size() > maximumBytes)
        return std::nullopt;
    return text;
}

std::optional<qsizetype> ProjectLocalStore::saveSessions(const SessionsFile& file, quint64 ticket, qint64 maximumBytes) const
{
    // The text is made before anything on disk is touched, so when none fits, the old file stays
    // in its place.
    qsizetype leftOut = 0;
    const std::optional<QByteArray> text = boundedSessionsText(file, maximumBytes, &leftOut);
    if (!text)
        return std::nullopt;
    // Uses the reader's limit and not `maximumBytes`: a smaller bound for this save must not make
    // a readable older file look too large and be moved aside.
    moveAsideIfDamaged(m_base, sessionsFile(), maximumSessionsBytes, sessionsDecode);
    (void)write(*text, m_base, sessionsFile(), ticket);
    // Tells how many sessions were left out, not whether the file landed.
    return leftOut;
}

void ProjectLocalStore::saveSessions(const SessionsFile& file) const
{
    (void)saveSessions(file, SafeFile::takeTicket());
}

void ProjectLocalStore::removeSessions() const
{
    removeBelow(m_base, sessionsFile());
}

QList<PermissionCategory> ProjectLocalStore::loadAlwaysAllowed() const
{
    const std::optional<QByteArray> bytes = read(m_base, permissionsFile(), maximumRecordBytes);
    if (!bytes)
        return {};
    // A record that does not read gives an empty list, as if nothing had been allowed yet.
    auto read = readPermissions(*bytes);
    return read ? *read : QList<PermissionCategory>();
}

bool ProjectLocalStore::saveAlwaysAllowed(const QList<PermissionCategory>& categories) const
{
    const std::optional<QByteArray> text = permissionsText(categories);
    // Without a text no ticket is taken and the old list stays.
    return text && write(*text, m_base, permissionsFile(), SafeFile::takeTicket());
}

QList<SavedTour> ProjectLocalStore::loadTours(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes = read(m_base, toursFile(boardID), maximumRecordBytes);
    if (!bytes)
        return {};
    auto read = readSavedTours(*bytes);
    return read ? *read : QList<SavedTour>();
}

std::optional<SavedTour> ProjectLocalStore::savedTour(const QString& key, const QUuid& boardID) const
{
    // The first match is enough, since `saveTour` keeps a key only once per board.
    for (const SavedTour& tour : loadTours(boardID)) {
        if (tour.key == key)
            return tour;
    }
    return std::nullopt;
}

void ProjectLocalStore::saveTour(const JSONObject& tour, const QString& key, const QUuid& boardID, const Date& at) const
{
    (void)update(m_base, toursFile(boardID), maximumRecordBytes, SafeFile::takeTicket(),
                 [&](const std::optional<QByteArray>& now) {
                     QList<SavedTour> tours;
                     if (now)
                         if (auto read = readSavedTours(*now))
                             tours = std::move(*read);
                     // Dropping the old entry before the new one goes to the front keeps keys
                     // unique and the list ordered by last save. With 20 tours, saving a known key
                     // leaves 20, while a new key makes 21 and the last one in the list falls off.
                     tours.removeIf([&](const SavedTour& saved) { return saved.key == key; });
                     tours.prepend({key, at, tour});
                     if (tours.size() > maximumTours)
                         tours.resize(maximumTours);
                     return savedToursText(tours);
                 });
}

bool ProjectLocalStore::keepUnreadableCopy(const QString& file) const
{
    const QFileInfo info(file);
    // The board file's own folder serves as the base here, as the file lies outside the store.
    const auto bytes = SafeFile::readInside(info.path(), info.fileName(), ProjectStore::maximumBoardBytes);
    if (!bytes)
        return false;
    const auto folder = SafeFile::openFolder(m_base, {m_name, QStringLiteral("unreadable")}, privateFolderMode);
    if (!folder)
        return false;
    // `completeBaseName` cuts only the last suffix: "a.b.json" saved at second 1700000000 becomes
    // "a.b-1700000000.json", then "a.b-1700000000-2.json" when that name is taken by other bytes.
    const QString base = info.completeBaseName() + u'-' + QString::number(unixSecondsNow());
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".json") : base + QStringLiteral("-%1.json").arg(n);
        const SafeFile::Placed placed = SafeFile::placeAt(folder->get(), name, [&](int fd) {
            return SafeFile::writeAll(fd, bytes->constData(), bytes->size());
        }, privateFileMode);
        if (placed == SafeFile::Placed::placed)
            return true;
        // A real failure ends the search, since another name would not help. What remains is a
        // name already taken, which is compared next.
        if (placed == SafeFile::Placed::failed)
            return false;
        // The bytes to be kept set the read limit, as a longer file can't be the same. One that
        // does not read counts as different, and the next number is tried.
        const auto there = SafeFile::readAt(folder->get(), name, bytes->size());
        if (there && *there == *bytes)
            return true;
    }
    return false;
}

std::optional<UndoFile> ProjectLocalStore::loadUndo(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes = read(m_base, undoFile(boardID), maximumUndoBytes);
    if (!bytes)
        return std::nullopt;
    auto file = readUndoFile(*bytes);
    return file ? std::optional(std::move(*file)) : std::nullopt;
}

void ProjectLocalStore::saveUndo(const UndoFile& file, const QUuid& boardID, quint64 ticket) const
{
    // Trimmed first, then passed to the overload that does the writing; without `only`, the write
    // is not tied to a certain older file.
    saveUndo(trimmedUndoFile(file), boardID, ticket);
}

void ProjectLocalStore::saveUndo(const TrimmedUndo& trimmed, const QUuid& boardID, quint64 ticket,
                                 const std::optional<SafeFile::Replaces>& only) const
{
    // Judged after trimming, so a history of which nothing was left also removes the file instead
    // of writing an empty one.
    if (trimmed.file.activities.isEmpty() && trimmed.file.redo.isEmpty()) {
        removeUndo(boardID);
        return;
    }
    // When trimming gave no text, nothing is written and the earlier file stays.
    if (trimmed.text)
        // Not synced: a record torn by a power cut reads as damaged and is ignored, and its
        // fingerprint already guards against a board that moved on.
        (void)write(*trimmed.text, m_base, undoFile(boardID), ticket, SafeFile::Sync::none, only);
}

// Gives the value to pass as `only` to `saveUndo`. It must be taken before the decision to save,
// so that a file written by another instance after this look is noticed.
std::optional<SafeFile::Replaces> ProjectLocalStore::undoFileNow(const QUuid& boardID) const
{
    std::optional<QStringList> pieces = SafeFile::components(undoFile(boardID));
    if (!pieces || pieces->isEmpty())
        return std::nullopt;
    const QByteArray name = QFile::encodeName(pieces->takeLast());
    const auto folder = SafeFile::openFolder(m_base, *pieces);
    // The folders are made on the first write, so a missing one means there is no undo file yet.
    // Any other error leaves the question open and gives nothing.
    if (!folder)
        return folder.error().code == ENOENT ? std::optional(SafeFile::Replaces::none()) : std::nullopt;
    struct stat info {};
    // A link is looked at itself and then fails the regular-file check below, so it gives nothing,
    // even where `loadUndo` would read through it.
    if (::fstatat(folder->get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional(SafeFile::Replaces::none()) : std::nullopt;
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
    return SafeFile::Replaces::file(info);
}

void ProjectLocalStore::saveUndo(const UndoFile& file, const QUuid& boardID) const
{
    // The ticket is taken at the call, so `file` must be the current state; a caller that saves a
    // snapshot later should take its ticket with the snapshot and use the other overload.
    saveUndo(file, boardID, SafeFile::takeTicket());
}

void ProjectLocalStore::removeUndo(const QUuid& boardID) const
{
    removeBelow(m_base, undoFile(boardID));
}

} // namespace wexly
