// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small placement questions that layouts, arrangement, frame growth and the layout report
// ask of nodes: title labels, reading order, the rectangle around a frame's children, a free
// spot for a node and whether a layout may stretch it.

#include "domain/core/Geometry.h"
#include "domain/geometry/LayoutCore.h"

#include <QtCore/QList>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace wexly {

struct BoardNode;

namespace NodePlacement {

// Height of the title label strip above a frame that shows its name.
inline constexpr double labelHeight = 28;

// A plain frame that shows its title label above its top edge.
bool hasLabel(const BoardNode& node);
// The label strip: 28 high above the top edge, at most 200 wide.
std::optional<Rect> labelRect(const BoardNode& node);
LayoutCore::OrderKey orderKey(const BoardNode& node);
bool readingOrder(const BoardNode& a, const BoardNode& b);
// The frame's rectangle around its children and their labels, with the frame's padding;
// united with its current rectangle when growing. Nothing without children.
std::optional<Rect> fittingRect(const BoardNode& frame, const QList<const BoardNode*>& children, bool growing);
// A top-left corner near `near` where a node of the size overlaps none of `avoiding`.
Point freeSpot(Size size, Point near, const QList<const BoardNode*>& avoiding, bool labelAbove, double step);

// The obstacles of every node of a board that only grows, for callers that search free spots
// for many nodes one after another: each node is added once, and a search tests a spot only
// against the obstacles of the cells it covers, so a run of placements costs what each one
// placed costs. A rectangle inside one kept already adds nothing a test could see.
class SpotObstacles {
public:
    void add(const BoardNode& node);
    // Whether a rectangle overlaps any obstacle, as the plain test over every node answers.
    bool hits(const Rect& spot) const;
    // How many nodes were added.
    qsizetype count() const { return m_count; }

    // Obstacles are only ever added, so a spot once hit stays hit: a search asked again from
    // the same start for the same size goes on from the first spot it has not seen hit.
    struct Search {
        double x, y, width, height, step;
        bool labelAbove;
        friend bool operator==(const Search&, const Search&) = default;
    };
    struct SearchHash {
        size_t operator()(const Search& s) const;
    };
    std::unordered_map<Search, int, SearchHash> searched;

private:
    struct Span {
        std::int64_t left, top, right, bottom;
        std::int64_t cells() const { return (right - left + 1) * (bottom - top + 1); }
    };
    static Span span(const Rect& r, double size);
    static std::int64_t key(std::int64_t column, std::int64_t row) { return column * 0x100000000LL + row; }

    std::vector<Rect> m_rects;
    // Fine cells for ordinary nodes, coarse ones for large frames; the rest is tested always.
    std::unordered_map<std::int64_t, std::vector<int>> m_fine, m_coarse;
    std::vector<int> m_always;
    qsizetype m_count = 0;
};
// The same search over kept obstacles; it remembers how far it got.
Point freeSpot(Size size, Point near, SpotObstacles& avoiding, bool labelAbove, double step);

// Whether a layout may stretch the node across its column or row.
bool stretchable(const BoardNode& node);

} // namespace NodePlacement
} // namespace wexly
