// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Zoomed out, titled top-level frames become islands: a veil in the canvas colour with the
// title written large, fading in as the zoom falls.

#include "ui/canvas/CanvasLayer.h"
#include "ui/canvas/MarksSupport.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtGui/QFont>

namespace wexly {

class BoardModel;

class IslandsLayer final : public CanvasLayer {
public:
    struct Island {
        QUuid id;
        QRectF box; // canvas points
        QString title;
        double fontSize = 12;
    };
    // A title laid out in its island: the lines shown and the font they use.
    struct TitleLayout {
        QFont font;
        QStringList lines;
    };

    explicit IslandsLayer(const CanvasContext& context);
    ~IslandsLayer() override;

    void paint(QPainter& painter) override;

    static double strength(double scale);
    // The islands of the board now, in board order; none at ordinary zoom.
    static QList<Island> islands(const BoardModel& board);
    // The same among these frames, in their order.
    static QList<Island> islands(const BoardModel& board, const QList<QUuid>& candidates);
    // The title font's size for an island this wide on screen.
    static double titleSize(double width);
    // At most two centred lines within the box less the margin, shrunk down to 0.6 of the
    // size before the second line is cut short.
    static TitleLayout layoutTitle(const QString& title, double size, const QSizeF& box);

private:
    void rewatch();

    StateWatch m_watch;
    bool m_watching = false;
    // The titled top-level frames while watching, in board order: a frame reads no pass over
    // every node of the board.
    QList<QUuid> m_candidates;
};

} // namespace wexly
