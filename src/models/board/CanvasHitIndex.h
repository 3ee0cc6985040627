// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Buckets of a board's nodes by the cells of a coarse grid, so that a hover or a marquee
// looks at the few nodes near it. Each node is listed under every cell its box touches, by its
// place in the drawing; boxes too large to bucket are kept apart and always looked at. Answers
// are checked against the real frames by the caller, so the buckets only have to hold every
// node that could match.

#include "domain/board/BoardEdge.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"
#include "models/board/EntityAreaIndex.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

namespace wexly {

class CanvasHitIndex {
public:
    explicit CanvasHitIndex(double cell) : m_cell(cell) {}

    // Lists item `index` under the cells `box` touches; a box that is not finite is left out.
    void add(qsizetype index, const Rect& box);
    // Takes item `index` out of the cells `box` touches: the box it was added with.
    void remove(qsizetype index, const Rect& box);
    // Lists item `index`, added with box `from`, under the cells of `to` instead: nothing when
    // both touch the same cells (a note a text fit made a little taller).
    void move(qsizetype index, const Rect& from, const Rect& to);
    // The items whose boxes may hold the point, in no order, possibly twice.
    QList<qsizetype> near(Point p) const;
    // The items whose boxes may meet `box`, in no order, possibly twice; none when the box
    // covers more than `cells` cells (a pass over everything is cheaper then).
    std::optional<QList<qsizetype>> meeting(const Rect& box, double cells) const;
    // Hands `take` the same items one by one, until it answers false; false without a look
    // when the box covers more than `cells` cells.
    bool visit(const Rect& box, double cells, const std::function<bool(qsizetype)>& take) const;

private:
    // Hands `take` (false, key) for each cell the finite `box` touches, or (true, 0) when it
    // goes in the large list.
    template <typename Take> void forCells(const Rect& box, Take take) const;
    // The cells a box is listed under: columns x0..x1 and rows y0..y1, or the large list.
    struct Span {
        bool listed = false; // finite
        bool large = false;
        qint64 x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        friend bool operator==(const Span&, const Span&) = default;
    };
    Span span(const Rect& box) const;
    static quint64 key(qint64 x, qint64 y) { return (quint64(quint32(x)) << 32) | quint32(y); }

    double m_cell;
    QHash<quint64, QList<qsizetype>> m_cells;
    QList<qsizetype> m_large;
};

// What a hover looks at: nodes and frames in board cells, and the frames and slides in drawing
// order, kept through edits, zooms and pans. The cells list slots: a node keeps its slot while
// it is drawn, beside its place in the drawing order and the box it is listed under, so that an
// edit or a drag moves only what it changed. States tell of a change of their shown frame or
// kind (`touched`, read at the next look); a new drawing order moves the places of the stretch
// between what it kept at its start and its end.
struct CanvasHitBuckets {
    CanvasHitIndex nodes{256};  // items are slots of nodes that are not frames
    CanvasHitIndex frameCells{256}; // items are slots of frames
    QList<QUuid> order;         // the drawing order the places are in
    QList<qint32> places;       // by slot: its place in `order`, -1 when free
    QList<Rect> boxes;          // by slot: the box it is listed under; not finite when unlisted
    QList<bool> isFrame;        // by slot: a frame, listed in `frameCells` and not in `nodes`
    QList<bool> isSlide;        // by slot: a frame that is a slide
    IdMap<qint32> slotOf;
    QList<qint32> free;
    // The frames and the slides in drawing order.
    QList<QUuid> frames;
    QList<QUuid> slides;
    bool framesStale = false;
    IdSet touched;
    // States were made or dropped and no new order said which: the next look builds anew.
    bool statesChanged = false;
    // An id is in the order twice: slots by id cannot follow it, so any change builds anew.
    bool followable = true;
};

// What a marquee looks at: the stored frames of the board's nodes by their place in the
// board, and whether every id is the board's once and every parent chain ends at a node
// without a parent (the boards the buckets answer for; others take the pass over all).
// What the elbows of relationships look at: the edges at each node, by their place in the
// board's edges, and the shown frames of the entities (board points) in board cells.
struct CanvasEntityBuckets {
    // Positions of the edges at each end of an edge with an entity end, ascending; none at
    // other nodes.
    IdMap<QList<qsizetype>> edgesAt;
    IdMap<QStringList> columns; // the column names of each entity, read once
    QList<QUuid> ids;
    // The frames by area, their items the places in `ids`.
    EntityAreaIndex area;
    std::optional<Rect> extent; // the box of all the frames
    // What they were read from, kept while it holds: the board's edges (shared, so that a
    // change of any edge gives another list), its entities, and each one's shown frame and
    // props. Other edits, a size fit or a moved note, keep the buckets. Checked once per board
    // version and generation of what the states show, not at each route.
    qint64 version = 0;
    quint64 shownGeneration = 0;
    QList<BoardEdge> edges;
    QList<QUuid> entities;
    QList<Rect> shown;
    QList<JSONObject> props;
};

struct CanvasBrushBuckets {
    CanvasHitIndex nodes{256};
    bool plain = true;
    IdMap<qsizetype> drawn; // the place of each id in the drawing order
};

} // namespace wexly
