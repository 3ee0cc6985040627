// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/FloatingPlacement.h"

#include "domain/board/BoardEdge.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"

#include "domain/core/IdHash.h"

#include <algorithm>

namespace wexly {

namespace {

// Frames nest at most this deep as far as the bar cares; a loop of parents stops at its repeat.
constexpr int maximumFrameDepth = 64;
// In screen points, added after the viewport scaling, so a label strip counts as 22 high at every
// zoom.
constexpr double frameLabelHeight = 22;
constexpr double frameLabelMaxWidth = 240;
constexpr double frameReach = 90;

// Keeps a centre at least halfWidth from both sides: in an area from 0 to 1000 with halfWidth 158,
// 50 becomes 158 and 990 becomes 842. In an area too narrow for that the two limits would cross,
// so its middle is used.
double clamped(double x, double halfWidth, const Rect& area)
{
    if (area.width() > 2 * halfWidth)
        return std::min(std::max(x, area.minX() + halfWidth), area.maxX() - halfWidth);
    return area.midX();
}

// Scales first, then shifts, so the offset is in screen points: with scale 2 and offset 10, x 30
// lands at 70.
Rect toScreen(const CanvasViewport& v, const Rect& r)
{
    return {v.offset.width + r.origin.x * v.scale, v.offset.height + r.origin.y * v.scale, r.size.width * v.scale,
            r.size.height * v.scale};
}

} // namespace

// With height 36 and an area from 0 to 800, a target starting at 120 puts the bar at 74. One from
// 80 to 200 leaves no room above (34 is under 54), so the bar goes to 210. A target filling the
// area gives 54, and the bar overlaps it.
double FloatingPlacement::top(double height, const Rect& avoiding, const Rect& area)
{
    const double topLimit = area.minY() + topMargin;
    const double above = avoiding.minY() - gap - height;
    if (topLimit <= above)
        return above;
    const double below = avoiding.maxY() + gap;
    if (area.maxY() - bottomMargin >= below + height)
        return below;
    return topLimit;
}

double FloatingPlacement::centerX(double width, const Rect& target, const Rect& area)
{
    return clamped(target.midX(), width * 0.5 + 8, area);
}

double ContextBarPlacement::clampedBarX(double x, double barWidth, const Rect& visible)
{
    return clamped(x, barWidth * 0.5 + 8, visible);
}

Rect ContextBarPlacement::selectionTarget(const BoardModel& board, const Rect& selectionBounds)
{
    const CanvasViewport& v = board.viewport();
    Rect t = toScreen(v, selectionBounds);
    const QList<QUuid>& selection = board.selection();
    // The first frame found raises the top of the whole selection; stopping there adds the strip
    // once, however many frames are selected.
    for (const QUuid& id : selection) {
        if (const NodeState* state = board.state(id); state && state->node().kind == NodeKind::frame) {
            t = Rect(t.minX(), t.minY() - frameLabelHeight, t.width(), t.height() + frameLabelHeight);
            break;
        }
    }
    for (const QUuid& id : selection) {
        const BoardNode* node = board.board().node(id);
        std::optional<QUuid> parent = node ? node->parent : std::nullopt;
        IdSet seen;
        // The node itself counts as seen, so a chain of parents leading back to it ends too.
        seen.insert(id);
        for (int depth = 0; parent && depth < maximumFrameDepth && !seen.contains(*parent); ++depth) {
            seen.insert(*parent);
            const NodeState* state = board.state(*parent);
            if (!state)
                break;
            const Rect f = toScreen(v, state->displayFrame());
            // Measured from the target as grown so far: from a top of 300, a frame at 250 lifts it
            // to 228, and the next frame may then start as high as 138. The first frame beyond
            // reach ends the walk for this node.
            if (f.minY() < t.minY() - frameReach)
                break;
            // Joins just the label strip, not the frame's body, so the bar may lie inside a
            // surrounding frame.
            t = t.united(Rect(f.minX(), f.minY() - frameLabelHeight, std::min(f.width(), frameLabelMaxWidth), frameLabelHeight));
            parent = state->node().parent;
        }
    }
    return t;
}

double ContextBarPlacement::barTop(const BoardModel& board, const Rect& selectionBounds)
{
    return FloatingPlacement::top(FloatingPlacement::barHeight, selectionTarget(board, selectionBounds),
                                  board.visibleScreenRect());
}

Rect ContextBarPlacement::edgeTarget(const BoardModel& board, const BoardEdge& edge, const Rect& routeBounds)
{
    // The route is already in screen points, unlike the end nodes' frames, which are converted
    // below.
    Rect t = routeBounds;
    for (const QUuid& end : {edge.from, edge.to}) {
        if (const NodeState* state = board.state(end))
            t = t.united(toScreen(board.viewport(), state->displayFrame()));
    }
    return t;
}

std::optional<QUuid> ContextBarPlacement::tableFormatTarget(const BoardModel& board)
{
    if (board.selection().size() != 1)
        return std::nullopt;
    const QUuid id = board.selection().first();
    const NodeState* state = board.state(id);
    if (!state || state->node().kind != NodeKind::table || !state->editingCell())
        return std::nullopt;
    const CanvasInteraction* interaction = board.interaction();
    // A cell editor counts only if the interaction names this same table as the one being edited.
    if (state->isEditing())
        return interaction && interaction->editingID() == id ? std::optional(id) : std::nullopt;
    if (interaction && interaction->isEditing())
        return std::nullopt;
    return id;
}

QPointF ContextBarPlacement::tableFormatCentre(const Rect& range, const Rect& frame, const Rect& visible, double barWidth)
{
    // The smallest centre y allowed; y is a centre here, not a top edge as in
    // FloatingPlacement::top.
    const double limit = visible.minY() + FloatingPlacement::topMargin + 18;
    double y;
    // With the visible area starting at 0 the limit is 72: a table at 150 gives 102. A table at
    // -200 with cells at 300 gives 268. A table at 100 fails both tests, so the bar goes below the
    // cells, held above the bottom margin.
    if (frame.minY() - 22 - 26 >= limit)
        y = frame.minY() - 22 - 26;
    else if (range.minY() - 22 - 10 >= limit && frame.minY() < limit)
        y = range.minY() - 22 - 10;
    else
        y = std::min(visible.maxY() - FloatingPlacement::bottomMargin - 18, range.maxY() + 22 + 10);
    // std::clamp requires its upper bound not to be under the lower one, which the inner max
    // ensures.
    const double x = std::clamp(range.midX(), visible.minX(), std::max(visible.minX(), visible.maxX()));
    return {clampedBarX(x, barWidth, visible), y};
}

} // namespace wexly
