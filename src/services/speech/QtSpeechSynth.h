// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system synthesizer over Qt's text to speech with the speech-dispatcher engine. Without
// that engine, or once it reports an error, it stays silent: it reports nothing, and the tour
// goes on in text.

#include "services/speech/SpeechSynth.h"

#include <memory>

class QTextToSpeech;

namespace wexly {

class QtSpeechSynth final : public SpeechSynth {
    Q_OBJECT
public:
    // The engine the synthesizer asks for.
    static constexpr const char* engineName = "speechd";
    // Longer texts are cut: an utterance never carries more than this many code units.
    static constexpr qsizetype maximumText = 10000;

    QtSpeechSynth();
    ~QtSpeechSynth() override;

    QList<Voice> voices() override;
    void say(const QString& text) override;
    void setVoice(const QString& id) override;
    void setRate(double rate) override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool isSpeaking() const override;

private:
    // Made at the first use, since the engine starts the user's speech service.
    QTextToSpeech* engine();
    void stateChanged(int state);

    std::unique_ptr<QTextToSpeech> m_engine;
    bool m_made = false;
    bool m_failed = false;
    // The utterance asked for and not yet reported as started, and the one sounding.
    bool m_waiting = false;
    bool m_sounding = false;
};

} // namespace wexly
