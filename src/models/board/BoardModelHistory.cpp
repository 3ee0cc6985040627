// SPDX-License-Identifier: GPL-3.0-or-later
// Undo, redo, revert, folding history, restoring content and the undo file.
#include "models/board/BoardModel.h"

#include "domain/board/BoardChecks.h"
#include "services/platform/Clock.h"

namespace wexly {

namespace {

// Whether writing these values back can leave the board unreadable: removing a database,
// or writing back a node that names one.
bool mayBreakReading(const IdMap<std::optional<BoardNode>>& nodes,
                     const IdMap<std::optional<BoardDatabase>>& databases)
{
    // A missing value means that writing back removes the database. Edges are not asked about, as
    // they don't decide whether the check runs.
    for (const auto& database : databases) {
        if (!database)
            return true;
    }
    for (const auto& node : nodes) {
        if (node && node->databaseID())
            return true;
    }
    return false;
}

// The before and after maps that turn `current` into `given`, in the current list's order
// and then the given one's. A given list that repeats an id counts its last item.
template <typename List, typename T>
void difference(const List& current, const List& given, IdMap<std::optional<T>>& before,
                IdMap<std::optional<T>>& after)
{
    // Holds pointers into `given`, which must stay unchanged until both loops are done. A later
    // insert() for the same id replaces the earlier one.
    IdMap<const T*> givenByID;
    givenByID.reserve(given.size());
    for (const T& item : given)
        givenByID.insert(item.id, &item);
    IdSet currentIDs;
    currentIDs.reserve(current.size());
    for (const T& item : current) {
        currentIDs.insert(item.id);
        const T* other = givenByID.value(item.id);
        // Equal items are left out of both maps, so empty maps mean no difference;
        // restoreContent() relies on this.
        if (other && *other == item)
            continue;
        before.insert(item.id, item);
        // A missing value in `after` removes the item when it is written to the board, and one in
        // `before` removes an added item on undo.
        after.insert(item.id, other ? std::optional<T>(*other) : std::nullopt);
    }
    for (const T& item : given) {
        if (currentIDs.contains(item.id))
            continue;
        before.insert(item.id, std::nullopt);
        // Takes the value from the map and not from `item`, so that a new id given twice gets its
        // last value on both turns.
        after.insert(item.id, *givenByID.value(item.id));
    }
}

} // namespace

// The gate that undo, redo and revert pass before they touch the history. An error means the
// notice was shown and the board is as it was, so the caller must return without moving any
// activity. None means the board has changed and boardChanged was sent; the caller then updates
// its lists and ends with finishHistoryStep().
std::optional<BoardError> BoardModel::writeBack(const IdMap<std::optional<BoardNode>>& nodes,
                                                const IdMap<std::optional<BoardEdge>>& edges,
                                                const IdMap<std::optional<BoardDatabase>>& databases,
                                                bool alwaysCheck)
{
    if (alwaysCheck || mayBreakReading(nodes, databases)) {
        // The check runs on a copy, which replaces the board only if it passes. Other steps skip
        // the copy and write directly.
        Board written = m_board;
        written.restore(nodes, edges, databases);
        if (auto readable = checkFileReadable(written); !readable) {
            showNotice(readable.error().message(), true);
            return readable.error();
        }
        m_board = std::move(written);
    } else {
        m_board.restore(nodes, edges, databases);
    }
    emit boardChanged();
    return std::nullopt;
}

// Must come after the board and both history lists have their new state, since the states,
// selection and review are brought up to date from here. Only the keys of `touched` are read, so
// the before map and the after map serve equally well.
void BoardModel::finishHistoryStep(const IdMap<std::optional<BoardNode>>& touched, bool refreshesReview)
{
    IdSet ids;
    ids.reserve(touched.size());
    for (auto it = touched.cbegin(); it != touched.cend(); ++it)
        ids.insert(it.key());
    syncStates(ids);
    pruneSelection();
    if (refreshesReview && !m_reviewActivityIDs.isEmpty())
        refreshReview();
    reportChange();
}

void BoardModel::undo()
{
    if (m_activities.isEmpty())
        return;
    // A reference into the list, good only until takeLast() removes the entry. From then on the
    // activity is read from the redo stack.
    const Activity& newest = m_activities.constLast();
    if (writeBack(newest.nodesBefore, newest.edgesBefore, newest.databasesBefore, false))
        return;
    m_redoStack.append(m_activities.takeLast());
    emit activitiesChanged();
    emit redoStackChanged();
    finishHistoryStep(m_redoStack.constLast().nodesBefore, true);
}

void BoardModel::redo()
{
    if (m_redoStack.isEmpty())
        return;
    // The last entry is the one undone most recently: after undoing C and then B, redo brings back
    // B first and then C.
    const Activity& newest = m_redoStack.constLast();
    if (writeBack(newest.nodesAfter, newest.edgesAfter, newest.databasesAfter, false))
        return;
    m_activities.append(m_redoStack.takeLast());
    emit redoStackChanged();
    emit activitiesChanged();
    finishHistoryStep(m_activities.constLast().nodesAfter, true);
}

void BoardModel::revert(const QUuid& activityID)
{
    qsizetype at = 0;
    while (at < m_activities.size() && m_activities.at(at).id != activityID)
        ++at;
    if (at == m_activities.size())
        return;
    // A copy, because removeAt() destroys the entry before finishHistoryStep() reads its nodes.
    const Activity reverted = m_activities.at(at);
    // The activity may lie below newer ones, so its old values can meet a board they were never
    // part of, and the check is always made. The reverted activity leaves the history and does not
    // go to the redo stack.
    if (writeBack(reverted.nodesBefore, reverted.edgesBefore, reverted.databasesBefore, true))
        return;
    m_activities.removeAt(at);
    emit activitiesChanged();
    finishHistoryStep(reverted.nodesBefore, true);
}

std::optional<Activity> BoardModel::activity(const QUuid& id) const
{
    for (const Activity& activity : m_activities) {
        if (activity.id == id)
            return activity;
    }
    return std::nullopt;
}

void BoardModel::mergeActivities(const QUuid& after)
{
    qsizetype at = 0;
    while (at < m_activities.size() && m_activities.at(at).id != after)
        ++at;
    // Returns when the id is not found, when it names the newest activity and when the list is
    // empty, as there is nothing later to fold in.
    if (at >= m_activities.size() - 1)
        return;
    Activity result = m_activities.at(at);
    const Date date = result.date;
    // With A, B, C, D and `after` naming B, the history becomes A and one activity made of B, C
    // and D. It keeps B's date, whatever combine() does to it. The board itself does not change.
    for (qsizetype i = at + 1; i < m_activities.size(); ++i)
        combine(result, m_activities.at(i));
    result.date = date;
    m_activities.resize(at);
    m_activities.append(std::move(result));
    emit activitiesChanged();
    if (!m_reviewActivityIDs.isEmpty())
        refreshReview();
}

void BoardModel::restoreContent(const Board& from, const QString& summary)
{
    Activity activity;
    difference(m_board.nodes, from.nodes, activity.nodesBefore, activity.nodesAfter);
    difference(m_board.edges, from.edges, activity.edgesBefore, activity.edgesAfter);
    difference(m_board.databases, from.databases, activity.databasesBefore, activity.databasesAfter);
    // An identical board leaves without adding an activity, and the redo stack survives.
    if (activity.nodesBefore.isEmpty() && activity.edgesBefore.isEmpty() && activity.databasesBefore.isEmpty())
        return;
    m_board.restore(activity.nodesAfter, activity.edgesAfter, activity.databasesAfter);
    emit boardChanged();
    activity.author = m_humanAuthor;
    activity.summary = summary;
    activity.date = Clock::shared().now();
    // Read after restore(), so the activity carries the version the board has with the new
    // content.
    activity.version = m_board.version;
    m_activities.append(activity);
    emit activitiesChanged();
    // Undone activities hold values from before this change, so they can't be redone on top of it.
    setRedoStack({});
    finishHistoryStep(activity.nodesBefore, false);
}

UndoFile BoardModel::undoSnapshot() const
{
    UndoFile file;
    file.format = 1;
    file.fingerprint = BoardFingerprint(m_board);
    file.activities = m_activities;
    file.redo = m_redoStack;
    return file;
}

bool BoardModel::restoreUndo(const UndoFile& file)
{
    if (!m_activities.isEmpty() || !m_redoStack.isEmpty())
        return false;
    // Tested before the comparison, so that a file without a digest is refused even if the board's
    // own fingerprint had none.
    if (!file.fingerprint.digest)
        return false;
    // The activities hold whole nodes, edges and databases of the board they were recorded on, so
    // they are taken over only for a board with the same fingerprint.
    if (BoardFingerprint(m_board) != file.fingerprint)
        return false;
    setActivities(file.activities);
    setRedoStack(file.redo);
    return true;
}

void BoardModel::replaceForCheck(const Board& board)
{
    setOpenAskID(std::nullopt);
    setArrangementPreview({});
    setBoard(board);
    // The old history goes with the old board, since its values belong to that one. The states are
    // rebuilt only once the new board is in place.
    setActivities({});
    setRedoStack({});
    setSelection({});
    rebuildStates();
    select(QList<QUuid>{});
}

} // namespace wexly
