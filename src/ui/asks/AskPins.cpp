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

QList<Group> visible(BoardModel& board) { return groups(candidates(board)); }

QList<Placed> placed(BoardModel& board)
{
    QList<Placed> out;
    const QList<QUuid> waiting = board.waitingAskIDs();
    out.reserve(waiting.size());
    for (const QUuid& id : waiting) {
        // The state holds the board's node: one lookup an ask, as when the list held the nodes.
        if (const NodeState* state = board.state(id); state && !Asks::isComment(state->node().props))
            out.append({id, state->displayFrame()});
    }
    return out;
}

QList<Candidate> candidates(const QList<Placed>& placed, const CanvasViewport& viewport, const Rect& area)
{
    const double minX = area.minX() - margin, maxX = area.maxX() + margin;
    const double minY = area.minY() - margin, maxY = area.maxY() + margin;
    QList<Candidate> out;
    for (const Placed& ask : placed) {
        const Rect& frame = ask.frame;
        if (!(viewport.scale * frame.size.width < readableWidth))
            continue;
        const Point at{viewport.offset.width + viewport.scale * frame.minX(), viewport.offset.height + viewport.scale * frame.minY()};
        if (at.x >= minX && at.x < maxX && at.y >= minY && at.y < maxY)
            out.append({ask.id, at});
    }
    return out;
}

QList<Candidate> candidates(BoardModel& board) { return candidates(placed(board), board.viewport(), board.visibleScreenRect()); }

std::optional<QList<Group>> moved(const QList<Candidate>& was, const QList<Group>& groups, const QList<Candidate>& now)
{
    if (was.size() != now.size())
        return std::nullopt;
    if (now.isEmpty())
        return groups;
    const double dx = now.constFirst().point.x - was.constFirst().point.x;
    const double dy = now.constFirst().point.y - was.constFirst().point.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // Each corner is offset plus scale times the board point, so a pan's rounding differs a
    // little from corner to corner; far below anything a screen shows.
    constexpr double tolerance = 1e-6;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const Candidate& a = was.at(i);
        const Candidate& b = now.at(i);
        if (a.id != b.id || !(std::abs(b.point.x - a.point.x - dx) <= tolerance)
            || !(std::abs(b.point.y - a.point.y - dy) <= tolerance))
            return std::nullopt;
    }
    QList<Group> out = groups;
    for (Group& group : out)
        group.point = Point{group.point.x + dx, group.point.y + dy};
    return out;
}

QList<Group> groups(const QList<Candidate>& candidates)
{
    // Anchors sit in a grid of cells as wide as the share distance, so a candidate looks at
    // the anchors of its own and the eight neighbouring cells only: thousands of asks spread
    // over the screen do not make every candidate scan every group.
    QList<Group> out;
    QHash<QPair<qint64, qint64>, QList<qsizetype>> cells;
    cells.reserve(candidates.size());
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
                    const double dx = p.x - candidate.point.x, dy = p.y - candidate.point.y;
                    if (dx * dx + dy * dy < shareDistance * shareDistance)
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
