// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TourPlayer.h"

#include "domain/tours/TourPacing.h"
#include "domain/tours/TourTexts.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/board/ViewportFlight.h"
#include "domain/core/IdHash.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointF>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Plays a guided tour over a board: it flies the camera from stop to stop, places the text card,
// runs the gestures tied to sentences, and reads a stop aloud or reveals its text on timers. play
// and beginWriting leave the idle phase, show starts a stop, and end clears the state again. The
// voice's progress reports and the reveal timers both feed reading, which turns a sentence and a
// fraction into progress and the beat to show. Voice and timer callbacks can arrive after the
// player has moved on, so the handlers that depend on it check the phase or the stop's id first.
const QString voiceKey = QStringLiteral("tour.voice");
const QString engineKey = QStringLiteral("tour.voiceEngine");
const QString systemVoiceKey = QStringLiteral("tour.systemVoice");
const QString premiumVoiceKey = QStringLiteral("tour.premiumVoice");
const QString speedKey = QStringLiteral("tour.voiceSpeed");

enum FlightCurve { stopFlight, easeInOut };

// Negative waits become 0 and the rest round to the nearest millisecond: 0.2506 gives 251, and -1
// gives 0.
int ms(double seconds) { return int(std::lround(std::max(seconds, 0.0) * 1000)); }

// Built in one place because speakCurrent recognises the failure notice by comparing its text with
// this.
QString voiceFailedNotice() { return TourTexts::localized("音声を再生できませんでした。文字で進めます"); }

QEasingCurve easing(int curve)
{
    if (curve == easeInOut)
        return QEasingCurve(QEasingCurve::InOutCubic);
    // The stops' flight: a cubic through (0.42, 0) and (0.2, 1).
    QEasingCurve c(QEasingCurve::BezierSpline);
    // The third point is the end of the segment; a spline easing has to finish at (1, 1).
    c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.2, 1), QPointF(1, 1));
    return c;
}

// A missing value and one that yields no string both come back empty, so callers need a single
// fallback.
std::optional<QString> storedString(const QString& key)
{
    const std::optional<JSONValue> value = Preferences::standard().object(key);
    return value ? value->stringValue() : std::nullopt;
}

} // namespace

TourPlayer::TourPlayer()
    : m_voice(std::make_unique<TourVoice>()), m_flight(std::make_unique<ViewportFlight>())
{
    Preferences& preferences = Preferences::standard();
    m_voiceOn = preferences.storedBool(voiceKey).value_or(true);
    // Anything but the exact word premium, nothing stored included, selects the system engine.
    m_voiceEngine = storedString(engineKey) == QStringLiteral("premium") ? TourVoice::Engine::premium
                                                                         : TourVoice::Engine::system;
    m_systemVoiceID = storedString(systemVoiceKey);
    // value_or evaluates its argument either way, so the list of premium voices must not be empty
    // even when a choice is stored.
    m_premiumVoiceID = storedString(premiumVoiceKey).value_or(TourVoice::premiumVoices().first().id);
    const std::optional<JSONValue> speed = preferences.object(speedKey);
    const std::optional<double> stored = speed ? speed->doubleValue() : std::nullopt;
    // A missing, NaN or infinite speed becomes 1.0; setVoiceSpeed refuses non-finite values as
    // well.
    m_voiceSpeed = stored && std::isfinite(*stored) ? *stored : 1.0;
    m_gestureStart = now();
    // The distant past stands for "not yet": the voice watch compares m_lastVoiceEvent with the
    // start of a reading, and the camera checks compare m_focusedAt with the last viewport move.
    m_beatsReadyAt = BoardModel::distantPast;
    m_focusedAt = BoardModel::distantPast;
    m_lastVoiceEvent = BoardModel::distantPast;
}

TourPlayer::~TourPlayer()
{
    // The voice's reports hold the player; they go first.
    m_voice.reset();
}

// Emits only on a real change, and after the field holds the new value, so a slot that reads the
// property back sees it.
template <typename T>
void TourPlayer::assign(T& field, const T& value, void (TourPlayer::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

Date TourPlayer::now() const { return Clock::shared().now(); }

BoardModel* TourPlayer::board() const { return m_board.data(); }

// The board may be null; the methods that read it test for that first.
void TourPlayer::setBoard(BoardModel* board) { m_board = board; }

void TourPlayer::setPhase(Phase phase, const QString& text)
{
    // The text counts as part of the phase, so a new status within the same phase is announced
    // too.
    if (m_phase == phase && m_phaseText == text)
        return;
    m_phase = phase;
    m_phaseText = text;
    emit phaseChanged();
}

void TourPlayer::setTour(const std::optional<Tour>& value)
{
    if (m_tour == value)
        return;
    m_tour = value;
    emit tourChanged();
}

// Emits on each call, without comparing, unlike setTour.
void TourPlayer::setResumePoint(const std::optional<ResumePoint>& value)
{
    m_resumePoint = value;
    emit resumePointChanged();
}

// Returns a copy, which stays usable while the tour's list of stops is changed or replaced. Empty
// without a tour or with an index outside its stops.
std::optional<TourStop> TourPlayer::current() const
{
    if (!m_tour || m_index < 0 || m_index >= m_tour->stops.size())
        return std::nullopt;
    return m_tour->stops[m_index];
}

// ---- lifecycle

void TourPlayer::play(const Tour& tour, bool stillWriting, std::optional<Date> savedAt)
{
    setSavedAt(savedAt);
    setResumePoint(std::nullopt);
    m_scanTask.reset();
    setScanID(std::nullopt);
    setStillWriting(stillWriting);
    if (!m_board || tour.stops.isEmpty())
        return;
    // Taken only from idle. A tour that starts after writing, or in place of another, keeps the
    // view from before both, which is the one end flies back to.
    if (m_phase == Phase::idle)
        m_savedViewport = m_board->viewport();
    if (CanvasInteraction* interaction = m_board->interaction())
        interaction->endEditing();
    m_board->clearSelection();
    // The copy is cut to the maximum that append also keeps to.
    Tour kept = tour;
    if (kept.stops.size() > TourPlan::maximumStops)
        kept.stops.resize(TourPlan::maximumStops);
    setTour(kept);
    setIndex(0);
    setAutoValue(true);
    // The phase must be set before show, because reading and the silence and failure handlers
    // ignore what reaches them outside playing.
    setPhase(Phase::playing);
    installKeys();
    show();
}

void TourPlayer::show()
{
    const std::optional<TourStop> stop = current();
    if (!stop)
        return;
    setProgress(0);
    // The old stop's gesture and its timers go before the camera moves. Only a place stop makes
    // the beats wait for the flight.
    resetBeats(stop->kind == TourStop::Kind::place);
    focusCurrent();
    checkFocusLater();
    if (m_voiceOn) {
        speakCurrent();
    } else {
        // A voice still reading the stop before must be stopped, as the reveal timers now drive
        // the same sentences and progress.
        m_voice->stopSpeaking();
        setSpeaking(false);
        revealText(*stop);
    }
}

void TourPlayer::resetBeats(bool cameraMoves)
{
    m_readyTask.reset();
    m_settleTask.reset();
    assign(m_gestureSettled, false, &TourPlayer::gestureSettledChanged);
    if (m_gesture) {
        m_gesture.reset();
        emit gestureChanged();
    }
    if (m_previousGesture) {
        m_previousGesture.reset();
        emit previousGestureChanged();
    }
    assign(m_beatIndex, std::optional<qsizetype>(), &TourPlayer::beatIndexChanged);
    setHoverSentence(std::nullopt);
    // No sentence has index -1, so this marks that nothing has been read yet.
    m_lastReading = {-1, 0};
    // Beats are held until this time. With a moving camera it lies beatsAfterFlight seconds ahead;
    // with reduced motion the flight takes no time and the beats may start at once.
    m_beatsReadyAt = cameraMoves && !m_reduceMotion ? Date{now().secondsSince2001 + TourPacing::beatsAfterFlight} : now();
}

// Shows stop i during playing. A negative index does nothing. With 3 stops, index 3 ends the tour
// and flies back to the saved view, unless more stops are still being written.
void TourPlayer::go(qsizetype i)
{
    if (m_phase != Phase::playing || !m_tour)
        return;
    if (i >= 0 && i < count()) {
        setIndex(i);
        show();
    } else if (i >= count() && !m_stillWriting) {
        end(true);
    }
}

// Called when a stop has run its course. On the last stop the player waits for append if stops are
// still being written; otherwise it only turns auto off, so the tour stays open at that stop.
void TourPlayer::advance()
{
    if (m_index < count() - 1)
        next();
    else if (m_stillWriting)
        setWaitingForNext(true);
    else
        setAuto(false);
}

void TourPlayer::setAuto(bool on)
{
    setAutoValue(on);
    setProgress(0);
    m_timer.reset();
    // With the voice on, speech sets the pace and m_timer stays off.
    if (m_voiceOn && m_phase == Phase::playing) {
        if (!on) {
            m_voice->pause();
            // A paused voice goes on where it stopped. The stop is read from its start only if
            // there was nothing to resume and nothing is sounding.
            setSpeaking(false);
        } else if (m_voice->resume()) {
            setSpeaking(true);
        } else if (!m_voice->isSpeaking()) {
            speakCurrent();
        }
        return;
    }
    // The text pace starts over with the full wait, matching the progress put back to 0 above.
    if (on)
        schedule();
}

void TourPlayer::touched()
{
    if (playing())
        setAuto(false);
}

void TourPlayer::leave()
{
    if (!m_tour)
        return;
    // Copied before end clears the tour, and stored after it because end clears the resume point
    // as well.
    const ResumePoint point{*m_tour, m_index};
    end(false);
    setResumePoint(point);
}

void TourPlayer::end(bool restoreCamera)
{
    setResumePoint(std::nullopt);
    if (m_writingTask) {
        // Moved out and emptied before the call, so a cancel that leads back into end does not run
        // a second time.
        const std::function<void()> cancel = std::move(m_writingTask);
        m_writingTask = nullptr;
        cancel();
    }
    m_scanTask.reset();
    setScanID(std::nullopt);
    setStillWriting(false);
    setWaitingForNext(false);
    // The timers and the voice are stopped before the tour is cleared further down, so they do not
    // go on working for a stop that is gone.
    m_timer.reset();
    m_sentenceTask.reset();
    m_focusCheck.reset();
    m_voice->stopSpeaking();
    setSpeaking(false);
    m_voiceWatch.reset();
    m_afterSpeech.reset();
    resetBeats(false);
    setKeysInstalled(false);
    // Without a flight back, one still under way is stopped, so the camera stays where it is.
    if (restoreCamera && m_board && m_savedViewport)
        fly(*m_savedViewport, restoreSeconds, easeInOut);
    else
        m_flight->cancel();
    // Dropped either way, so the next start from idle saves its own view.
    m_savedViewport.reset();
    // The fold, dock and spot belong to one tour; the next starts with an undocked card that folds
    // according to the room.
    assign(m_cardFolded, std::optional<bool>(), &TourPlayer::cardFoldedChanged);
    setCardDock(std::nullopt);
    setCardSpot(std::nullopt);
    setCardDrag(Size{});
    setPhase(Phase::idle);
    setTour(std::nullopt);
    setAutoValue(false);
    setProgress(0);
}

// A tour can be resumed only from idle and only if the targets of its stops and beats are still on
// the board. One deleted target is enough to refuse.
bool TourPlayer::canResume() const
{
    if (!m_resumePoint || !m_board || m_phase != Phase::idle)
        return false;
    const Board& board = m_board->board();
    // Nodes and edges share one set, so a target id may name either.
    IdSet present;
    for (const BoardNode& node : board.nodes)
        present.insert(node.id);
    for (const BoardEdge& edge : board.edges)
        present.insert(edge.id);
    for (const TourStop& stop : m_resumePoint->tour.stops) {
        QList<QUuid> ids = stop.targets;
        for (const TourBeat& beat : stop.beats)
            ids += beat.targets;
        for (const QUuid& id : ids) {
            if (!present.contains(id))
                return false;
        }
    }
    return true;
}

void TourPlayer::resume()
{
    if (!canResume())
        return;
    // Copied because the next line clears the member it comes from.
    const ResumePoint point = *m_resumePoint;
    setResumePoint(std::nullopt);
    play(point.tour, false, std::nullopt);
    // play opens at stop 0 and sets the playing phase that go requires; go then moves on to the
    // kept index.
    go(point.index);
}

// An active player takes each of these keys, even a space that does nothing because the phase is
// not playing. An inactive one returns false, which leaves the key to the caller.
bool TourPlayer::handleKey(Key key)
{
    if (!isActive())
        return false;
    switch (key) {
    case Key::space:
        if (m_phase == Phase::playing)
            toggleAuto();
        break;
    case Key::escape: end(true); break;
    case Key::left: previous(); break;
    case Key::right: next(); break;
    }
    return true;
}

// ---- sources

void TourPlayer::beginWriting(const QString& status, const TourPlan::Scope& scope)
{
    if (!m_board)
        return;
    setSavedAt(std::nullopt);
    setResumePoint(std::nullopt);
    resetBeats(false);
    // The same rule as in play, so a tour that follows the writing still returns to the view from
    // before it.
    if (m_phase == Phase::idle)
        m_savedViewport = m_board->viewport();
    if (CanvasInteraction* interaction = m_board->interaction())
        interaction->endEditing();
    m_board->clearSelection();
    setTour(std::nullopt);
    setIndex(0);
    setStillWriting(true);
    assign(m_retrying, false, &TourPlayer::retryingChanged);
    setPhase(Phase::writing, status);
    installKeys();

    const Board& board = m_board->board();
    QList<QUuid> list;
    if (const auto* nodes = std::get_if<TourPlan::Scope::Nodes>(&scope.value)) {
        // Chosen nodes keep the order given, each followed by its direct children; deeper
        // descendants are not added.
        for (const QUuid& id : nodes->ids) {
            list.append(id);
            for (const BoardNode& child : board.nodes) {
                if (child.parent == id)
                    list.append(child.id);
            }
        }
    } else {
        QList<const BoardNode*> top;
        for (const BoardNode& node : board.nodes) {
            if (!node.parent)
                top.append(&node);
        }
        // Top edge first, then left edge: nodes at (0, 100), (300, 0) and (50, 0) come out as (50,
        // 0), (300, 0), (0, 100).
        std::stable_sort(top.begin(), top.end(), [](const BoardNode* a, const BoardNode* b) {
            if (a->frame.minY() != b->frame.minY())
                return a->frame.minY() < b->frame.minY();
            return a->frame.minX() < b->frame.minX();
        });
        for (const BoardNode* node : top)
            list.append(node->id);
    }
    std::optional<Rect> bounds;
    for (const QUuid& id : list) {
        // Ids without a node and frames that are not finite are left out, since one such frame
        // would spoil the fit for the others.
        if (const BoardNode* node = board.node(id); node && node->frame.isFinite())
            bounds = bounds ? bounds->united(node->frame) : node->frame;
    }
    if (bounds && !bounds->isEmpty()) {
        CanvasViewport fitted = m_board->viewport();
        fitted.fit(*bounds, m_board->visibleScreenRect().insetBy(scopeInsetX, scopeInsetY), scopePadding);
        fly(fitted, scopeSeconds, easeInOut);
    }
    setScanned(0);
    m_scanTask.reset();
    // The camera frames the whole list, while the marker walks only its first scanLimit ids.
    m_scanList = list.mid(0, scanLimit);
    m_scanStep = 0;
    const auto pass = [this] {
        // The walk stops itself once the phase is no longer writing.
        if (m_phase != Phase::writing || m_scanList.isEmpty()) {
            m_scanTask.reset();
            return;
        }
        setScanID(m_scanList[m_scanStep % m_scanList.size()]);
        // The marker wraps round but the count stays at the list's length: with 3 nodes, five
        // passes mark nodes 0, 1, 2, 0, 1 and count 1, 2, 3, 3, 3.
        setScanned(std::min<qsizetype>(m_scanStep + 1, m_scanList.size()));
        ++m_scanStep;
    };
    if (m_scanList.isEmpty())
        return;
    // Run once directly, so the first node is marked at once rather than after scanStepMs.
    pass();
    m_scanTask = Clock::shared().makeTimer(scanStepMs, Clock::TimerKind::repeating, pass);
    m_scanTask->start();
}

void TourPlayer::append(const TourStop& stop)
{
    // A stop that comes before play has set a tour is dropped, and so is one past the maximum.
    if (!m_tour || m_tour->stops.size() >= TourPlan::maximumStops)
        return;
    m_tour->stops.append(stop);
    emit tourChanged();
    // Playback had run out of stops, so the new one is shown at once.
    if (m_waitingForNext) {
        setWaitingForNext(false);
        next();
    }
}

void TourPlayer::finishWriting()
{
    setStillWriting(false);
    // The stop playback was waiting for will not come. Auto goes off and the last stop stays
    // shown, as advance does when nothing is being written.
    if (m_waitingForNext) {
        setWaitingForNext(false);
        setAuto(false);
    }
}

void TourPlayer::noteRetry() { assign(m_retrying, true, &TourPlayer::retryingChanged); }

// The saved view is kept and the phase does not go to idle, so end can still fly back from here.
void TourPlayer::fail(const QString& message)
{
    m_scanTask.reset();
    setScanID(std::nullopt);
    setStillWriting(false);
    setPhase(Phase::failed, message);
}

void TourPlayer::setReceivedBannerShown(bool value)
{
    assign(m_receivedBannerShown, value, &TourPlayer::receivedBannerShownChanged);
}

// Holds one tour at a time: a later one replaces it, and nothing plays until playReceived.
void TourPlayer::receive(const Tour& tour, const QString& from)
{
    m_received = Received{tour, from, now()};
    emit receivedChanged();
    setReceivedBannerShown(true);
}

void TourPlayer::playReceived()
{
    if (!m_received)
        return;
    setReceivedBannerShown(false);
    // A copy, so play does not read from m_received while the signals it emits run.
    const Tour tour = m_received->tour;
    play(tour, false, std::nullopt);
}

std::optional<Rect> TourPlayer::boardBounds(const Board& board)
{
    std::optional<Rect> out;
    for (const BoardNode& node : board.nodes) {
        // Children are left out, so a child reaching beyond its parent does not widen the bounds.
        if (!node.parent && node.frame.isFinite())
            out = out ? out->united(node.frame) : node.frame;
    }
    return out;
}

// ---- camera and card

Rect TourPlayer::shownFrame(const BoardNode& node) const
{
    if (m_board) {
        if (const NodeState* state = m_board->state(node.id))
            return state->displayFrame();
    }
    return node.frame;
}

std::optional<Rect> TourPlayer::targetRect(const TourStop& stop) const
{
    if (!m_board)
        return std::nullopt;
    return TourPlacement::targetRect(stop, m_board->board(), [this](const BoardNode& n) { return shownFrame(n); });
}

std::optional<Point> TourPlayer::pointer(const TourStop& stop) const
{
    if (!m_board)
        return std::nullopt;
    return TourPlacement::pointer(stop, m_board->board(), [this](const BoardNode& n) { return shownFrame(n); });
}

bool TourPlayer::cramped(const Rect& visible) const
{
    const std::optional<TourStop> stop = current();
    return TourPlacement::cramped(visible, stop && stop->kind == TourStop::Kind::place);
}

Rect TourPlayer::cameraArea() const
{
    const Rect visible = m_board ? m_board->visibleScreenRect() : Rect{};
    const std::optional<TourStop> stop = current();
    const bool place = stop && stop->kind == TourStop::Kind::place;
    // A fold that has been set wins; without one the card counts as folded when the visible area
    // is cramped.
    return TourPlacement::cameraArea(visible, place, m_cardFolded.value_or(cramped(visible)), cardSide());
}

void TourPlayer::fly(const CanvasViewport& to, double seconds, int curve)
{
    if (!m_board)
        return;
    // Reduced motion turns each flight into one of 0 seconds, whatever the caller asked for.
    m_flight->fly(*m_board, to, m_reduceMotion ? 0 : seconds, easing(curve));
}

void TourPlayer::focusCurrent()
{
    const std::optional<TourStop> stop = current();
    if (!m_board || !stop)
        return;
    const std::optional<Rect> target = targetRect(*stop);
    // With no target to frame the camera stays, but the card still needs its place.
    if (!target) {
        placeCard();
        return;
    }
    // keepCurrentInView and setCardHeight act only while the last viewport move is earlier than
    // this, so a view moved since then is left alone.
    m_focusedAt = now();
    const Rect area = cameraArea();
    const double c = m_board->viewport().scale;
    const std::optional<Point> focus = stop->point ? pointer(*stop) : std::nullopt;
    const TourPlacement::Camera camera = TourPlacement::flight(*target, area, c, focus);
    const CanvasViewport to(camera.offset, camera.scale);
    // A camera that is not finite would lose the board from view, so the current view is kept.
    if (!to.isFinite()) {
        placeCard();
        return;
    }
    fly(to, flightSeconds, stopFlight);
    // The card goes straight to where the flight ends.
    placeCard(to);
}

void TourPlayer::placeCard()
{
    // During a flight the card stands where the target will be once the camera lands, not
    // where it is now: a card placed from the viewport before a zoom lands over its target.
    if (m_board)
        placeCard(m_flight->isFlying() ? m_flight->target() : m_board->viewport());
    else
        setCardSpot(std::nullopt);
}

void TourPlayer::placeCard(const CanvasViewport& v)
{
    const std::optional<TourStop> stop = current();
    if (!m_board || !stop) {
        setCardSpot(std::nullopt);
        return;
    }
    std::optional<Rect> hole;
    if (const std::optional<Rect> target = targetRect(*stop)) {
        // The origin goes through the viewport and the size is multiplied by the scale: a 200 ×
        // 100 target at scale 0.5 covers 100 × 50 on screen. The negative inset below then widens
        // it by holeGrowth on each side.
        const Rect screen{v.toScreen(target->origin), Size{target->width() * v.scale, target->height() * v.scale}};
        hole = screen.insetBy(-TourPlacement::holeGrowth, -TourPlacement::holeGrowth);
    }
    setCardSpot(TourPlacement::cardSpot(hole, m_board->visibleScreenRect(), m_cardDock, m_cardHeight));
}

void TourPlayer::dockCard(Point center)
{
    if (!m_board)
        return;
    setCardDrag(Size{});
    setCardDock(TourPlacement::dock(center, m_board->visibleScreenRect(), m_cardHeight));
    // The card gets its new spot first, because refocusIfCovered tests that spot against the
    // target.
    placeCard();
    refocusIfCovered();
}

void TourPlayer::undockCard()
{
    if (!m_cardDock)
        return;
    setCardDock(std::nullopt);
    placeCard();
    refocusIfCovered();
}

// Flies again only if the card now lies over the target on screen. A card that leaves the target
// free does not move the camera.
void TourPlayer::refocusIfCovered()
{
    const std::optional<TourStop> stop = current();
    if (!m_board || !stop || !m_cardSpot)
        return;
    const std::optional<Rect> target = targetRect(*stop);
    if (!target)
        return;
    const CanvasViewport& v = m_board->viewport();
    const Rect screen{v.toScreen(target->origin), Size{target->width() * v.scale, target->height() * v.scale}};
    if (TourPlacement::cardRect(*m_cardSpot, m_cardHeight).intersects(screen))
        focusCurrent();
}

void TourPlayer::keepCurrentInView()
{
    const std::optional<TourStop> stop = current();
    if (m_phase != Phase::playing || !m_board || !stop)
        return;
    const std::optional<Rect> target = targetRect(*stop);
    // The comparison is strict: a view moved at the moment of the last focus or later stays as it
    // is.
    if (!target || !(m_board->viewportMovedAt < m_focusedAt))
        return;
    const CanvasViewport& v = m_board->viewport();
    const Rect screen{v.toScreen(target->origin), Size{target->width() * v.scale, target->height() * v.scale}};
    // The target has to reach inside this margin. One that shows only in the outer strip of
    // viewInset counts as out of view.
    const Rect inside = m_board->visibleScreenRect().insetBy(TourPlacement::viewInset, TourPlacement::viewInset);
    if (!screen.intersects(inside))
        focusCurrent();
}

void TourPlayer::visibleAreaChanged()
{
    keepCurrentInView();
    // The card's spot depends on the visible area, so it is worked out again even when the camera
    // did not have to move.
    if (m_phase == Phase::playing)
        placeCard();
}

// A second look some time after the stop was shown: if the target then lies outside the view, the
// camera flies to it again.
void TourPlayer::checkFocusLater()
{
    m_focusCheck = Clock::shared().startSingleShot(focusCheckMs, [this] { keepCurrentInView(); });
}

void TourPlayer::setCardFolded(const std::optional<bool>& value)
{
    const std::optional<bool> old = m_cardFolded;
    assign(m_cardFolded, value, &TourPlayer::cardFoldedChanged);
    // Compared with the value from before assign, which has overwritten the member by now.
    // Clearing the fold does not move the camera.
    if (value && value != old && m_phase == Phase::playing)
        focusCurrent();
}

void TourPlayer::setCardDrag(Size value) { assign(m_cardDrag, value, &TourPlayer::cardDragChanged); }

void TourPlayer::setCardHeight(double value)
{
    if (!std::isfinite(value))
        return;
    const double old = m_cardHeight;
    assign(m_cardHeight, value, &TourPlayer::cardHeightChanged);
    // A change within heightSlack is stored without moving the card, so small changes in its text
    // do not make it jump.
    if (std::abs(value - old) > TourPlacement::heightSlack && m_board && m_board->viewportMovedAt < m_focusedAt)
        placeCard();
}

// ---- pacing

void TourPlayer::setHoverSentence(const std::optional<qsizetype>& value)
{
    assign(m_hoverSentence, value, &TourPlayer::hoverSentenceChanged);
}

void TourPlayer::schedule()
{
    m_timer.reset();
    const std::optional<TourStop> stop = current();
    if (!stop)
        return;
    m_timerWait = TourPacing::wait(*stop);
    m_timerStartMs = Clock::shared().monotonicMs();
    const auto tick = [this] {
        // Time is read from the monotonic clock instead of counting ticks, so late ticks do not
        // lengthen a stop. With a wait of 8 s, 2000 ms gives a progress of 0.25.
        const qint64 elapsed = Clock::shared().monotonicMs() - m_timerStartMs;
        const bool done = elapsed >= ms(m_timerWait);
        // The finished case skips the division, so a wait of 0 gives 1.0 rather than 0 / 0.
        setProgress(done ? 1.0 : std::min(double(elapsed) / 1000 / m_timerWait, 1.0));
        if (done) {
            // Dropped before advance, which may put the next stop's timer into the same member.
            m_timer.reset();
            advance();
        }
    };
    m_timer = Clock::shared().makeTimer(TourPacing::tickMs, Clock::TimerKind::repeating, tick);
    m_timer->start();
    setProgress(0);
}

void TourPlayer::revealText(const TourStop& stop)
{
    setShownSentences(0);
    // The stop is captured by value, because the timers run after the caller's reference is gone.
    m_sentenceTask = Clock::shared().startSingleShot(ms(TourPacing::revealDelay), [this, stop] { revealStep(stop, 0, 0); });
    // With auto off the sentences still appear one by one, but nothing leads on to the next stop.
    if (m_auto)
        schedule();
}

// Step 0 shows sentence i and reads it at fraction 0; steps 1 to 8 read it at k / 8, each one
// eighth of its dwell later; the next sentence follows at once after step 8.
void TourPlayer::revealStep(const TourStop& stop, qsizetype i, int k)
{
    // A stop without sentences counts as having one, so it still goes through one round of
    // reading.
    const qsizetype n = std::max<qsizetype>(stop.sentences().size(), 1);
    if (i >= n) {
        m_sentenceTask.reset();
        return;
    }
    if (k == 0)
        setShownSentences(i + 1);
    reading(i, double(k) / TourPacing::revealSteps);
    const double d = TourPacing::dwell(stop, i);
    if (k < TourPacing::revealSteps) {
        // A dwell of 4 s split into 8 steps waits 500 ms between them.
        m_sentenceTask = Clock::shared().startSingleShot(ms(d / TourPacing::revealSteps),
                                                         [this, stop, i, k] { revealStep(stop, i, k + 1); });
        return;
    }
    revealStep(stop, i + 1, 0);
}

void TourPlayer::reading(qsizetype i, double x)
{
    // Kept before any early return, so that the delayed call below goes on from the latest
    // position and not from the one that started the wait.
    m_lastReading = {i, x};
    const std::optional<TourStop> stop = current();
    if (m_phase != Phase::playing || !stop)
        return;
    // The lengths are worked out once per stop, as reading runs many times during each sentence.
    if (m_lengthsOf != stop->id || m_lengths.isEmpty()) {
        m_lengths = TourPacing::sentenceLengths(stop->sentences());
        m_lengthsOf = stop->id;
    }
    // Progress moves on even while the beats still wait for the camera.
    if (const std::optional<double> p = TourPacing::progress(m_lengths, i, x))
        setProgress(*p);
    if (stop->beats.isEmpty())
        return;
    const double wait = m_beatsReadyAt.secondsSince2001 - now().secondsSince2001;
    // Under a millisecond counts as passed: the clock's timers cannot wait less.
    if (wait > 0.001) {
        m_readyTask = Clock::shared().startSingleShot(ms(wait), [this] {
            const auto [sentence, fraction] = m_lastReading;
            m_readyTask.reset();
            reading(sentence, fraction);
        });
        return;
    }
    const std::optional<qsizetype> reached = TourPacing::reachedBeat(*stop, i, x);
    // Only a different beat starts a gesture; otherwise each report within a sentence would start
    // it over.
    if (reached && reached != m_beatIndex)
        activateBeat(*reached);
}

void TourPlayer::activateBeat(qsizetype k)
{
    const std::optional<TourStop> stop = current();
    if (!m_board || !stop || k < 0 || k >= stop->beats.size())
        return;
    const Date at = now();
    Point from{0, 0};
    // A new gesture starts where the cursor of the current one stands now, so it does not jump.
    // The first starts at the stop's pointer, or at (0, 0) without one.
    if (m_gesture)
        from = m_gesture->cursor(at.secondsSince2001 - m_gestureStart.secondsSince2001);
    else if (const std::optional<Point> start = pointer(*stop))
        from = *start;
    const TourBeat& beat = stop->beats[k];
    QList<Rect> rects;
    for (const QUuid& id : beat.targets) {
        // Targets without a node state add no rectangle.
        if (const NodeState* state = m_board->state(id))
            rects.append(state->displayFrame());
    }
    QList<Point> route;
    if (beat.gesture == TourBeat::Gesture::trace && beat.edge) {
        const CanvasInteraction* interaction = m_board->interaction();
        for (const BoardEdge& edge : m_board->board().edges) {
            if (edge.id != *beat.edge || !interaction)
                continue;
            if (const std::optional<EdgeRoute> shown = interaction->route(edge)) {
                const CanvasViewport& v = m_board->viewport();
                for (const Point& p : shown->sampled(TourGesture::routeSteps))
                    route.append(v.toBoard(p));
            }
            break;
        }
    }
    std::optional<TourGesture> made =
        TourGesture::make(beat, rects, route, from, m_board->viewport().scale, m_reduceMotion);
    // The beat index is left as it was, so the next report from reading tries this beat again.
    if (!made)
        return;
    m_previousGesture = m_gesture;
    emit previousGestureChanged();
    m_gesture = std::move(made);
    emit gestureChanged();
    assign(m_gestureStart, at, &TourPlayer::gestureStartChanged);
    assign(m_gestureSettled, false, &TourPlayer::gestureSettledChanged);
    assign(m_beatIndex, std::optional<qsizetype>(k), &TourPlayer::beatIndexChanged);
    m_settleTask = Clock::shared().startSingleShot(ms(m_gesture->total() + TourPacing::settleSeconds), [this, at] {
        m_settleTask.reset();
        // The start time identifies the gesture, so this does not mark a later one as settled.
        if (m_gestureStart == at)
            assign(m_gestureSettled, true, &TourPlayer::gestureSettledChanged);
    });
}

double TourPlayer::gestureRemaining() const
{
    if (!m_gesture)
        return 0;
    // A gesture of 1.5 s that began 1 s ago has 0.5 s left; a finished one has 0.
    return std::max(m_gesture->total() - (now().secondsSince2001 - m_gestureStart.secondsSince2001), 0.0);
}

// ---- reading aloud

void TourPlayer::speakCurrent()
{
    const std::optional<TourStop> stop = current();
    if (!stop)
        return;
    // The reveal and pace timers of a text reading would otherwise compete with the voice for the
    // same sentences and progress.
    m_sentenceTask.reset();
    m_timer.reset();
    setShownSentences(0);
    const QUuid stopID = stop->id;
    m_voiceBegan = false;
    m_voice->onSentence = [this](qsizetype n) {
        m_lastVoiceEvent = now();
        if (!m_voiceBegan) {
            m_voiceBegan = true;
            TraceLog::log(QStringLiteral("[tour] 読み上げ始め\n"));
            // The voice is back: the notice that it failed goes.
            if (m_voiceNotice == voiceFailedNotice())
                setVoiceNotice(std::nullopt);
        }
        setShownSentences(n);
    };
    m_voice->onProgress = [this](qsizetype i, double f) {
        m_lastVoiceEvent = now();
        reading(i, f);
    };
    m_voice->onFinish = [this, stopID] { voiceFinished(stopID); };
    m_voice->onPremiumFailed = [this](const QString& message) { premiumFailed(message); };
    // The id lets voiceSilent and voiceFailed ignore a report about a stop the player has left.
    m_voice->onSilent = [this, stopID] { voiceSilent(stopID); };
    m_voice->onFailed = [this, stopID] { voiceFailed(stopID); };
    setSpeaking(true);
    m_voice->systemVoiceID = m_systemVoiceID;
    m_voice->premiumVoiceID = m_premiumVoiceID;
    m_voice->speed = m_voiceSpeed;
    // Taken before speak, so a report made during that call already counts as a sign of life for
    // the watch.
    const Date since = now();
    m_voice->speak(*stop, effectiveEngine());
    watchVoice(stopID, since);
}

// Makes a changed voice heard at once by reading the current stop again from its first sentence.
void TourPlayer::respeak()
{
    if (m_voiceOn && m_phase == Phase::playing)
        speakCurrent();
}

void TourPlayer::voiceFinished(const QUuid& stopID)
{
    TraceLog::log(QStringLiteral("[tour] 読み上げ終わり\n"));
    setSpeaking(false);
    setProgress(1);
    m_voiceWatch.reset();
    if (!m_auto)
        return;
    // A gesture may outlast the speech; the stop then stays for the rest of it plus
    // afterGestureSeconds.
    const double r = gestureRemaining();
    if (r > 0) {
        m_afterSpeech = Clock::shared().startSingleShot(ms(r + afterGestureSeconds), [this, stopID] {
            m_afterSpeech.reset();
            const std::optional<TourStop> stop = current();
            // Auto may have been turned off, or another stop shown, during the wait.
            if (m_auto && stop && stop->id == stopID)
                advance();
        });
        return;
    }
    advance();
}

void TourPlayer::watchVoice(const QUuid& stopID, Date since)
{
    // Looks once after voiceWatchMs. A sentence or progress report at or after since shows that
    // the voice is alive, and then nothing is done.
    m_voiceWatch = Clock::shared().startSingleShot(voiceWatchMs, [this, stopID, since] {
        m_voiceWatch.reset();
        const std::optional<TourStop> stop = current();
        // A voice whose service took the stop and reported no error is still starting (a
        // fresh service loads its voice first, slowly on a busy machine): it reports a silence
        // itself once past its start allowance.
        if (m_phase != Phase::playing || !stop || stop->id != stopID || !m_speaking || m_voice->paused() ||
            !(m_lastVoiceEvent < since) || m_voice->starting())
            return;
        voiceSilent(stopID);
    });
}

// The voice said nothing (or started and never ended): once more, then the stop goes on in text.
void TourPlayer::voiceSilent(const QUuid& stopID)
{
    const std::optional<TourStop> stop = current();
    // Paused, the voice waits for the person; asking it again would read on by itself.
    if (m_phase != Phase::playing || !stop || stop->id != stopID || m_voice->paused())
        return;
    // Each silent stop gets one new attempt: the first silence stores its id and asks again, and a
    // second for the same id goes on in text.
    const bool retried = m_voiceRetried == stopID;
    TraceLog::log(QStringLiteral("[tour] 声が鳴り出さない（") +
                  (retried ? QStringLiteral("文字で進める") : QStringLiteral("頼み直す")) + QStringLiteral("）\n"));
    // The silent engine is left as it is, never asked again: the retry gets a fresh one.
    m_voice->abandonEngine();
    if (retried) {
        m_voiceWatch.reset();
        setSpeaking(false);
        setVoiceNotice(voiceFailedNotice());
        revealText(*stop);
        return;
    }
    // Stored before speakCurrent, so a silence reported during that call already counts as the
    // second.
    m_voiceRetried = stopID;
    speakCurrent();
}

// The engine failed (its service went away): no retry through it; the stop goes on in text,
// and the next reading makes a new engine.
void TourPlayer::voiceFailed(const QUuid& stopID)
{
    const std::optional<TourStop> stop = current();
    if (m_phase != Phase::playing || !stop || stop->id != stopID)
        return;
    TraceLog::log(QStringLiteral("[tour] 声が鳴り出さない（文字で進める）\n"));
    m_voiceWatch.reset();
    setSpeaking(false);
    setVoiceNotice(voiceFailedNotice());
    revealText(*stop);
}

void TourPlayer::premiumFailed(const QString& message)
{
    setVoiceNotice(message);
    m_noticeClear = Clock::shared().startSingleShot(noticeMs, [this, message] {
        // Clears only its own message; a different notice set in the meantime stays.
        if (m_voiceNotice == message)
            setVoiceNotice(std::nullopt);
    });
}

void TourPlayer::toggleVoice()
{
    setVoiceOn(!m_voiceOn);
    if (m_phase != Phase::playing)
        return;
    if (m_voiceOn) {
        speakCurrent();
        return;
    }
    m_voice->stopSpeaking();
    m_voiceWatch.reset();
    setSpeaking(false);
    const std::optional<TourStop> stop = current();
    // Turned off midway, the stop shows its full text at once instead of starting the timed
    // reveal.
    setShownSentences(stop ? stop->sentences().size() : 0);
    if (m_auto)
        schedule();
}

// Only stores and announces the choice; toggleVoice is what starts or stops the reading.
void TourPlayer::setVoiceOn(bool value)
{
    assign(m_voiceOn, value, &TourPlayer::voiceOnChanged);
    Preferences::standard().setBool(voiceKey, value);
}

void TourPlayer::setVoiceEngine(TourVoice::Engine value)
{
    assign(m_voiceEngine, value, &TourPlayer::voiceEngineChanged);
    // The constructor reads these same words back, so both places must agree on them.
    Preferences::standard().setString(engineKey, value == TourVoice::Engine::premium ? QStringLiteral("premium")
                                                                                     : QStringLiteral("system"));
    respeak();
}

void TourPlayer::setSystemVoiceID(const std::optional<QString>& value)
{
    assign(m_systemVoiceID, value, &TourPlayer::systemVoiceIDChanged);
    // An empty value means no choice. The key is removed so that the next start finds none either,
    // and voiceLabel then names the best voice.
    if (value)
        Preferences::standard().setString(systemVoiceKey, *value);
    else
        Preferences::standard().removeObject(systemVoiceKey);
    respeak();
}

void TourPlayer::setPremiumVoiceID(const QString& value)
{
    assign(m_premiumVoiceID, value, &TourPlayer::premiumVoiceIDChanged);
    Preferences::standard().setString(premiumVoiceKey, value);
    respeak();
}

void TourPlayer::setVoiceSpeed(double value)
{
    if (!std::isfinite(value))
        return;
    assign(m_voiceSpeed, value, &TourPlayer::voiceSpeedChanged);
    Preferences::standard().setDouble(speedKey, value);
    // m_shownSentences is a count while the voice takes an index: with 3 shown it goes on from
    // index 2, and with none shown from 0.
    if (m_voiceOn && m_phase == Phase::playing)
        m_voice->changeSpeed(value, std::max<qsizetype>(m_shownSentences - 1, 0));
}

void TourPlayer::choose(TourVoice::Engine engine, const QString& id)
{
    // The voice is stored before the engine switches, so the reading that the switch starts
    // already uses it.
    if (engine == TourVoice::Engine::premium)
        setPremiumVoiceID(id);
    else
        setSystemVoiceID(id);
    setVoiceEngine(engine);
}

QString TourPlayer::voiceLabel()
{
    // Goes by the engine in effect, which is also the one speakCurrent passes to the voice.
    const bool premium = effectiveEngine() == TourVoice::Engine::premium;
    const QList<TourVoice::VoiceOption> options = premium ? TourVoice::premiumVoices() : m_voice->systemVoices();
    if (options.isEmpty())
        return {};
    std::optional<QString> id = premium ? std::optional<QString>(m_premiumVoiceID) : m_systemVoiceID;
    if (!premium && !id) {
        if (const std::optional<SpeechSynth::Voice> best = m_voice->bestVoice())
            id = best->id;
    }
    // The first option stands in when no id is known or the stored one is no longer in the list.
    TourVoice::VoiceOption option = options.first();
    for (const TourVoice::VoiceOption& o : options) {
        if (id && o.id == *id) {
            option = o;
            break;
        }
    }
    if (!premium)
        return option.name;
    return option.character + QStringLiteral("（") + option.gender + QStringLiteral("）");
}

} // namespace wexly
