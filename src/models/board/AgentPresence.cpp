// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/AgentPresence.h"

#include "domain/geometry/LayoutCore.h"
#include "domain/geometry/NodePlacement.h"
#include "models/board/BoardModel.h"
#include "services/platform/Clock.h"

#include <algorithm>
#include <vector>

namespace wexly {

namespace {

using Animation = BoardModel::Animation;

// Applied after sorting, so a large paste shows rings on its first 24 nodes in reading order.
constexpr qsizetype rippleLimit = 24;
constexpr double rippleStagger = 0.06; // seconds between an agent's rings
constexpr int cursorLifeMs = 4000;

// Whether a node was created or changed. The edit path also lists the ends of an edge it
// connects or removes, with nothing new but the time stamp: those are edge changes.
bool changedBeyondItsStamp(const std::optional<BoardNode>& before, BoardNode after)
{
    if (!before)
        return true;
    // The copy takes over the old stamp, so comparing whole nodes finds a difference in any other
    // field.
    after.updatedAt = before->updatedAt;
    return after != *before;
}

} // namespace

AgentPresence::AgentPresence(BoardModel& board) : m_board(board) {}

AgentPresence::~AgentPresence() = default;

void AgentPresence::setRipples(const IdMap<Date>& value)
{
    // An equal value emits nothing, so callers can set a rebuilt map without checking whether it
    // changed.
    if (m_ripples == value)
        return;
    m_ripples = value;
    emit ripplesChanged();
}
void AgentPresence::setAgentCursors(const QHash<QString, AgentCursor>& value)
{
    if (m_agentCursors == value)
        return;
    m_agentCursors = value;
    emit agentCursorsChanged();
}
void AgentPresence::setSlideEditingLock(const std::optional<QUuid>& value)
{
    if (m_slideEditingLock == value)
        return;
    m_slideEditingLock = value;
    emit slideEditingLockChanged();
}

void AgentPresence::noteCreated(const Activity& activity)
{
    // Right after apply the after values are the board's own nodes. They are sorted by keys
    // read once, through pointers, so that a paste of hundreds copies no node and reads each
    // node's props once.
    std::vector<std::pair<LayoutCore::OrderKey, const BoardNode*>> created;
    for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it) {
        if (!it.value() || it.value()->isPresetPart())
            continue;
        const auto before = activity.nodesBefore.constFind(it.key());
        // Needs an entry that is present and empty. A node missing from nodesBefore gets no
        // ripple, whereas moveAgentCursor() takes it as new.
        if (before != activity.nodesBefore.cend() && !before.value())
            created.emplace_back(NodePlacement::orderKey(*it.value()), &*it.value());
    }
    if (created.empty() || m_board.exporting())
        return;
    // Stable, so nodes whose keys tie keep the order of the map. The pointers lead into activity
    // and are used only during this call; the timer below takes ids instead.
    std::stable_sort(created.begin(), created.end(),
                     [](const auto& a, const auto& b) { return LayoutCore::readingOrder(a.first, b.first); });
    if (qsizetype(created.size()) > rippleLimit)
        created.resize(size_t(rippleLimit));

    const Date stamp = Clock::shared().now();
    const bool staggered = activity.author.isAgent();
    IdMap<Date> ripples = m_ripples;
    QList<QUuid> ids;
    ids.reserve(qsizetype(created.size()));
    for (qsizetype i = 0; i < qsizetype(created.size()); ++i) {
        const QUuid id = created[size_t(i)].second->id;
        ids.append(id);
        ripples.insert(id, stamp);
        // The delays are filled in before setRipples() emits, so a listener finds the delay of
        // each new ripple. A person's nodes all start at once.
        rippleDelays.insert(id, staggered ? double(i) * rippleStagger : 0.0);
    }
    setRipples(ripples);

    // The 60 ms per node match the stagger. With 24 nodes the last ring starts at 1.38 s and the
    // entries go at 2.34 s, which leaves it over 900 ms.
    m_board.after(900 + 60 * int(ids.size()), [this, ids, stamp] {
        IdMap<Date> left = m_ripples;
        for (const QUuid& id : ids) {
            const auto it = left.constFind(id);
            // A ripple started again on the same node carries a newer stamp and is left to its own
            // timer.
            if (it == left.cend() || it.value() != stamp)
                continue;
            left.erase(it);
            rippleDelays.remove(id);
        }
        setRipples(left);
    });
}

void AgentPresence::moveAgentCursor(const Activity& activity)
{
    const Author::Agent* agent = activity.author.asAgent();
    if (!agent)
        return;
    std::optional<Rect> area;
    for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it) {
        // Joins the frames of the nodes that were really created or changed. Deleted nodes and
        // mere edge ends add nothing, so an activity made only of those leaves the cursor where it
        // was.
        if (it.value() && changedBeyondItsStamp(activity.nodesBefore.value(it.key()), *it.value()))
            area = area ? area->united(it.value()->frame) : it.value()->frame.standardized();
    }
    if (!area)
        return;

    // Keyed by session, so a session has one cursor that moves, and two sessions of the same agent
    // have one each.
    const QString key = agent->sessionID.toString(QUuid::WithoutBraces).toUpper();
    const Date stamp = Clock::shared().now();
    {
        // The scope has to be alive while setAgentCursors() emits; the block ends it before the
        // timer is set up.
        const BoardModel::AnimationScope scope(m_board, Animation{Animation::Curve::spring, 0.55});
        QHash<QString, AgentCursor> cursors = m_agentCursors;
        cursors.insert(key, AgentCursor{activity.author, Point{area->maxX(), area->maxY()}, stamp});
        setAgentCursors(cursors);
    }
    m_board.after(cursorLifeMs, [this, key, stamp] {
        const auto it = m_agentCursors.constFind(key);
        // Only the timer of the latest move removes the cursor. After moves at 0 s and 3 s, the
        // timer at 4 s finds the newer stamp and stops, and the one at 7 s removes it.
        if (it == m_agentCursors.cend() || it->at != stamp)
            return;
        const BoardModel::AnimationScope scope(m_board, Animation{Animation::Curve::easeOut, 0.3});
        QHash<QString, AgentCursor> cursors = m_agentCursors;
        cursors.remove(key);
        setAgentCursors(cursors);
    });
}

} // namespace wexly
