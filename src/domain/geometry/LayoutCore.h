// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tree and layered-graph layouts on plain rectangles and indices. The board-level
// entry points in LayoutEngine map nodes and edges onto these; benchmarks and the
// selection arrangement can call them directly. Every walk here is iterative, so chains
// of any length lay out without deep recursion.

#include "domain/core/Geometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace wexly::LayoutCore {

// What the reading order compares of a node.
struct OrderKey {
    double minX = 0;
    double minY = 0;
    std::optional<double> order;
};

// Rows top to bottom (tops more than 24 apart), then left to right, then (at one left edge)
// top to bottom; "order" first.
bool readingOrder(const OrderKey& a, const OrderKey& b);
// Columns left to right (left edges more than 24 apart), then top to bottom, then (at one
// top) left to right; "order" first.
bool columnOrder(const OrderKey& a, const OrderKey& b);

// Mirrors a rectangle across the diagonal through a point; twice gives it back.
Rect transpose(const Rect& rect, Point around);

struct Item {
    Rect frame;         // only the size is kept; the origin feeds the reading order
    bool label = false; // a frame showing its title label in the 28 points above it
    std::optional<double> order;

    OrderKey key() const { return {frame.minX(), frame.minY(), order}; }
};

// An edge between two items, by index, in board edge order.
using IndexEdge = std::pair<int, int>;

struct Placement {
    std::vector<Rect> rects;  // one per item, in item order
    std::vector<char> placed; // whether rects[i] holds a result
    Size contentSize;
};

// Items joined by hierarchy edges (parent -> child) as top-down trees.
Placement tree(const std::vector<Item>& items, const std::vector<IndexEdge>& hierarchy, Point origin, double gap);
// The same turned on its side: levels run left to right.
Placement treeAcross(const std::vector<Item>& items, const std::vector<IndexEdge>& hierarchy, Point origin,
                     double gap);

// Items in layers by the longest path over the given (flow-like) edges, each layer ordered
// by one barycentre sweep down and one up and nothing more: the order is predictable from
// the edges, and edges that still cross are left as they are.
Placement layeredGraph(const std::vector<Item>& items, const std::vector<IndexEdge>& edges, Point origin, double gap,
                       bool down);

// Pairs of edges without a shared end whose straight segments between the centres of
// their ends properly cross.
long long straightCrossings(const std::vector<Rect>& rects, const std::vector<IndexEdge>& edges);

// Cuts blocks of the given heights, in order, into k non-empty columns (1 <= k <= count)
// that minimise the sum over columns j = 1...k of (1 + 0.02 j) x height^2, a column's
// height being its blocks plus `gap` between them; ties go to the later split. Returns
// the index of each column's first block. Inputs whose exhaustive search would take more
// than `exhaustiveLimit` steps take a faster search that finds the same splits: it follows
// only the states that a best split can pass through, bounded by the cost of a split known
// to be possible. When that leaves more than `keptSplits` states, or the heights shrink, a
// divide-and-conquer search over every state finds them, since the cost of a column is convex
// in its extent; past `keptSplits` splits (k times the count less k), it keeps only some
// columns' costs and searches the rest again when reading the splits back, so that memory
// stays near linear in the count. When that search would take more than `searchLimit` steps,
// a search within a band of blocks around an even share of the height gives a split near the
// best in linear time instead.
std::vector<int> balancedColumns(const std::vector<double>& heights, double gap, int k,
                                 double exhaustiveLimit = 8e6, double keptSplits = 4e6, double searchLimit = 3e7);

} // namespace wexly::LayoutCore
