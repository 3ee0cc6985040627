// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the premium voice stands on: the service that turns a segment of text into audio, the
// memory and disk caches of that audio, and the player of one segment. Each is an interface
// with a process-wide instance that tests replace. Audio bytes are untrusted throughout.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

// The cloud service's speech function ("ttsProxy"): one request per call.
class PremiumAudioSource {
public:
    struct Reply {
        int status = 0; // 0: no reply
        std::optional<QByteArray> audio;
    };
    virtual ~PremiumAudioSource();
    // A server is configured and someone is signed in; otherwise no request is made.
    virtual bool available() const = 0;
    // Calls `done` once on the main thread. `cancelled` is asked before the reply is taken.
    virtual void request(const QString& text, const QString& voice, std::function<void(Reply)> done) = 0;

    // The cloud account's "ttsProxy"; without a configured server or a signed-in person every
    // segment not in the cache goes without audio.
    static PremiumAudioSource& shared();
    // Tests; null restores the default.
    static void setShared(PremiumAudioSource* source);

    // The audio of a reply body: a JSON object whose "audio" member is a Base64 string; none for
    // anything else.
    static std::optional<QByteArray> decodeReply(const QByteArray& body);
};

// The audio of segments by "voice|text": in memory (32 MiB, least recently used first) and in
// the user's cache folder "Tessary/voice", one file per key named by its SHA-256 (".mp3"),
// at most 5 MB each and 209,715,200 bytes in all. Main thread; trimming runs on a thread of
// its own.
namespace PremiumAudioCache {

inline constexpr qint64 memoryBudget = 32 * 1024 * 1024;
inline constexpr qint64 fileLimit = 5 * 1000 * 1000;
inline constexpr qint64 folderLimit = 209715200;

QString key(const QString& voice, const QString& text);
std::optional<QByteArray> memory(const QString& key);
void remember(const QString& key, const QByteArray& audio);
void forgetMemory();
// The folder: created 0700 on the first write; none when it cannot be had or is a link.
QString folder();
// Tests point the folder elsewhere; an empty text restores the user's.
void setFolder(const QString& path);
QString fileName(const QString& key);
std::optional<QByteArray> read(const QString& key);
// Writes the file (0600) and trims the folder after.
void store(const QString& key, const QByteArray& audio, bool trimNow = false);
// Deletes the oldest regular files until the folder holds at most `limit` bytes.
void trim(const QString& folder, qint64 limit);

} // namespace PremiumAudioCache

// Plays one segment's audio; it reports the end once, or a failure (audio it cannot open).
class AudioSegmentPlayer : public QObject {
    Q_OBJECT
public:
    ~AudioSegmentPlayer() override;
    virtual void play(const QByteArray& audio, double rate) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void setRate(double rate) = 0;
    virtual bool isPlaying() const = 0;
    // Seconds.
    virtual double position() const = 0;
    virtual double duration() const = 0;

    using Factory = std::function<std::unique_ptr<AudioSegmentPlayer>()>;
    static std::unique_ptr<AudioSegmentPlayer> make();
    static void setFactory(Factory factory);

signals:
    void finished();
    void failed();
};

} // namespace wexly
