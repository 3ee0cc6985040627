// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The preview of held files: a dashed file-card outline of the default card size centred on
// the pointer, or the rectangle being dragged out, with the first file's icon and name and
// how many more are held. Painted only; presses go through to the canvas, which places.

#include "domain/core/Geometry.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class CanvasInteraction;
struct CanvasViewport;

class PlacementGhost final : public CanvasLayer {
public:
    explicit PlacementGhost(const CanvasContext& context);
    ~PlacementGhost() override;

    void paint(QPainter& painter) override;

    // Screen sizes, the same at every zoom.
    static constexpr double headerHeight = 30;
    static constexpr double nameSize = 12;

    // The board rectangle of the card being placed, or none.
    static std::optional<Rect> ghostRect(const CanvasInteraction& interaction, const CanvasViewport& viewport);

    struct Shown {
        QRectF box;    // canvas points
        QRectF header; // the top band of the box
        QString path;  // the first held path
        QString badge; // "+N" for N more held files; empty with one
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    // What is drawn: only with the file tool, held paths and a card rectangle.
    static std::optional<Shown> shown(const CanvasInteraction& interaction, const CanvasViewport& viewport);
};

} // namespace wexly
