// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/NodeList.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

struct Board;

// The links between board nodes and project files of one project: a cached preview of each
// referenced path, and how many nodes of each board refer to each path. Main thread only;
// previews are read from disk synchronously, once per path until invalidated.
class FileReferences : public QObject {
    Q_OBJECT

public:
    struct Preview {
        QString excerpt;
        qint64 lineCount = 0;
        bool exists = false;
        bool isDirectory = false;
        bool unsaved = false; // excerpt and line count come from an editor buffer

        struct Cut {
            QString excerpt;
            qint64 lineCount = 0;
            friend bool operator==(const Cut&, const Cut&) = default;
        };
        // (Named apart from the field it fills.) The first 200 lines of a text, each cut to 240 characters plus "…", and the number
        // of its lines. Lines end at LF; a CR before the LF belongs to the break.
        static Cut excerptOf(QStringView text);

        friend bool operator==(const Preview&, const Preview&) = default;
    };

    explicit FileReferences(const QString& root, QObject* parent = nullptr);

    // The cached preview of a project-relative path, built on first request.
    Preview preview(const QString& path);
    // An editor buffer's text for a referenced path, or, without a text, back to the disk.
    void setLive(const QString& path, const std::optional<QString>& text);
    // Drops the previews of changed files and of everything below changed folders.
    void invalidate(const QStringList& absolutePaths);
    void rebuildPresence(const QList<Board>& boards);

    int count(const QString& path, const QUuid& board) const;
    IdMap<int> boards(const QString& path) const;
    const QHash<QString, IdMap<int>>& presence() const { return m_presence; }

signals:
    void previewsChanged();
    void presenceChanged();

private:
    QString m_root;
    QHash<QString, Preview> m_previews;
    QHash<QString, IdMap<int>> m_presence;
    // Each board's own counts, kept with the chunks of the node list they came from: a chunk
    // still shared with the board's list is not walked again, so an edit costs the chunks it
    // wrote rather than the board.
    struct BoardCounts {
        QList<NodeList::Chunk> chunks;
        QList<QHash<QString, int>> chunkCounts;
        QHash<QString, int> counts;
    };
    static BoardCounts counted(const NodeList& nodes, const BoardCounts* kept);
    IdMap<BoardCounts> m_byBoard;
};

} // namespace wexly
