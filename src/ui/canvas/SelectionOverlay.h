// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marks of the pointer interaction on nodes, in one pass in screen points: the frame a
// drag leaves, the hover and selection outlines, the bounds of a multiple selection, resize
// handles, ports and quick-add buttons, the connection's target and anchor, the insertion
// marker and the snap guides. Painted only: what it shows is what the hit test finds.

#include "domain/geometry/Snapping.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointF>
#include <QtGui/QColor>

#include <memory>

namespace wexly {

struct CanvasViewport;

class SelectionOverlay final : public CanvasLayer {
public:
    explicit SelectionOverlay(const CanvasContext& context);
    ~SelectionOverlay() override;

    void paint(QPainter& painter) override;

    // The palette the marks are drawn in.
    struct Colors {
        QColor ink;
        QColor canvas;
        QColor card;
    };
    // Paints the marks of the board's interaction with the palette.
    static void paintMarks(QPainter& painter, const BoardModel& board, const Colors& colors);
    // A quick-add button centred at a screen point.
    static void plus(QPainter& painter, QPointF at, bool active, const Colors& colors);
    // A port dot centred at a screen point.
    static void port(QPainter& painter, QPointF at, bool active, bool faint, const Colors& colors);
    // Guide lines and gap marks on half points across their direction.
    static void drawGuides(QPainter& painter, const Snapping::Result& result, const CanvasViewport& viewport,
                           const QColor& ink);

private:
    std::unique_ptr<QObject> m_watched; // the connections to the selected nodes' states
};

} // namespace wexly
