// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/TourVoice.h"

#include "services/platform/FakeClock.h"
#include "services/speech/FakeSpeechSynth.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_voice_tests {

using namespace wexly;
using Behaviour = FakeSpeechSynth::Behaviour;

namespace {

TourStop stop(const QString& title, const QString& body)
{
    TourStop s;
    s.id = QUuid::createUuid();
    s.title = title;
    s.body = body;
    return s;
}

class TourVoiceTest : public ::testing::Test {
protected:
    FakeClock clock;
    SharedClockScope scope{clock};
    FakeSpeechSynth* synth = nullptr;
    QList<SpeechSynth::Voice> installed;
    Behaviour behaviour = Behaviour::speaks;
    bool accepts = true;
    std::optional<int> speakMs;
    std::unique_ptr<TourVoice> voice;
    QStringList reports;

    void SetUp() override { make(); }
    void make()
    {
        voice = std::make_unique<TourVoice>([this] {
            auto made = std::make_unique<FakeSpeechSynth>();
            made->installed = installed;
            made->behaviour = behaviour;
            made->accepts = accepts;
            made->speakMs = speakMs;
            synth = made.get();
            return made;
        });
        voice->onSentence = [this](qsizetype n) { reports.append(QStringLiteral("sentence %1").arg(n)); };
        voice->onProgress = [this](qsizetype i, double f) {
            reports.append(QStringLiteral("progress %1 %2").arg(i).arg(f, 0, 'f', 2));
        };
        voice->onFinish = [this] { reports.append(QStringLiteral("finish")); };
        voice->onPremiumFailed = [this](const QString& m) { reports.append(QStringLiteral("premium ") + m); };
        voice->onSilent = [this] { reports.append(QStringLiteral("silent")); };
    }
};

} // namespace

TEST_F(TourVoiceTest, TheReadingAsOneText)
{
    voice->speak(stop(QStringLiteral("まとめ"), QStringLiteral("はい。いいえ。")), 1, -1);
    EXPECT_EQ(voice->utteranceText(), QStringLiteral("まとめ。はい。いいえ。"));
    EXPECT_EQ(voice->sentenceStarts(), (QList<qsizetype>{4, 7}));
    EXPECT_EQ(voice->sentenceBase(), 0);
    EXPECT_EQ(voice->utteranceLength(), 11);
    // Past the end: no title, nothing to read.
    voice->speak(stop(QStringLiteral("まとめ"), QStringLiteral("はい。いいえ。")), 1, 5);
    EXPECT_EQ(voice->sentenceBase(), 2);
    EXPECT_EQ(voice->utteranceText(), QString());
    EXPECT_EQ(reports.last(), QStringLiteral("finish"));
    // A stop that is not Japanese: ". " after the title, no readings.
    voice->speak(stop(QStringLiteral("UUID"), QStringLiteral("AI → UI")), 1, -1);
    EXPECT_EQ(voice->utteranceText(), QStringLiteral("UUID. AI → UI"));
}

TEST_F(TourVoiceTest, JapaneseAndItsReadings)
{
    EXPECT_TRUE(TourVoice::isJapanese(QStringLiteral("はい")));
    EXPECT_TRUE(TourVoice::isJapanese(QStringLiteral("カタカナ")));
    EXPECT_FALSE(TourVoice::isJapanese(QStringLiteral("概要")));
    EXPECT_FALSE(TourVoice::isJapanese(QStringLiteral("overview")));
    EXPECT_EQ(TourVoice::spoken(QStringLiteral("UUID の ER図"), true), QStringLiteral("ユーユーアイディー の イーアール図"));
    EXPECT_EQ(TourVoice::spoken(QStringLiteral("AI → UI"), true), QStringLiteral("エーアイ から ユーアイ"));
    EXPECT_EQ(TourVoice::spoken(QStringLiteral("uuid と ER 図と MCP の API と SQL"), true),
              QStringLiteral("ユーユーアイディー と イーアール図と エムシーピー の エーピーアイ と エスキューエル"));
    EXPECT_EQ(TourVoice::spoken(QStringLiteral("AI → UI"), false), QStringLiteral("AI → UI"));
}

TEST_F(TourVoiceTest, EachSentenceIsOneUtteranceReportedAsItSounds)
{
    speakMs = 1000; // longer than the sentences' estimates
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。二つ目。")), 1, -1);
    clock.advance(4000);
    EXPECT_EQ(synth->said, (QStringList{QStringLiteral("題"), QStringLiteral("一つ。"), QStringLiteral("二つ目。")}));
    // Sentences begun, the sentence read and how far; never the end of a sentence before it ends.
    const QStringList expected{QStringLiteral("sentence 0"), QStringLiteral("progress -1 0.00"), QStringLiteral("sentence 1"),
                               QStringLiteral("progress 0 0.00")};
    EXPECT_EQ(reports.mid(0, 4), expected);
    EXPECT_TRUE(reports.contains(QStringLiteral("progress 0 0.99")));
    EXPECT_TRUE(reports.contains(QStringLiteral("progress 0 1.00")));
    EXPECT_EQ(reports.mid(reports.size() - 3), (QStringList{QStringLiteral("progress 1 1.00"), QStringLiteral("sentence 2"),
                                                             QStringLiteral("finish")}));
    EXPECT_EQ(reports.count(QStringLiteral("finish")), 1);
}

TEST_F(TourVoiceTest, LateAndOutOfOrderReportsAreIgnored)
{
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    synth->emitFinished(); // before it started
    EXPECT_TRUE(reports.isEmpty());
    voice->stopSpeaking();
    synth->emitStarted();
    synth->emitFinished();
    clock.advance(5000);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(voice->isSpeaking());
}

TEST_F(TourVoiceTest, PauseAndResume)
{
    EXPECT_FALSE(voice->resume()); // nothing paused
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    voice->pause();
    EXPECT_TRUE(voice->paused());
    clock.advance(1);
    EXPECT_TRUE(voice->resume());
    clock.advance(3000);
    EXPECT_EQ(reports.last(), QStringLiteral("finish"));
    voice->stopSpeaking();
    voice->pause();
    EXPECT_FALSE(voice->paused());
    // A speed change while paused reads again from the sentence at the next resume.
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。二つ。三つ。")), 1, -1);
    clock.advance(300);
    voice->pause();
    voice->changeSpeed(1.5, 1);
    EXPECT_EQ(synth->said.last(), QStringLiteral("一つ。"));
    EXPECT_TRUE(voice->resume());
    EXPECT_EQ(synth->said.last(), QStringLiteral("二つ。"));
    EXPECT_EQ(synth->rate, 0.5);
}

TEST_F(TourVoiceTest, AnUtteranceThatNeverEndsIsSilentAfterItsDeadline)
{
    behaviour = Behaviour::neverFinishes;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ目の文。")), 1, 0);
    // Six characters: 0.72 s estimated, so 17.2 s after it started at 0.05 s.
    clock.advance(17240);
    EXPECT_FALSE(reports.contains(QStringLiteral("silent")));
    clock.advance(20);
    EXPECT_EQ(reports.last(), QStringLiteral("silent"));
    EXPECT_FALSE(voice->isSpeaking());
    // The stuck engine is sent nothing more, not even a stop; the next reading makes a new one.
    const FakeSpeechSynth* stuck = synth;
    EXPECT_EQ(stuck->log.last(), QStringLiteral("abandon"));
    const QStringList before = stuck->log;
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("二つ目。")), 1, -1);
    EXPECT_NE(synth, stuck);
    EXPECT_EQ(stuck->log, before);
    EXPECT_EQ(synth->said, (QStringList{QStringLiteral("題")}));
}

// A service that took the utterance and reported no error is still starting, however long a
// busy machine takes, up to the start allowance; then the reading is silent and its engine left.
TEST_F(TourVoiceTest, AnUtteranceOnItsWayIsStartingUntilItsAllowance)
{
    behaviour = Behaviour::silent;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    EXPECT_TRUE(voice->starting());
    clock.advance(TourVoice::startAllowanceMs - 1);
    EXPECT_TRUE(voice->starting());
    EXPECT_FALSE(reports.contains(QStringLiteral("silent")));
    // A pause holds the allowance; the resume gives it anew.
    voice->pause();
    EXPECT_FALSE(voice->starting());
    clock.advance(60000);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(voice->resume());
    clock.advance(TourVoice::startAllowanceMs - 1);
    EXPECT_TRUE(reports.isEmpty());
    clock.advance(1);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("silent")}));
    EXPECT_FALSE(voice->starting());
    EXPECT_EQ(synth->log.last(), QStringLiteral("abandon"));
}

TEST_F(TourVoiceTest, AnEngineThatSpokeAndDoesNotTakeTheNextUtteranceIsNotStarting)
{
    speakMs = 100;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    clock.advance(1000);
    ASSERT_EQ(reports.last(), QStringLiteral("finish"));
    synth->accepts = false;
    synth->behaviour = Behaviour::silent;
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("二つ。")), 1, -1);
    EXPECT_FALSE(voice->starting());
    // A new engine, still connecting, is starting before its service answered.
    accepts = false;
    behaviour = Behaviour::silent;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("三つ。")), 1, -1);
    EXPECT_TRUE(voice->starting());
}

// Left as stuck after its service took an utterance and never sounded it (a service without a
// sound server): what comes next is not starting, so the start watch decides in seconds; a
// reading to its end gives a slow start its allowance again.
TEST_F(TourVoiceTest, AServiceThatTookAnUtteranceAndNeverSoundedItIsSilentNotSlow)
{
    behaviour = Behaviour::silent;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    clock.advance(TourVoice::startAllowanceMs);
    ASSERT_EQ(reports, (QStringList{QStringLiteral("silent")}));
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("二つ。")), 1, -1);
    EXPECT_FALSE(voice->starting()) << "the silent service took it";
    // Nor is a new engine still connecting to it.
    accepts = false;
    voice->abandonEngine();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("三つ。")), 1, -1);
    EXPECT_FALSE(voice->starting());
    accepts = true;
    behaviour = Behaviour::speaks;
    speakMs = 100;
    voice->abandonEngine();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("四つ。")), 1, -1);
    clock.advance(1000);
    ASSERT_EQ(reports.last(), QStringLiteral("finish"));
    synth->behaviour = Behaviour::silent;
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("五つ。")), 1, -1);
    EXPECT_TRUE(voice->starting()) << "the service read a reading to its end since";
}

// The engine paused at the utterance's end: the end came while paused. The resume resumes the
// engine before the next utterance, which would otherwise wait behind the pause.
TEST_F(TourVoiceTest, AResumeAfterAnEndWhilePausedResumesTheEngineFirst)
{
    speakMs = 1000;
    make();
    voice->speak(stop(QStringLiteral("題"), QStringLiteral("一つ。")), 1, -1);
    clock.advance(500);
    voice->pause();
    synth->emitFinished();
    clock.advance(5000);
    EXPECT_EQ(synth->said.size(), 1);
    EXPECT_TRUE(voice->resume());
    const QStringList tail = synth->log.mid(synth->log.lastIndexOf(QStringLiteral("pause")));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("pause"), QStringLiteral("resume"), QStringLiteral("say:一つ。")}));
    clock.advance(3000);
    EXPECT_EQ(reports.last(), QStringLiteral("finish"));
}

TEST_F(TourVoiceTest, PremiumForAStopThatIsNotJapaneseFallsBackWithANotice)
{
    voice->speak(stop(QStringLiteral("Overview"), QStringLiteral("Plain words.")), TourVoice::Engine::premium);
    EXPECT_EQ(reports.first(), QStringLiteral("premium Wexly の音声は日本語のみです。システムの音声で読み上げます"));
    EXPECT_EQ(synth->said.last(), QStringLiteral("Overview"));
}

TEST_F(TourVoiceTest, PreviewKeepsTheChosenVoicesAndClearsTheReports)
{
    voice->systemVoiceID = QStringLiteral("mine");
    voice->premiumVoiceID = QStringLiteral("ja-JP-Chirp3-HD-Kore");
    voice->preview(TourVoice::Engine::system, QStringLiteral("sample"));
    EXPECT_EQ(voice->systemVoiceID, QStringLiteral("mine"));
    EXPECT_EQ(voice->premiumVoiceID, QStringLiteral("ja-JP-Chirp3-HD-Kore"));
    EXPECT_FALSE(voice->onSentence || voice->onProgress || voice->onFinish || voice->onPremiumFailed);
    EXPECT_EQ(voice->utteranceText(), QStringLiteral("キャッチアップの読み上げです。この声で読みます。"));
}

TEST_F(TourVoiceTest, VoiceLists)
{
    using Q = SpeechSynth::Quality;
    installed = {{"ja-a", "A", "ja-JP", Q::standard, false},       {"eloquence-ja", "E", "ja-JP", Q::premium, false},
                 {"ja-b", "B", "ja-JP", Q::enhanced, false},       {"toy", "T", "ja-JP", Q::premium, true},
                 {"en-a", "EN", "en-US", Q::premium, false}};
    make();
    const QList<TourVoice::VoiceOption> voices = voice->systemVoices();
    ASSERT_EQ(voices.size(), 2);
    EXPECT_EQ(voices[0], (TourVoice::VoiceOption{"ja-b", "B", "拡張", "B"}));
    EXPECT_EQ(voices[1], (TourVoice::VoiceOption{"ja-a", "A", "標準品質", "A"}));
    // The eloquence voice scores 30, the enhanced one 25.
    EXPECT_EQ(voice->bestVoice()->id, QStringLiteral("eloquence-ja"));
    EXPECT_EQ(TourVoice::speeds(), (QList<double>{0.8, 1.0, 1.2, 1.5}));
    EXPECT_EQ(TourVoice::premiumVoices().size(), 9);
    EXPECT_EQ(TourVoice::premiumVoices().first().id, QStringLiteral("ja-JP-Chirp3-HD-Aoede"));
    EXPECT_DOUBLE_EQ(TourVoice::rate(0.8), -0.2);
    EXPECT_EQ(TourVoice::rate(5), 1);
}

} // namespace tour_voice_tests
