// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values of a canvas gesture: what lies under a point, which handle a resize holds and
// the phase of the press-drag-release under way, each compared by its whole payload.

#include "domain/board/NodeKind.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "domain/geometry/EdgeRoute.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace wexly {

// Plain values that describe a canvas gesture from press to release. A hit says what is under a
// point, and a phase says what the gesture is doing, with a press carrying its hit along. Both
// wrap a variant with one small struct per case, so exactly one case holds at a time and its data
// cannot mix with another's. Code reads a case through as<T>(), which gives null for the cases not
// held.
enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// A resize handle: a corner, or else the middle of a side.
struct Handle {
    // When this is set the handle is a corner and side has no meaning; test it before reading
    // side.
    std::optional<Corner> corner;
    EdgeRoute::Side side = EdgeRoute::Side::top;

    // The side is fixed to top because equality compares both members: two handles for one corner
    // must not differ by a leftover side.
    static Handle ofCorner(Corner c) { return {c, EdgeRoute::Side::top}; }
    static Handle ofSide(EdgeRoute::Side s) { return {std::nullopt, s}; }
    bool movesTop() const;
    bool movesBottom() const;
    bool movesLeft() const;
    bool movesRight() const;
    friend bool operator==(const Handle&, const Handle&) = default;
};

// What a board point hits, first match of the hit chain.
struct Hit {
    struct None {
        // An empty struct still needs its own equality, since comparing the variant requires it of
        // each alternative.
        friend bool operator==(const None&, const None&) = default;
    };
    struct Node {
        QUuid id;
        friend bool operator==(const Node&, const Node&) = default;
    };
    // Holds the same data as Node but is a type of its own, so a label hit and a node hit with one
    // id stay unequal.
    struct FrameLabel {
        QUuid id;
        friend bool operator==(const FrameLabel&, const FrameLabel&) = default;
    };
    struct ResizeHandle {
        QUuid id;
        Handle handle;
        friend bool operator==(const ResizeHandle&, const ResizeHandle&) = default;
    };
    struct Port {
        QUuid id;
        EdgeRoute::Side side = EdgeRoute::Side::top;
        friend bool operator==(const Port&, const Port&) = default;
    };
    struct Edge {
        QUuid id;
        friend bool operator==(const Edge&, const Edge&) = default;
    };
    // The border after a column or a row.
    struct TableColumn {
        QUuid id;
        qint64 column = 0;
        friend bool operator==(const TableColumn&, const TableColumn&) = default;
    };
    struct TableRow {
        QUuid id;
        qint64 row = 0;
        friend bool operator==(const TableRow&, const TableRow&) = default;
    };
    // None comes first, so a default-built Hit is a miss. Keep each type listed once, or
    // std::get_if by type no longer compiles.
    std::variant<None, Node, FrameLabel, ResizeHandle, Port, Edge, TableColumn, TableRow> value;

    static Hit none() { return {None{}}; }
    static Hit node(const QUuid& id) { return {Node{id}}; }
    static Hit frameLabel(const QUuid& id) { return {FrameLabel{id}}; }
    // The braces fill the struct by position, so the order of its members has to match the
    // arguments here.
    static Hit resizeHandle(const QUuid& id, Handle h) { return {ResizeHandle{id, h}}; }
    static Hit port(const QUuid& id, EdgeRoute::Side s) { return {Port{id, s}}; }
    static Hit edge(const QUuid& id) { return {Edge{id}}; }
    static Hit tableColumn(const QUuid& id, qint64 c) { return {TableColumn{id, c}}; }
    static Hit tableRow(const QUuid& id, qint64 r) { return {TableRow{id, r}}; }
    // The pointer leads into this Hit: it must not outlive it, nor be kept once another value is
    // assigned.
    template <typename T> const T* as() const { return std::get_if<T>(&value); }
    friend bool operator==(const Hit&, const Hit&) = default;
};

// The gesture under way. Points are board points unless named screen points.
struct Phase {
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    // A press that has not moved beyond 3 screen points.
    struct Pointing {
        Hit hit;
        Point start;
        friend bool operator==(const Pointing&, const Pointing&) = default;
    };
    struct Translating {
        IdSet ids;
        QUuid primary;
        Point start;
        friend bool operator==(const Translating&, const Translating&) = default;
    };
    // The marquee's corners, in screen points.
    struct Brushing {
        // Nothing orders the two corners: start (200, 150) with current (50, 40) is a valid drag
        // up and to the left, so a rectangle needs the smaller and larger of each coordinate.
        Point start;
        Point current;
        friend bool operator==(const Brushing&, const Brushing&) = default;
    };
    struct Resizing {
        QUuid id;
        Handle handle;
        Rect startFrame;
        Point start;
        friend bool operator==(const Resizing&, const Resizing&) = default;
    };
    struct ResizingColumn {
        QUuid id;
        qint64 column = 0;
        // The whole list is part of the phase, so copies carry it and equality compares it element
        // by element.
        QList<double> startWidths;
        Point start;
        bool leftEdge = false;
        friend bool operator==(const ResizingColumn&, const ResizingColumn&) = default;
    };
    struct ResizingRow {
        QUuid id;
        qint64 row = 0;
        QList<double> startHeights;
        Point start;
        friend bool operator==(const ResizingRow&, const ResizingRow&) = default;
    };
    struct SelectingCells {
        QUuid id;
        friend bool operator==(const SelectingCells&, const SelectingCells&) = default;
    };
    struct Connecting {
        QUuid from;
        Point current;
        // Empty while the connection has no target. Gaining or losing one makes the phase unequal
        // even if the point stays put.
        std::optional<QUuid> target;
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct Drawing {
        NodeKind kind = NodeKind::note;
        Point start;
        Point current;
        friend bool operator==(const Drawing&, const Drawing&) = default;
    };
    // The previous screen point.
    struct Panning {
        // Other phases keep the start of the drag; a distance measured from this point covers one
        // step only.
        Point last;
        friend bool operator==(const Panning&, const Panning&) = default;
    };
    // Carries no id, so the phase alone does not tell which element is being moved.
    struct MovingSlideElement {
        Point start;
        friend bool operator==(const MovingSlideElement&, const MovingSlideElement&) = default;
    };
    struct ResizingSlideElement {
        Point start;
        double width = 0;
        friend bool operator==(const ResizingSlideElement&, const ResizingSlideElement&) = default;
    };
    // Idle must stay first: a default-built Phase takes the first alternative, and isIdle() is
    // true for it only because of that order.
    std::variant<Idle, Pointing, Translating, Brushing, Resizing, ResizingColumn, ResizingRow, SelectingCells,
                 Connecting, Drawing, Panning, MovingSlideElement, ResizingSlideElement>
        value;

    bool isIdle() const { return std::holds_alternative<Idle>(value); }
    template <typename T> const T* as() const { return std::get_if<T>(&value); }
    // The held case is compared before its data, so Phase values in different cases are unequal
    // even when they share a start point.
    friend bool operator==(const Phase&, const Phase&) = default;
};

} // namespace wexly
