// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the painted mark layers share: the board-to-canvas conversion, bounding of shapes
// far larger than the stage, and watching the view states of the few nodes a layer shows.

#include "domain/core/Geometry.h"
#include "domain/core/IdHash.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QRectF>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

class QObject;

class QPainterPath;

namespace wexly {

class BoardModel;
struct CanvasViewport;

namespace Marks {

// A board rectangle in canvas points; none when it is not finite there.
std::optional<QRectF> screenRect(const CanvasViewport& viewport, const Rect& board);
QRectF toQt(const Rect& rect);
// A shape's rectangle cut down to the stage grown by `margin`: strokes and dashes along
// sides that lie far off the stage would otherwise cost time without showing.
QRectF bounded(const QRectF& rect, const QRectF& stage, double margin = 24);
// Text long enough to matter only for its first screenful.
QString capped(const QString& text, qsizetype limit = 4096);
// An arrow glyph pointing right, centred on the origin; `stem` is the stem's half height as a
// share of the size.
QPainterPath arrowPath(double size, double stem);

} // namespace Marks

// Calls back when the view state (node, drag offset, preview frame) of any watched node
// changes; a layer watches only the nodes it draws, not all of the board.
class StateWatch {
public:
    StateWatch(QObject* context, std::function<void()> changed);
    ~StateWatch();
    StateWatch(const StateWatch&) = delete;
    StateWatch& operator=(const StateWatch&) = delete;

    // Watches exactly these nodes from now on (ids without a view state are left out).
    void watch(const BoardModel& board, const QList<QUuid>& ids);
    void clear();

private:
    QObject* m_context;
    std::function<void()> m_changed;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace wexly
