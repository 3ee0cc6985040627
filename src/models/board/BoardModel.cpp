// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModel.h"

#include "models/board/AgentPresence.h"
#include "models/board/BoardModelCaches.h"
#include "models/board/BoardModelHost.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/CommentState.h"
#include "models/board/NodeState.h"
#include "models/board/SlidePictures.h"
#include "models/board/SlideSlotsSignal.h"
#include "models/board/TourPlayer.h"
#include "services/tools/SlideWebRenderer.h"
#include "services/platform/Clock.h"

namespace wexly {

// Members initialise in the order the header declares them, so the presence and the slide pictures
// receive this model while m_caches is not yet built; their constructors may keep the reference
// but must not reach the caches. Work that needs the whole model waits for the body.
BoardModel::BoardModel(Board board, Author humanAuthor, QString projectRoot, QStringList excludedPatterns,
                       QObject* parent)
    : QObject(parent), m_board(std::move(board)), m_humanAuthor(std::move(humanAuthor)),
      m_projectRoot(std::move(projectRoot)), m_excludedPatterns(std::move(excludedPatterns)),
      m_openedAt(Clock::shared().now()), m_tour(std::make_unique<TourPlayer>()),
      m_presence(std::make_unique<AgentPresence>(*this)), m_comments(std::make_unique<CommentState>()),
      m_slidePictures(std::make_unique<SlidePictures>(*this)), m_caches(std::make_unique<BoardModelCaches>())
{
    setViewport(CanvasViewport(m_board.viewport));
    // Needs m_caches, which setStates writes to. interaction() is still null during this call.
    rebuildStates();
    m_interaction = std::make_unique<CanvasInteraction>(*this);
    m_tour->setBoard(this);
    // Queued, so that the handler runs on this model's thread whoever posts; the connection
    // ends with the model, so a notice after it is gone reaches nothing.
    m_slotObserver = connect(
        &SlideSlotsSignal::shared(), &SlideSlotsSignal::slotsChanged, this,
        [this](const QVariant& object) {
            // A payload that is not a string is passed on as an empty string.
            refreshSlideSlots(object.typeId() == QMetaType::QString ? object.toString() : QString());
        },
        Qt::QueuedConnection);
    setSlideRenderer(sharedSlideRenderer());
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them. Members go in reverse order, so m_pending and its timers are destroyed before the
// presence, the comments and the caches.
BoardModel::~BoardModel() = default;

// The pointer is borrowed: the state lives only as long as some shared_ptr, such as the one in
// m_states, holds it.
NodeState* BoardModel::state(const QUuid& id) const
{
    const auto it = m_states.constFind(id);
    return it == m_states.cend() ? nullptr : it->get();
}

BoardModelHost& BoardModel::host() const
{
    static NoBoardModelHost none;
    // The raw pointer is used only while the host's lifetime token is alive, so a host destroyed
    // without calling setHost(nullptr) counts as none. Callers need no null check.
    if (!m_host || m_hostLifetime.expired())
        return none;
    return *m_host;
}

void BoardModel::setHost(BoardModelHost* host)
{
    m_host = host;
    // Pointer and token change together; with a null host the token is emptied too.
    m_hostLifetime = host ? host->lifetime() : std::weak_ptr<const int>();
}

std::optional<QString> BoardModel::unsavedText(const QString& path) const { return host().unsavedTextProvider(path); }

QHash<QString, QString> BoardModel::allUnsavedTexts() const { return host().allUnsavedTextsProvider(); }

void BoardModel::after(int ms, std::function<void()> action)
{
    // The callback needs the timer that owns it, which does not exist yet, so it gets a holder
    // filled in below. The holder is weak because a strong one would make the timer own itself and
    // never be freed.
    auto self = std::make_shared<std::weak_ptr<Timer>>();
    std::shared_ptr<Timer> timer(
        Clock::shared()
            .makeTimer(ms, Clock::TimerKind::singleShot,
                       [this, self, action = std::move(action)] {
                           // Kept alive until the action has run.
                           const std::shared_ptr<Timer> running = self->lock();
                           // Leaves the list before the action runs. The local pointer is then
                           // what keeps the timer, and with it the stored action, from being
                           // destroyed in the middle of the call.
                           m_pending.removeOne(running);
                           action();
                       })
            .release());
    *self = timer;
    // The list holds the lasting reference; without it the timer would be destroyed when this
    // method returns and never fire.
    m_pending.append(timer);
    timer->start();
}

// Remembers the hint in force, so scopes nest: inside an easeOut scope, one made with nullopt
// hides the hint from its own signals, and easeOut returns when it ends.
BoardModel::AnimationScope::AnimationScope(BoardModel& model, std::optional<Animation> animation)
    : m_model(model), m_previous(model.m_animation)
{
    m_model.m_animation = animation;
}

BoardModel::AnimationScope::~AnimationScope() { m_model.m_animation = m_previous; }

// The shared path of most setters. The field is stored before the signal, so a slot reads the new
// value, and a slot that sets the same value again stops at the comparison instead of looping.
template <typename T>
void BoardModel::assign(T& field, const T& value, void (BoardModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

// Replaces the document and signals, nothing more: view states, drawing order and selection stay
// as they were, and onChange is not called.
void BoardModel::setBoard(const Board& value) { assign(m_board, value, &BoardModel::boardChanged); }
void BoardModel::setExcludedPatterns(const QStringList& value)
{
    assign(m_excludedPatterns, value, &BoardModel::excludedPatternsChanged);
}
// The map comparison goes by pointer, so a change inside a NodeState that stays in place does not
// emit statesChanged. The cache work runs even when the map is equal.
void BoardModel::setStates(const StateMap& value)
{
    m_caches->statesAt.clear();
    for (const std::shared_ptr<NodeState>& state : value) {
        if (state)
            state->relayTo(&m_caches->stateSignals);
    }
    // Raised before assign, so slots of statesChanged already see the new generation and the
    // relayed states.
    ++m_caches->stateSignals.liveGeneration;
    assign(m_states, value, &BoardModel::statesChanged);
}
void BoardModel::setOrderedIDs(const QList<QUuid>& value)
{
    // The kind index keeps the frames in this order: a new node changes the board first and
    // the order after, under the same board version.
    if (value != m_orderedIDs)
        m_caches->kindIndexCache.reset();
    // Comes after the reset, so a slot that asks for the kind index cannot get one in the old
    // order.
    assign(m_orderedIDs, value, &BoardModel::orderedIDsChanged);
}
void BoardModel::setArrangementPreview(const IdMap<Rect>& value)
{
    assign(m_arrangementPreview, value, &BoardModel::arrangementPreviewChanged);
}
// Stores the list and signals only; select() is the way that also updates flags, the selected
// edge, the review and the callback.
void BoardModel::setSelection(const QList<QUuid>& value)
{
    assign(m_selection, value, &BoardModel::selectionChanged);
}
void BoardModel::setSelectedEdgeID(const std::optional<QUuid>& value)
{
    assign(m_selectedEdgeID, value, &BoardModel::selectedEdgeIDChanged);
}
// Moves the view only; the board's own viewport is written by persistViewport().
void BoardModel::setViewport(const CanvasViewport& value)
{
    assign(m_viewport, value, &BoardModel::viewportChanged);
}
void BoardModel::setCanvasSize(Size value) { assign(m_canvasSize, value, &BoardModel::canvasSizeChanged); }
// Bypasses assign, because Rect's own equality could treat two differently stored frames as the
// same and drop the change.
void BoardModel::setCanvasFrameInWindow(const Rect& value)
{
    // Exactly, not by the standardised form.
    if (m_canvasFrameInWindow.origin == value.origin && m_canvasFrameInWindow.size == value.size)
        return;
    m_canvasFrameInWindow = value;
    emit canvasFrameInWindowChanged();
}
void BoardModel::setContentInsets(const EdgeInsets& value)
{
    assign(m_contentInsets, value, &BoardModel::contentInsetsChanged);
}
void BoardModel::setFocusRequest(const QList<QUuid>& value)
{
    assign(m_focusRequest, value, &BoardModel::focusRequestChanged);
}
void BoardModel::setOriginDismissed(bool value)
{
    assign(m_originDismissed, value, &BoardModel::originDismissedChanged);
}
void BoardModel::setOriginForced(bool value) { assign(m_originForced, value, &BoardModel::originForcedChanged); }
void BoardModel::setNotice(const std::optional<QString>& value)
{
    assign(m_notice, value, &BoardModel::noticeChanged);
}
void BoardModel::setExporting(bool value) { assign(m_exporting, value, &BoardModel::exportingChanged); }
void BoardModel::setActivities(const QList<Activity>& value)
{
    assign(m_activities, value, &BoardModel::activitiesChanged);
}
void BoardModel::setRedoStack(const QList<Activity>& value)
{
    assign(m_redoStack, value, &BoardModel::redoStackChanged);
}
void BoardModel::setReview(const AIReview& value) { assign(m_review, value, &BoardModel::reviewChanged); }
void BoardModel::setLastVisit(const std::optional<Date>& value)
{
    assign(m_lastVisit, value, &BoardModel::lastVisitChanged);
}
void BoardModel::setOpenedAt(Date value) { assign(m_openedAt, value, &BoardModel::openedAtChanged); }
void BoardModel::setSinceLastVisitShown(bool value)
{
    assign(m_sinceLastVisitShown, value, &BoardModel::sinceLastVisitShownChanged);
}
// Filters m_activities without sorting, so the result keeps the history's order.
QList<Activity> BoardModel::updatesSinceLastVisit() const
{
    QList<Activity> updates;
    if (!m_lastVisit)
        return updates;
    for (const Activity& activity : m_activities) {
        const double at = activity.date.secondsSince2001;
        const bool empty =
            activity.nodesBefore.isEmpty() && activity.edgesBefore.isEmpty() && activity.databasesBefore.isEmpty();
        // The start is exclusive and the end inclusive: with a last visit at 100 and an opening at
        // 200, edits at 150 and 200 are listed, those at 100 and 201 are not. The person's own
        // edits are left out.
        if (at > m_lastVisit->secondsSince2001 && at <= m_openedAt.secondsSince2001 && !empty &&
            !(activity.author == m_humanAuthor))
            updates.append(activity);
    }
    return updates;
}

void BoardModel::setOpenAskID(const std::optional<QUuid>& value)
{
    assign(m_openAskID, value, &BoardModel::openAskIDChanged);
}
void BoardModel::setDatabaseFocused(bool value)
{
    assign(m_databaseFocused, value, &BoardModel::databaseFocusedChanged);
}
// Equality covers both points, the folder and the armed flag, so arming signals even while the
// pointer rests.
void BoardModel::setFileDropHover(const std::optional<FileDropHover>& value)
{
    assign(m_fileDropHover, value, &BoardModel::fileDropHoverChanged);
}
// Holds a single callback; a new one replaces the old. An empty function is stored as it is, and
// calling one throws, so test it before the call.
void BoardModel::setOnChange(ChangeCallback value) { m_onChange = std::move(value); }
void BoardModel::setWillApplyAgentChange(ChangeCallback value) { m_willApplyAgentChange = std::move(value); }
void BoardModel::setOnSelectionChange(SelectionCallback value) { m_onSelectionChange = std::move(value); }

} // namespace wexly
