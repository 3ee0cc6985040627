// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Frame layouts on board nodes: the dispatcher that places a frame's children by the
// frame's layout, the layouts themselves, and the small placement and sizing helpers the
// rest of the system shares. Everything here is a pure function of the values it is
// given; nothing changes a board.

#include "domain/board/BoardEdge.h"
#include "domain/board/BoardNode.h"
#include "domain/board/FrameLayout.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly::LayoutEngine {

// An unordered pair of node ids: `a` is the id whose canonical upper-case string sorts
// first, so the link made from (x, y) equals the one made from (y, x).
struct Link {
    QUuid a;
    QUuid b;

    Link() = default;
    Link(const QUuid& x, const QUuid& y);

    friend bool operator==(const Link&, const Link&) = default;
};

size_t qHash(const Link& link, size_t seed = 0) noexcept;

using Links = QSet<Link>;

// The frame's new rectangle and the new rectangle of each child placed; a child without
// an entry keeps its rectangle.
struct Result {
    Rect frame;
    IdMap<Rect> children;

    friend bool operator==(const Result&, const Result&) = default;
};

// What a layout returns: one rectangle per node it placed and the size of its content.
struct Placed {
    IdMap<Rect> rects;
    Size contentSize;

    friend bool operator==(const Placed&, const Placed&) = default;
};

// ---- dispatcher

// Places the children (in layout order) of a frame by its layout and fits the frame
// around them. Tree and graph frames read `edges`, every other layout `links`.
// `givenWidth`: the frame's width was just set and must be kept.
Result arrange(const BoardNode& frame, const QList<BoardNode>& orderedChildren, const QList<BoardEdge>& edges,
               const Links& links, bool givenWidth);

// ---- tree and layered graph

// Items joined by hierarchy edges as top-down trees.
Placed tree(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap);
// The same tree on its side: levels run left to right.
Placed treeAcross(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap);
// Layers by the longest path over flow, dependency and hierarchy edges.
Placed graph(const QList<BoardNode>& nodes, const QList<BoardEdge>& edges, Point origin, double gap, bool down);

// ---- flow and columns

// The width of one row holding the `columns` widest children side by side.
double flowLimit(const QList<BoardNode>& children, int columns, double gap);
// Rows left to right that wrap at `limit`; slides keep room for their notes band below.
Placed flow(const QList<BoardNode>& children, Point origin, double limit, const Links& links, double gap,
            LayoutAlign align, std::optional<double> rowGap, bool hidesNotes);
// Columns of equal width, cut so that they come out about equally tall.
Placed columns(const QList<BoardNode>& children, Point origin, double gap, const Links& links, LayoutAlign align,
               std::optional<double> maxHeight, std::optional<double> availableWidth);

// ---- timeline and swimlane grid

// One time point of a timeline frame.
struct TimelineColumn {
    QString label; // empty for the column of a child without a time point
    QList<BoardNode> items;
    double x = 0;
    double width = 0;

    friend bool operator==(const TimelineColumn&, const TimelineColumn&) = default;
};

struct TimelinePlacement {
    IdMap<Rect> rects;
    QList<TimelineColumn> columns;
    Size contentSize;
    bool vertical = false;
};

// Children grouped by their "when": declared points first, then the points only
// children name; each child without a point gets a column of its own.
QList<TimelineColumn> timelineColumns(const QList<BoardNode>& nodes, const QStringList& points);
// Columns left to right under an axis strip, children stacked in each column.
TimelinePlacement timeline(const QList<BoardNode>& nodes, Point origin, double gap, const QStringList& points,
                           double axis);

// The grid of a band frame: lanes across the flow, steps along it.
struct LanesGrid {
    struct Band {
        QString name;
        double start = 0;  // board coordinate along the axis the band runs on
        double length = 0; // its extent on that axis

        friend bool operator==(const Band&, const Band&) = default;
    };

    QList<Band> lanes;
    QList<Band> steps;
    IdMap<Rect> rects;
    Size contentSize;
    bool vertical = false; // false: steps are columns, lanes rows; true: the other way

    friend bool operator==(const LanesGrid&, const LanesGrid&) = default;
};

// Steps sized to their widest child and lanes to their tallest cell, steps left to right
// and lanes top to bottom, keeping `labelWidth` at the left and `headerHeight` on top.
LanesGrid lanesGridCore(const BoardNode& frame, const QList<BoardNode>& children, double labelWidth,
                        double headerHeight);

// The timeline of a band frame without stored sizes; "direction" "down" runs it down.
TimelinePlacement legacyTimeline(const BoardNode& frame, const QList<BoardNode>& ordered);
// The swimlane grid of a band frame without stored sizes; "direction" "down" turns it.
LanesGrid legacyLanesGrid(const BoardNode& frame, const QList<BoardNode>& children);

// ---- placement and sizing helpers

constexpr double labelHeight = 28; // the title strip above a frame that shows its label
constexpr double linkSpace = 48;   // extra distance between two neighbours joined by an edge

// A frame (not a group, preset or part) that shows its title label.
bool hasLabel(const BoardNode& node);
// Where that label lies: the 28 points above the frame, at most 200 wide.
std::optional<Rect> labelRect(const BoardNode& node);

// Rows top to bottom (tops more than 24 apart), then left to right, then (at one left edge)
// top to bottom; "order" first.
bool readingOrder(const BoardNode& a, const BoardNode& b);
// Columns left to right (left edges more than 24 apart), then top to bottom, then (at one
// top) left to right; "order" first.
bool columnOrder(const BoardNode& a, const BoardNode& b);
using Comparator = bool (*)(const BoardNode&, const BoardNode&);
// The order of a frame's children: columns for a `columns` frame, else reading order.
Comparator order(const BoardNode& frame);
// A stable sort by that order.
void sortChildren(QList<BoardNode>& children, const BoardNode& frame);

// The top-left corner nearest `near` (searched outwards in rings) at which a node of
// `size` overlaps no avoided node; with `labelAbove` its own label strip must be free too.
Point freeSpot(Size size, Point near, const QList<BoardNode>& avoiding, bool labelAbove, double step);
// Where the next node of a run inside a frame goes: beside the row, below a column, or on
// a new line once the row is 1600 wide.
Point continuingSpot(const QList<BoardNode>& placed, const BoardNode& frame, bool labelAbove);
// The frame's rectangle around its children (with their labels); `growing` never shrinks.
std::optional<Rect> fittingRect(const BoardNode& frame, const QList<BoardNode>& children, bool growing);

// Mirrors across the diagonal through a point; twice gives the rectangle back.
Rect transpose(const Rect& rect, Point around);
QList<BoardNode> transposed(const QList<BoardNode>& nodes, Point around);

// The width a node wants in a hugging column.
double naturalWidth(const BoardNode& node);
// Whether a layout may stretch the node across its column or row.
bool stretchable(const BoardNode& node);
// Whether the parent's layout dictates the child frame's width.
bool widthSetByParent(const BoardNode& child, const BoardNode& parent);
// The height the node needs at a width: only fixed-width text is measured.
double fittedTextHeight(const BoardNode& node, double width);

} // namespace wexly::LayoutEngine
