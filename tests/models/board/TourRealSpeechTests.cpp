// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own speech service under the tour: speech-dispatcher with espeak-ng, started
// here in a private runtime folder, with and without a sound server (a PulseAudio null sink).
#include "models/board/BoardModelTestSupport.h"
#include "models/board/TourPlayer.h"
#include "services/platform/Preferences.h"
#include "services/platform/TraceLog.h"
#include "services/speech/MediaSegmentPlayer.h"
#include "services/speech/QtSpeechSynth.h"
#include "services/speech/TourVoice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_real_speech_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// Runs the event loop until `done` holds or the time is up; whether it held.
bool waitFor(int ms, const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// Ends a service of ours by its id: it may ignore SIGTERM, so SIGKILL follows after 2 s.
void endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(2000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

class RealSpeechTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    QProcess sound;
    QProcess speech;
    MemoryPreferences preferences;

    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        for (const char* program : {"speech-dispatcher", "pulseaudio"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) << program << " is missing";
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // The speech client keeps the first runtime folder it saw for the whole process; the
        // address names this case's own service.
        qputenv("SPEECHD_ADDRESS", ("unix_socket:" + runtime.path() + QStringLiteral("/speech-dispatcher/speechd.sock")).toLocal8Bit());
        Preferences::setStandard(&preferences);
        SpeechSynth::setFactory(nullptr);
    }
    void TearDown() override
    {
        endProcess(speech);
        endProcess(sound);
        Preferences::setStandard(nullptr);
        qunsetenv("SPEECHD_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), runtime.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        return env;
    }
    void startSound()
    {
        sound.setProcessEnvironment(environment());
        sound.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sound.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--load=module-null-sink"), QStringLiteral("--load=module-native-protocol-unix")});
        ASSERT_TRUE(sound.waitForStarted(5000));
        ASSERT_TRUE(waitFor(10000, [&] { return QFileInfo::exists(runtime.path() + QStringLiteral("/pulse/native")); }))
            << "the sound server made no socket";
    }
    void startSpeech()
    {
        speech.setProcessEnvironment(environment());
        speech.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // In the foreground (its id is ours to end), ending by itself a minute after its last client.
        speech.start(QStringLiteral("speech-dispatcher"), {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("60")});
        ASSERT_TRUE(speech.waitForStarted(5000));
        ASSERT_TRUE(waitFor(10000, [&] {
            return QFileInfo::exists(runtime.path() + QStringLiteral("/speech-dispatcher/speechd.sock"));
        })) << "the speech service made no socket";
    }
    static TourStop twoSentences()
    {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.title = QStringLiteral("まとめ");
        stop.body = QStringLiteral("はい。いいえ。");
        return stop;
    }
    // Two stops of two sentences, one a note.
    static Tour twoStops()
    {
        TourStop first = twoSentences();
        first.targets = {id(1)};
        TourStop second = first;
        second.id = QUuid::createUuid();
        second.targets = {id(2)};
        Tour tour;
        tour.id = QUuid::createUuid();
        tour.stops = {first, second};
        return tour;
    }
};

// Half a second of a 440 Hz tone: 16-bit mono WAV at 16 kHz.
QByteArray tone()
{
    const int rate = 16000, samples = rate / 2;
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        const auto v = qint16(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
        pcm.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    const auto bytes = [](quint32 v, int count) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
        return out;
    };
    return "RIFF" + bytes(quint32(36 + pcm.size()), 4) + "WAVEfmt " + bytes(16, 4) + bytes(1, 2) + bytes(1, 2) +
           bytes(rate, 4) + bytes(rate * 2, 4) + bytes(2, 2) + bytes(16, 2) + "data" + bytes(quint32(pcm.size()), 4) + pcm;
}

} // namespace

// The service goes while a stop is read and something listens again at once on its path: the
// engine's connection is dead all the same, so the reading fails instead of waiting on it.
TEST_F(RealSpeechTest, AServiceReplacedAtOnceWhileReadingFailsTheReading)
{
    startSound();
    startSpeech();
    TourVoice voice([] { return std::make_unique<QtSpeechSynth>(); });
    bool begun = false, failed = false;
    voice.onSentence = [&](qsizetype) { begun = true; };
    voice.onFailed = [&] { failed = true; };
    TourStop stop = twoSentences();
    stop.body = QString(QStringLiteral("これは長い説明の文です。")).repeated(12);
    voice.speak(stop, 1, -1);
    ASSERT_TRUE(waitFor(15000, [&] { return begun; })) << "the reading never began";
    const QString path = runtime.path() + QStringLiteral("/speech-dispatcher/speechd.sock");
    speech.kill();
    speech.waitForFinished(3000);
    QFile::remove(path);
    QLocalServer next;
    ASSERT_TRUE(next.listen(path));
    EXPECT_TRUE(waitFor(10000, [&] { return failed; })) << "the reading waited on the service that went away";
}

TEST_F(RealSpeechTest, ASegmentOfWAVPlaysUnderANullSink)
{
    startSound();
    MediaSegmentPlayer player;
    bool finished = false, failed = false;
    QObject::connect(&player, &AudioSegmentPlayer::finished, [&] { finished = true; });
    QObject::connect(&player, &AudioSegmentPlayer::failed, [&] { failed = true; });
    player.play(tone(), 1);
    double furthest = 0;
    EXPECT_TRUE(waitFor(10000, [&] {
        furthest = std::max(furthest, player.position());
        return finished || failed;
    }));
    EXPECT_FALSE(failed);
    EXPECT_GT(furthest, 0.1);
    // Bytes it cannot open count as missing audio.
    MediaSegmentPlayer junk;
    bool junkFailed = false;
    QObject::connect(&junk, &AudioSegmentPlayer::failed, [&] { junkFailed = true; });
    junk.play(QByteArray("junk, not audio"), 1);
    EXPECT_TRUE(waitFor(10000, [&] { return junkFailed; }));
}

TEST_F(RealSpeechTest, TheSystemVoiceReadsBothSentencesUnderANullSink)
{
    startSound();
    startSpeech();
    TourVoice voice([] { return std::make_unique<QtSpeechSynth>(); });
    QList<qsizetype> begun;
    int finishes = 0;
    voice.onSentence = [&](qsizetype n) { begun.append(n); };
    voice.onFinish = [&] { ++finishes; };
    voice.onSilent = [&] { ADD_FAILURE() << "an utterance never ended"; };
    voice.speak(twoSentences(), 1, -1);
    EXPECT_TRUE(waitFor(60000, [&] { return finishes > 0; })) << "no end of the reading within 60 s";
    waitFor(300, [] { return false; });
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(begun, (QList<qsizetype>{0, 1, 2, 2}));
}

// The service pauses its client at the end of the sentence being read, after the engine has
// stopped counting itself paused: the resume reads on all the same, and so does the next stop.
TEST_F(RealSpeechTest, AReadingPausedAndResumedReadsOnAndSoDoesTheNextStop)
{
    startSound();
    startSpeech();
    TourVoice voice([] { return std::make_unique<QtSpeechSynth>(); });
    qsizetype begun = -1;
    int finishes = 0;
    voice.onSentence = [&](qsizetype n) { begun = n; };
    voice.onFinish = [&] { ++finishes; };
    voice.onSilent = [&] { ADD_FAILURE() << "the voice was taken for silent"; };
    voice.onFailed = [&] { ADD_FAILURE() << "the engine failed"; };
    TourStop stop = twoSentences();
    stop.body = QStringLiteral("これは一つ目の説明の文です。これは二つ目の説明の文です。");
    voice.speak(stop, 1, -1);
    ASSERT_TRUE(waitFor(TourVoice::startAllowanceMs, [&] { return begun >= 1; })) << "the first sentence never began";
    voice.pause();
    waitFor(5000, [] { return false; }); // the person's pause
    ASSERT_TRUE(voice.resume());
    EXPECT_TRUE(waitFor(60000, [&] { return finishes == 1; })) << "the resumed reading never ended, at sentence " << begun;
    voice.speak(twoSentences(), 1, -1);
    EXPECT_TRUE(waitFor(60000, [&] { return finishes == 2; })) << "the next stop was never read";
}

// A service with no sound server takes every utterance, says it started and never ends it: the
// stop is asked once more of a fresh engine, then goes on in text, and nothing crashes.
TEST_F(RealSpeechTest, AServiceThatNeverPlaysLeavesTheTourInText)
{
    startSpeech();
    Board b = board({node(1), node(2, NodeKind::note, {}, {400, 0, 120, 96})});
    auto model = makeModel(b);
    model->setCanvasSize({1200, 800});
    TourPlayer& player = model->tour();
    player.play(twoStops());
    EXPECT_TRUE(waitFor(180000, [&] { return player.index() == 1; })) << "the stop never moved on";
    EXPECT_EQ(player.voiceNotice(), QStringLiteral("音声を再生できませんでした。文字で進めます"));
    player.end(false);
}

TEST_F(RealSpeechTest, WithoutASoundServerTheStopGoesOnInText)
{
    startSpeech();
    // The engine reaches no service through its address: it fails, and the tour reads on in text.
    qputenv("SPEECHD_ADDRESS", ("unix_socket:" + runtime.path() + QStringLiteral("/none.sock")).toLocal8Bit());
    const qsizetype traced = [] {
        const std::optional<QString> path = TraceLog::logPath();
        return path ? QFile(*path).size() : 0;
    }();
    Board b = board({node(1), node(2, NodeKind::note, {}, {400, 0, 120, 96})});
    auto model = makeModel(b);
    model->setCanvasSize({1200, 800});
    TourPlayer& player = model->tour();
    ASSERT_TRUE(player.voiceOn());
    player.play(twoStops());
    EXPECT_TRUE(waitFor(60000, [&] { return player.index() == 1; })) << "the stop never moved on";
    EXPECT_EQ(player.voiceNotice(), QStringLiteral("音声を再生できませんでした。文字で進めます"));
    const std::optional<QString> path = TraceLog::logPath();
    QFile log(path.value_or(QString()));
    ASSERT_TRUE(path && log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll().mid(traced));
    // At most one retry went out before the engine's failure came.
    EXPECT_LE(lines.count(QStringLiteral("[tour] 声が鳴り出さない（頼み直す）")), 1) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("[tour] 声が鳴り出さない（文字で進める）")), 1);
    player.end(false);
}

} // namespace tour_real_speech_tests

namespace tour_real_speech_tests {

// A speech service that takes the connection and never answers: closing the engine still returns.
TEST_F(RealSpeechTest, ClosingAnEngineWhoseServiceNeverAnswersReturns)
{
    QLocalServer silent;
    const QString path = runtime.path() + QStringLiteral("/silent.sock");
    ASSERT_TRUE(silent.listen(path));
    qputenv("SPEECHD_ADDRESS", (QStringLiteral("unix_socket:") + path).toUtf8());
    {
        QtSpeechSynth synth;
        QThread::msleep(500);
    } // a close that waited for the service would never come back
    qunsetenv("SPEECHD_ADDRESS");
    EXPECT_TRUE(silent.isListening());
}

} // namespace tour_real_speech_tests

