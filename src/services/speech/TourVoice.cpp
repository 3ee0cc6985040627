// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/TourVoice.h"

#include "domain/tours/TourPacing.h"
#include "domain/tours/TourTexts.h"
#include "domain/slides/Graphemes.h"
#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// One replacement for spoken(): both strings are UTF-8 literals, turned into QString as each
// replacement is applied.
struct Reading {
    const char* from;
    const char* to;
};

// In this order: "UUID" goes before "UI", so the "UI" inside it is never read on its own.
constexpr Reading readings[] = {
    {"uuid", "ユーユーアイディー"}, {"UUID", "ユーユーアイディー"}, {"ER 図", "イーアール図"}, {"ER図", "イーアール図"},
    {"AI", "エーアイ"},            {"MCP", "エムシーピー"},       {"UI", "ユーアイ"},          {"API", "エーピーアイ"},
    {"SQL", "エスキューエル"},     {"→", "から"},
};

// A higher rank is a better voice. systemVoices() sorts by it and bestVoice() multiplies it by ten
// for its score.
int qualityRank(SpeechSynth::Quality quality)
{
    switch (quality) {
    case SpeechSynth::Quality::premium: return 3;
    case SpeechSynth::Quality::enhanced: return 2;
    case SpeechSynth::Quality::standard: return 1;
    }
    return 1;
}

QString qualityLabel(SpeechSynth::Quality quality)
{
    switch (quality) {
    case SpeechSynth::Quality::premium: return TourTexts::localized("プレミアム");
    case SpeechSynth::Quality::enhanced: return TourTexts::localized("拡張");
    case SpeechSynth::Quality::standard: break;
    }
    return TourTexts::localized("標準品質");
}

bool eloquence(const SpeechSynth::Voice& voice) { return voice.id.contains(QStringLiteral("eloquence")); }

// Title and body are tested as one text, so a single kana in either makes the whole stop read as
// Japanese.
bool stopIsJapanese(const TourStop& stop) { return TourVoice::isJapanese(stop.title + stop.body); }

} // namespace

TourVoice::TourVoice(SpeechSynth::Factory makeSynth)
    : premiumVoiceID(premiumVoices().first().id), m_makeSynth(std::move(makeSynth))
{
}

// The timers and connections hold callbacks that use this object, so they go before the members
// those callbacks touch.
TourVoice::~TourVoice()
{
    m_ticker.reset();
    m_deadline.reset();
    m_startDeadline.reset();
    if (m_synth)
        m_synth->disconnect();
}

// The engine is made at the first need and again after dropSynth() let one go. The callbacks
// capture this object but are bound to the synthesizer, which is why it is disconnected before it
// is handed to deleteLater().
SpeechSynth& TourVoice::synth()
{
    if (!m_synth) {
        m_synth = m_makeSynth ? m_makeSynth() : SpeechSynth::make();
        QObject::connect(m_synth.get(), &SpeechSynth::accepted, m_synth.get(), [this] {
            // An acceptance that comes once the utterance sounds or the reading has ended says
            // nothing about a pending start, so it is ignored.
            if (m_waiting)
                m_accepted = true;
        });
        QObject::connect(m_synth.get(), &SpeechSynth::started, m_synth.get(), [this] { started(); });
        QObject::connect(m_synth.get(), &SpeechSynth::finished, m_synth.get(), [this] { finished(); });
        QObject::connect(m_synth.get(), &SpeechSynth::voicesChanged, m_synth.get(), [this] { refreshVoices(); });
        QObject::connect(m_synth.get(), &SpeechSynth::failed, m_synth.get(), [this] { engineFailed(); });
    }
    return *m_synth;
}

// Looks for hiragana or katakana (U+3040 to U+30FF). Kanji alone do not count: "東京" gives false,
// "東京へ" gives true.
bool TourVoice::isJapanese(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF)
            return true;
    }
    return false;
}

QString TourVoice::spoken(QString text, bool japanese)
{
    if (!japanese)
        return text;
    // Each replacement runs over the result of those before it, matching case and also inside
    // longer words: "UUID と UI" becomes "ユーユーアイディー と ユーアイ".
    for (const Reading& r : readings)
        text.replace(QString::fromUtf8(r.from), QString::fromUtf8(r.to));
    return text;
}

const QList<double>& TourVoice::speeds()
{
    static const QList<double> list{0.8, 1.0, 1.2, 1.5};
    return list;
}

const QList<TourVoice::VoiceOption>& TourVoice::premiumVoices()
{
    static const QList<VoiceOption> list = [] {
        const struct {
            const char* name;
            const char* character;
            const char* gender;
        } rows[] = {{"Aoede", "軽やか", "女性"},     {"Kore", "しっかり", "女性"},          {"Achernar", "やわらか", "女性"},
                    {"Sulafat", "あたたか", "女性"}, {"Vindemiatrix", "おだやか", "女性"}, {"Charon", "説明向き", "男性"},
                    {"Iapetus", "はっきり", "男性"}, {"Achird", "親しみ", "男性"},          {"Schedar", "落ち着き", "男性"}};
        QList<VoiceOption> out;
        for (const auto& row : rows)
            out.append({QStringLiteral("ja-JP-Chirp3-HD-") + QString::fromLatin1(row.name), TourTexts::localized(row.character),
                        TourTexts::localized(row.gender), QString::fromLatin1(row.name)});
        return out;
    }();
    return list;
}

// Turns a speed factor into the engine's scale around 0: 0.8 gives −0.2, 1.5 gives 0.5, 2.5 is
// held at 1, and an infinite or NaN factor gives 0.
double TourVoice::rate(double factor) { return std::clamp(std::isfinite(factor) ? factor - 1 : 0.0, -1.0, 1.0); }

// The list is asked for once and kept until refreshVoices() or dropSynth() clears it. An empty
// answer is kept too, so voices listed later show up through voicesChanged. The reference is into
// the cache: do not hold it across a call that can clear it.
const QList<SpeechSynth::Voice>& TourVoice::installedVoices()
{
    if (!m_voices)
        m_voices = synth().voices();
    return *m_voices;
}

QList<TourVoice::VoiceOption> TourVoice::systemVoices()
{
    QList<SpeechSynth::Voice> kept;
    for (const SpeechSynth::Voice& voice : installedVoices()) {
        if (voice.language.startsWith(QStringLiteral("ja")) && !eloquence(voice) && !voice.novelty)
            kept.append(voice);
    }
    // The sort is stable, so voices of equal quality stay in the order the engine listed them.
    std::stable_sort(kept.begin(), kept.end(), [](const SpeechSynth::Voice& a, const SpeechSynth::Voice& b) {
        return qualityRank(a.quality) > qualityRank(b.quality);
    });
    QList<VoiceOption> out;
    for (const SpeechSynth::Voice& voice : kept)
        out.append({voice.id, voice.name, qualityLabel(voice.quality), voice.name});
    return out;
}

std::optional<SpeechSynth::Voice> TourVoice::bestVoice()
{
    if (m_best)
        return *m_best;
    std::optional<SpeechSynth::Voice> best;
    int bestScore = -1;
    for (const SpeechSynth::Voice& voice : installedVoices()) {
        if (!voice.language.startsWith(QStringLiteral("ja")) || voice.novelty)
            continue;
        // Quality decides first, because its steps of 10 outweigh the 5 points for not being an
        // eloquence voice: a premium eloquence voice scores 30, an enhanced other voice 25, and
        // among standard voices it is 15 against 10. Unlike systemVoices(), this keeps eloquence
        // voices as candidates. On equal scores the first listed wins.
        const int score = qualityRank(voice.quality) * 10 + (eloquence(voice) ? 0 : 5);
        if (score > bestScore) {
            best = voice;
            bestScore = score;
        }
    }
    m_best = best;
    return best;
}

void TourVoice::refreshVoices()
{
    m_voices.reset();
    m_best.reset();
}

// The premium engine reads Japanese stops only. Any other stop is announced through
// onPremiumFailed and then read by the system engine, from its title at normal rate.
void TourVoice::speak(const TourStop& stop, Engine engine)
{
    if (engine == Engine::premium && stopIsJapanese(stop)) {
        speakPremium(stop);
        return;
    }
    if (engine == Engine::premium && onPremiumFailed)
        onPremiumFailed(TourTexts::localized("Wexly の音声は日本語のみです。システムの音声で読み上げます"));
    speak(stop, 1, -1);
}

// A negative `from` reads the title and then every sentence; otherwise the title is left out and
// reading starts at that sentence. A `from` past the end leaves the queue empty, so sayNext()
// reports the end at once.
void TourVoice::speak(const TourStop& stop, double rateFactor, qsizetype from)
{
    // Stopping sets m_stopped, so the flag is cleared only after this call; with it set, started()
    // and finished() would ignore the engine's reports.
    stopSpeaking();
    m_stopped = false;
    const bool japanese = stopIsJapanese(stop);
    QStringList sentences;
    for (const QString& sentence : stop.sentences())
        sentences.append(spoken(sentence, japanese));
    m_sentenceBase = from < 0 ? 0 : std::min<qsizetype>(from, sentences.size());
    m_text.clear();
    m_queue.clear();
    // Estimated seconds per character at the effective speed: at 1.5 a text is expected to take
    // two thirds of its normal time. The floor of 0.5 keeps the divisor away from zero.
    const double pace = secondsPerCharacter / std::max(speed * (std::isfinite(rateFactor) ? rateFactor : 1), 0.5);
    if (from < 0) {
        const QString title = spoken(stop.title, japanese);
        m_text = title + (japanese ? QStringLiteral("。") : QStringLiteral(". "));
        // A blank title is not queued, but m_text still begins with it and its separator, so the
        // sentence starts below count from there.
        if (!title.trimmed().isEmpty())
            m_queue.append({title, -1, double(TourPacing::characters(title)) * pace});
    }
    m_sentenceStarts.clear();
    for (qsizetype i = m_sentenceBase; i < sentences.size(); ++i) {
        // The offset is taken before the sentence is appended: after the title "Map" and ". ", the
        // first sentence starts at 5 and, if it has 10 code units, the next at 15.
        m_sentenceStarts.append(m_text.size());
        m_text += sentences[i];
        m_queue.append({sentences[i], i, double(TourPacing::characters(sentences[i])) * pace});
    }
    m_speakingStop = stop;
    SpeechSynth& engine = synth();
    const std::optional<SpeechSynth::Voice> best = bestVoice();
    QString voiceID;
    if (japanese) {
        // The chosen voice is used only while it is among the installed ones; then comes the best
        // voice, and without one the empty id, which means the engine's default. Text that is not
        // Japanese gets the empty id as well.
        const auto installed = std::find_if(installedVoices().begin(), installedVoices().end(),
                                            [this](const SpeechSynth::Voice& v) { return systemVoiceID && v.id == *systemVoiceID; });
        voiceID = installed != installedVoices().end() ? installed->id : best ? best->id : QString();
    }
    engine.setVoice(voiceID);
    engine.setRate(rate(speed * (std::isfinite(rateFactor) ? rateFactor : 1)));
    m_next = 0;
    sayNext();
}

// Sends the utterance at m_next, or ends the reading when none is left. speak() calls it for the
// first utterance, finished() for each following one, and resume() when the pause fell between
// two.
void TourVoice::sayNext()
{
    m_ticker.reset();
    m_deadline.reset();
    m_waiting = m_sounding = false;
    if (m_next >= m_queue.size()) {
        m_speakingStop.reset();
        // The reported number is the count of all the stop's sentences: a reading of five that
        // began at sentence 2 has three starts, and 3 + 2 gives 5.
        if (onSentence)
            onSentence(m_sentenceStarts.size() + m_sentenceBase);
        if (onFinish)
            onFinish();
        return;
    }
    m_waiting = true;
    m_accepted = false;
    // The waiting state and the deadline are in place before the text is sent, so a report that
    // arrives during say() finds them and can cancel the deadline.
    armStartDeadline();
    synth().say(m_queue[m_next].text.left(10000));
}

void TourVoice::armStartDeadline()
{
    m_startDeadline = Clock::shared().startSingleShot(startAllowanceMs, [this] {
        m_startDeadline.reset();
        if (m_waiting)
            silent();
    });
}

// Tells a slow start from silence: the utterance is pending within its deadline, and either the
// service has taken it or this engine has not sounded yet.
bool TourVoice::starting() const
{
    // Once an engine was left as stuck the service is there and silent, not slow: neither what
    // it takes nor a new engine connecting to it is starting.
    return !m_stopped && !m_premium && !m_paused && m_waiting && m_startDeadline && !m_serviceSilent &&
           (m_accepted || !m_synthSpoke);
}

void TourVoice::started()
{
    // Reports are taken only for a pending utterance, so a second start, or one after a stop,
    // changes nothing.
    if (m_stopped || !m_waiting || m_next >= m_queue.size())
        return;
    m_waiting = false;
    m_sounding = true;
    m_synthSpoke = true;
    m_startDeadline.reset();
    // m_soundedMs collects the stretches closed by a pause, and m_soundingSinceMs marks the start
    // of the current one. tick() adds the two; armDeadline() subtracts the collected part.
    m_soundedMs = 0;
    m_soundingSinceMs = Clock::shared().monotonicMs();
    if (m_paused) {
        // Said before the pause and sounding only now: it waits for the resume, which arms
        // the ticker and the deadline; nothing runs meanwhile that could read on by itself.
        if (m_synth)
            m_synth->pause();
        return;
    }
    const qsizetype sentence = m_queue[m_next].sentence;
    if (sentence < 0) {
        if (onSentence)
            onSentence(m_sentenceBase);
        if (onProgress)
            onProgress(-1, 0);
        // The callbacks may stop or restart the reading. A restart leaves m_sounding false with a
        // new utterance waiting, so going on here would arm timers for the wrong one.
        if (m_stopped || !m_sounding)
            return;
    } else {
        if (onSentence)
            onSentence(sentence + 1);
        if (onProgress)
            onProgress(sentence, 0);
        if (m_stopped || !m_sounding)
            return;
        m_ticker = Clock::shared().makeTimer(tickMs, Clock::TimerKind::repeating, [this] { tick(); });
        m_ticker->start();
    }
    armDeadline();
}

// The allowance grows with the estimate plus a fixed slack, less what has already sounded. If
// 12000 ms are allowed and 5000 ms sounded before a pause, the resume arms 7000 ms; it never goes
// below 0.
void TourVoice::armDeadline()
{
    const Utterance& u = m_queue[m_next];
    const qint64 total = qint64((deadlineFactor * u.estimate + deadlineSlack) * 1000);
    m_deadline = Clock::shared().startSingleShot(int(std::max<qint64>(total - m_soundedMs, 0)), [this] { silent(); });
}

void TourVoice::tick()
{
    if (!m_sounding || m_paused || m_next >= m_queue.size())
        return;
    const Utterance& u = m_queue[m_next];
    const double sounded = double(m_soundedMs + Clock::shared().monotonicMs() - m_soundingSinceMs) / 1000;
    // Progress is a guess from elapsed time, so it stops at progressCap when the voice is slower
    // than estimated; finished() reports the 1. A zero estimate goes straight to the cap and
    // avoids the division.
    const double fraction = u.estimate > 0 ? std::min(sounded / u.estimate, progressCap) : progressCap;
    if (onProgress)
        onProgress(u.sentence, fraction);
}

void TourVoice::finished()
{
    if (m_stopped || !m_sounding || m_next >= m_queue.size())
        return;
    const qsizetype sentence = m_queue[m_next].sentence;
    m_sounding = false;
    // An utterance that sounded and ended by itself shows the service is working again, so
    // starting() may once more allow for a slow start.
    m_serviceSilent = false;
    if (sentence >= 0 && onProgress)
        onProgress(sentence, 1);
    // The progress callback may have stopped the reading; moving on would then send another
    // utterance.
    if (m_stopped)
        return;
    ++m_next;
    // An engine whose pause waits for the end of the utterance: the next one waits for the
    // resume, or the paused tour would read on by itself.
    if (m_paused) {
        m_ticker.reset();
        m_deadline.reset();
        m_sayOnResume = true;
        return;
    }
    sayNext();
}

// Both deadlines end here: an utterance that did not start in time, or one that did not end in
// time. The engine is let go before onSilent runs, so a reading begun from that callback gets a
// new one.
void TourVoice::silent()
{
    if (m_paused)
        return;
    abandonEngine();
    if (onSilent)
        onSilent();
}

// This can run inside one of the synthesizer's own signals, so it is deleted later, from the event
// loop, and disconnected first so no late report arrives. The cached voices belong to that engine
// and go with it.
void TourVoice::dropSynth()
{
    if (m_synth) {
        m_synth->disconnect();
        m_synth.release()->deleteLater();
    }
    m_voices.reset();
    m_best.reset();
    m_synthSpoke = false;
}

void TourVoice::abandonEngine()
{
    // Stuck, the engine may be talking to a service that dropped its connection, and a call
    // into that reads freed memory: it is sent nothing more, as a failed engine is.
    const bool systemReading = !m_premium && !m_stopped && (m_waiting || m_sounding || m_paused);
    // The engine has to be dropped before stopSpeaking(), which calls stop() on any synthesizer
    // still held. A premium reading leaves the system engine alone.
    if (systemReading && m_synth) {
        m_synth->abandon();
        dropSynth();
        m_serviceSilent = true;
    }
    stopSpeaking();
}

void TourVoice::engineFailed()
{
    // A failed engine is never asked again (its service may be gone, and a call into it then
    // reads freed memory): it goes once this report is out, and the next reading makes a new one.
    dropSynth();
    // Taken before endSystemReading() clears these flags, so onFailed is called only if the
    // failure cut a reading short.
    const bool reading = !m_stopped && !m_premium && (m_waiting || m_sounding);
    endSystemReading();
    if (reading && onFailed)
        onFailed();
}

void TourVoice::pause()
{
    if (m_stopped || m_paused)
        return;
    // m_waiting and m_sounding keep their values through the pause; resume() reads them to know
    // which timers to start again.
    m_paused = true;
    if (m_sounding)
        m_soundedMs += Clock::shared().monotonicMs() - m_soundingSinceMs;
    // No deadline runs while paused, or the time spent paused would count as the engine's silence.
    m_ticker.reset();
    m_deadline.reset();
    m_startDeadline.reset();
    if (m_player)
        m_player->pause();
    if (m_synth && !m_premium)
        m_synth->pause();
}

// Cases are tried in order: a restart asked for by a speed change, a premium reading, an utterance
// held back between two, then one cut midway. The result tells whether there was something to go
// on with.
bool TourVoice::resume()
{
    if (!m_paused || m_stopped)
        return false;
    m_paused = false;
    if (m_restartOnResume && m_speakingStop) {
        const qsizetype from = *m_restartOnResume;
        m_restartOnResume.reset();
        // A copy, because speak() assigns m_speakingStop and the end of a reading clears it, while
        // the argument is a reference.
        const TourStop stop = *m_speakingStop;
        speak(stop, 1, from);
        return true;
    }
    if (m_premium) {
        if (m_player) {
            m_player->resume();
            return true;
        }
        if (m_heldSegment) {
            const qsizetype held = *m_heldSegment;
            m_heldSegment.reset();
            playSegment(held);
            return true;
        }
        // Neither a player nor a held segment: the segment is still being fetched or its silent
        // wait is running, and either carries on by itself now that m_paused is false.
        return m_segmentIndex >= 0 && m_segmentIndex < m_segments.size();
    }
    if (m_sayOnResume) {
        // The engine is resumed all the same: one still paused would hold the next utterance
        // behind its pause.
        m_sayOnResume = false;
        if (m_synth)
            m_synth->resume();
        sayNext();
        return true;
    }
    if (m_waiting || m_sounding) {
        synth().resume();
        // An utterance that has not sounded gets the full start allowance again, while a sounding
        // one gets only what is left of its own.
        if (m_waiting)
            armStartDeadline();
        if (m_sounding) {
            m_soundingSinceMs = Clock::shared().monotonicMs();
            if (m_queue[m_next].sentence >= 0) {
                m_ticker = Clock::shared().makeTimer(tickMs, Clock::TimerKind::repeating, [this] { tick(); });
                m_ticker->start();
            }
            armDeadline();
        }
        return true;
    }
    return false;
}

void TourVoice::stopSpeaking()
{
    // Replies, retries and player callbacks of the reading carry the old number and do nothing
    // once it differs. Clearing m_retries and m_fetches alone would not stop a request already
    // sent.
    ++m_generation;
    m_premium = false;
    if (m_player) {
        m_player->disconnect();
        m_player->stop();
        m_player.reset();
    }
    m_premiumTicker.reset();
    m_silentPause.reset();
    m_retries.clear();
    m_fetches.clear();
    m_waitingFor.reset();
    m_heldSegment.reset();
    endSystemReading();
    if (m_synth)
        m_synth->stop();
}

// Resets the state without calling the synthesizer, so engineFailed() can use it after the engine
// is gone.
void TourVoice::endSystemReading()
{
    m_ticker.reset();
    m_deadline.reset();
    m_startDeadline.reset();
    m_stopped = true;
    m_paused = false;
    m_restartOnResume.reset();
    m_sayOnResume = false;
    m_waiting = m_sounding = false;
}

// A premium player changes its rate while playing. The system engine instead reads again from the
// given sentence, at once or, if paused, on the resume. Between premium segments only the value is
// stored, and the next segment is played with it.
void TourVoice::changeSpeed(double value, qsizetype readingSentence)
{
    speed = value;
    if (m_player) {
        m_player->setRate(value);
        return;
    }
    if (!m_speakingStop || m_stopped)
        return;
    if (m_paused) {
        m_restartOnResume = readingSentence;
        return;
    }
    if (isSpeaking()) {
        const TourStop stop = *m_speakingStop;
        speak(stop, 1, readingSentence);
    }
}

void TourVoice::preview(Engine engine, const QString& voiceID)
{
    TourStop sample;
    sample.id = QUuid::createUuid();
    sample.kind = TourStop::Kind::place;
    sample.title = TourTexts::localized("キャッチアップの読み上げです");
    sample.body = TourTexts::localized("この声で読みます。");
    // The sample is not part of a tour, so the callbacks are removed and stay removed; the owner
    // has to set them again before its next reading.
    onSentence = nullptr;
    onProgress = nullptr;
    onFinish = nullptr;
    onPremiumFailed = nullptr;
    onSilent = nullptr;
    onFailed = nullptr;
    if (engine == Engine::premium) {
        const QString previous = premiumVoiceID;
        premiumVoiceID = voiceID;
        speakPremium(sample);
        premiumVoiceID = previous;
        return;
    }
    // speak() hands the voice to the engine before it returns, so the earlier choice can be put
    // back straight after.
    const std::optional<QString> previous = systemVoiceID;
    systemVoiceID = voiceID;
    speak(sample, 1, -1);
    systemVoiceID = previous;
}

// A paused system reading still counts, since the pause keeps its flags. A premium reading that is
// waiting for audio does not.
bool TourVoice::isSpeaking() const { return m_waiting || m_sounding || (m_player && m_player->isPlaying()); }

// ---- the premium engine

QStringList TourVoice::chunks(const QString& sentence)
{
    // Lengths are counted in graphemes, so a cut never falls inside a character made of several
    // code units.
    const auto count = [](const QString& text) { return Graphemes(text).size(); };
    if (count(sentence) <= segmentLength)
        return {sentence};
    const QString comma = QStringLiteral("、");
    QStringList joined;
    QString current;
    // Nothing collected yet, rather than an empty piece: separators at the start or side by
    // side are kept, so the segments always join back to the sentence.
    bool started = false;
    for (const QString& piece : sentence.split(comma)) {
        if (!started) {
            current = piece;
            started = true;
        } else if (count(current) + 1 + count(piece) <= segmentLength)
            current += comma + piece;
        else {
            // The comma stays with the piece it closes, so such a piece can be one character
            // longer than segmentLength.
            joined.append(current + comma);
            current = piece;
        }
    }
    // After a comma at the sentence's end the last piece can be empty; its comma is already on the
    // piece before, so nothing is lost.
    if (!current.isEmpty())
        joined.append(current);
    QStringList out;
    for (const QString& piece : joined) {
        const Graphemes characters(piece);
        if (characters.size() <= wholeStretch) {
            out.append(piece);
            continue;
        }
        // A stretch without usable commas is cut by length alone: two and a half segment lengths
        // give three pieces, the last one half full.
        for (qsizetype from = 0; from < characters.size(); from += segmentLength)
            out.append(characters.slice(from, std::min(from + segmentLength, characters.size())).toString());
    }
    return out;
}

// Lays out three parallel lists indexed by segment: the text, the number for onSentence, and the
// part of the sentence it covers. Segment 0 is the title, with number 0 and sentence −1; the
// pieces of sentence s carry s + 1.
void TourVoice::speakPremium(const TourStop& stop)
{
    stopSpeaking();
    m_stopped = false;
    m_premium = true;
    m_speakingStop.reset();
    m_skippedNotice = false;
    m_segments = {spoken(stop.title, true)};
    m_segmentSentence = {0};
    m_spans = {{-1, 0, 1}};
    const QStringList sentences = stop.sentences();
    for (qsizetype s = 0; s < sentences.size(); ++s) {
        const QStringList pieces = chunks(spoken(sentences[s], true));
        qsizetype total = 0;
        for (const QString& piece : pieces)
            total += Graphemes(piece).size();
        // Each piece covers its share of the characters: pieces of 60 and 40 get the spans 0 to
        // 0.6 and 0.6 to 1. The minimum of 1 avoids dividing by zero for an empty sentence.
        const double t = double(std::max<qsizetype>(total, 1));
        qsizetype before = 0;
        for (const QString& piece : pieces) {
            const qsizetype c = Graphemes(piece).size();
            m_segments.append(piece);
            m_segmentSentence.append(s + 1);
            m_spans.append({s, double(before) / t, double(before + c) / t});
            before += c;
        }
    }
    m_sentenceCount = sentences.size();
    m_segmentIndex = 0;
    // Only the first fetchAhead segments are asked for here; segmentReady() then asks for one more
    // as each segment comes up, so a long stop is not fetched all at once.
    for (qsizetype i = 0; i < std::min<qsizetype>(fetchAhead, m_segments.size()); ++i)
        fetch(i);
    playSegment(0);
}

void TourVoice::fetch(qsizetype i)
{
    if (i < 0 || i >= m_segments.size() || m_fetches.contains(i))
        return;
    const QString key = PremiumAudioCache::key(premiumVoiceID, m_segments[i]);
    // The entry comes first because fetched() drops any index without one. It also keeps a segment
    // from being asked for twice in the same reading.
    m_fetches.insert(i, Fetch{key, false, std::nullopt});
    std::optional<QByteArray> audio = PremiumAudioCache::memory(key);
    if (!audio)
        audio = PremiumAudioCache::read(key);
    if (audio) {
        PremiumAudioCache::remember(key, *audio);
        fetched(i, m_generation, audio);
        return;
    }
    attempt(i, m_generation, 1);
}

void TourVoice::attempt(qsizetype i, quint64 generation, int number)
{
    PremiumAudioSource& source = PremiumAudioSource::shared();
    if (generation != m_generation)
        return;
    if (!source.available()) {
        fetched(i, generation, std::nullopt);
        return;
    }
    const QString text = m_segments[i];
    const QString voiceID = premiumVoiceID;
    source.request(text, voiceID, [this, i, generation, number, text](PremiumAudioSource::Reply reply) {
        if (generation != m_generation)
            return;
        if (reply.status == 200 && reply.audio && !reply.audio->isEmpty()) {
            const QString key = m_fetches.value(i).key;
            PremiumAudioCache::remember(key, *reply.audio);
            PremiumAudioCache::store(key, *reply.audio);
            fetched(i, generation, reply.audio);
            return;
        }
        TraceLog::log(QStringLiteral("[tts] 失敗 %1 試み %2 字数 %3\n").arg(reply.status).arg(number).arg(Graphemes(text).size()));
        const int status = reply.status;
        // Trying again is pointless for a rejected request, missing authorization or payment, or a
        // rate limit. Other failures, such as a 503 or a 200 without audio, are retried until
        // fetchAttempts is reached.
        if (status == 400 || status == 401 || status == 402 || status == 403 || status == 429 || number >= fetchAttempts) {
            fetched(i, generation, std::nullopt);
            return;
        }
        m_retries.append(Clock::shared().startSingleShot(retryMs, [this, i, generation, number] { attempt(i, generation, number + 1); }));
    });
}

void TourVoice::fetched(qsizetype i, quint64 generation, std::optional<QByteArray> audio)
{
    if (generation != m_generation || !m_fetches.contains(i))
        return;
    Fetch& f = m_fetches[i];
    // No audio also counts as done: the segment is then passed over with a silent wait instead of
    // holding up the reading.
    f.done = true;
    f.audio = std::move(audio);
    if (m_waitingFor == i) {
        m_waitingFor.reset();
        segmentReady(i);
    }
}

void TourVoice::playSegment(qsizetype i)
{
    if (i < 0 || i >= m_segments.size() || !m_fetches.contains(i))
        return;
    // Not fetched yet: the index is noted, and fetched() starts the segment when its result
    // arrives.
    if (!m_fetches[i].done) {
        m_waitingFor = i;
        return;
    }
    segmentReady(i);
}

void TourVoice::segmentReady(qsizetype i)
{
    if (m_stopped || m_segmentIndex != i)
        return;
    // Audio that becomes ready during a pause is held for resume(), before onSentence could move
    // the display on.
    if (m_paused) {
        m_heldSegment = i;
        return;
    }
    if (onSentence)
        onSentence(m_segmentSentence[i]);
    if (m_stopped || m_segmentIndex != i)
        return;
    fetch(i + fetchAhead);
    const std::optional<QByteArray> audio = m_fetches.value(i).audio;
    const quint64 generation = m_generation;
    // Stands in for a segment without audio or whose player failed: it reports the segment as read
    // to its end, gives the notice once per reading, and waits about as long as the text would
    // take before going on.
    const auto missing = [this, i, generation] {
        if (generation != m_generation)
            return;
        if (m_player) {
            m_player->disconnect();
            m_player.release()->deleteLater();
        }
        m_premiumTicker.reset();
        const SegmentSpan span = m_spans[i];
        if (onProgress)
            onProgress(span.sentence, span.to);
        if (!m_skippedNotice) {
            m_skippedNotice = true;
            if (onPremiumFailed)
                onPremiumFailed(TourTexts::localized("一部の文を読み上げられませんでした"));
        }
        // The callbacks above may have stopped or replaced the reading, and a wait started now
        // would belong to the wrong one.
        if (generation != m_generation)
            return;
        const double wait = double(Graphemes(m_segments[i]).size()) * silentSecondsPerCharacter / std::max(speed, 0.5);
        m_silentPause = Clock::shared().startSingleShot(int(wait * 1000), [this, i, generation] {
            m_silentPause.reset();
            if (generation != m_generation || m_stopped || m_segmentIndex != i)
                return;
            // pause() leaves this wait running, so if it ends during the pause the segment is held
            // and the resume goes through it again.
            if (m_paused) {
                m_heldSegment = i;
                return;
            }
            segmentFinished();
        });
    };
    if (!audio) {
        missing();
        return;
    }
    m_player = AudioSegmentPlayer::make();
    QObject::connect(m_player.get(), &AudioSegmentPlayer::finished, m_player.get(), [this, generation] {
        if (generation == m_generation && !m_stopped)
            segmentFinished();
    });
    QObject::connect(m_player.get(), &AudioSegmentPlayer::failed, m_player.get(), missing);
    m_premiumTicker = Clock::shared().makeTimer(tickMs, Clock::TimerKind::repeating, [this] { premiumTick(); });
    m_premiumTicker->start();
    m_player->play(*audio, speed);
}

void TourVoice::premiumTick()
{
    if (!m_player || m_segmentIndex < 0 || m_segmentIndex >= m_spans.size())
        return;
    const SegmentSpan span = m_spans[m_segmentIndex];
    const double duration = m_player->duration();
    // The position within the audio is mapped into the segment's span: halfway through a span of
    // 0.6 to 1 reports 0.8. Until the duration is known, the span's start is reported.
    const double f = duration > 0 ? std::clamp(m_player->position() / duration, 0.0, 1.0) : 0.0;
    if (onProgress)
        onProgress(span.sentence, span.from + f * (span.to - span.from));
}

void TourVoice::segmentFinished()
{
    if (m_player) {
        m_player->disconnect();
        // This can run from the player's own finished signal, so the player must outlive the call
        // and is deleted from the event loop.
        m_player.release()->deleteLater();
    }
    m_premiumTicker.reset();
    ++m_segmentIndex;
    if (m_segmentIndex < m_segments.size()) {
        playSegment(m_segmentIndex);
        return;
    }
    if (onSentence)
        onSentence(m_sentenceCount);
    if (onFinish)
        onFinish();
}

} // namespace wexly
