// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The canvas's own previews, back to front: the outlines an arranged frame will give the
// nodes dragged into it, the marquee, and the outline of what a creation tool is drawing
// with its size or skeleton label. Painted only; presses go through to the canvas.

#include "domain/board/BoardMode.h"
#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class CanvasInteraction;
struct CanvasViewport;

class PreviewsLayer final : public CanvasLayer {
public:
    explicit PreviewsLayer(const CanvasContext& context);
    ~PreviewsLayer() override;

    void paint(QPainter& painter) override;

    struct Outline {
        QUuid id;
        QRectF rect; // canvas points
        friend bool operator==(const Outline&, const Outline&) = default;
    };
    // The arrangement outlines in the order of the ids' text; rectangles that are not finite
    // on the canvas are left out.
    static QList<Outline> outlines(const IdMap<Rect>& preview, const CanvasViewport& viewport);

    struct Creation {
        QRectF box;         // canvas points, at least 1 × 1
        bool filled = true; // a text node shows its outline only
        bool tableGrid = false;
        std::optional<ModeSkeleton> skeleton;
        QStringList labels; // the slide-size label, then the skeleton's; both at `labelAt`
        QPointF labelAt;    // top left corner of the labels
    };
    // The outline of the node being drawn; none without a drawing, for a file card, or when
    // the rectangle is not finite on the canvas.
    static std::optional<Creation> creation(const CanvasInteraction& interaction, const CanvasViewport& viewport);
    // The width of a label as painted.
    static double labelWidth(const QString& text);
};

} // namespace wexly
