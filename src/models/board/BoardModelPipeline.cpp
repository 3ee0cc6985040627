// SPDX-License-Identifier: GPL-3.0-or-later
// The edit pipeline: apply, the person's two forms of it, grouping and withdrawing.
#include "models/board/BoardModel.h"

#include "domain/core/Overloaded.h"
#include "domain/edit/EditSession.h"
#include "domain/table/TableSizing.h"
#include "models/board/AgentPresence.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/BoardModelTableMeasures.h"
#include "models/board/SlideIndexKey.h"
#include "services/platform/Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

namespace wexly {

namespace {

// How long after the opened view's fits the whole board's lookups are made ahead: past the
// open's frames and the write-back of its repairs (gathered for 1.4 s, then written), whose
// copies of the board beside the lookups being made raised the open's peak memory.
constexpr int lookupsAheadMs = 6000;

// Off unless switched on (QT_LOGGING_RULES="io.wexly.Wexly.board.debug=true"): it times every edit.
Q_LOGGING_CATEGORY(boardLog, "io.wexly.Wexly.board", QtInfoMsg)

constexpr qsizetype historyLimit = 200;
constexpr qint64 mergeWindowMs = 3000;

// One run of the pipeline, timed while the category's debug messages are on.
class ApplyInterval {
public:
    ApplyInterval()
    {
        if (boardLog().isDebugEnabled())
            m_timer.start();
    }
    ~ApplyInterval()
    {
        if (m_timer.isValid())
            qCDebug(boardLog, "apply %.3f ms", double(m_timer.nsecsElapsed()) / 1e6);
    }
    ApplyInterval(const ApplyInterval&) = delete;
    ApplyInterval& operator=(const ApplyInterval&) = delete;

private:
    QElapsedTimer m_timer;
};

template <typename V>
void combineBefore(IdMap<std::optional<V>>& earlier, const IdMap<std::optional<V>>& later)
{
    for (auto it = later.cbegin(); it != later.cend(); ++it) {
        if (!earlier.contains(it.key()))
            earlier.insert(it.key(), it.value());
    }
}

template <typename V>
void combineAfter(IdMap<std::optional<V>>& earlier, const IdMap<std::optional<V>>& later)
{
    for (auto it = later.cbegin(); it != later.cend(); ++it)
        earlier.insert(it.key(), it.value());
}

} // namespace

void BoardModel::combine(Activity& earlier, const Activity& later)
{
    combineBefore(earlier.nodesBefore, later.nodesBefore);
    combineBefore(earlier.edgesBefore, later.edgesBefore);
    combineBefore(earlier.databasesBefore, later.databasesBefore);
    combineAfter(earlier.nodesAfter, later.nodesAfter);
    combineAfter(earlier.edgesAfter, later.edgesAfter);
    combineAfter(earlier.databasesAfter, later.databasesAfter);
    earlier.version = later.version;
    earlier.date = later.date;
}

bool BoardModel::touches(const QList<BoardCommand>& commands, const QUuid& slideID)
{
    const auto touching = Overloaded{
        [&](const BoardCommand::Create& c) { return c.node.parent == slideID; },
        [&](const BoardCommand::Update& c) { return c.id == slideID; },
        [&](const BoardCommand::BringToFront& c) { return c.id == slideID; },
        [&](const BoardCommand::Delete& c) { return c.ids.contains(slideID); },
        [&](const BoardCommand::Pin& c) { return c.ids.contains(slideID); },
        [](const auto&) { return false; },
    };
    for (const BoardCommand& command : commands) {
        if (std::visit(touching, command.value))
            return true;
    }
    return false;
}

Expected<Activity, BoardError> BoardModel::apply(const QList<BoardCommand>& commands, const Author& author,
                                                 const std::optional<QString>& summary,
                                                 std::optional<qint64> expectedVersion, bool animated)
{
    const ApplyInterval interval;

    if (const std::optional<QUuid>& lock = m_presence->slideEditingLock();
        author.isAgent() && lock && !commands.isEmpty() && touches(commands, *lock))
        return unexpected(BoardError::editedByPerson(*lock));

    if (author.isAgent() && m_willApplyAgentChange) {
        const Board before = m_board;
        m_willApplyAgentChange(before);
    }

    // Tables too large to measure now land with stand-in measures and are measured aside.
    TableMetrics::DeferredMeasures deferral;
    const SlideIndexKey before{m_board.id, m_board.version, m_board.nodes.size()};
    auto result = m_board.apply(commands, author, summary, expectedVersion);
    if (!result)
        return result;
    keepKindIndexThrough(before, result->nodesBefore, result->nodesAfter);
    keepSlideIndexThrough(*this, before, result->nodesBefore, result->nodesAfter);
    if (!deferral.deferred().isEmpty())
        measureTablesAside(*this, deferral.deferred(), *result);
    emit boardChanged();
    const Activity& activity = *result;

    m_activities.append(activity);
    if (m_activities.size() > historyLimit)
        m_activities.remove(0, m_activities.size() - historyLimit);
    for (QList<QUuid>* made : std::as_const(m_grouping))
        made->append(activity.id);
    emit activitiesChanged();
    setRedoStack({});

    {
        IdSet touched;
        touched.reserve(activity.nodesAfter.size());
        for (auto it = activity.nodesAfter.cbegin(); it != activity.nodesAfter.cend(); ++it)
            touched.insert(it.key());
        const AnimationScope scope(*this,
                                   animated ? std::optional(Animation{Animation::Curve::easeOut, 0.2}) : std::nullopt);
        syncStates(touched);
    }
    pruneSelection();
    noteAgentActivity(activity);
    m_presence->noteCreated(activity);
    m_presence->moveAgentCursor(activity);
    reportChange();
    return result;
}

bool BoardModel::applyUnrecorded(const QList<BoardCommand>& commands, const QString& summary)
{
    const SlideIndexKey before{m_board.id, m_board.version, m_board.nodes.size()};
    // The fits of the opened view, which come in one flush, keep none of the lookups they
    // build (on a large board, tens of MB), as a board opened and fitted holds none. Fits on
    // a board with none kept find their nodes through lookups of the frames they reach.
    const bool lookupsKept = m_board.editMemo.cache != nullptr;
    const bool opening = m_caches->fitFlushes++ == 0;
    // The fits of the view's first move find the whole board's lookups through the kept ones:
    // made on a worker once the opened view has settled, the move does not make them in its
    // own turns (a large board's first pan paid tens of milliseconds for them).
    if (opening && !lookupsKept)
        QTimer::singleShot(lookupsAheadMs, this, [this] { keepLookupsAhead(); });
    if (edit::onlyUpdatesInPlace(commands)) {
        // A second fit before that turn came (the view moving on) makes them now, as the one
        // that asked for them would have.
        if (m_caches->lookupsAwaited)
            edit::keepLookups(m_board);
        // Updates that keep parents add, remove and retype no node: the activity's copies of
        // each node before and after are not needed to follow the batch.
        IdTable<qsizetype> touchedAt;
        const bool applied = edit::applyUnrecorded(m_board, commands, m_humanAuthor, &touchedAt);
        if (!lookupsKept && opening)
            m_board.editMemo = {};
        // Fits after the opened view come with each move of the view: the whole board's
        // lookups serve them all, but made within this turn they would double the freeze of
        // a large board's first move. They are made in a turn of their own.
        if (!opening && !edit::keptNodeIndex(m_board) && !m_caches->lookupsAwaited) {
            m_caches->lookupsAwaited = true;
            QTimer::singleShot(0, this, [this] {
                m_caches->lookupsAwaited = false;
                edit::keepLookups(m_board);
            });
        }
        if (!applied)
            return false;
        IdSet touched;
        touched.reserve(touchedAt.size());
        // The kind indexes ask only which kinds the batch touched, and it kept every kind.
        IdMap<std::optional<BoardNode>> kinds;
        for (auto it = touchedAt.cbegin(); it != touchedAt.cend(); ++it) {
            touched.insert(it.key());
            const NodeKind kind = m_board.nodes.at(*it).kind;
            if (kind != NodeKind::text && kind != NodeKind::note) {
                BoardNode standIn;
                standIn.id = it.key();
                standIn.kind = kind;
                kinds.insert(it.key(), std::move(standIn));
            }
        }
        keepKindIndexThrough(before, kinds, kinds);
        keepSlideIndexThrough(*this, before, kinds, kinds);
        emit boardChanged();
        syncStates(touched);
        reportChange();
        return true;
    }
    const auto result = m_board.apply(commands, m_humanAuthor, summary);
    if (!lookupsKept && opening)
        m_board.editMemo = {};
    if (!result)
        return false;
    keepKindIndexThrough(before, result->nodesBefore, result->nodesAfter);
    keepSlideIndexThrough(*this, before, result->nodesBefore, result->nodesAfter);
    emit boardChanged();
    IdSet touched;
    touched.reserve(result->nodesAfter.size());
    for (auto it = result->nodesAfter.cbegin(); it != result->nodesAfter.cend(); ++it)
        touched.insert(it.key());
    syncStates(touched);
    reportChange();
    return true;
}

void BoardModel::keepLookupsAhead()
{
    if (m_caches->lookupsAwaited || edit::keptNodeIndex(m_board))
        return;
    m_caches->lookupsAwaited = true;
    // Made on a worker from the lists as they are now (a large board's take tens of
    // milliseconds), and kept when they are still the board's lists: a write since parted them.
    Board lists;
    lists.nodes = m_board.nodes;
    lists.edges = m_board.edges;
    auto promise = std::make_shared<QPromise<Board::Index>>();
    auto* watcher = new QFutureWatcher<Board::Index>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, lists] {
        watcher->deleteLater();
        m_caches->lookupsAwaited = false;
        if (watcher->future().resultCount() == 0 || edit::keptNodeIndex(m_board) ||
            !m_board.nodes.isSharedWith(lists.nodes) || m_board.edges.constData() != lists.edges.constData() ||
            m_board.edges.size() != lists.edges.size())
            return;
        edit::keepNodeIndex(m_board, watcher->future().takeResult());
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, lists = std::move(lists)] {
        promise->addResult(lists.makeIndex());
        promise->finish();
    });
}

void BoardModel::act(const QList<BoardCommand>& commands, const QString& summary, const QString& mergeKey)
{
    const std::optional<LastMerge> previous = m_lastMerge;
    const auto result = apply(commands, m_humanAuthor, summary, std::nullopt, false);
    if (!result)
        return;
    const qint64 now = Clock::shared().monotonicMs();
    const qsizetype count = m_activities.size();
    const bool merges = previous && previous->key == mergeKey && now >= previous->at &&
                        now - previous->at < mergeWindowMs && count >= 2 &&
                        m_activities.at(count - 2).id == previous->activityID;
    if (!merges) {
        m_lastMerge = LastMerge{mergeKey, result->id, now};
        return;
    }
    const Activity later = m_activities.takeLast();
    Activity& earlier = m_activities.last();
    combine(earlier, later);
    emit activitiesChanged();
    m_lastMerge = LastMerge{mergeKey, earlier.id, now};
}

std::optional<BoardError> BoardModel::act(const QList<BoardCommand>& commands, const QString& summary,
                                          bool animated)
{
    const auto result = apply(commands, m_humanAuthor, summary, std::nullopt, animated);
    if (!result)
        return result.error();
    return std::nullopt;
}

void BoardModel::groupingUndo(const std::optional<QString>& summary, const std::function<void()>& action)
{
    // The pipeline lists the activities the action appends, so that the fold finds them
    // even when the history limit drops older ones meanwhile.
    QList<QUuid> made;
    m_grouping.append(&made);
    struct Pop {
        QList<QList<QUuid>*>& stack;
        ~Pop() { stack.removeLast(); }
    } pop{m_grouping};
    if (action)
        action();

    const IdSet ids(made.cbegin(), made.cend());
    qsizetype start = m_activities.size();
    while (start > 0 && ids.contains(m_activities.at(start - 1).id))
        --start;
    const qsizetype count = m_activities.size() - start;
    if (count == 0 || (!summary && count == 1))
        return;
    Activity result = m_activities.at(start);
    for (qsizetype i = start + 1; i < m_activities.size(); ++i)
        combine(result, m_activities.at(i));
    if (summary)
        result.summary = *summary;
    m_activities.resize(start);
    m_activities.append(std::move(result));
    emit activitiesChanged();
}

void BoardModel::withdrawLastActivity()
{
    if (m_activities.isEmpty())
        return;
    // An undo refused for leaving the board unreadable moves nothing onto the redo stack.
    const qsizetype undone = m_redoStack.size();
    undo();
    if (m_redoStack.size() > undone) {
        m_redoStack.removeLast();
        emit redoStackChanged();
    }
}

void BoardModel::reportChange()
{
    if (!m_onChange)
        return;
    // The copy the project keeps takes none of the edit path's kept lookups: while it shared
    // them, the next edit could not update them in place and indexed the whole board again.
    Board copy = m_board;
    copy.editMemo = {};
    m_onChange(copy);
}

} // namespace wexly
