// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board's edges by the board area they may cover, so that the edges a view can show are
// found without a pass over every edge. An edge's route stays near the frames of its two end
// nodes: within the box of both frames, grown by the curve's arms, the arrow gaps and the
// spread of ends along a crowded side, all in canvas points (so the growth in board points
// shrinks as the zoom grows). Edges with an entity end may detour above or below the other
// entities: their boxes span the height of every entity.
//
// The index is kept by the board's version, its edge list and its states. An edit places
// again only what it changed: the edges it added, removed or gave other ends, and the edges
// at the nodes it added, removed or touched (touch() names the nodes whose states changed,
// the edit's among them); when only node states moved (a drag, a resize preview), only the
// edges at those nodes are placed again.
//
// The board's interaction keeps the one index: its hover finds the few edges near the pointer
// by it at any zoom, and the edges layer the edges a picture shows.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class BoardModel;
struct BoardEdge;

class EdgeAreaIndex {
public:
    // Brings the index up to the board: nothing when unchanged, what an edit changed and the
    // edges at the touched nodes otherwise; everything anew when an entity changed or the
    // edit reordered too much to follow.
    void update(const BoardModel& board);
    // Whether update() would find nothing to do.
    bool current(const BoardModel& board) const;
    // The node's state changed since the last update: its edges are placed again.
    void touch(const QUuid& node) { m_touched.insert(node); }
    // Everything is indexed anew at the next update.
    void reset() { m_key.reset(); }

    // Positions of the edges that may meet `area` (board coordinates) when routed at zoom
    // `scale`, ascending; every edge for an area that is not finite.
    QList<qsizetype> near(const Rect& area, double scale) const;
    // Those of them whose route's line itself may pass through `area`: a curve's arms are at
    // most 0.45 times the distance of its ends (12 to 140 canvas points), far less than near()
    // allows for around small boxes zoomed out. What is drawn around the line is not bounded.
    QList<qsizetype> routesNear(const Rect& area, double scale) const;
    // Positions of the edges at a node, ascending.
    QList<qsizetype> at(const QUuid& node) const { return m_at.value(node); }
    qsizetype size() const { return m_boxes.size(); }
    // Positions of the edges with a label to show, ascending.
    const QList<qsizetype>& labelled() const { return m_labelled; }

    // What placing labels reads of a node: its parent, and its shown frame while it has a
    // state. One per board node in the board's order, kept here so that a picture can take
    // them to a worker without a pass over every node.
    struct Node {
        QUuid id;
        std::optional<QUuid> parent;
        std::optional<Rect> frame;
    };
    const QList<Node>& nodes() const { return m_nodes; }
    // Changes with every update that changed something.
    quint64 version() const { return m_version; }
    // The nodes whose edges the last update that changed something placed again, when it
    // changed no edge and built nothing anew.
    const std::optional<IdSet>& lastPlaced() const { return m_lastPlaced; }

    // Board units per cell of the grid.
    static constexpr double cellSize = 1024;
    // Boxes over more cells than this are kept in one list beside the grid.
    static constexpr qint64 largeCells = 32;

private:
    struct Key {
        const void* edges = nullptr;
        qsizetype edgeCount = 0;
        qint64 version = 0;
        quint64 live = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    enum class Kind : quint8 { none, grid, large, always };
    struct Box {
        Rect frames;        // both end frames, board units
        double reach = 0;   // what the route may add around them, canvas points
        Kind kind = Kind::none;
        bool curve = false; // a curve or a straight line between two nodes, not entities
    };

    void build(const BoardModel& board);
    // Follows an edit of the board: false when it cannot, and everything is built anew.
    bool follow(const BoardModel& board);
    bool followNodes(const BoardModel& board, IdSet& moved);
    bool followEdges(const QList<BoardEdge>& edges, IdSet& moved);
    // Places edge `i` anew from its end states, out of the cells it left.
    void place(const BoardModel& board, qsizetype i);
    void forget(qsizetype i);
    void addAt(const QUuid& node, qsizetype i);
    void removeAt(const QUuid& node, qsizetype i);
    void relabel();
    bool meets(const Box& box, const Rect& area, double scale) const;
    static bool routeMeets(const Box& box, const Rect& area, double scale);
    static qint64 cellKey(qint64 column, qint64 row) { return column * 1'000'003 + row; }

    std::optional<Key> m_key;
    quint64 m_shown = 0;
    quint64 m_version = 0;
    QList<BoardEdge> m_edges;
    QList<Box> m_boxes;
    IdMap<QList<qsizetype>> m_at;
    // Positions by cell; a position stays in a cell it has left until the next build, and
    // every answer is checked against the box as it is now. An edge lies in several cells:
    // 32 bits a position keep the grid, the index's largest part on a large board, half as large.
    using Cell = QList<qint32>;
    QHash<qint64, Cell> m_cells;
    QList<qsizetype> m_large;
    QList<qsizetype> m_always;
    // The most a grid or large box reaches past its frames, canvas points.
    double m_reach = 0;
    IdSet m_touched;
    std::optional<IdSet> m_lastPlaced;
    QList<qsizetype> m_labelled;
    QList<Node> m_nodes;
    IdMap<qsizetype> m_nodeRows;
    // The shown frames of every entity, united, and the entities' ids.
    std::optional<Rect> m_entities;
    IdSet m_entityIDs;
    void placeNode(const BoardModel& board, qsizetype row);
};

} // namespace wexly
