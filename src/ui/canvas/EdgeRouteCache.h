// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The routes of a board's edges at the board's zoom, kept between drawing passes: an edge
// is routed again only when something its route reads has changed (the edge, its end
// nodes' states, frames and shapes, its spread offsets, for right-angled edges the other
// edges leaving its source), and every route is routed again when the zoom changes or the
// node states are replaced. Routes are in the canvas points of the zoom with the board's
// origin at the canvas origin (board coordinates times the scale): a pan routes nothing,
// the viewport's offset moves them onto the canvas. The boxes of the routes are indexed, so that the edges
// meeting an area are found without a pass over every edge.

#include "domain/board/BoardEdge.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"
#include "domain/geometry/EdgeAnchors.h"
#include "domain/geometry/EdgeRoute.h"
#include "domain/geometry/ScreenRectIndex.h"
#include "models/board/CanvasViewport.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
class CanvasInteraction;
class EdgeAreaIndex;
class NodeState;

class EdgeRouteCache {
public:
    // An entry's route, held apart: at a large board's zoom most entries are never routed,
    // and a route in place made every entry several times its size. Copies share the route.
    class Route {
    public:
        Route() = default;
        Route(std::nullopt_t) {}
        Route(std::optional<EdgeRoute> route)
        {
            if (route)
                m_route = std::make_shared<const EdgeRoute>(std::move(*route));
        }
        Route(EdgeRoute route) : m_route(std::make_shared<const EdgeRoute>(std::move(route))) {}
        explicit operator bool() const { return m_route != nullptr; }
        bool has_value() const { return m_route != nullptr; }
        const EdgeRoute& operator*() const { return *m_route; }
        const EdgeRoute* operator->() const { return m_route.get(); }
        friend bool operator==(const Route& a, const Route& b)
        {
            return a.m_route == b.m_route || (a.m_route && b.m_route && *a.m_route == *b.m_route);
        }
        friend bool operator==(const Route& a, const std::optional<EdgeRoute>& b)
        {
            return a.m_route ? b && *a.m_route == *b : !b;
        }

    private:
        std::shared_ptr<const EdgeRoute> m_route;
    };

    // What one edge's route read, beside the route. The edge itself is the same position of
    // edges(): the list is shared with the board's, where a copy per entry was most of a
    // large board's cache.
    struct Entry {
        const NodeState* from = nullptr;
        const NodeState* to = nullptr;
        Rect fromFrame;
        Rect toFrame;
        // A shape's caption moves its connection points: the props of shape ends, empty
        // otherwise; none when neither end is a shape (most edges: held apart, the two were a
        // quarter of an entry).
        struct Shapes {
            JSONObject from;
            JSONObject to;
            friend bool operator==(const Shapes&, const Shapes&) = default;
        };
        std::shared_ptr<const Shapes> shapes;
        EdgeAnchors::Offsets offsets;
        Route route;
        Rect box;          // the route's box, in the routes' coordinates
        bool shown = false; // a route whose box can be drawn

        // Reads the ends' states, frames and shapes for `edge`.
        void readEnds(const BoardModel& board, const BoardEdge& edge);
        // The same ends, frames and shapes as `other`.
        bool sameEnds(const Entry& other) const;
    };

    // Brings every route up to the board, its states and its viewport, and hands the spread
    // offsets to the board's interaction when they change. Answers how many edges were routed.
    EdgeRouteCache();
    ~EdgeRouteCache();
    EdgeRouteCache(const EdgeRouteCache& other);
    EdgeRouteCache& operator=(const EdgeRouteCache& other);
    qsizetype update(BoardModel& board);
    // The same in parts: routes until `budgetNs` has passed, then answers false and takes up
    // where it stopped at the next call; true once the routes are up to the board (the routes
    // kept until then are those of before). A change of the board between the calls, which
    // invalidates what was read, calls for reset() and a new start.
    bool updateFor(BoardModel& board, qint64 budgetNs);
    // An update is under way in parts.
    bool updating() const { return m_pending != nullptr; }
    // Drops an update under way; the routes stay as they were.
    void stopUpdate();
    // Everything is routed again at the next update.
    void reset();

    // Routes only the edges `index` finds near `area` (the routes' coordinates), and with
    // `labelled` every edge with a label too, that are not routed yet at the zoom and the
    // index's version; other edges have no route (meeting() answers for areas so covered).
    // Works until `budgetNs` has passed (0: no limit) and answers false to be called again,
    // each step taking a bounded part: the anchors are worked out for the nodes of the
    // edges routed, from the edges at those nodes. The index is up to the board.
    bool updateNear(BoardModel& board, const EdgeAreaIndex& index, const Rect& area, bool labelled,
                    qint64 budgetNs);
    // Every edge is routed, by update() or updateFor().
    bool complete() const { return m_valid && !m_near; }
    // How many edges updateNear has routed at its zoom.
    qsizetype routedCount() const { return m_routedCount; }
    // Counts what updateNear changed: every route made, every one dropped, every new start.
    // A copy whose count differs misses some of the routes.
    quint64 nearChanges() const { return m_nearChanges; }

    // One entry per board edge, in the board's order.
    const QList<Entry>& entries() const { return m_entries; }
    // The edges the entries were routed for, the same positions.
    const QList<BoardEdge>& edges() const { return m_edges; }
    const IdMap<EdgeAnchors::Offsets>& anchors() const { return m_anchors; }
    // The positions in entries() of the drawable edges whose boxes meet `area` (closed), ascending.
    QList<qsizetype> meeting(const Rect& area) const;

    // Routes further out than this are not drawn: the rasteriser is not asked to clip lines
    // whose ends lie at absurd distances (frames from hand-edited files).
    static constexpr double farthest = 1e7;
    // A finite box within `farthest` on every side.
    static bool drawable(const Rect& r);

private:
    void index();
    // An update under way: what the routes read, the edges still to route from `next`.
    struct Pending;
    // Reads the board, works out the spread offsets and which edges to route; none when
    // nothing changed.
    std::unique_ptr<Pending> begin(BoardModel& board);
    // Routes from where `pending` stopped until the budget has passed (none: all of it).
    bool route(Pending& pending, qint64 budgetNs);
    void commit(Pending& pending);

    std::unique_ptr<Pending> m_pending;


    QList<Entry> m_entries;
    QList<BoardEdge> m_edges;
    IdMap<qsizetype> m_positions;
    IdMap<EdgeAnchors::Offsets> m_anchors;
    // Positions of shown entries by the index's cells; boxes of many cells in one list.
    QHash<qint64, QList<qsizetype>> m_cells;
    QList<qsizetype> m_large;
    std::optional<CanvasViewport> m_viewport;
    const CanvasInteraction* m_interaction = nullptr;
    bool m_valid = false;

    // What the routes of updateNear were made for; none after a whole update.
    struct Near {
        double scale = 0;
        const CanvasInteraction* interaction = nullptr;
        const EdgeAreaIndex* index = nullptr;
        quint64 version = 0;
        friend bool operator==(const Near&, const Near&) = default;
    };
    std::optional<Near> m_near;
    QList<bool> m_routed;
    qsizetype m_routedCount = 0;
    quint64 m_nearChanges = 0;
    // The spread of each edge's ends, worked out for the nodes in m_spreadAt.
    QList<EdgeAnchors::Offsets> m_spread;
    IdSet m_spreadAt;
    // The edges updateNear still has to route for the area it was last asked.
    QList<qsizetype> m_todo;
    qsizetype m_todoAt = 0;
    std::optional<std::pair<Rect, bool>> m_todoFor;
    void addToIndex(qsizetype i);
    // Drops the routes and spreads at `placed` and at the nodes next to them, for updateNear
    // to make again.
    void forgetAround(const IdSet& placed, const EdgeAreaIndex& index);
};

} // namespace wexly
