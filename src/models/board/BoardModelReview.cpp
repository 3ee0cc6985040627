// SPDX-License-Identifier: GPL-3.0-or-later
// The catch-up review: which agent changes the person has not looked at yet.
#include "models/board/BoardModel.h"

#include "domain/board/BoardChecks.h"
#include "models/board/CanvasInteraction.h"
#include "services/platform/Clock.h"

namespace wexly {

// Queues an agent's change for the catch-up review and forgets that its items were ever seen. The
// review rests on two members: m_reviewActivityIDs, the listed activities in order of arrival, and
// m_reviewSeen, the node and edge ids already looked at. refreshReview turns them into m_review,
// so the methods here that change either one end with a refresh. The revert methods then read
// m_review and take the listed activities back, newest first.
void BoardModel::noteAgentActivity(const Activity& activity)
{
    if (!activity.author.isAgent())
        return;
    // The before maps are what a revert writes back; with all three empty there is nothing to take
    // back, so nothing is listed.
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
    // The map holds pointers into m_activities and must not outlive this call. Of entries with a
    // repeated id, the first wins.
    IdMap<const Activity*> history;
    history.reserve(m_activities.size());
    for (const Activity& activity : std::as_const(m_activities))
        if (!history.contains(activity.id))
            history.insert(activity.id, &activity);
    // Activities undone, reverted, merged away or past the history's limit count no longer.
    QList<const Activity*> listed;
    // Keeps the order of arrival. An id without an activity is skipped but stays in
    // m_reviewActivityIDs, so it is listed again should its activity come back into the history.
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
    // AIReview decides from the board what selecting these ids lets the person see; the ids are
    // not simply taken as seen.
    const IdSet seen = AIReview::seenBySelecting(m_board, ids);
    // A selection that touches nothing listed leaves the seen set as it is and saves the rebuild.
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
    // Guards against repeated edge ids only. The ends go in unchecked: listed node A with listed
    // edges A–B and A–C gives A, A, B, A, C.
    IdSet shown;
    for (const BoardEdge& edge : std::as_const(m_board.edges)) {
        if (!m_review.edges.contains(edge.id) || shown.contains(edge.id))
            continue;
        shown.insert(edge.id);
        ids.append(edge.from);
        ids.append(edge.to);
    }
    if (!ids.isEmpty())
        glideTo(ids);
}

void BoardModel::acknowledgeReview()
{
    // Both are emptied before the refresh; the activities themselves stay in m_activities.
    m_reviewActivityIDs.clear();
    m_reviewSeen.clear();
    refreshReview();
}

std::optional<AIReview::Provenance> BoardModel::provenance(const QUuid& id) const
{
    return AIReview::provenance(m_board, id, Clock::shared().now());
}

// ---- taking the listed changes back

std::optional<QList<QUuid>> BoardModel::revertPlan(const QList<QUuid>& ids) const
{
    // Plays the taking back through without touching the board. The result lists the ids in the
    // order they must be reverted, or is empty when an item no longer stands as an activity left
    // it.
    IdMap<const Activity*> history;
    history.reserve(m_activities.size());
    for (const Activity& activity : std::as_const(m_activities))
        if (!history.contains(activity.id))
            history.insert(activity.id, &activity);
    // The simulated board is the current one under the befores written so far; only the
    // written items are kept apart, so the check costs the activities, not the board.
    IdMap<std::optional<BoardNode>> nodes;
    // In both maps an entry without a value is an item the simulation has removed; no entry at all
    // means the board's own item counts.
    IdMap<std::optional<BoardEdge>> edges;
    // Built only when an edge is first looked up that the simulation has not written.
    std::optional<IdMap<const BoardEdge*>> boardEdges;
    const auto nodeAt = [&](const QUuid& id) -> const BoardNode* {
        if (const auto it = nodes.constFind(id); it != nodes.cend())
            return it->has_value() ? &**it : nullptr;
        return m_board.node(id);
    };
    const auto edgeAt = [&](const QUuid& id) -> const BoardEdge* {
        if (const auto it = edges.constFind(id); it != edges.cend())
            return it->has_value() ? &**it : nullptr;
        if (!boardEdges) {
            boardEdges.emplace();
            boardEdges->reserve(m_board.edges.size());
            for (const BoardEdge& edge : m_board.edges)
                if (!boardEdges->contains(edge.id))
                    boardEdges->insert(edge.id, &edge);
        }
        return boardEdges->value(id);
    };
    // Equal means both absent, or both present with the same content.
    const auto same = [](const auto* present, const auto& left) {
        return left ? present && *present == *left : !present;
    };
    QList<QUuid> plan;
    // Last to first, since later work stands on earlier work. If A moved a node from x 0 to 10 and
    // B from 10 to 20, B's 20 matches the board and leaves 10, which then matches A. Forwards, A's
    // 10 would meet 20 and fail.
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const Activity* activity = history.value(ids.at(i));
        if (!activity)
            continue;
        // The afters are compared before this activity's befores are written, because those writes
        // change what nodeAt and edgeAt answer.
        for (auto it = activity->nodesAfter.cbegin(); it != activity->nodesAfter.cend(); ++it)
            if (!same(nodeAt(it.key()), it.value()))
                return std::nullopt;
        for (auto it = activity->edgesAfter.cbegin(); it != activity->edgesAfter.cend(); ++it)
            if (!same(edgeAt(it.key()), it.value()))
                return std::nullopt;
        for (auto it = activity->nodesBefore.cbegin(); it != activity->nodesBefore.cend(); ++it)
            nodes.insert(it.key(), it.value());
        for (auto it = activity->edgesBefore.cbegin(); it != activity->edgesBefore.cend(); ++it)
            edges.insert(it.key(), it.value());
        plan.append(activity->id);
    }
    // No id was found in the history; callers get the same answer as for a conflict and need not
    // test for an empty plan.
    if (plan.isEmpty())
        return std::nullopt;
    return plan;
}

namespace {

// A text being written into an item the revert would take away or change: the revert waits,
// or the person's typing would be lost with the item.
bool editsPlannedItem(const BoardModel& model, const QList<QUuid>& plan)
{
    const CanvasInteraction* interaction = model.interaction();
    const std::optional<QUuid> editing = interaction ? interaction->editingID() : std::nullopt;
    if (!editing)
        return false;
    // The keys of nodesAfter include nodes the activity deleted, whose value is then empty.
    for (const QUuid& id : plan)
        if (const std::optional<Activity> activity = model.activity(id); activity && activity->nodesAfter.contains(*editing))
            return true;
    return false;
}

} // namespace

// Makes the same tests as revertReview and changes nothing.
bool BoardModel::canRevertReview() const
{
    if (m_review.activityIDs.isEmpty())
        return false;
    const std::optional<QList<QUuid>> plan = revertPlan(m_review.activityIDs);
    return plan && !editsPlannedItem(*this, *plan);
}

void BoardModel::revertReview()
{
    // Planned afresh, since the board may have changed since canRevertReview was asked.
    const std::optional<QList<QUuid>> plan = revertPlan(m_review.activityIDs);
    if (!plan || editsPlannedItem(*this, *plan))
        return;
    // Every before goes onto one copy, which replaces the board only when it reads back
    // whole: the board is never left with part of the listed work taken back.
    Board written = m_board;
    // The plan runs newest to oldest and a later insert replaces an earlier one, so each node ends
    // with its oldest before, which is the state the board gets.
    IdMap<std::optional<BoardNode>> touched;
    IdSet planned;
    for (const QUuid& id : *plan)
        planned.insert(id);
    // The outer loop follows the plan, not the history, so that older befores land on top of newer
    // ones.
    for (const QUuid& id : *plan) {
        for (const Activity& activity : std::as_const(m_activities)) {
            if (activity.id != id)
                continue;
            written.restore(activity.nodesBefore, activity.edgesBefore, activity.databasesBefore);
            for (auto it = activity.nodesBefore.cbegin(); it != activity.nodesBefore.cend(); ++it)
                touched.insert(it.key(), it.value());
            break;
        }
    }
    // On failure only the copy is dropped; board, history and review list stay as they were.
    if (auto readable = checkFileReadable(written); !readable) {
        showNotice(readable.error().message(), true);
        return;
    }
    m_board = std::move(written);
    emit boardChanged();
    m_activities.removeIf([&](const Activity& activity) { return planned.contains(activity.id); });
    emit activitiesChanged();
    // Only planned ids leave the list, in step with the history above; the refresh at the end
    // needs board, history and list all up to date.
    m_reviewActivityIDs.removeIf([&](const QUuid& id) { return planned.contains(id); });
    finishHistoryStep(touched, false);
    refreshReview();
}

} // namespace wexly
