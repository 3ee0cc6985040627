// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardKind.h"
#include "domain/board/BoardNode.h"
#include "domain/board/NodeList.h"
#include "domain/comments/BoardComment.h"
#include "domain/core/IdHash.h"
#include "domain/core/IdTable.h"
#include "domain/core/PositionList.h"
#include "domain/database/BoardDatabase.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <memory>
#include <optional>

namespace wexly {

struct Activity;
struct BoardEditCache;
struct BoardCommand;
struct BoardError;
template <typename T, typename E>
class Expected;

// The view last shown of a board.
struct Viewport {
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

size_t qHash(const Viewport& viewport, size_t seed = 0) noexcept;

// One board document: a flat list of nodes (nesting is `parent` on the child), edges,
// databases and comment threads. Walks over parents are bounded, so a board read from a
// file whose parent links loop is still safe to query.
struct Board {
    QUuid id;
    QString name;
    BoardKind kind = BoardKind::free;
    NodeList nodes;
    QList<BoardEdge> edges;
    QList<BoardDatabase> databases;
    QList<BoardComment> comments;
    qint64 version = 0;
    Viewport viewport;
    Date createdAt;

    // Lookups of one board state; valid while nodes and edges are only changed in place.
    struct Index {
        IdTable<qsizetype> position;     // the later position wins for a repeated id
        IdTable<QList<QUuid>> childIDs;  // in list order; no entry without children
        IdTable<PositionList> edgesAt;   // edge positions by end node, ascending, each once
    };

    // Nesting depths are counted up to this many levels.
    static constexpr int maximumDepth = 32;
    // Pinned status is inherited through this many ancestors.
    static constexpr int pinnedAncestorLimit = 63;

    // The smallest size a node of the kind may have.
    static Size minimumSize(NodeKind kind);

    // ---- lookups (linear scans, first match wins); null when absent, valid until the list changes
    const BoardNode* node(const QUuid& id) const;
    std::optional<qsizetype> index(const QUuid& id) const;
    const BoardDatabase* database(const QUuid& id) const;
    // Whether the node counts as placed by someone other than the asking agent session (none
    // for an asker that is no session): its last editor is a person, or its author is a
    // person or another session. False for an id that is not on the board.
    bool isOthers(const QUuid& id, const std::optional<QUuid>& session) const;

    // ---- navigation
    QList<BoardNode> children(const QUuid& of) const;
    // Breadth-first; only frames are expanded; each node at most once.
    QList<BoardNode> descendants(const QUuid& of) const;
    int depth(const QUuid& of) const;
    bool isPinned(const QUuid& id) const;

    Index makeIndex() const;
    // Fills `edgesAt` of an index from the edge list as it is now.
    void indexEdges(Index& index) const;
    QList<BoardNode> children(const QUuid& of, const Index& index) const;
    // The same without copies; valid while the node list is unchanged.
    QList<const BoardNode*> childNodes(const QUuid& of, const Index& index) const;
    // Breadth-first; every id with children is expanded; each id at most once.
    QList<QUuid> descendantIDs(const QUuid& of, const Index& index) const;
    int depth(const QUuid& of, const Index& index) const;

    // ---- whole board
    // Back to front: frames by depth (then list order), then every other node in list order.
    QList<BoardNode> nodesInRenderOrder() const;
    std::optional<Rect> contentBounds() const;
    // The union of the frames of the nodes with these ids, in list order.
    std::optional<Rect> bounds(const QList<QUuid>& ids) const;

    // ---- file format
    // The oldest file format (1 to 4) that can hold the board.
    int requiredFormat() const;

    // ---- names
    // A short name of the node for messages: at most 16 characters.
    QString displayName(const QUuid& id) const;
    // 「name」「name」 for the first `limit` ids, then "ほか N unit" for the rest.
    QString names(const QList<QUuid>& ids, int limit, const QString& unit) const;

    // ---- editing (BoardApply.cpp, BoardRestore.cpp)
    // The one edit path: all commands or none; the version rises by one per applied batch.
    Expected<Activity, BoardError> apply(const QList<BoardCommand>& commands, const Author& author,
                                         const std::optional<QString>& summary = std::nullopt,
                                         std::optional<qint64> expectedVersion = std::nullopt);
    // Writes one side of an activity back as stored, without checks; the version rises by one.
    void restore(const IdMap<std::optional<BoardNode>>& restoredNodes,
                 const IdMap<std::optional<BoardEdge>>& restoredEdges,
                 const IdMap<std::optional<BoardDatabase>>& restoredDatabases);

    // Lookups the edit path keeps from one batch to the next while nothing else changes the
    // node list. Not part of the value: always equal, never hashed or written.
    struct EditMemo {
        std::shared_ptr<BoardEditCache> cache;
        friend bool operator==(const EditMemo&, const EditMemo&) { return true; }
    };
    EditMemo editMemo;

    friend bool operator==(const Board&, const Board&) = default;
};

size_t qHash(const Board& board, size_t seed = 0) noexcept;

} // namespace wexly
