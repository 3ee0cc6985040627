// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A synthesizer for tests, scripted per utterance: it starts and finishes on the shared
// clock after given delays, stays silent, or starts and never finishes. Everything it is
// asked is logged.

#include "services/speech/SpeechSynth.h"

#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace wexly {

class Timer;

class FakeSpeechSynth final : public SpeechSynth {
    Q_OBJECT
public:
    enum class Behaviour { speaks, silent, neverFinishes };

    FakeSpeechSynth();
    ~FakeSpeechSynth() override;

    QList<Voice> voices() override { return installed; }
    void say(const QString& text) override;
    void setVoice(const QString& id) override;
    void setRate(double rate) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void abandon() override;
    bool isSpeaking() const override { return m_speaking; }

    // Emits a report by hand, whatever the script (late or out-of-order engines).
    void emitStarted() { emit started(); }
    void emitFinished() { emit finished(); }
    void emitFailed() { emit failed(); }

    Behaviour behaviour = Behaviour::speaks;
    // Whether the service takes each utterance at once (reports `accepted`); a service that
    // never answers does not.
    bool accepts = true;
    int startAfterMs = 50;
    // How long each utterance sounds; none: this long a character.
    std::optional<int> speakMs;
    int msPerCharacter = 100;
    QList<Voice> installed;
    // "say:<text>", "voice:<id>", "rate:<r>", "pause", "resume", "stop", "abandon".
    QStringList log;
    QStringList said;
    double rate = 0;

private:
    void arm(int ms, bool starting);
    std::unique_ptr<Timer> m_timer;
    bool m_speaking = false;
    bool m_paused = false;
    bool m_pendingStart = false;
    int m_remainingMs = 0;
    qint64 m_armedAt = 0;
};

} // namespace wexly
