// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The small placement questions that layouts, arrangement, frame growth and the layout report
// ask of nodes: title labels, reading order, the rectangle around a frame's children, a free
// spot for a node and whether a layout may stretch it.

#include "domain/core/Geometry.h"
#include "domain/geometry/LayoutCore.h"

#include <QtCore/QList>

#include <optional>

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
// Whether a layout may stretch the node across its column or row.
bool stretchable(const BoardNode& node);

} // namespace NodePlacement
} // namespace wexly
