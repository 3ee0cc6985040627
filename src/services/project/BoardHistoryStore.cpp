// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/BoardHistoryStore.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Uuid.h"
#include "services/platform/PrivateFolder.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QFile>
#include <QtCore/QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace wexly {

namespace {
// Hands out one mutex per folder path for the whole process. The registry lock covers just the
// lookup. Entries are not removed here, and the shared_ptr keeps each mutex at a fixed address
// when the hash grows, so the returned reference stays valid after that lock is released.
std::mutex& boardMutex(const QString& folder)
{
    static std::mutex registryMutex;
    static QHash<QString, std::shared_ptr<std::mutex>> mutexes;
    const std::lock_guard lock(registryMutex);
    std::shared_ptr<std::mutex>& entry = mutexes[folder];
    if (!entry)
        entry = std::make_shared<std::mutex>();
    return *entry;
}

// Passed to `update` in `save` as the test of whether a stored index can be read; the decoded
// versions are thrown away.
bool indexDecodes(const QByteArray& bytes)
{
    return readVersionIndex(bytes).hasValue();
}
} // namespace

BoardHistoryStore::BoardHistoryStore(const QString& projectRoot)
{
    const ProjectLocalStore store(projectRoot);
    // Base and relative part stay apart because the store's reads and writes take a base folder
    // and a path below it; `directory()` joins them where a whole path is needed.
    m_base = store.base();
    m_relative = store.name() + QStringLiteral("/history");
}

QString BoardHistoryStore::folder(const QUuid& boardID) const
{
    return m_relative + u'/' + uuidString(boardID);
}

QString BoardHistoryStore::indexFile(const QUuid& boardID) const
{
    return folder(boardID) + QStringLiteral("/index.json");
}

QString BoardHistoryStore::versionFile(const QUuid& boardID, const QUuid& versionID) const
{
    // Sits beside the index in the board's folder: "<board UUID>/<version UUID>.json" next to
    // "<board UUID>/index.json".
    return folder(boardID) + u'/' + uuidString(versionID) + QStringLiteral(".json");
}

QList<BoardVersion> BoardHistoryStore::list(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes =
        ProjectLocalStore::read(m_base, indexFile(boardID), ProjectLocalStore::maximumRecordBytes);
    if (!bytes)
        return {};
    auto read = readVersionIndex(*bytes);
    // An index that can't be decoded looks the same to callers as a missing one: `save` then
    // stores without comparing, and `isDue` answers true.
    if (!read)
        return {};
    QList<BoardVersion> versions = std::move(*read);
    // `save` and `isDue` take the first element as the newest version, so the descending order
    // matters. The sort is stable: versions with equal dates keep their order in the index.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const BoardVersion& a, const BoardVersion& b) { return a.date > b.date; });
    return versions;
}

std::optional<Board> BoardHistoryStore::load(const QUuid& boardID, const QUuid& versionID) const
{
    const std::optional<QByteArray> bytes =
        ProjectLocalStore::read(m_base, versionFile(boardID, versionID), ProjectStore::maximumBoardBytes);
    // The index is not consulted: a version loads as long as its own file can be read and decoded,
    // and either failure gives nothing.
    if (!bytes)
        return std::nullopt;
    auto board = readBoard(*bytes);
    return board ? std::optional(std::move(*board)) : std::nullopt;
}

std::optional<BoardVersion> BoardHistoryStore::save(const Board& board, BoardVersion::Kind kind,
                                                    const std::optional<QString>& name, const Date& now) const
{
    // Held until the function returns, so that reading the list, writing the version, merging the
    // index and pruning form one step towards other saves and `removeAll` on this board. The key
    // must be built exactly as it is there.
    const std::lock_guard lock(boardMutex(directory() + u'/' + uuidString(board.id)));
    const QList<BoardVersion> stored = list(board.id);
    // A named version is stored even when the board hasn't changed. Other kinds are skipped if the
    // newest entry has the same board version; older entries aren't compared, so after versions 5,
    // 6 a board back at 5 is stored again.
    if (kind != BoardVersion::Kind::named && !stored.isEmpty() && stored.first().boardVersion == board.version)
        return std::nullopt;
    // With no earlier version, the lowest finite double stands in as the date, so that no edit
    // counts as older than it.
    const Date since = stored.isEmpty() ? Date{-std::numeric_limits<double>::max()} : stored.first().date;
    BoardVersion entry{newUuid(), now, kind, name, authors(board, since),
                       board.nodes.size(),  board.edges.size(), board.version};
    // Streamed: a version of a large board is as large as its file, and the save that makes
    // it has just written that file.
    const SafeFile::Fill fill = [&board](const SafeFile::Put& put) { return writeCompactBoardText(board, put); };
    // The version file goes down before the index that lists it; in the other order a failed write
    // would leave an entry with nothing to load.
    if (!ProjectLocalStore::writeStreamed(fill, m_base, versionFile(board.id, entry.id), SafeFile::takeTicket()))
        return std::nullopt;

    // Another instance of the app may store a version of this board meanwhile: the index is
    // written over the one read and no other, and merged again with one that moved on.
    QList<QUuid> pruned;
    const auto merged = [&](const std::optional<QByteArray>& there) -> std::optional<QByteArray> {
        QList<BoardVersion> current;
        if (there)
            if (auto read = readVersionIndex(*there))
                current = std::move(*read);
        std::stable_sort(current.begin(), current.end(),
                         [](const BoardVersion& a, const BoardVersion& b) { return a.date > b.date; });
        QList<BoardVersion> kept{entry};
        // This function may run more than once, and identifiers gathered against an index that was
        // then superseded must not lead to deletions.
        pruned.clear();
        for (const BoardVersion& version : std::as_const(current)) {
            if (version.id == entry.id)
                continue;
            // Versions with `isKept()` escape both limits but still fill places in the count. The
            // new entry takes the first place: with 300 ordinary stored versions, all recent, the
            // 299 newest stay and the oldest is pruned. Going through them newest first is what
            // makes the oldest fall out.
            if (version.isKept())
                kept.append(version);
            else if (now.secondsSince2001 - version.date.secondsSince2001 > maximumAge || kept.size() >= maximumKept)
                pruned.append(version.id);
            else
                kept.append(version);
        }
        return versionIndexText(kept);
    };
    // A damaged index is kept aside, and pruned files go only once the new index is down.
    if (!ProjectLocalStore::update(m_base, indexFile(board.id), ProjectLocalStore::maximumRecordBytes,
                                   SafeFile::takeTicket(), merged, indexDecodes))
        return std::nullopt;
    if (const auto versions = SafeFile::openFolder(m_base, folder(board.id).split(u'/'))) {
        // Names are resolved against the opened folder rather than by walking the path again.
        // Results are ignored, since the new version is already stored and listed, and a leftover
        // file doesn't undo that.
        for (const QUuid& id : std::as_const(pruned))
            ::unlinkat(versions->get(), QFile::encodeName(uuidString(id) + QStringLiteral(".json")).constData(), 0);
    }
    return entry;
}

bool BoardHistoryStore::isDue(const Board& board, const Date& now) const
{
    const QList<BoardVersion> stored = list(board.id);
    if (stored.isEmpty())
        return true;
    const BoardVersion& newest = stored.first();
    if (newest.boardVersion == board.version)
        return false;
    // The interval is inclusive: with the newest version at second 1000, a changed board is due
    // from second 2800. A clock set back before that version gives a negative difference, so
    // nothing is due.
    return now.secondsSince2001 - newest.date.secondsSince2001 >= autoInterval;
}

void BoardHistoryStore::removeAll(const QUuid& boardID) const
{
    const QString versions = directory() + u'/' + uuidString(boardID);
    // The same key as in `save`, so a save under way in this process finishes before the folder is
    // removed.
    const std::lock_guard lock(boardMutex(versions));
    // Nothing is followed: a link in the folder's place goes itself, never what it names.
    PrivateFolder::removeTree(versions);
}

QStringList BoardHistoryStore::authors(const Board& board, const Date& since)
{
    return boardAuthors(board, since);
}

} // namespace wexly
