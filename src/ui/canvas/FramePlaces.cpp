// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FramePlaces.h"

#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"

#include <algorithm>
#include <numeric>

namespace wexly {

namespace {

// Frames wider than this are checked one by one, so that a few board-wide frames do not
// widen the scan of all the others.
constexpr double wideFrame = 4000;

} // namespace

// Sorts the places by left edge so that positions() can search them. Each keeps its index in
// m_frames, which later puts hits back in the board's order. A frame without a state or with a
// display frame that is not finite gets no place, so it is never found.
void FramePlaces::build(BoardModel& board)
{
    ++m_builds;
    m_boardChanged = false;
    m_kinds = board.kindsGeneration();
    m_frames = board.frameIDs();
    m_byLeft.clear();
    m_wide.clear();
    m_widest = 0;
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        const NodeState* state = board.state(m_frames[i]);
        if (!state)
            continue;
        const Rect shown = state->displayFrame();
        if (!shown.isFinite())
            continue;
        const double width = shown.maxX() - shown.minX();
        if (width > wideFrame) {
            // Kept out of m_widest: one frame 9000 wide would otherwise make every search start
            // 9000 to the left of its area.
            m_wide.append({i, shown});
            continue;
        }
        m_widest = std::max(m_widest, width);
        m_byLeft.append({i, shown});
    }
    std::sort(m_byLeft.begin(), m_byLeft.end(),
              [](const Place& a, const Place& b) { return a.shown.minX() < b.shown.minX(); });
    m_valid = true;
}

QList<qsizetype> FramePlaces::positions(BoardModel& board, const Rect& area)
{
    // A board change alone does not cost a rebuild: the places stay while the kinds generation is
    // the one they were built from.
    if (m_valid && m_boardChanged) {
        m_boardChanged = false;
        m_valid = board.kindsGeneration() == m_kinds;
    }
    if (!m_valid)
        build(board);
    QList<qsizetype> found;
    if (area.isFinite()) {
        // No place in m_byLeft is wider than m_widest, so one starting further left ends before
        // the area. With a widest of 300 and an area from 1000, the scan starts at 700.
        const double from = area.minX() - m_widest;
        auto it = std::lower_bound(m_byLeft.cbegin(), m_byLeft.cend(), from,
                                   [](const Place& p, double x) { return p.shown.minX() < x; });
        for (; it != m_byLeft.cend() && it->shown.minX() <= area.maxX(); ++it) {
            if (it->shown.intersects(area))
                found.append(it->position);
        }
        for (const Place& p : std::as_const(m_wide)) {
            if (p.shown.intersects(area))
                found.append(p.position);
        }
    }
    // Every frame met, each once (a fitted board): the positions are all of them in turn.
    if (found.size() == m_frames.size())
        std::iota(found.begin(), found.end(), qsizetype(0));
    else
        std::sort(found.begin(), found.end());
    return found;
}

QList<QUuid> FramePlaces::meeting(BoardModel& board, const Rect& area)
{
    const QList<qsizetype> found = positions(board, area);
    // Positions never repeat, so equal counts mean every frame was met, and the list can be
    // returned as it is.
    if (found.size() == m_frames.size())
        return m_frames;
    QList<QUuid> out;
    out.reserve(found.size());
    for (qsizetype i : found)
        out.append(m_frames[i]);
    return out;
}

} // namespace wexly
