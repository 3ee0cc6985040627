// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/FakeSpeechSynth.h"

#include "services/platform/Clock.h"

namespace wexly {

// Plays out an utterance in two timed steps on the shared clock: say() arms a delay whose callback
// emits started() and arms a second one, which ends in finished(). m_pendingStart tells which step
// the current timer stands for, while m_remainingMs and m_armedAt let pause() and resume() split
// either delay. stop() and abandon() drop the timer and emit nothing themselves.
FakeSpeechSynth::FakeSpeechSynth() = default;

FakeSpeechSynth::~FakeSpeechSynth() = default;

void FakeSpeechSynth::arm(int ms, bool starting)
{
    m_pendingStart = starting;
    m_remainingMs = ms;
    m_armedAt = Clock::shared().monotonicMs();
    m_timer = Clock::shared().startSingleShot(ms, [this] {
        if (m_pendingStart) {
            m_speaking = true;
            emit started();
            if (behaviour == Behaviour::neverFinishes)
                return;
            // value_or() evaluates its argument even when speakMs is set, hence the guard before
            // last(). "hello" at 100 ms a character sounds for 500 ms.
            arm(speakMs.value_or(int(said.isEmpty() ? 0 : said.last().size()) * msPerCharacter), false);
            return;
        }
        m_speaking = false;
        emit finished();
    });
}

void FakeSpeechSynth::say(const QString& text)
{
    log.append(QStringLiteral("say:") + text);
    said.append(text);
    m_timer.reset();
    m_speaking = false;
    m_paused = false;
    if (behaviour != Behaviour::silent)
        arm(startAfterMs, true);
    if (accepts)
        emit accepted();
}

void FakeSpeechSynth::setVoice(const QString& id) { log.append(QStringLiteral("voice:") + id); }

void FakeSpeechSynth::setRate(double value)
{
    rate = value;
    log.append(QStringLiteral("rate:") + QString::number(value));
}

void FakeSpeechSynth::pause()
{
    log.append(QStringLiteral("pause"));
    if (!m_timer || m_paused)
        return;
    m_paused = true;
    // Armed with 500 ms and paused 200 ms later, 300 ms are left; an overdue timer leaves 0.
    m_remainingMs = std::max<int>(0, m_remainingMs - int(Clock::shared().monotonicMs() - m_armedAt));
    m_timer.reset();
}

void FakeSpeechSynth::resume()
{
    log.append(QStringLiteral("resume"));
    if (!m_paused)
        return;
    m_paused = false;
    arm(m_remainingMs, m_pendingStart);
}

void FakeSpeechSynth::stop()
{
    log.append(QStringLiteral("stop"));
    m_timer.reset();
    m_speaking = false;
    m_paused = false;
}

void FakeSpeechSynth::abandon()
{
    log.append(QStringLiteral("abandon"));
    m_timer.reset();
    m_speaking = false;
    m_paused = false;
}

} // namespace wexly
