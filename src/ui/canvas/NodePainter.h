// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one seam through which the canvas draws a node: a node state and the level of detail
// in, the node's body painted in board coordinates out. Until the node views arrive it draws
// the flat body of each kind, outlines frames and boxes, and writes a node's text or title
// clipped to its frame when the level of detail allows.

#include "domain/core/Geometry.h"

class QPainter;

namespace wexly {

class NodeState;

struct NodePaint {
    bool simple = false;     // flat bodies without text
    bool pictures = false;   // slides and images from cached pictures
    double pixelScale = 2;   // pixels per board point
    bool dark = false;
    Rect visible;            // the board area being drawn; what lies far outside is cut off
};

class NodePainter {
public:
    // Paints one node at its display frame; the painter maps board points to the target.
    static void paint(QPainter& painter, const NodeState& state, const NodePaint& paint);
};

} // namespace wexly
