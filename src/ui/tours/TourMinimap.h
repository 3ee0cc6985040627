// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The AI pointer of a tour (an arrow with the "Wexly AI" tag, placed by its centre) and the
// tour's minimap: the board's top-level nodes, the stops' dots joined in order with the
// current one marked, and the part of the board the canvas shows. Neither takes input.

#include "domain/core/Geometry.h"
#include "domain/tours/Tour.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace wexly {

class BoardModel;
struct Board;
struct CanvasViewport;

namespace TourCursor {
inline constexpr double width = 12;
inline constexpr double height = 17;
QString tagText();
// The tag's width: the text at its natural width and 6 points each side.
double tagWidth();
// Paints the pointer centred at `center` (its tip within half a point of it).
void paint(QPainter& painter, QPointF center, bool dark);
// What the pointer covers, tag and shadow included, for a centre.
QRectF bounds(QPointF center);
} // namespace TourCursor

class TourMinimap final : public QWidget {
public:
    static constexpr double padding = 8;
    static constexpr double margin = 40;
    static constexpr double frameWidth = 168;
    static constexpr double frameHeight = 108;

    // What one drawing shows, in the canvas's points inside the padding.
    struct Picture {
        QList<QRectF> nodes;
        QList<QPointF> dots;
        std::optional<qsizetype> current; // the marked dot
        std::optional<QRectF> visible;
        double scale = 0;
    };
    using TargetRect = std::function<std::optional<Rect>(const TourStop&)>;
    static Picture picture(const Board& board, const CanvasViewport& viewport, const Rect& visibleScreen,
                           const std::optional<Tour>& tour, qsizetype index, const TargetRect& targetRect, QSizeF size);
    static void draw(QPainter& painter, const QRectF& frame, const Picture& picture, bool dark);

    explicit TourMinimap(BoardModel& board, QWidget* parent = nullptr);
    Picture picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<BoardModel> m_board;
};

} // namespace wexly
