// SPDX-License-Identifier: GPL-3.0-or-later
// What the person sees of the board: the visible area, moving the view to items or to all
// content, keeping content within reach, the start panel flags and short notices.
#include "models/board/BoardModel.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/KindIndex.h"

#include "models/board/NodeState.h"
#include "services/platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

constexpr double focusMargin = 80;
constexpr double focusPadding = 40;
constexpr double fitAllPadding = 80;
constexpr int noticeLifeMs = 3200;

} // namespace

Rect BoardModel::visibleScreenRect() const
{
    const EdgeInsets& insets = m_contentInsets;
    return {insets.leading, insets.top, std::max(m_canvasSize.width - insets.leading - insets.trailing, 0.0),
            std::max(m_canvasSize.height - insets.top - insets.bottom, 0.0)};
}

Rect BoardModel::visibleBoardRect() const
{
    const Rect screen = visibleScreenRect();
    const CanvasViewport& v = m_viewport;
    return {(screen.origin.x - v.offset.width) / v.scale, (screen.origin.y - v.offset.height) / v.scale,
            screen.size.width / v.scale, screen.size.height / v.scale};
}

Rect BoardModel::canvasBoardRect() const
{
    const CanvasViewport& v = m_viewport;
    return {-v.offset.width / v.scale, -v.offset.height / v.scale, m_canvasSize.width / v.scale,
            m_canvasSize.height / v.scale};
}

Point BoardModel::visibleCenter() const
{
    const Rect screen = visibleScreenRect();
    return m_viewport.toBoard({screen.midX(), screen.midY()});
}

void BoardModel::focus(const QList<QUuid>& ids)
{
    if (!m_board.bounds(ids))
        return;
    setFocusRequest(ids);
    glideTo(ids);
}

void BoardModel::glideTo(const QList<QUuid>& ids)
{
    const std::optional<Rect> bounds = m_board.bounds(ids);
    if (!bounds)
        return;
    const Rect target = bounds->insetBy(-focusMargin, -focusMargin);
    const Rect visible = visibleScreenRect();

    CanvasViewport fitted = m_viewport;
    fitted.fit(target, {0, 0, visible.size.width, visible.size.height}, focusPadding);
    // Zoom out as far as the target needs, zoom in from below 1 at most to 1.
    const double scale = std::min(fitted.scale, std::max(m_viewport.scale, 1.0));
    const CanvasViewport next({visible.midX() - scale * target.midX(), visible.midY() - scale * target.midY()}, scale);
    if (!std::isfinite(next.offset.width) || !std::isfinite(next.offset.height))
        return;
    const AnimationScope animation(*this, Animation{Animation::Curve::easeInOut, 0.3});
    setViewport(next);
}

void BoardModel::setViewportAnimated(const CanvasViewport& value, const Animation& animation)
{
    const AnimationScope scope(*this, animation);
    setViewport(value);
}

namespace {

// A pass over every node, kept while the board is the same: asked at every pan step, and by
// zoom to fit.
std::optional<Rect> keptContentBounds(const Board& board, BoardModelCaches& caches)
{
    const SlideIndexKey key{board.id, board.version, board.nodes.size()};
    std::optional<BoardModelCaches::ContentBoundsCache>& cache = caches.contentBoundsCache;
    if (!cache || !(cache->key == key))
        cache = BoardModelCaches::ContentBoundsCache{key, board.contentBounds()};
    return cache->bounds;
}

} // namespace

void BoardModel::fitAll()
{
    const std::optional<Rect> bounds = keptContentBounds(m_board, *m_caches);
    if (!bounds)
        return;
    CanvasViewport fitted = m_viewport;
    fitted.fit(*bounds, visibleScreenRect(), fitAllPadding);
    setViewport(fitted);
}

void BoardModel::persistViewport()
{
    const Viewport stored{m_viewport.offset.width, m_viewport.offset.height, m_viewport.scale};
    if (!(m_board.viewport == stored)) {
        m_board.viewport = stored;
        emit boardChanged();
    }
    reportChange();
}

void BoardModel::keepContentInReach()
{
    const std::optional<Rect> bounds = keptContentBounds(m_board, *m_caches);
    if (!bounds || m_canvasSize.width <= 0 || m_canvasSize.height <= 0)
        return;
    const Rect canvas = canvasBoardRect();
    const Rect reach = bounds->insetBy(-canvas.width() / 2, -canvas.height() / 2);
    const auto pull = [](double mid, double low, double high) {
        if (mid < low)
            return low - mid;
        if (mid > high)
            return high - mid;
        return 0.0;
    };
    const double dx = pull(canvas.midX(), reach.minX(), reach.maxX());
    const double dy = pull(canvas.midY(), reach.minY(), reach.maxY());
    if (dx == 0 && dy == 0)
        return;
    CanvasViewport moved = m_viewport;
    moved.offset.width -= dx * moved.scale;
    setViewport(moved);
    moved.offset.height -= dy * moved.scale;
    setViewport(moved);
}

bool BoardModel::databaseContentContains(Point point) const
{
    // Through the kind index, not a pass over every node: the wheel asks at every step. The
    // index is a cache of the board, which this query leaves as it is.
    for (const QUuid& id : const_cast<BoardModel*>(this)->kindIndex().databases) {
        const NodeState* s = state(id);
        if (!s)
            continue;
        const Rect frame = s->displayFrame().standardized();
        const Rect content(frame.origin.x + 8, frame.origin.y + 28, std::max(frame.size.width - 16, 0.0),
                           std::max(frame.size.height - 36, 0.0));
        if (content.contains(point))
            return true;
    }
    return false;
}

void BoardModel::showOrigin()
{
    setOriginDismissed(false);
    setOriginForced(true);
}

void BoardModel::dismissOrigin()
{
    setOriginDismissed(true);
    setOriginForced(false);
}

void BoardModel::showNotice(const QString& text, bool failure)
{
    // The kind goes with the text: a new kind for the same text is a new notice as well.
    const bool kindChanged = m_noticeIsFailure != failure;
    m_noticeIsFailure = failure;
    if (kindChanged && m_notice == text)
        emit noticeChanged();
    setNotice(text);
    // A newer notice stays its full time: the older timer clears only its own text.
    after(noticeLifeMs, [this, text] {
        if (m_notice == text)
            setNotice(std::nullopt);
    });
}

void BoardModel::noteViewportMoved()
{
    viewportMovedAt = Clock::shared().now();
    keepContentInReach();
}

} // namespace wexly
