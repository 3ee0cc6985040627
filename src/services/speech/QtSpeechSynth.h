// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system synthesizer over Qt's text to speech with the speech-dispatcher engine, on a
// thread of its own: the engine starts the user's speech service and lists its voices when
// it is made, which takes seconds. Without that engine, once it reports an error, or once its
// service takes no more connections, it reports `failed` and is sent nothing more. A pause ends
// the utterance, and the resume says it again from its start.

#include "services/speech/SpeechSynth.h"

#include <memory>

class QThread;
class QTimer;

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

    // How long closing waits for the speech thread before leaving it to the process.
    static constexpr int stopWaitMs = 5000;
    // How often the service is looked at while an utterance is on its way or sounding.
    static constexpr int serviceWatchMs = 1000;

    // The Japanese voices once the engine has listed them (voicesChanged follows); none before.
    QList<Voice> voices() override { return m_voices; }
    void say(const QString& text) override;
    void setVoice(const QString& id) override;
    void setRate(double rate) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void abandon() override;
    bool isSpeaking() const override { return m_sounding; }

private:
    class Engine;
    // Runs on the engine's thread, in order.
    void post(std::function<void(Engine&)> work);
    void stateChanged(quint64 utterance, int state);
    void serviceAccepted(quint64 utterance);
    void engineFailed();
    void watch();

    std::unique_ptr<QThread> m_thread;
    Engine* m_engine = nullptr; // lives on m_thread
    QList<Voice> m_voices;
    QString m_text; // the last utterance said, said again on the resume
    // Reports of any other utterance than the last one said are dropped.
    quint64 m_utterance = 0;
    bool m_waiting = false;
    bool m_sounding = false;
    bool m_failed = false;
    bool m_abandoned = false;
    bool m_paused = false;
    std::unique_ptr<QTimer> m_watch;
};

} // namespace wexly
