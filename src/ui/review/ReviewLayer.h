// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The items the catch-up review lists: a dashed outline in the colour of the agent that made
// each, and a sparkle badge on its top-right corner that keeps its size at any zoom.

#include "domain/core/Geometry.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/MarksSupport.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <QtGui/QColor>

namespace wexly {

class BoardModel;

class ReviewLayer final : public CanvasLayer {
public:
    struct Mark {
        QUuid id;
        QRectF outline;   // canvas points, 3 points outside the drawn frame
        bool drawsOutline; // a frame with a listed child shows its badge only
        QColor color;
    };

    explicit ReviewLayer(const CanvasContext& context);
    ~ReviewLayer() override;
    void paint(QPainter& painter) override;

    // The marks of the listed nodes that have a view state, in board order.
    static QList<Mark> marks(const BoardModel& board, bool dark);
    static constexpr double badgeSize = 14;

private:
    void rewatch();
    StateWatch m_watch;
};

} // namespace wexly
