// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskPins.h"

#include "domain/asks/Asks.h"
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

#include <QtCore/QHash>
#include <QtCore/QPair>

#include <algorithm>
#include <cmath>

namespace wexly::AskPins {

QList<Group> visible(BoardModel& board)
{
    const CanvasViewport viewport = board.viewport();
    const Rect area = board.visibleScreenRect();
    const double minX = area.minX() - margin, maxX = area.maxX() + margin;
    const double minY = area.minY() - margin, maxY = area.maxY() + margin;
    QList<Candidate> candidates;
    for (const BoardNode& node : board.waitingAsks()) {
        if (Asks::isComment(node.props))
            continue;
        const NodeState* state = board.state(node.id);
        if (!state)
            continue;
        const Rect frame = state->displayFrame();
        if (!(viewport.scale * frame.size.width < readableWidth))
            continue;
        const Point at{viewport.offset.width + viewport.scale * frame.minX(), viewport.offset.height + viewport.scale * frame.minY()};
        if (at.x >= minX && at.x < maxX && at.y >= minY && at.y < maxY)
            candidates.append({node.id, at});
    }
    return groups(candidates);
}

QList<Group> groups(const QList<Candidate>& candidates)
{
    // Anchors sit in a grid of cells as wide as the share distance, so a candidate looks at
    // the anchors of its own and the eight neighbouring cells only: thousands of asks spread
    // over the screen do not make every candidate scan every group.
    QList<Group> out;
    QHash<QPair<qint64, qint64>, QList<qsizetype>> cells;
    const auto cell = [](double v) {
        const double c = std::floor(v / shareDistance);
        return std::isfinite(c) ? qint64(std::clamp(c, -1e15, 1e15)) : qint64(0);
    };
    for (const Candidate& candidate : candidates) {
        const qint64 cx = cell(candidate.point.x), cy = cell(candidate.point.y);
        qsizetype joined = -1;
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto it = cells.constFind({cx + dx, cy + dy});
                if (it == cells.cend())
                    continue;
                for (const qsizetype at : *it) {
                    if (joined >= 0 && at >= joined)
                        break;
                    const Point& p = out.at(at).point;
                    if (std::hypot(p.x - candidate.point.x, p.y - candidate.point.y) < shareDistance)
                        joined = at;
                }
            }
        }
        if (joined >= 0) {
            out[joined].ids.append(candidate.id);
        } else {
            cells[{cx, cy}].append(out.size());
            out.append({{candidate.id}, candidate.point});
        }
    }
    return out;
}

} // namespace wexly::AskPins
