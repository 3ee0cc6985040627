// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/MarksSupport.h"

#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/board/NodeState.h"

#include <QtCore/QObject>
#include <QtGui/QPainterPath>

#include <cmath>

namespace wexly {

namespace Marks {

// Turns board geometry into finite, bounded Qt shapes, and node state signals into a single
// callback. The Marks functions keep nothing between calls; screenRect() gives either a usable
// rectangle or none, so callers must test its result. StateWatch keeps the connections it made,
// which lets watch() replace the whole set and the destructor end it.
QRectF toQt(const Rect& rect)
{
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

std::optional<QRectF> screenRect(const CanvasViewport& viewport, const Rect& board)
{
    if (!board.isFinite())
        return std::nullopt;
    const Rect standard = board.standardized();
    const Point origin = viewport.toScreen(standard.origin);
    const QRectF out(origin.x, origin.y, standard.size.width * viewport.scale, standard.size.height * viewport.scale);
    // Finite input can still overflow here: a width of 1e308 at scale 4 is infinite.
    if (!std::isfinite(out.x()) || !std::isfinite(out.y()) || !std::isfinite(out.width()) ||
        !std::isfinite(out.height()))
        return std::nullopt;
    return out;
}

QRectF bounded(const QRectF& rect, const QRectF& stage, double margin)
{
    const QRectF area = stage.adjusted(-margin, -margin, margin, margin);
    if (area.contains(rect))
        return rect;
    const double left = std::max(rect.left(), area.left());
    const double top = std::max(rect.top(), area.top());
    const double right = std::min(rect.right(), area.right());
    const double bottom = std::min(rect.bottom(), area.bottom());
    // With a stage from 0 to 800 and a margin of 24, a shape from -5000 to 300 is cut to -24 to
    // 300. One wholly outside would get a negative size, which becomes 0.
    return {left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0)};
}

QString capped(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) : text;
}

} // namespace Marks

StateWatch::StateWatch(QObject* context, std::function<void()> changed)
    : m_context(context), m_changed(std::move(changed))
{
}

StateWatch::~StateWatch()
{
    clear();
}

void StateWatch::clear()
{
    // The connections belong to the state and the context, not to this object, so they would go on
    // calling back if they were not cut here.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void StateWatch::watch(const BoardModel& board, const QList<QUuid>& ids)
{
    // Without this, a node watched before and again now would call back twice for each change.
    clear();
    for (const QUuid& id : ids) {
        NodeState* state = board.state(id);
        if (!state)
            continue;
        m_connections.append(QObject::connect(state, &NodeState::nodeChanged, m_context, m_changed));
        m_connections.append(QObject::connect(state, &NodeState::dragOffsetChanged, m_context, m_changed));
        m_connections.append(QObject::connect(state, &NodeState::previewFrameChanged, m_context, m_changed));
    }
}

QPainterPath Marks::arrowPath(double size, double stem)
{
    // Size 10 with stem 0.2 gives a stem from x -5 to 0.75 and y -2 to 2, then a head from (0.75,
    // -3.75) to the tip at (5, 0) and back to (0.75, 3.75).
    const double h = size / 2;
    QPainterPath path;
    path.moveTo(-h, -size * stem);
    path.lineTo(h * 0.15, -size * stem);
    path.lineTo(h * 0.15, -h * 0.75);
    path.lineTo(h, 0);
    path.lineTo(h * 0.15, h * 0.75);
    path.lineTo(h * 0.15, size * stem);
    path.lineTo(-h, size * stem);
    path.closeSubpath();
    return path;
}

} // namespace wexly
