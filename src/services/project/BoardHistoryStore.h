// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/project/BoardVersion.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;

// The stored versions of each board, inside the project's local store ("history").
// Saves of one board run one at a time within the process.
class BoardHistoryStore {
public:
    explicit BoardHistoryStore(const QString& projectRoot);

    QString directory() const { return m_base + u'/' + m_relative; }

    // Newest first; empty for a missing or damaged index.
    QList<BoardVersion> list(const QUuid& boardID) const;
    std::optional<Board> load(const QUuid& boardID, const QUuid& versionID) const;
    std::optional<BoardVersion> save(const Board& board, BoardVersion::Kind kind, const std::optional<QString>& name,
                                     const Date& now) const;
    bool isDue(const Board& board, const Date& now) const;
    void removeAll(const QUuid& boardID) const;
    static QStringList authors(const Board& board, const Date& since);

    static constexpr double maximumAge = 7776000; // 90 days
    static constexpr int maximumKept = 300;
    static constexpr double autoInterval = 1800;

private:
    // Paths below the local store's base folder.
    QString folder(const QUuid& boardID) const;
    QString indexFile(const QUuid& boardID) const;
    QString versionFile(const QUuid& boardID, const QUuid& versionID) const;

    QString m_base;
    QString m_relative;
};

} // namespace wexly
