// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ring around each newly made node that grows outwards, thins and fades, coloured by who
// made the node; an agent's batch ripples one node after another.

#include "domain/content/ThemeColor.h"
#include "domain/core/Date.h"
#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/MarksSupport.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QUuid>

#include <memory>

namespace wexly {

struct Author;
class BoardModel;
class Timer;

class RipplesLayer final : public CanvasLayer {
public:
    struct Ring {
        QUuid id;
        QRectF rect; // the node in canvas points
        ThemeColor color;
        double delay = 0; // seconds before it spreads
        Date start;       // the ripple's start: a new start is a new ring
    };
    // How a ring looks at a point of its spread (0 at rest, 1 fully spread).
    struct Look {
        QRectF box;
        double lineWidth = 2;
        double opacity = 0.85;
    };

    explicit RipplesLayer(const CanvasContext& context);
    ~RipplesLayer() override;

    void paint(QPainter& painter) override;

    // The rings of the live ripples that have a node state.
    static QList<Ring> rings(const BoardModel& board);
    static ThemeColor color(const Author& author);
    static Look look(const QRectF& rect, double spread);
    // The spread of a ring `elapsed` seconds after it was first shown.
    static double spread(double elapsed, double delay);
    // Seconds a ring takes to spread once its delay has passed.
    static constexpr double duration = 0.7;

private:
    void ripplesChanged();
    void tick();

    struct Running {
        Date start;
        qint64 shownMs = 0;
    };
    IdMap<Running> m_running;
    std::unique_ptr<Timer> m_frames;
    StateWatch m_watch;
};

} // namespace wexly
