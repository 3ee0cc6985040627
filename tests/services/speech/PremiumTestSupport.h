// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A speech service that answers as scripted, and a segment player that plays on the shared
// clock, both logging what they were asked.

#include "services/platform/Clock.h"
#include "services/speech/PremiumAudio.h"

#include <QtCore/QStringList>

#include <deque>

namespace wexly::speech_test {

// Answers each request with the next scripted reply or, when none is left, with status 200 and the
// text itself as the audio. Since the player logs its audio, a test can read there which text was
// played.
class FakeAudioSource final : public PremiumAudioSource {
public:
    bool available() const override { return configured; }
    void request(const QString& text, const QString& voice, std::function<void(Reply)> done) override
    {
        requests.append(voice + u'|' + text);
        // Taken from the shared clock, so the gap between two tries can be checked exactly.
        requestedAtMs.append(Clock::shared().monotonicMs());
        // The reply is chosen when the request is made, so held requests keep the order of the
        // script.
        const Reply reply = replies.empty() ? Reply{200, text.toUtf8()} : replies.front();
        if (!replies.empty())
            replies.pop_front();
        pending.push_back([done, reply] { done(reply); });
        // Unless replies are held, `done` runs before `request` returns.
        if (!holdReplies)
            answer();
    }
    void answer()
    {
        while (!pending.empty()) {
            // Taken off the queue before it is called, because the callback may make a new request
            // and so change the queue.
            auto next = pending.front();
            pending.pop_front();
            next();
        }
    }
    bool configured = true;
    bool holdReplies = false;
    std::deque<Reply> replies;
    std::deque<std::function<void()>> pending;
    QStringList requests;
    QList<qint64> requestedAtMs;
};

// A segment lasts 500 ms of clock time at any rate. The log is borrowed and must outlive the
// player.
class FakeSegmentPlayer final : public AudioSegmentPlayer {
public:
    explicit FakeSegmentPlayer(QStringList& log) : m_log(log) {}
    void play(const QByteArray& audio, double rate) override
    {
        // Audio that begins with "junk" plays the part of data that cannot be decoded; `failed` is
        // emitted from within `play`.
        if (audio.startsWith("junk")) {
            m_log.append(QStringLiteral("reject"));
            emit failed();
            return;
        }
        m_log.append(QStringLiteral("play ") + QString::fromUtf8(audio) + QStringLiteral(" at ") + QString::number(rate));
        m_playing = true;
        m_startMs = Clock::shared().monotonicMs();
        m_timer = Clock::shared().startSingleShot(500, [this] {
            m_playing = false;
            emit finished();
        });
    }
    void pause() override
    {
        m_log.append(QStringLiteral("pause"));
        m_timer.reset();
        m_playing = false;
    }
    void resume() override
    {
        m_log.append(QStringLiteral("resume"));
        m_playing = true;
        // A resumed segment ends after a fixed 100 ms, however much of it was left.
        m_timer = Clock::shared().startSingleShot(100, [this] {
            m_playing = false;
            emit finished();
        });
    }
    void stop() override
    {
        m_timer.reset();
        m_playing = false;
    }
    void setRate(double rate) override { m_log.append(QStringLiteral("rate ") + QString::number(rate)); }
    bool isPlaying() const override { return m_playing; }
    // In seconds: 80 ms after `play` this is 0.08, which is 0.16 of the duration of 0.5.
    double position() const override { return double(Clock::shared().monotonicMs() - m_startMs) / 1000; }
    double duration() const override { return 0.5; }

private:
    QStringList& m_log;
    std::unique_ptr<Timer> m_timer;
    bool m_playing = false;
    qint64 m_startMs = 0;
};

} // namespace wexly::speech_test
