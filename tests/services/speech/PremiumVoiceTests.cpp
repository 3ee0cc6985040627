// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/TourVoice.h"

#include "domain/core/Sha256.h"
#include "services/platform/FakeClock.h"
#include "services/platform/TraceLog.h"
#include "services/speech/FakeSpeechSynth.h"
#include "services/speech/PremiumTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace premium_voice_tests {

using namespace wexly;
using namespace wexly::speech_test;
using Reply = PremiumAudioSource::Reply;

namespace {

// The letter takes one code unit, so the length of the string is also its number of characters.
QString kana(qsizetype n) { return QString(n, QChar(u'あ')); }

// The title is read aloud as well, so a stop with an empty body still gives one segment. The id is
// new each time, which makes two stops with the same text different stops.
TourStop stop(const QString& body, const QString& title = QStringLiteral("題"))
{
    TourStop s;
    s.id = QUuid::createUuid();
    s.title = title;
    s.body = body;
    return s;
}

// A mark to take before an action; `traceSince` then returns what was logged after it.
qsizetype traceSize()
{
    const std::optional<QString> path = TraceLog::logPath();
    return path ? QFile(*path).size() : 0;
}

QString traceSince(qsizetype from)
{
    const std::optional<QString> path = TraceLog::logPath();
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly))
        return {};
    // The mark counts bytes, so the cut is made before the bytes are decoded. In a decoded string
    // with Japanese text the same number would point elsewhere.
    return QString::fromUtf8(file.readAll().mid(from));
}

// Runs a voice against a fake clock, a fake service and fake players, with its own cache folder.
// The voice is declared after the things it uses, and `scope` after the clock it installs, so each
// goes before what it depends on.
class PremiumVoiceTest : public ::testing::Test {
protected:
    FakeClock clock;
    SharedClockScope scope{clock};
    QTemporaryDir cacheRoot;
    FakeAudioSource source;
    QStringList played;
    std::unique_ptr<TourVoice> voice;
    QStringList reports;

    QString folder() const { return cacheRoot.path() + QStringLiteral("/Tessary/voice"); }

    void SetUp() override
    {
        // The cache, the shared source and the player factory belong to the whole process, so each
        // test sets them up afresh; audio remembered from an earlier test would otherwise save a
        // request that this one counts.
        PremiumAudioCache::forgetMemory();
        PremiumAudioCache::setFolder(folder());
        PremiumAudioSource::setShared(&source);
        AudioSegmentPlayer::setFactory([this] { return std::make_unique<FakeSegmentPlayer>(played); });
        voice = std::make_unique<TourVoice>([] { return std::make_unique<FakeSpeechSynth>(); });
        // All callbacks write into one list, so the tests can check the order between different
        // kinds of report as well as their number.
        voice->onSentence = [this](qsizetype n) { reports.append(QStringLiteral("sentence %1").arg(n)); };
        voice->onProgress = [this](qsizetype i, double f) { reports.append(QStringLiteral("progress %1 %2").arg(i).arg(f, 0, 'f', 2)); };
        voice->onFinish = [this] { reports.append(QStringLiteral("finish")); };
        voice->onPremiumFailed = [this](const QString& m) { reports.append(QStringLiteral("notice ") + m); };
    }
    void TearDown() override
    {
        // The voice goes first, while the source and the player factory are still in place. The
        // shared pointer is cleared next, as it points at a member of this fixture.
        voice.reset();
        PremiumAudioSource::setShared(nullptr);
        AudioSegmentPlayer::setFactory(nullptr);
        PremiumAudioCache::setFolder(QString());
        PremiumAudioCache::forgetMemory();
    }
};

} // namespace

TEST(PremiumSegmentsTest, Chunks)
{
    const auto lengths = [](const QString& sentence) {
        QList<qsizetype> out;
        for (const QString& s : TourVoice::chunks(sentence))
            out.append(s.size());
        return out;
    };
    const QString comma = QStringLiteral("、");
    // Up to 70 characters stay one segment, with or without a comma. A stretch without a comma
    // stays whole at 71 but is cut into pieces of 70 at 141.
    EXPECT_EQ(lengths(kana(70)), QList<qsizetype>{70});
    EXPECT_EQ(lengths(kana(30) + comma + kana(39)), QList<qsizetype>{70});
    EXPECT_EQ(lengths(kana(71)), QList<qsizetype>{71});
    EXPECT_EQ(lengths(kana(141)), (QList<qsizetype>{70, 70, 1}));
    // A longer sentence is cut after a comma, which stays with the part before it: 40 + 1 and 40.
    // In the next case two parts of 31 fit together as 62, and the last 30 would make 92, so it
    // stands alone.
    EXPECT_EQ(lengths(kana(40) + comma + kana(40)), (QList<qsizetype>{41, 40}));
    EXPECT_EQ(lengths(kana(30) + comma + kana(30) + comma + kana(30)), (QList<qsizetype>{62, 30}));
    // Separators at the start and side by side stay: the segments join back to the sentence.
    const QString leading = comma + comma + kana(70) + comma + kana(10);
    EXPECT_EQ(TourVoice::chunks(leading).join(QString()), leading);
    // The two commas in front cannot join the 71 characters that follow, as that makes 73, so they
    // form a segment of their own.
    EXPECT_EQ(lengths(leading), (QList<qsizetype>{2, 71, 10}));
    // Characters, not code units: 71 joined emoji are 71 characters, one stretch.
    QString emoji;
    // Each of these emoji is 8 code units long, so a count by units would give 568 and cut the
    // stretch, possibly in the middle of an emoji.
    for (int i = 0; i < 71; ++i)
        emoji += QStringLiteral("👨‍👩‍👧");
    EXPECT_EQ(TourVoice::chunks(emoji).size(), 1);
    EXPECT_EQ(TourVoice::chunks(emoji + comma + emoji).size(), 2);
}

TEST_F(PremiumVoiceTest, SegmentsAndSpans)
{
    // The sentence has 40 + 1 + 39 + 1 = 81 characters and is cut after the comma into 41 and 40.
    // With the title that makes three segments.
    voice->speak(stop(kana(40) + QStringLiteral("、") + kana(39) + QStringLiteral("。")), TourVoice::Engine::premium);
    EXPECT_EQ(voice->segments().size(), 3);
    // A span names the sentence, with −1 for the title, and the share of it that the segment
    // covers. The second part starts where the first ends, at 41/81, so progress runs on through
    // the sentence without a jump.
    EXPECT_EQ(voice->segmentSpans()[0], (TourVoice::SegmentSpan{-1, 0, 1}));
    EXPECT_EQ(voice->segmentSpans()[1], (TourVoice::SegmentSpan{0, 0, 41.0 / 81}));
    EXPECT_EQ(voice->segmentSpans()[2], (TourVoice::SegmentSpan{0, 41.0 / 81, 1}));
    clock.advance(2000);
    // The title reports sentence 0 and progress for −1; the end, the number of sentences, once.
    EXPECT_EQ(reports.first(), QStringLiteral("sentence 0"));
    EXPECT_TRUE(reports.contains(QStringLiteral("progress -1 0.16")));
    EXPECT_EQ(reports.mid(reports.size() - 2), (QStringList{QStringLiteral("sentence 1"), QStringLiteral("finish")}));
    EXPECT_EQ(reports.count(QStringLiteral("finish")), 1);
    EXPECT_EQ(played.size(), 3);
}

TEST_F(PremiumVoiceTest, StatusesOfTheService)
{
    // 401 and 429 are not tried again, while 500 and 0 get one more try. Each failed try writes
    // one line to the log.
    const struct {
        int status;
        int requests;
        int lines;
    } cases[] = {{401, 1, 1}, {429, 1, 1}, {500, 2, 2}, {0, 2, 2}};
    for (const auto& c : cases) {
        PremiumAudioCache::forgetMemory();
        source.requests.clear();
        source.requestedAtMs.clear();
        // Enough replies for two tries. Where just one is made the spare is left over, and this
        // assignment drops it in the next round.
        source.replies = {Reply{c.status, std::nullopt}, Reply{c.status, std::nullopt}};
        const qsizetype trace = traceSize();
        // With an empty body the title is the sole segment, so the number of requests is the
        // number of tries.
        voice->speak(stop(QString(), QStringLiteral("だい%1").arg(c.status)), TourVoice::Engine::premium);
        clock.advance(2000);
        EXPECT_EQ(source.requests.size(), c.requests) << c.status;
        EXPECT_EQ(traceSince(trace).count(QStringLiteral("[tts] 失敗 %1 試み").arg(c.status)), c.lines) << c.status;
        if (c.requests == 2 && source.requestedAtMs.size() == 2) {
            // The pause before the second try, measured on the fake clock and therefore exact.
            EXPECT_EQ(source.requestedAtMs[1] - source.requestedAtMs[0], 400) << c.status;
        }
        EXPECT_FALSE(traceSince(trace).contains(QStringLiteral("だい"))) << "the text stays out of the log";
    }
    // Audio that cannot be decoded or played goes as missing, with the notice once a stop.
    reports.clear();
    // The one scripted reply goes to the first request; later ones fall back to the fake's
    // default. The reading must go on past the bad segment to its end.
    source.replies = {Reply{200, QByteArray("junk")}};
    voice->speak(stop(QStringLiteral("はい。")), TourVoice::Engine::premium);
    clock.advance(3000);
    EXPECT_EQ(reports.count(QStringLiteral("notice 一部の文を読み上げられませんでした")), 1);
    EXPECT_EQ(reports.last(), QStringLiteral("finish"));
}

TEST_F(PremiumVoiceTest, WithoutAServerEverySegmentIsASilentPause)
{
    source.configured = false;
    const qsizetype trace = traceSize();
    voice->speak(stop(QStringLiteral("一つ目。二つ目。")), TourVoice::Engine::premium);
    // The pauses take time: after 500 ms the stop must not have ended, as it would if missing
    // audio were skipped.
    clock.advance(500);
    EXPECT_FALSE(reports.contains(QStringLiteral("finish")));
    clock.advance(2000);
    EXPECT_TRUE(source.requests.isEmpty());
    // Having no server is not logged as a failure, and the listener gets one notice for all three
    // segments.
    EXPECT_EQ(traceSince(trace), QString());
    EXPECT_EQ(reports.count(QStringLiteral("notice 一部の文を読み上げられませんでした")), 1);
    EXPECT_TRUE(reports.contains(QStringLiteral("progress 1 1.00")));
    EXPECT_EQ(reports.last(), QStringLiteral("finish"));
}

TEST_F(PremiumVoiceTest, TheCacheByVoiceAndText)
{
    // Three readings of one title. The change of voice makes the second a new key, and the third
    // finds the second's audio, so there are two requests and two files.
    voice->speak(stop(QString(), QStringLiteral("おなじ題")), TourVoice::Engine::premium);
    clock.advance(1000);
    voice->premiumVoiceID = QStringLiteral("ja-JP-Chirp3-HD-Kore");
    voice->speak(stop(QString(), QStringLiteral("おなじ題")), TourVoice::Engine::premium);
    clock.advance(1000);
    voice->speak(stop(QString(), QStringLiteral("おなじ題")), TourVoice::Engine::premium);
    clock.advance(1000);
    EXPECT_EQ(source.requests.size(), 2);
    const QStringList files = QDir(folder()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    // The file is named after the SHA-256 of "voice|text", so neither the voice nor the text can
    // be read from the name.
    const QString kore = sha256Hex(QStringLiteral("ja-JP-Chirp3-HD-Kore|おなじ題").toUtf8()) + QStringLiteral(".mp3");
    EXPECT_TRUE(files.contains(kore));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder()).constData(), &info), 0);
    // The mask leaves the permission bits. Folder and file are open to their owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(folder() + u'/' + kore).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // From the disk once the memory has forgotten it.
    PremiumAudioCache::forgetMemory();
    EXPECT_EQ(PremiumAudioCache::read(QStringLiteral("ja-JP-Chirp3-HD-Kore|おなじ題")), QStringLiteral("おなじ題").toUtf8());
}

TEST_F(PremiumVoiceTest, TheDiskCacheFollowsNoLinkAndSkipsWhatIsNoFile)
{
    // The folder replaced by a link: nothing is written through it.
    QDir().mkpath(cacheRoot.path() + QStringLiteral("/elsewhere"));
    // The parent is made by hand so that the link can take the place of the cache folder itself.
    QDir().mkpath(cacheRoot.path() + QStringLiteral("/Tessary"));
    ASSERT_TRUE(QFile::link(cacheRoot.path() + QStringLiteral("/elsewhere"), folder()));
    PremiumAudioCache::store(QStringLiteral("v|t"), "audio", true);
    EXPECT_TRUE(QDir(cacheRoot.path() + QStringLiteral("/elsewhere")).isEmpty());
    EXPECT_EQ(PremiumAudioCache::read(QStringLiteral("v|t")), std::nullopt);
    // Removes the link and not the folder it points to, so the next store can make a real folder
    // there.
    QFile::remove(folder());
    // A FIFO under a key's name is no audio, and trimming passes it by.
    PremiumAudioCache::store(QStringLiteral("v|other"), "x", true);
    const QString fifo = folder() + u'/' + PremiumAudioCache::fileName(QStringLiteral("v|fifo"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The cache
    // must notice the kind of file first, or the read would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(PremiumAudioCache::read(QStringLiteral("v|fifo")), std::nullopt);
    PremiumAudioCache::store(QStringLiteral("v|fifo"), "audio", true);
    // A limit of 0 leaves no room for any audio, so the ordinary file goes while the FIFO stays.
    PremiumAudioCache::trim(folder(), 0);
    EXPECT_TRUE(QFileInfo::exists(fifo));
    EXPECT_FALSE(QFileInfo::exists(folder() + u'/' + PremiumAudioCache::fileName(QStringLiteral("v|other"))));
}

TEST_F(PremiumVoiceTest, TrimmingKeepsTheNewestWithinTheLimit)
{
    // The files below are written straight into this folder, which must exist by now, since QFile
    // makes no folders.
    ASSERT_FALSE(PremiumAudioCache::folder().isEmpty());
    // 200 MiB of older files (sparse), then one more written.
    for (int i = 0; i < 20; ++i) {
        QFile file(folder() + QStringLiteral("/old%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file is one byte over 10 MiB. The 20 files and the 1000 bytes stored later come to
        // 209716220 bytes, 1020 more than 200 MiB.
        ASSERT_TRUE(file.resize(10 * 1024 * 1024 + 1));
        file.close();
        // Ages rise by one second per file, old00 being the oldest. The time is set after closing,
        // as a later write would change it.
        const struct utimbuf times{1000000 + i, 1000000 + i};
        utime(QFile::encodeName(file.fileName()).constData(), &times);
    }
    PremiumAudioCache::store(QStringLiteral("v|new"), QByteArray(1000, 'a'), true);
    qint64 total = 0;
    QStringList kept = QDir(folder()).entryList(QDir::Files, QDir::Name);
    for (const QString& name : kept)
        total += QFileInfo(folder() + u'/' + name).size();
    EXPECT_LE(total, PremiumAudioCache::folderLimit);
    EXPECT_FALSE(kept.contains(QStringLiteral("old00.mp3")));
    EXPECT_TRUE(kept.contains(QStringLiteral("old19.mp3")));
    EXPECT_TRUE(kept.contains(PremiumAudioCache::fileName(QStringLiteral("v|new"))));
    // Of 21 files just the oldest is gone: trimming stops as soon as the rest fits.
    EXPECT_EQ(kept.size(), 20);
}

TEST_F(PremiumVoiceTest, AudioArrivingWhilePausedWaitsForResume)
{
    // Holding the replies lets the pause come before the audio does.
    source.holdReplies = true;
    voice->speak(stop(QStringLiteral("はい。")), TourVoice::Engine::premium);
    voice->pause();
    source.answer();
    clock.advance(1000);
    EXPECT_TRUE(played.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    // Playback starts within `resume` itself: the clock is not advanced before the checks that
    // follow.
    EXPECT_TRUE(voice->resume());
    EXPECT_EQ(reports.first(), QStringLiteral("sentence 0"));
    EXPECT_EQ(played.first(), QStringLiteral("play 題 at 1"));
}

TEST_F(PremiumVoiceTest, ANewReadingSilencesTheSegmentsOfTheOldOne)
{
    source.holdReplies = true;
    voice->speak(stop(QStringLiteral("古い。"), QStringLiteral("古い題")), TourVoice::Engine::premium);
    voice->speak(stop(QStringLiteral("新しい。"), QStringLiteral("新しい題")), TourVoice::Engine::premium);
    source.answer(); // the old reading's replies come in late, with the new ones
    clock.advance(3000);
    for (const QString& line : played)
        EXPECT_FALSE(line.contains(QStringLiteral("古い"))) << line.toStdString();
    EXPECT_TRUE(played.contains(QStringLiteral("play 新しい題 at 1")));
    // The reading that was replaced does not report an end of its own.
    EXPECT_EQ(reports.count(QStringLiteral("finish")), 1);
}

TEST(PremiumReplyTest, Decoding)
{
    // Members other than `audio` are ignored. A wrong type, a missing member, an array, text that
    // is no JSON and an empty body all give nothing. Bad base64 has to be refused too, although
    // Qt's plain decoding skips characters it does not know.
    const struct {
        const char* body;
        std::optional<QByteArray> audio;
    } cases[] = {
        {R"({"audio":"UklGRg=="})", QByteArray("RIFF")},
        {R"({"audio":"UklGRg==","other":[1,{"a":null}]})", QByteArray("RIFF")},
        {R"({"audio":42})", std::nullopt},
        {R"({"sound":"UklGRg=="})", std::nullopt},
        {R"({"audio":"not base64!"})", std::nullopt},
        {R"(["audio"])", std::nullopt},
        {"<html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PremiumAudioSource::decodeReply(QByteArray(c.body)), c.audio) << c.body;
}

} // namespace premium_voice_tests
