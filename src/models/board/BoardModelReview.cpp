// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up review: which agent changes the person has not looked at yet.
#include "models/board/BoardModel.h"

#include "services/platform/Clock.h"

namespace wexly {

void BoardModel::noteAgentActivity(const Activity& activity)
{
    if (!activity.author.isAgent())
        return;
    if (activity.nodesBefore.isEmpty() && activity.edgesBefore.isEmpty() && activity.databasesBefore.isEmpty())
        return;
    m_reviewActivityIDs.append(activity.id);
    // What an agent touches again is unseen again.
    for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it)
        m_reviewSeen.remove(it.key());
    for (auto it = activity.edgesAfter.cbegin(); it != activity.edgesAfter.cend(); ++it)
        m_reviewSeen.remove(it.key());
    refreshReview();
}

void BoardModel::refreshReview()
{
    IdMap<const Activity*> history;
    history.reserve(m_activities.size());
    for (const Activity& activity : std::as_const(m_activities))
        if (!history.contains(activity.id))
            history.insert(activity.id, &activity);
    // Activities undone, reverted, merged away or past the history's limit count no longer.
    QList<const Activity*> listed;
    for (const QUuid& id : std::as_const(m_reviewActivityIDs)) {
        if (const Activity* activity = history.value(id))
            listed.append(activity);
    }
    setReview(AIReview::make(m_board, listed, m_reviewSeen));
}

void BoardModel::markReviewed(const QList<QUuid>& ids)
{
    if (m_review.isEmpty() || ids.isEmpty())
        return;
    const IdSet seen = AIReview::seenBySelecting(m_board, ids);
    if (!seen.intersects(m_review.nodes) && !seen.intersects(m_review.edges))
        return;
    m_reviewSeen.unite(seen);
    refreshReview();
}

void BoardModel::showReview()
{
    QList<QUuid> ids;
    for (const BoardNode& node : std::as_const(m_board.nodes)) {
        if (m_review.nodes.contains(node.id) && !ids.contains(node.id))
            ids.append(node.id);
    }
    IdSet shown;
    for (const BoardEdge& edge : std::as_const(m_board.edges)) {
        if (!m_review.edges.contains(edge.id) || shown.contains(edge.id))
            continue;
        shown.insert(edge.id);
        ids.append(edge.from);
        ids.append(edge.to);
    }
    if (!ids.isEmpty())
        focus(ids);
}

void BoardModel::acknowledgeReview()
{
    m_reviewActivityIDs.clear();
    m_reviewSeen.clear();
    refreshReview();
}

std::optional<AIReview::Provenance> BoardModel::provenance(const QUuid& id) const
{
    return AIReview::provenance(m_board, id, Clock::shared().now());
}

} // namespace wexly
