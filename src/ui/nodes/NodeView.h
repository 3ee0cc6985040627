// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws one board node of any kind at its display frame: the flat body at low zoom or the
// full body of its kind, in the appearance of the slide it lies on, at its style's opacity,
// with the pin mark of a pinned node. The painter maps board points to the target. Hover,
// selection handles and ports are the overlays'.

#include "domain/board/NodeKind.h"
#include "ui/nodes/RenderContext.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

class QPainter;

namespace wexly {

class NodeState;

class NodeView {
public:
    static void paint(QPainter& painter, const NodeState& state, const RenderContext& context);

    // 6 for a frame, 4 for every other kind.
    static double radius(NodeKind kind);
    // Whether the flat body is drawn: low zoom, not being edited and not on a slide.
    static bool drawsSimpleBody(const NodeState& state, const RenderContext& context);
    // Whether the node's look depends on its selection or drop-target state, so that the
    // layers redraw it when those change.
    static bool followsSelection(const NodeState& state);
    // The hover help text of the pin mark.
    static QString pinHelp();

    // The rectangle a node's frame is drawn in: a frame far larger than `visible` is cut
    // down to it grown by its own size, so that no coordinate outgrows the painter; none for
    // a frame that is empty, not finite or far outside.
    static std::optional<QRectF> drawnRect(const Rect& frame, const Rect& visible);
    // The fill of a flat note drawn as a plain rectangle once its rounding vanishes: a
    // note with a flat body, neither pinned nor styled; none for any other node.
    static std::optional<QColor> flatNoteFill(const NodeState& state, const RenderContext& context);
    // Whether a note's rounding vanishes at this many device pixels a board point.
    static bool roundingVanishes(double devicePixels) { return radius(NodeKind::note) * devicePixels < 0.25; }
    // Device pixels a board point of the painter's transform.
    static double devicePixels(const QPainter& painter);
};

} // namespace wexly
