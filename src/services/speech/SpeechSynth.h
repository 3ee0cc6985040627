// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's speech synthesizer as the tour voice needs it: one utterance at a time, with
// reports of when it starts sounding and when it ends by itself. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace wexly {

class SpeechSynth : public QObject {
    Q_OBJECT
public:
    enum class Quality { standard, enhanced, premium };
    struct Voice {
        QString id;
        QString name;
        QString language; // a BCP 47 code such as "ja-JP"
        Quality quality = Quality::standard;
        bool novelty = false;
        friend bool operator==(const Voice&, const Voice&) = default;
    };

    ~SpeechSynth() override;

    virtual QList<Voice> voices() = 0;
    // Speaks one utterance of plain text, replacing any in progress.
    virtual void say(const QString& text) = 0;
    // Empty: the engine's default voice.
    virtual void setVoice(const QString& id) = 0;
    // −1 (slowest) … 1 (fastest), 0 normal.
    virtual void setRate(double rate) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the utterance at once; it reports nothing more.
    virtual void stop() = 0;
    // The engine is taken for stuck (its service may have dropped the connection): it is sent
    // nothing more, not even as it closes, and reports nothing more.
    virtual void abandon() = 0;
    virtual bool isSpeaking() const = 0;

    // What makes the synthesizer of a new tour voice: the system's unless a test set another.
    using Factory = std::function<std::unique_ptr<SpeechSynth>()>;
    static std::unique_ptr<SpeechSynth> make();
    // Null restores the system's.
    static void setFactory(Factory factory);

signals:
    // The service took the utterance and reported no error: it is on its way.
    void accepted();
    // The utterance began to sound.
    void started();
    // It ended by itself.
    void finished();
    // The engine reported an error or its service went away: it is sent nothing more, and a
    // later reading needs a new synthesizer.
    void failed();
    // The installed voices changed (or were listed for the first time).
    void voicesChanged();
};

} // namespace wexly
