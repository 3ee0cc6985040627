// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The echo of something the pointer rests on elsewhere in the window: everything but the
// matching nodes in view is dimmed, each gets an outlined window, and a compass chip on the
// edge of the visible area points to the nearest match outside it.

#include "models/project/WindowLayout.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/MarksSupport.h"
#include "ui/design/Transition.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

struct Board;
class BoardModel;

class EchoLayer final : public CanvasLayer {
public:
    explicit EchoLayer(const CanvasContext& context);
    ~EchoLayer() override;

    void paint(QPainter& painter) override;

    // The ids the echo matches on this board, in order: named nodes that exist, or the nodes
    // referring to exactly the path.
    static QList<QUuid> matched(const std::optional<WindowLayout::Echo>& echo, const Board& board);

    struct Compass {
        QPointF centre;
        double angle = 0; // radians, 0 pointing right, clockwise positive
        int count = 0;
    };
    struct Geometry {
        QList<QRectF> windows; // highlight rectangles meeting the visible area, in order
        std::optional<Compass> compass;
    };
    // Windows and compass for matched nodes seen through a viewport, with V the visible area.
    static Geometry geometry(const BoardModel& board, const QList<QUuid>& ids, const QRectF& visible);
    // Where the chip goes for a target centre outside V.
    static QPointF compassCentre(const QRectF& visible, QPointF target);
    static QString compassLabel(int count);
    // How much of the echo shows, 0 to 1, while it fades in or out.
    double presence() const { return m_presence.value(); }

private:
    void echoChanged();
    void rewatch();

    std::optional<WindowLayout::Echo> m_shown; // kept while the echo fades out
    Transition m_presence;
    StateWatch m_watch;
};

} // namespace wexly
