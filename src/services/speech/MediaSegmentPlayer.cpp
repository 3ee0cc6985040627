// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/MediaSegmentPlayer.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>

#include <algorithm>

namespace wexly {

// Qt's GStreamer backend hangs at its first player where Debian's GStreamer plugins are not
// installed (measured); the FFmpeg backend plays from memory with what Qt brings. It is chosen
// before the first player unless the person chose one.
MediaSegmentPlayer::MediaSegmentPlayer()
{
    // The static initialiser runs once per process, and play() creates the QMediaPlayer only after
    // a constructor has been through here.
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        return true;
    }();
    (void)chosen;
}

MediaSegmentPlayer::~MediaSegmentPlayer()
{
    if (m_player) {
        // Cut off first, so that the status changes caused by stopping don't emit signals from an
        // object being destroyed.
        m_player->disconnect(this);
        m_player->stop();
    }
}

void MediaSegmentPlayer::play(const QByteArray& audio, double rate)
{
    stop();
    // Must follow stop(), which sets the flag to silence the previous segment.
    m_reported = false;
    m_player = std::make_unique<QMediaPlayer>();
    m_output = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_output.get());
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(audio);
    m_buffer->open(QIODevice::ReadOnly);
    // A bad segment can show up both as InvalidMedia and as an error; m_reported lets only the
    // first outcome through.
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_reported)
            return;
        if (status == QMediaPlayer::EndOfMedia) {
            m_reported = true;
            emit finished();
        } else if (status == QMediaPlayer::InvalidMedia) {
            m_reported = true;
            emit failed();
        }
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this] {
        if (m_reported)
            return;
        m_reported = true;
        emit failed();
    });
    // The player reads from the buffer without owning it, so m_buffer has to stay open as long as
    // the player uses it. The URL only names the kind of media; no such file is opened.
    m_player->setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("segment.mp3")));
    // A rate of 3.0 plays at 2.0, and 0.1 at 0.5.
    m_player->setPlaybackRate(std::clamp(rate, 0.5, 2.0));
    m_player->play();
}

void MediaSegmentPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void MediaSegmentPlayer::resume()
{
    if (m_player)
        m_player->play();
}

void MediaSegmentPlayer::stop()
{
    // A stopped segment reports neither finished() nor failed().
    m_reported = true;
    if (m_player) {
        m_player->disconnect(this);
        m_player->stop();
    }
    // The player goes first because it still points to the output and the buffer.
    m_player.reset();
    m_output.reset();
    m_buffer.reset();
}

void MediaSegmentPlayer::setRate(double rate)
{
    if (m_player)
        m_player->setPlaybackRate(std::clamp(rate, 0.5, 2.0));
}

bool MediaSegmentPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// Milliseconds to seconds: 1500 gives 1.5. Without a player the position is 0.
double MediaSegmentPlayer::position() const { return m_player ? double(m_player->position()) / 1000 : 0; }

double MediaSegmentPlayer::duration() const { return m_player ? double(m_player->duration()) / 1000 : 0; }

} // namespace wexly
