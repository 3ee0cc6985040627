// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One segment's audio through the system's media player, from memory.

#include "services/speech/PremiumAudio.h"

#include <memory>

// Plays one in-memory segment at a time: play() builds a fresh player, output and buffer, and
// stop() tears them down, so the other calls do nothing or return zero or false in between.
class QAudioOutput;
class QBuffer;
class QMediaPlayer;

namespace wexly {

class MediaSegmentPlayer final : public AudioSegmentPlayer {
    Q_OBJECT
public:
    MediaSegmentPlayer();
    ~MediaSegmentPlayer() override;

    void play(const QByteArray& audio, double rate) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void setRate(double rate) override;
    bool isPlaying() const override;
    double position() const override;
    double duration() const override;

private:
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QBuffer> m_buffer;
    // Set once the segment's outcome is told or stop() is called; later player events are then
    // ignored.
    bool m_reported = false;
};

} // namespace wexly
