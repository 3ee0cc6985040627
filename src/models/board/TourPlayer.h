// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tour player of one board: the state machine of catch-up tours. Owned by the board
// model (its board reference is weak); it owns one voice for its whole life. Its waits run on
// the shared clock's timers, which it owns, so ending the tour (or the player) cancels them.
//
// What the tour views read and call (they keep no tour state of their own):
// - observed, each with a ...Changed signal emitted only when the value changes (gesture,
//   previousGesture and resumePoint at every assignment): phase() with phaseText() (the
//   writing status or the failure message), tour(), index(), current(), count(), isActive(),
//   playing(), autoPlay(), progress(), shownSentences(), stillWriting(), waitingForNext(),
//   scanID(), scanned(), retrying(), savedAt(), received(), receivedBannerShown(),
//   resumePoint(), canResume(), speaking(), voiceNotice(), voiceOn(), voiceEngine(),
//   systemVoiceID(), premiumVoiceID(), voiceSpeed(), voiceLabel(), gesture(),
//   previousGesture(), gestureStart(), gestureSettled(), beatIndex(), hoverSentence(),
//   cardFolded(), cardDock(), cardSide(), cardSpot(), cardDrag(), cardHeight(), keysInstalled();
// - operations: play, go, next, previous, setAuto, toggleAuto, touched, leave, end, resume,
//   beginWriting, append, finishWriting, noteRetry, fail, receive, playReceived,
//   setReceivedBannerShown, toggleVoice, choose, the voice setters, setHoverSentence,
//   focusCurrent, setCardFolded, setCardDrag, setCardHeight, dockCard, undockCard,
//   visibleAreaChanged, handleKey, regenerate(), cameraArea, cramped, targetRect, pointer;
// - voice(): the voice lists (systemVoices, bestVoice), TourVoice::speeds(),
//   TourVoice::premiumVoices() and preview().

#include "domain/core/Date.h"
#include "domain/core/Geometry.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourGesture.h"
#include "domain/tours/TourPlacement.h"
#include "domain/tours/TourPlan.h"
#include "models/board/CanvasViewport.h"
#include "services/speech/TourVoice.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class BoardModel;
class Timer;
class ViewportFlight;

class TourPlayer final : public QObject {
    Q_OBJECT
public:
    // ---- the figures of the tour
    // Phase changes, appended stops and banners ease out over this long.
    static constexpr double changeSeconds = 0.2;
    // A camera flight to a stop, ending a tour's flight back, and framing what is written about.
    static constexpr double flightSeconds = 0.85;
    static constexpr double restoreSeconds = 0.6;
    static constexpr double scopeSeconds = 0.69;
    // The writing scan visits at most this many nodes, one every 0.52 s.
    static constexpr qsizetype scanLimit = 40;
    static constexpr int scanStepMs = 520;
    // Framing the scope: the visible rectangle inset by 40 × 70, fitted with 40 of padding.
    static constexpr double scopeInsetX = 40;
    static constexpr double scopeInsetY = 70;
    static constexpr double scopePadding = 40;
    // The camera is checked again this long after a stop is shown.
    static constexpr int focusCheckMs = 1000;
    // A voice silent this long after starting is asked once more, then the stop goes on in text;
    // one still starting (its service took the stop) has the voice's start allowance instead.
    static constexpr int voiceWatchMs = 4500;
    // The tour moves on this long after a gesture the speech outlasted.
    static constexpr double afterGestureSeconds = 0.3;
    // A premium notice clears itself after this long.
    static constexpr int noticeMs = 5000;
    // Changes tours hold the last this many recent activities.
    static constexpr qsizetype recentChanges = 11;

    enum class Phase { idle, writing, failed, playing };
    using CardDock = TourPlacement::CardDock;
    using CardSide = TourPlacement::CardSide;

    // A tour an agent handed over, waiting for the person to press play.
    struct Received {
        Tour tour;
        QString from;
        Date at;
        friend bool operator==(const Received&, const Received&) = default;
    };
    struct ResumePoint {
        Tour tour;
        qsizetype index = 0;
        friend bool operator==(const ResumePoint&, const ResumePoint&) = default;
    };
    enum class Key { space, escape, left, right };

    // Reads the tour voice's five preferences.
    TourPlayer();
    ~TourPlayer() override;

    BoardModel* board() const;
    void setBoard(BoardModel* board);
    // What the canvas tells of the desktop: flights become instant, gestures take no time and
    // beats do not wait for the camera.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool value) { m_reduceMotion = value; }

    // ---- lifecycle
    Phase phase() const { return m_phase; }
    // The writing status or the failure message; empty otherwise.
    const QString& phaseText() const { return m_phaseText; }
    const std::optional<Tour>& tour() const { return m_tour; }
    qsizetype index() const { return m_index; }
    bool autoPlay() const { return m_auto; }
    bool isActive() const { return m_phase != Phase::idle; }
    // Auto-play on or speech running: what the play/pause button and Space show and toggle.
    bool playing() const { return m_auto || m_speaking; }
    qsizetype count() const { return m_tour ? m_tour->stops.size() : 0; }
    std::optional<TourStop> current() const;
    bool stillWriting() const { return m_stillWriting; }
    bool waitingForNext() const { return m_waitingForNext; }
    const std::optional<Date>& savedAt() const { return m_savedAt; }
    const std::optional<ResumePoint>& resumePoint() const { return m_resumePoint; }
    // The key monitor is wanted: from play or beginWriting until end.
    bool keysInstalled() const { return m_keysInstalled; }

    // Starts playing the tour from its first stop; nothing without a board or a stop.
    void play(const Tour& tour, bool stillWriting = false, std::optional<Date> savedAt = std::nullopt);
    // Jumps to a stop; past the end (when nothing more is written) ends the tour.
    void go(qsizetype i);
    void next() { go(m_index + 1); }
    void previous() { go(m_index - 1); }
    void setAuto(bool on);
    void toggleAuto() { setAuto(!playing()); }
    // The person pressed on the canvas: pauses auto-play.
    void touched();
    // Ends the tour where the camera is and keeps where it was, for resume().
    void leave();
    // Stops everything and goes back to idle, flying back to the camera of the start.
    void end(bool restoreCamera);
    bool canResume() const;
    void resume();
    // The keys of a tour; whether the key was taken (Space, Escape and the arrows always are
    // while active).
    bool handleKey(Key key);

    // ---- sources
    // Enters writing, frames the scope and starts the board-reading scan.
    void beginWriting(const QString& status, const TourPlan::Scope& scope);
    void append(const TourStop& stop);
    void finishWriting();
    void noteRetry();
    void fail(const QString& message);
    // What cancels the model request writing the tour; end() calls it.
    void setWritingTask(std::function<void()> cancel) { m_writingTask = std::move(cancel); }
    // Writes the current subject again, bypassing the cache; installed by the project model.
    void setRegenerate(std::function<void()> regenerate) { m_regenerate = std::move(regenerate); }
    const std::function<void()>& regenerate() const { return m_regenerate; }
    bool retrying() const { return m_retrying; }
    const std::optional<QUuid>& scanID() const { return m_scanID; }
    qsizetype scanned() const { return m_scanned; }
    const std::optional<Received>& received() const { return m_received; }
    bool receivedBannerShown() const { return m_receivedBannerShown; }
    void setReceivedBannerShown(bool value);
    // Keeps the tour as received from `from` now and shows its banner; nothing plays. A later
    // tour replaces it.
    void receive(const Tour& tour, const QString& from);
    void playReceived();
    // The union of the frames of the board's top-level nodes.
    static std::optional<Rect> boardBounds(const Board& board);

    // ---- camera and card (screen coordinates)
    std::optional<Rect> targetRect(const TourStop& stop) const;
    std::optional<Point> pointer(const TourStop& stop) const;
    Rect cameraArea() const;
    bool cramped(const Rect& visible) const;
    // Flies the camera to the current stop, then places the card.
    void focusCurrent();
    void placeCard();
    void dockCard(Point center);
    void undockCard();
    // Flies again when the target has left the view (unless the person moved it since).
    void keepCurrentInView();
    void visibleAreaChanged();
    const std::optional<bool>& cardFolded() const { return m_cardFolded; }
    void setCardFolded(const std::optional<bool>& value);
    const std::optional<CardDock>& cardDock() const { return m_cardDock; }
    CardSide cardSide() const { return m_cardDock ? m_cardDock->side : CardSide::trailing; }
    const std::optional<Point>& cardSpot() const { return m_cardSpot; }
    Size cardDrag() const { return m_cardDrag; }
    void setCardDrag(Size value);
    double cardHeight() const { return m_cardHeight; }
    void setCardHeight(double value);

    // ---- pacing
    double progress() const { return m_progress; }
    qsizetype shownSentences() const { return m_shownSentences; }
    const std::optional<TourGesture>& gesture() const { return m_gesture; }
    const std::optional<TourGesture>& previousGesture() const { return m_previousGesture; }
    Date gestureStart() const { return m_gestureStart; }
    bool gestureSettled() const { return m_gestureSettled; }
    const std::optional<qsizetype>& beatIndex() const { return m_beatIndex; }
    const std::optional<qsizetype>& hoverSentence() const { return m_hoverSentence; }
    void setHoverSentence(const std::optional<qsizetype>& value);
    // The single entry of a reading position: moves progress and starts beats.
    void reading(qsizetype sentence, double fraction);
    // Seconds until the active gesture ends.
    double gestureRemaining() const;

    // ---- reading aloud
    TourVoice& voice() { return *m_voice; }
    bool voiceOn() const { return m_voiceOn; }
    void setVoiceOn(bool value);
    TourVoice::Engine voiceEngine() const { return m_voiceEngine; }
    void setVoiceEngine(TourVoice::Engine value);
    const std::optional<QString>& systemVoiceID() const { return m_systemVoiceID; }
    void setSystemVoiceID(const std::optional<QString>& value);
    const QString& premiumVoiceID() const { return m_premiumVoiceID; }
    void setPremiumVoiceID(const QString& value);
    double voiceSpeed() const { return m_voiceSpeed; }
    void setVoiceSpeed(double value);
    TourVoice::Engine effectiveEngine() const { return m_voiceEngine; }
    QString voiceLabel();
    void choose(TourVoice::Engine engine, const QString& id);
    void toggleVoice();
    bool speaking() const { return m_speaking; }
    const std::optional<QString>& voiceNotice() const { return m_voiceNotice; }

signals:
    void phaseChanged();
    void tourChanged();
    void indexChanged();
    void autoPlayChanged();
    void progressChanged();
    void shownSentencesChanged();
    void stillWritingChanged();
    void waitingForNextChanged();
    void scanIDChanged();
    void scannedChanged();
    void retryingChanged();
    void savedAtChanged();
    void receivedChanged();
    void receivedBannerShownChanged();
    void resumePointChanged();
    void keysInstalledChanged();
    void speakingChanged();
    void voiceNoticeChanged();
    void voiceOnChanged();
    void voiceEngineChanged();
    void systemVoiceIDChanged();
    void premiumVoiceIDChanged();
    void voiceSpeedChanged();
    void gestureChanged();
    void previousGestureChanged();
    void gestureStartChanged();
    void gestureSettledChanged();
    void beatIndexChanged();
    void hoverSentenceChanged();
    void cardFoldedChanged();
    void cardDockChanged();
    void cardSpotChanged();
    void cardDragChanged();
    void cardHeightChanged();

private:
    template <typename T>
    void assign(T& field, const T& value, void (TourPlayer::*changed)());
    void setPhase(Phase phase, const QString& text = {});
    void setIndex(qsizetype value) { assign(m_index, value, &TourPlayer::indexChanged); }
    void setAutoValue(bool value) { assign(m_auto, value, &TourPlayer::autoPlayChanged); }
    void setProgress(double value) { assign(m_progress, value, &TourPlayer::progressChanged); }
    void setShownSentences(qsizetype value) { assign(m_shownSentences, value, &TourPlayer::shownSentencesChanged); }
    void setStillWriting(bool value) { assign(m_stillWriting, value, &TourPlayer::stillWritingChanged); }
    void setWaitingForNext(bool value) { assign(m_waitingForNext, value, &TourPlayer::waitingForNextChanged); }
    void setScanID(const std::optional<QUuid>& value) { assign(m_scanID, value, &TourPlayer::scanIDChanged); }
    void setScanned(qsizetype value) { assign(m_scanned, value, &TourPlayer::scannedChanged); }
    void setSavedAt(const std::optional<Date>& value) { assign(m_savedAt, value, &TourPlayer::savedAtChanged); }
    void setResumePoint(const std::optional<ResumePoint>& value);
    void setSpeaking(bool value) { assign(m_speaking, value, &TourPlayer::speakingChanged); }
    void setVoiceNotice(const std::optional<QString>& value) { assign(m_voiceNotice, value, &TourPlayer::voiceNoticeChanged); }
    void setTour(const std::optional<Tour>& value);
    void setCardSpot(const std::optional<Point>& value) { assign(m_cardSpot, value, &TourPlayer::cardSpotChanged); }
    void setCardDock(const std::optional<CardDock>& value) { assign(m_cardDock, value, &TourPlayer::cardDockChanged); }
    void setKeysInstalled(bool value) { assign(m_keysInstalled, value, &TourPlayer::keysInstalledChanged); }

    void show();
    void advance();
    void resetBeats(bool cameraMoves);
    void installKeys() { setKeysInstalled(true); }
    Rect shownFrame(const BoardNode& node) const;
    Date now() const;
    void fly(const CanvasViewport& to, double seconds, int curve);
    void placeCard(const CanvasViewport& at);
    void checkFocusLater();
    void refocusIfCovered();
    // Pacing (text mode).
    void revealText(const TourStop& stop);
    void revealStep(const TourStop& stop, qsizetype sentence, int step);
    void schedule();
    void activateBeat(qsizetype k);
    // Reading aloud.
    void speakCurrent();
    void respeak();
    void voiceFinished(const QUuid& stopID);
    void watchVoice(const QUuid& stopID, Date since);
    void voiceSilent(const QUuid& stopID);
    void voiceFailed(const QUuid& stopID);
    void premiumFailed(const QString& message);

    QPointer<BoardModel> m_board;
    bool m_reduceMotion = false;

    Phase m_phase = Phase::idle;
    QString m_phaseText;
    std::optional<Tour> m_tour;
    qsizetype m_index = 0;
    bool m_auto = false;
    double m_progress = 0;
    qsizetype m_shownSentences = 0;
    bool m_stillWriting = false;
    std::optional<QUuid> m_scanID;
    qsizetype m_scanned = 0;
    bool m_waitingForNext = false;
    bool m_voiceOn = true;
    TourVoice::Engine m_voiceEngine = TourVoice::Engine::system;
    std::optional<QString> m_systemVoiceID;
    QString m_premiumVoiceID;
    double m_voiceSpeed = 1;
    std::optional<QString> m_voiceNotice;
    std::unique_ptr<TourVoice> m_voice;
    bool m_speaking = false;
    std::optional<TourGesture> m_gesture;
    std::optional<TourGesture> m_previousGesture;
    Date m_gestureStart;
    bool m_gestureSettled = false;
    std::optional<qsizetype> m_beatIndex;
    std::optional<qsizetype> m_hoverSentence;
    std::optional<bool> m_cardFolded;
    std::optional<CardDock> m_cardDock;
    std::optional<Point> m_cardSpot;
    Size m_cardDrag;
    double m_cardHeight = TourPlacement::initialCardHeight;
    Date m_beatsReadyAt;
    std::pair<qsizetype, double> m_lastReading{-1, 0};
    std::optional<CanvasViewport> m_savedViewport;
    bool m_keysInstalled = false;
    Date m_focusedAt;
    std::function<void()> m_writingTask;
    bool m_retrying = false;
    std::optional<Date> m_savedAt;
    std::function<void()> m_regenerate;
    std::optional<Received> m_received;
    bool m_receivedBannerShown = false;
    std::optional<ResumePoint> m_resumePoint;
    Date m_lastVoiceEvent;
    // Whether the voice of this reading has sounded: the trace tells a voice that never began
    // from one cut off while it read.
    bool m_voiceBegan = false;
    std::optional<QUuid> m_voiceRetried;
    // The sentence lengths of the current stop, for progress.
    QUuid m_lengthsOf;
    QList<qsizetype> m_lengths;

    // The player's waits; each holds at most one task, and replacing one cancels it.
    std::unique_ptr<Timer> m_scanTask;
    QList<QUuid> m_scanList;
    qsizetype m_scanStep = 0;
    std::unique_ptr<Timer> m_timer;
    qint64 m_timerStartMs = 0;
    double m_timerWait = 0;
    std::unique_ptr<Timer> m_sentenceTask;
    std::unique_ptr<Timer> m_readyTask;
    std::unique_ptr<Timer> m_settleTask;
    std::unique_ptr<Timer> m_focusCheck;
    std::unique_ptr<Timer> m_voiceWatch;
    std::unique_ptr<Timer> m_afterSpeech;
    std::unique_ptr<Timer> m_noticeClear;
    std::unique_ptr<ViewportFlight> m_flight;
};

} // namespace wexly
