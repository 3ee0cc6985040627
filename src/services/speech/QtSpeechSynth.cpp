// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/QtSpeechSynth.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <QtTextToSpeech/QTextToSpeech>
#include <QtTextToSpeech/QVoice>

namespace wexly {

QtSpeechSynth::QtSpeechSynth() = default;

QtSpeechSynth::~QtSpeechSynth()
{
    if (m_engine) {
        m_engine->disconnect(this);
        m_engine->stop();
    }
}

QTextToSpeech* QtSpeechSynth::engine()
{
    if (m_made)
        return m_failed ? nullptr : m_engine.get();
    m_made = true;
    const QString name = QString::fromLatin1(engineName);
    if (!QTextToSpeech::availableEngines().contains(name)) {
        m_failed = true;
        return nullptr;
    }
    m_engine = std::make_unique<QTextToSpeech>(name);
    if (m_engine->state() == QTextToSpeech::Error) {
        m_failed = true;
        return nullptr;
    }
    m_engine->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    connect(m_engine.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) { stateChanged(int(state)); });
    connect(m_engine.get(), &QTextToSpeech::errorOccurred, this, [this] {
        m_failed = true;
        m_waiting = m_sounding = false;
    });
    return m_engine.get();
}

void QtSpeechSynth::stateChanged(int value)
{
    const auto state = QTextToSpeech::State(value);
    if (state == QTextToSpeech::Error) {
        m_failed = true;
        m_waiting = m_sounding = false;
        return;
    }
    if (state == QTextToSpeech::Speaking && m_waiting) {
        m_waiting = false;
        m_sounding = true;
        emit started();
    } else if (state == QTextToSpeech::Ready && m_sounding) {
        m_sounding = false;
        emit finished();
    }
}

QList<SpeechSynth::Voice> QtSpeechSynth::voices()
{
    QTextToSpeech* tts = engine();
    if (!tts)
        return {};
    QList<Voice> out;
    for (const QLocale& locale : tts->availableLocales()) {
        if (locale.language() != QLocale::Japanese)
            continue;
        const QLocale previous = tts->locale();
        tts->setLocale(locale);
        for (const QVoice& voice : tts->availableVoices())
            out.append({voice.name(), voice.name(), voice.locale().bcp47Name(), Quality::standard, false});
        tts->setLocale(previous);
    }
    return out;
}

void QtSpeechSynth::say(const QString& text)
{
    QTextToSpeech* tts = engine();
    if (!tts)
        return;
    m_waiting = false;
    m_sounding = false;
    tts->stop();
    m_waiting = true;
    tts->say(text.left(maximumText));
}

void QtSpeechSynth::setVoice(const QString& id)
{
    QTextToSpeech* tts = engine();
    if (!tts)
        return;
    for (const QVoice& voice : tts->availableVoices()) {
        if (voice.name() == id) {
            tts->setVoice(voice);
            return;
        }
    }
}

void QtSpeechSynth::setRate(double rate)
{
    if (QTextToSpeech* tts = engine())
        tts->setRate(std::clamp(rate, -1.0, 1.0));
}

void QtSpeechSynth::pause()
{
    if (QTextToSpeech* tts = engine())
        tts->pause(QTextToSpeech::BoundaryHint::Immediate);
}

void QtSpeechSynth::resume()
{
    if (QTextToSpeech* tts = engine())
        tts->resume();
}

void QtSpeechSynth::stop()
{
    m_waiting = m_sounding = false;
    if (m_engine && !m_failed)
        m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
}

bool QtSpeechSynth::isSpeaking() const { return m_sounding; }

} // namespace wexly
