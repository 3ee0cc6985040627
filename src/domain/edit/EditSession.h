// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One batch of commands run on the board itself: each command checked and applied in
// place, with the journals and lookups that take a refused batch back.

#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/core/IdHash.h"
#include "domain/edit/EditJournal.h"
#include "domain/edit/EditLookups.h"

#include <QtCore/QSet>

#include <optional>

namespace wexly::edit {

using Refusal = std::optional<BoardError>;

// How an edge leaves its start, as a connect's duplicate check compares edges: its end and
// kind, and either its start column or any column.
struct EdgeWay {
    IdKey to;
    EdgeKind kind = EdgeKind::relation;
    bool anyColumn = true;
    std::optional<QString> column; // when not anyColumn

    friend bool operator==(const EdgeWay&, const EdgeWay&) = default;
};
size_t qHash(const EdgeWay& way, size_t seed = 0) noexcept;

// One batch on the board itself, with the journals that can take it back.
class EditSession {
public:
    explicit EditSession(Board& board)
        : m_board(board), lookup(board), nodes(board.nodes), edges(board.edges), databases(board.databases)
    {
    }
    Refusal run(const BoardCommand& command, const Author& author);
    // Takes back everything the batch did, in place.
    void rollback();

    std::optional<qsizetype> findNode(const QUuid& id) { return lookup.find(id); }
    std::optional<qsizetype> findEdge(const QUuid& id) { return lookup.findEdge(id); }

    Board& m_board;
    NodeLookup lookup;
    Journal<BoardNode> nodes;
    Journal<BoardEdge> edges;
    Journal<BoardDatabase> databases;
    IdSet touchedNodes;
    IdSet touchedEdges;
    IdSet touchedDatabases;
    // Nodes an updated edge no longer joins. They are not touched, but the links between the
    // children of the frames around them changed, so those frames lay out again.
    IdSet formerEdgeEnds;

private:
    Refusal createDatabase(const BoardCommand::CreateDatabase& c);
    Refusal editDatabase(const BoardCommand::EditDatabase& c, const Author& author);
    Refusal create(const BoardCommand::Create& c);

    const BoardNode* nodeWith(const QUuid& id);
    // Whether `candidate` is nested under `ancestor` the way descendants are collected: its
    // chain of parents reaches `ancestor` through frames only.
    bool isNestedIn(const QUuid& candidate, const QUuid& ancestor);
    Refusal update(const BoardCommand::Update& c);

    // What deleting a frame takes with it: nested nodes, breadth-first, through frames only.
    QList<QUuid> nestedInFrame(const QUuid& frameID);
    Refusal remove(const BoardCommand::Delete& c);
    Refusal checkEnds(const BoardEdge& edge);
    // Whether an edge joining the same ends the same way is on the board already.
    bool connectedAlready(const BoardEdge& edge);
    void forgetEdgeWays() { m_edgeWays.clear(); }
    Refusal connect(const BoardCommand::Connect& c);
    Refusal updateEdge(const BoardCommand::UpdateEdge& c);
    Refusal disconnect(const BoardCommand::Disconnect& c);
    Refusal arrange(const BoardCommand::Arrange& c);
    Refusal bringToFront(const BoardCommand::BringToFront& c);
    Refusal pin(const BoardCommand::Pin& c);

    // The ways out of start nodes with many edges, made on the first connect from each and
    // kept while the batch only adds edges: connecting many edges from one node compares
    // each once, not with every edge before it.
    IdMap<QSet<EdgeWay>> m_edgeWays;
};

// The props with the changes merged in: a null value removes its key.
JSONObject mergedProps(const JSONObject& props, const JSONObject& changes);

// What an update does to the node itself: merges its props, takes its frame (no smaller
// than the kind allows) and refits the node to its content. Not its parent.
void updateContent(BoardNode& node, const BoardCommand::Update& c);

// Whether the batch is updates only, none of which moves a node to another parent.
bool onlyUpdatesInPlace(const QList<BoardCommand>& commands);

// A batch through the edit path with no activity kept: the board ends as Board::apply
// leaves it (version, stamps, layouts, marks). Whether the batch was applied; the nodes it
// touched (as an activity lists them) that remain on the board join `touched` with their
// places, when given.
bool applyUnrecorded(Board& board, const QList<BoardCommand>& commands, const Author& author,
                     IdTable<qsizetype>* touched = nullptr);

} // namespace wexly::edit
