// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads one tour stop aloud and reports, sentence by sentence, how far it has come. The
// system engine speaks each sentence as one utterance (the title first, as sentence −1): the
// synthesizer reports only when an utterance starts and ends, so the fraction within a
// sentence is the time spoken over the sentence's estimated reading time. A voice may read far
// slower than the estimate (espeak-ng takes four times as long over kanji), so an utterance
// that started is left to end by itself; only one still sounding long past any voice's pace
// counts as silent. Main thread only.

#include "domain/tours/Tour.h"
#include "services/speech/PremiumAudio.h"
#include "services/speech/SpeechSynth.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class Timer;

class TourVoice final {
public:
    enum class Engine { system, premium };
    // A voice the person can choose. A system voice: its id, name, quality label and name
    // again; a premium voice: the service's voice name, a character word, a gender word and
    // a short name.
    struct VoiceOption {
        QString id;
        QString character;
        QString gender;
        QString name;
        friend bool operator==(const VoiceOption&, const VoiceOption&) = default;
    };

    // A sentence's estimated reading time: this much a character at speed 1.
    static constexpr double secondsPerCharacter = 0.12;
    // An utterance still sounding after this many times its estimate plus the slack counts
    // as silent: an engine that stopped reporting, never a slow one.
    static constexpr double deadlineFactor = 10;
    static constexpr double deadlineSlack = 10;
    // An utterance said and not yet sounding is still on its way while the engine reported no
    // error, for up to this long: a fresh engine connects to its service (which it may start
    // first) and the service loads its voice, which takes seconds on a busy machine.
    static constexpr int startAllowanceMs = 30000;
    // Progress is reported at this interval while an utterance sounds, and never reaches
    // the end of a sentence before the utterance does.
    static constexpr int tickMs = 80;
    static constexpr double progressCap = 0.99;
    // Premium segments: at most 70 characters, split at "、"; a stretch of up to 140 without one
    // stays whole. Two are fetched ahead; a fetch is tried twice, 0.4 s apart, unless refused.
    static constexpr qsizetype segmentLength = 70;
    static constexpr qsizetype wholeStretch = 140;
    static constexpr int fetchAhead = 2;
    static constexpr int fetchAttempts = 2;
    static constexpr int retryMs = 400;
    // A segment without audio pauses this long a character (at speed 1, no faster than 2×).
    static constexpr double silentSecondsPerCharacter = 0.12;

    // `makeSynth` makes the synthesizer at the first reading (SpeechSynth::make by default).
    explicit TourVoice(SpeechSynth::Factory makeSynth = {});
    ~TourVoice();
    TourVoice(const TourVoice&) = delete;
    TourVoice& operator=(const TourVoice&) = delete;

    // Reads the stop from its title with the engine. The premium voice reads Japanese stops
    // only; any other stop is read by the system's voice with a notice.
    void speak(const TourStop& stop, Engine engine);
    // The system engine from sentence `from` on; a negative `from` reads the title first.
    void speak(const TourStop& stop, double rate, qsizetype from);
    void pause();
    // Whether anything resumed or is still on its way.
    bool resume();
    // Ends the reading at once; it reports nothing more.
    void stopSpeaking();
    // Ends the reading and leaves the system engine, taken for stuck, without a word more to
    // it: the next reading makes a new one.
    void abandonEngine();
    // The system engine's utterance is on its way and not sounding yet, its service having
    // taken it (or the engine, new, still connecting) and reported no error: it is still
    // starting, and reports `onSilent` itself once past the start allowance. Never once an
    // engine was left as stuck, until an utterance is read to its end again: the service is
    // there and silent (no sound server), not slow.
    bool starting() const;
    // Goes on at the new speed from the sentence shown as being read.
    void changeSpeed(double speed, qsizetype readingSentence);
    // Reads a fixed sample with the engine and voice; the chosen voices stay as they were and
    // the four reports are cleared.
    void preview(Engine engine, const QString& voiceID);

    bool isSpeaking() const;
    bool paused() const { return m_paused; }

    // Chosen voices and speed, set by the owner before each reading.
    std::optional<QString> systemVoiceID;
    QString premiumVoiceID;
    double speed = 1;

    // Reports, on the main thread: sentences begun (0 while the title is read); the sentence
    // read (−1 for the title) and the fraction of it read; the end of the reading; a notice for
    // the person about the premium voice; an utterance that started and never ended; the
    // system engine failed (its service went away), so the reading ended.
    std::function<void(qsizetype)> onSentence;
    std::function<void(qsizetype, double)> onProgress;
    std::function<void()> onFinish;
    std::function<void(const QString&)> onPremiumFailed;
    std::function<void()> onSilent;
    std::function<void()> onFailed;

    struct SegmentSpan {
        qsizetype sentence; // −1: the title
        double from;
        double to;
        friend bool operator==(const SegmentSpan&, const SegmentSpan&) = default;
    };
    // The premium reading's segments and what part of which sentence each covers.
    const QStringList& segments() const { return m_segments; }
    const QList<SegmentSpan>& segmentSpans() const { return m_spans; }
    static QStringList chunks(const QString& sentence);

    // The reading as one text: the spoken title and sentences, where each sentence starts in
    // it (UTF-16 offsets), the index of its first sentence and its length.
    const QString& utteranceText() const { return m_text; }
    const QList<qsizetype>& sentenceStarts() const { return m_sentenceStarts; }
    qsizetype sentenceBase() const { return m_sentenceBase; }
    qsizetype utteranceLength() const { return m_text.size(); }

    static bool isJapanese(QStringView text);
    // The Japanese readings of abbreviations, only for Japanese text.
    static QString spoken(QString text, bool japanese);
    static const QList<double>& speeds();
    static const QList<VoiceOption>& premiumVoices();
    // The synthesizer's rate for a speed factor.
    static double rate(double speed);

    // The Japanese voices offered, best first; the automatic voice; forgotten by refreshVoices.
    QList<VoiceOption> systemVoices();
    std::optional<SpeechSynth::Voice> bestVoice();
    void refreshVoices();

private:
    struct Utterance {
        QString text;
        qsizetype sentence; // −1: the title
        double estimate;    // seconds at the speed of the reading
    };
    SpeechSynth& synth();
    const QList<SpeechSynth::Voice>& installedVoices();
    void sayNext();
    void started();
    void finished();
    void tick();
    void armDeadline();
    void armStartDeadline();
    void silent();
    void dropSynth();
    // Nothing of the system voice's reading is left: no deadline, no pause, no held sentence.
    void endSystemReading();
    void engineFailed();
    // The premium engine; every reading has its own generation, so work of an earlier one
    // does nothing.
    void speakPremium(const TourStop& stop);
    void fetch(qsizetype i);
    void attempt(qsizetype i, quint64 generation, int number);
    void fetched(qsizetype i, quint64 generation, std::optional<QByteArray> audio);
    void playSegment(qsizetype i);
    void segmentReady(qsizetype i);
    void segmentFinished();
    void premiumTick();
    bool premiumReading() const { return !m_segments.isEmpty() && m_premium; }

    SpeechSynth::Factory m_makeSynth;
    std::unique_ptr<SpeechSynth> m_synth;
    std::optional<QList<SpeechSynth::Voice>> m_voices;
    std::optional<std::optional<SpeechSynth::Voice>> m_best;

    QString m_text;
    QList<qsizetype> m_sentenceStarts;
    qsizetype m_sentenceBase = 0;
    std::optional<TourStop> m_speakingStop;
    QList<Utterance> m_queue;
    qsizetype m_next = 0;        // the utterance to say after the current one
    bool m_waiting = false;      // said, not yet sounding
    bool m_accepted = false;     // the service took the utterance said
    bool m_synthSpoke = false;   // the engine has sounded once
    // An engine was left as stuck and none has read an utterance to its end since: the
    // service is there and silent (no sound server), so it gets no start allowance.
    bool m_serviceSilent = false;
    bool m_sounding = false;
    bool m_stopped = false;
    bool m_paused = false;
    std::optional<qsizetype> m_restartOnResume;
    bool m_sayOnResume = false; // an utterance ended while paused; the next one waits
    qint64 m_soundingSinceMs = 0; // monotonic, while not paused
    qint64 m_soundedMs = 0;       // sounded before the last pause
    std::unique_ptr<Timer> m_ticker;
    std::unique_ptr<Timer> m_deadline;
    std::unique_ptr<Timer> m_startDeadline;

    bool m_premium = false;
    quint64 m_generation = 0;
    QStringList m_segments;
    QList<qsizetype> m_segmentSentence;
    QList<SegmentSpan> m_spans;
    qsizetype m_sentenceCount = 0;
    qsizetype m_segmentIndex = 0;
    bool m_skippedNotice = false;
    struct Fetch {
        QString key;
        bool done = false;
        std::optional<QByteArray> audio;
    };
    QHash<qsizetype, Fetch> m_fetches;
    std::optional<qsizetype> m_waitingFor; // the segment to play once its audio is in
    std::optional<qsizetype> m_heldSegment;
    std::unique_ptr<AudioSegmentPlayer> m_player;
    std::unique_ptr<Timer> m_premiumTicker;
    std::unique_ptr<Timer> m_silentPause;
    QList<std::shared_ptr<Timer>> m_retries;
};

} // namespace wexly
