// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/BoardHistoryStore.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Uuid.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace wexly {

namespace {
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

bool indexDecodes(const QByteArray& bytes)
{
    return readVersionIndex(bytes).hasValue();
}
} // namespace

BoardHistoryStore::BoardHistoryStore(const QString& projectRoot)
    : m_directory(ProjectLocalStore(projectRoot).directory() + QStringLiteral("/history"))
{
}

QString BoardHistoryStore::folder(const QUuid& boardID) const
{
    return m_directory + u'/' + uuidString(boardID);
}

QString BoardHistoryStore::indexURL(const QUuid& boardID) const
{
    return folder(boardID) + QStringLiteral("/index.json");
}

QString BoardHistoryStore::fileURL(const QUuid& boardID, const QUuid& versionID) const
{
    return folder(boardID) + u'/' + uuidString(versionID) + QStringLiteral(".json");
}

QList<BoardVersion> BoardHistoryStore::list(const QUuid& boardID) const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(indexURL(boardID));
    if (!bytes)
        return {};
    auto read = readVersionIndex(*bytes);
    if (!read)
        return {};
    QList<BoardVersion> versions = std::move(*read);
    std::stable_sort(versions.begin(), versions.end(),
                     [](const BoardVersion& a, const BoardVersion& b) { return a.date > b.date; });
    return versions;
}

std::optional<Board> BoardHistoryStore::load(const QUuid& boardID, const QUuid& versionID) const
{
    const std::optional<QByteArray> bytes = SafeFile::readRegular(fileURL(boardID, versionID));
    if (!bytes)
        return std::nullopt;
    auto board = readBoard(*bytes);
    return board ? std::optional(std::move(*board)) : std::nullopt;
}

std::optional<BoardVersion> BoardHistoryStore::save(const Board& board, BoardVersion::Kind kind,
                                                    const std::optional<QString>& name, const Date& now) const
{
    const std::lock_guard lock(boardMutex(folder(board.id)));
    const QList<BoardVersion> stored = list(board.id);
    if (kind != BoardVersion::Kind::named && !stored.isEmpty() && stored.first().boardVersion == board.version)
        return std::nullopt;
    const Date since = stored.isEmpty() ? Date{-std::numeric_limits<double>::max()} : stored.first().date;
    BoardVersion entry{newUuid(), now, kind, name, authors(board, since),
                       board.nodes.size(),  board.edges.size(), board.version};
    if (!SafeFile::makeFolders(folder(board.id), 0700))
        return std::nullopt;
    const std::optional<QByteArray> text = compactBoardText(board);
    if (!text || !ProjectLocalStore::write(*text, fileURL(board.id, entry.id), SafeFile::takeTicket()))
        return std::nullopt;

    QList<BoardVersion> kept{entry};
    QList<QUuid> pruned;
    for (const BoardVersion& version : stored) {
        if (version.isKept())
            kept.append(version);
        else if (now.secondsSince2001 - version.date.secondsSince2001 > maximumAge || kept.size() >= maximumKept)
            pruned.append(version.id);
        else
            kept.append(version);
    }
    const std::optional<QByteArray> index = versionIndexText(kept);
    if (!index)
        return std::nullopt;
    // A damaged index is kept aside, and pruned files go only once the new index is down.
    ProjectLocalStore::moveAsideIfDamaged(indexURL(board.id), indexDecodes);
    if (!ProjectLocalStore::write(*index, indexURL(board.id), SafeFile::takeTicket()))
        return std::nullopt;
    for (const QUuid& id : pruned)
        ::unlink(QFile::encodeName(fileURL(board.id, id)).constData());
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
    return now.secondsSince2001 - newest.date.secondsSince2001 >= autoInterval;
}

void BoardHistoryStore::removeAll(const QUuid& boardID) const
{
    const std::lock_guard lock(boardMutex(folder(boardID)));
    QDir(folder(boardID)).removeRecursively();
}

QStringList BoardHistoryStore::authors(const Board& board, const Date& since)
{
    return boardAuthors(board, since);
}

} // namespace wexly
