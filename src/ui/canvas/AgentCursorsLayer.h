// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where agents last worked: a pointer with the agent's name in its colour, or, for a cursor
// outside the visible area, a chip on the area's edge with an arrow towards it.

#include "models/board/AgentPresence.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <memory>

namespace wexly {

class Timer;

class AgentCursorsLayer final : public CanvasLayer {
public:
    struct Item {
        QString key;
        Author author;
        bool onScreen = true;
        QPointF point;  // the cursor's canvas point: the hand's tip
        QPointF centre; // the hand's or the chip's centre
        double angle = 0; // the chip's arrow, radians towards the cursor
        double presence = 1; // 0 to 1 while it comes or goes
    };

    explicit AgentCursorsLayer(const CanvasContext& context);
    ~AgentCursorsLayer() override;

    void paint(QPainter& painter) override;

    // Hand or chip for a cursor at a canvas point, with V the visible area.
    static Item place(const QString& key, const Author& author, QPointF point, const QRectF& visible);
    // The items shown now, in key order (leaving cursors included while they fade).
    QList<Item> items() const;
    // Paints one item; shared with the picture tests.
    static void paintItem(QPainter& painter, const Item& item, bool dark);
    // Names longer than this are cut: a chip is a label, not a text.
    static constexpr double nameMaxWidth = 240;

private:
    void cursorsChanged();
    void tick();

    struct Tracked {
        AgentPresence::AgentCursor cursor;
        Point from;           // board point the move started from
        qint64 movedMs = 0;   // when the move started
        qint64 shownMs = 0;   // when it appeared
        qint64 leftMs = -1;   // when it went, or -1
    };
    Point boardPoint(const Tracked& tracked, qint64 now) const;
    bool animating(qint64 now) const;

    QHash<QString, Tracked> m_tracked;
    std::unique_ptr<Timer> m_frames;
};

} // namespace wexly
