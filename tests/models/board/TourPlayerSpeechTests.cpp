// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/TourPlayer.h"

#include "models/board/TourPlayerTestSupport.h"

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_player_speech_tests {

using namespace wexly;
using namespace wexly::model_test;
using Behaviour = FakeSpeechSynth::Behaviour;

class TourSpeechTest : public TourFixture {
protected:
    void SetUp() override { make(6, true); }
    const QString retry = QStringLiteral("[tour] 声が鳴り出さない（頼み直す）\n");
    const QString text = QStringLiteral("[tour] 声が鳴り出さない（文字で進める）\n");
    const QString notice = QStringLiteral("音声を再生できませんでした。文字で進めます");
};

TEST_F(TourSpeechTest, AFreshPlayerReadsAloudWithTheSystemVoiceAtSpeedOne)
{
    MemoryPreferences empty;
    Preferences::setStandard(&empty);
    TourPlayer fresh;
    EXPECT_TRUE(fresh.voiceOn());
    EXPECT_EQ(fresh.voiceEngine(), TourVoice::Engine::system);
    EXPECT_FALSE(fresh.systemVoiceID());
    EXPECT_EQ(fresh.premiumVoiceID(), QStringLiteral("ja-JP-Chirp3-HD-Aoede"));
    EXPECT_EQ(fresh.voiceSpeed(), 1.0);
    // Settings are written at once; wrong types read as the defaults.
    fresh.setVoiceSpeed(1.2);
    fresh.setVoiceEngine(TourVoice::Engine::premium);
    EXPECT_EQ(empty.doubleValue(QStringLiteral("tour.voiceSpeed")), 1.2);
    EXPECT_EQ(empty.stringValue(QStringLiteral("tour.voiceEngine")), QStringLiteral("premium"));
    empty.setString(QStringLiteral("tour.voiceEngine"), QStringLiteral("loud"));
    empty.setString(QStringLiteral("tour.voiceSpeed"), QStringLiteral("fast"));
    empty.setInteger(QStringLiteral("tour.voice"), 0);
    TourPlayer again;
    EXPECT_EQ(again.voiceEngine(), TourVoice::Engine::system);
    EXPECT_EQ(again.voiceSpeed(), 1.0);
    EXPECT_TRUE(again.voiceOn());
    EXPECT_EQ(again.premiumVoiceID(), QStringLiteral("ja-JP-Chirp3-HD-Aoede"));
    EXPECT_EQ(again.voiceLabel(), QString()); // no system voice installed
    again.choose(TourVoice::Engine::premium, QStringLiteral("ja-JP-Chirp3-HD-Charon"));
    EXPECT_EQ(again.voiceLabel(), QStringLiteral("説明向き（男性）"));
    Preferences::setStandard(&preferences);
}

TEST_F(TourSpeechTest, SpeechPacesTheCardAndMovesOnWhenItEnds)
{
    player().play(threeStops());
    ASSERT_TRUE(synth);
    EXPECT_TRUE(player().speaking());
    advance(0.1);
    EXPECT_EQ(player().shownSentences(), 0); // the title
    advance(0.45);
    EXPECT_EQ(player().shownSentences(), 1);
    advance(0.4);
    EXPECT_EQ(player().index(), 1);
    EXPECT_EQ(synth->said.mid(0, 3), (QStringList{QStringLiteral("見どころ"), QStringLiteral("短い文。"), QStringLiteral("見どころ")}));
}

// The service took the stop and reported no error: it is starting (a busy machine's fresh
// service loads its voice first), so the start watch waits; past the allowance the engine is
// left and a fresh one asked again. That service is silent, not slow: the retry and the next
// stops get the start watch's few seconds, not the allowance.
TEST_F(TourSpeechTest, ASilentVoiceIsGivenItsStartAllowanceThenAskedAgainThenTheStopGoesOnInText)
{
    behaviour = Behaviour::silent;
    make(6, true);
    const qsizetype trace = traceSize();
    player().play(threeStops());
    const double allowance = TourVoice::startAllowanceMs / 1000.0;
    advance(allowance - 0.1);
    EXPECT_EQ(synth->said.size(), 1);
    EXPECT_EQ(traceSince(trace), QString());
    advance(0.2);
    EXPECT_EQ(traceSince(trace).count(retry), 1);
    EXPECT_FALSE(player().voiceNotice());
    ASSERT_EQ(made.size(), 2);
    ASSERT_TRUE(made[0]);
    EXPECT_EQ(made[0]->log.last(), QStringLiteral("abandon"));
    EXPECT_EQ(synth->said, (QStringList{QStringLiteral("見どころ")}));
    // Asked again at the allowance, 0.1 s ago.
    const double watch = TourPlayer::voiceWatchMs / 1000.0;
    advance(watch - 0.2);
    EXPECT_EQ(traceSince(trace).count(text), 0);
    advance(0.2);
    EXPECT_EQ(traceSince(trace).count(text), 1);
    EXPECT_EQ(player().voiceNotice(), notice);
    EXPECT_FALSE(player().speaking());
    EXPECT_EQ(synth->log.last(), QStringLiteral("abandon"));
    advance(0.38);
    EXPECT_EQ(player().shownSentences(), 1);
    // Auto-play goes on by the text-mode wait.
    advance(2.1);
    EXPECT_EQ(player().index(), 1);
    // The next stop: asked again and read as text within two watches.
    advance(2 * watch + 0.2);
    EXPECT_EQ(traceSince(trace).count(retry), 2);
    EXPECT_EQ(traceSince(trace).count(text), 2);
}

// An engine that has spoken and whose service does not even take the next stop: the start watch
// asks a fresh engine again after 4.5 s.
TEST_F(TourSpeechTest, AServiceThatTakesNothingIsAskedAgainAfterTheStartWatch)
{
    make(6, true);
    const qsizetype trace = traceSize();
    player().play(threeStops());
    advance(1);
    ASSERT_TRUE(synth->said.size() >= 2);
    synth->accepts = false;
    synth->behaviour = Behaviour::silent;
    player().next();
    ASSERT_EQ(made.size(), 1);
    advance(4.4);
    EXPECT_EQ(traceSince(trace).count(retry), 0);
    advance(0.2);
    EXPECT_EQ(traceSince(trace).count(retry), 1);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->log.last(), QStringLiteral("abandon"));
    // The fresh engine reads the stop.
    advance(2);
    EXPECT_GE(synth->said.size(), 2);
    EXPECT_EQ(traceSince(trace).count(text), 0);
}

TEST_F(TourSpeechTest, PausingWithinTheFirstSecondsMeansNoRetry)
{
    behaviour = Behaviour::silent;
    make(6, true);
    player().play(threeStops());
    advance(2);
    player().setAuto(false);
    advance(10);
    EXPECT_EQ(synth->said.size(), 1);
    EXPECT_FALSE(player().voiceNotice());
}

TEST_F(TourSpeechTest, AnUtteranceThatNeverEndsReachesTheTextPathAtItsDeadline)
{
    behaviour = Behaviour::neverFinishes;
    make(6, true);
    const qsizetype trace = traceSize();
    player().play(threeStops());
    // The title started at 0.05 s: 4 characters, 0.48 s estimated, so 14.8 s of deadline.
    advance(14.8);
    // The reading began (the trace tells it from a voice that never did), and nothing cut it yet.
    EXPECT_EQ(traceSince(trace).count(QStringLiteral("[tour] ")), 1);
    EXPECT_EQ(traceSince(trace).count(QStringLiteral("[tour] 読み上げ始め")), 1);
    advance(0.1);
    EXPECT_EQ(traceSince(trace).count(retry), 1);
    EXPECT_EQ(traceSince(trace).count(text), 0);
    advance(14.8);
    EXPECT_EQ(traceSince(trace).count(retry), 1);
    EXPECT_EQ(traceSince(trace).count(text), 1);
    EXPECT_EQ(player().voiceNotice(), notice);
    advance(0.4);
    EXPECT_EQ(player().shownSentences(), 1);
    advance(2.5);
    EXPECT_EQ(player().index(), 1);
}

// espeak-ng reads kanji at about half a second a character, four times the estimate.
TEST_F(TourSpeechTest, AVoiceAsSlowAsEspeakReadsEachStopToItsEnd)
{
    msPerCharacter = 500;
    make(6, true);
    const qsizetype trace = traceSize();
    TourStop first = place({1}, QStringLiteral("認証の合言葉は鍵束に保存して毎朝確認します。"));
    first.title = QStringLiteral("認証と権限の仕組みを見直す流れ");
    player().play(tourOf({first, place({3})}));
    advance(7.0);
    EXPECT_EQ(player().index(), 0);
    EXPECT_TRUE(player().speaking());
    advance(20.0);
    EXPECT_EQ(player().index(), 1);
    EXPECT_EQ(traceSince(trace).count(retry), 0);
    EXPECT_EQ(traceSince(trace).count(text), 0);
    EXPECT_FALSE(player().voiceNotice());
    EXPECT_EQ(synth->said.mid(0, 3), (QStringList{first.title, first.body, QStringLiteral("見どころ")}));
}

// The engine reported the utterance's start only after the pause reached it: nothing reads on.
TEST_F(TourSpeechTest, APausedTourNeitherSpeaksNorMovesOn)
{
    behaviour = Behaviour::silent;
    make(6, true);
    const qsizetype trace = traceSize();
    player().play(threeStops());
    advance(0.02);
    player().setAuto(false);
    synth->emitStarted();
    advance(60);
    EXPECT_EQ(synth->said.size(), 1);
    EXPECT_EQ(synth->log.last(), QStringLiteral("pause"));
    EXPECT_EQ(player().index(), 0);
    EXPECT_EQ(traceSince(trace), QString());
    EXPECT_FALSE(player().voiceNotice());
    // The engine ends the title all the same (its pause waits for the utterance's end): the
    // sentence waits for the resume.
    synth->emitFinished();
    advance(30);
    EXPECT_EQ(synth->said.size(), 1);
    EXPECT_EQ(player().index(), 0);
    player().setAuto(true);
    EXPECT_EQ(synth->said.last(), QStringLiteral("短い文。"));
}

TEST_F(TourSpeechTest, AFailedEngineIsAskedNothingMoreAndTheNextStopMakesANewOne)
{
    make(6, true);
    const qsizetype trace = traceSize();
    player().play(threeStops());
    advance(0.1);
    ASSERT_TRUE(player().speaking());
    const QPointer<FakeSpeechSynth> failed = synth;
    const QStringList before = failed->log;
    failed->emitFailed();
    EXPECT_FALSE(player().speaking());
    EXPECT_EQ(player().voiceNotice(), notice);
    EXPECT_EQ(traceSince(trace).count(text), 1);
    EXPECT_EQ(traceSince(trace).count(retry), 0);
    // In text the stop moves on; the next one is read by a new engine, from its title.
    for (int i = 0; i < 100 && player().index() == 0; ++i)
        advance(0.1);
    EXPECT_EQ(player().index(), 1);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(synth->said.value(0), QStringLiteral("見どころ"));
    if (failed) {
        EXPECT_EQ(failed->log, before);
    }
    // The notice stays while the stop is in text and goes once the new engine reads aloud.
    EXPECT_EQ(player().voiceNotice(), notice);
    advance(0.1);
    EXPECT_FALSE(player().voiceNotice());
    advance(3);
    EXPECT_EQ(player().index(), 2);
    EXPECT_EQ(traceSince(trace).count(text), 1);
}

TEST_F(TourSpeechTest, ASpeedChangeGoesOnWithTheSentenceBeingRead)
{
    speakMs = 2000;
    make(6, true);
    player().play(tourOf({place({1}, QStringLiteral("一文目。二文目。三文目。四文目。"))}));
    advance(6.3);
    ASSERT_EQ(player().shownSentences(), 3);
    player().setVoiceSpeed(1.5);
    EXPECT_EQ(synth->said.last(), QStringLiteral("三文目。"));
    EXPECT_EQ(synth->rate, 0.5);
}

TEST_F(TourSpeechTest, AnotherVoiceReadsTheStopAgainFromItsTitle)
{
    speakMs = 2000;
    make(6, true);
    player().play(threeStops());
    advance(2.5);
    ASSERT_EQ(synth->said.last(), QStringLiteral("短い文。"));
    player().setSystemVoiceID(QStringLiteral("other"));
    EXPECT_EQ(synth->said.last(), QStringLiteral("見どころ"));
    EXPECT_EQ(preferences.stringValue(QStringLiteral("tour.systemVoice")), QStringLiteral("other"));
    player().setSystemVoiceID(std::nullopt);
    EXPECT_FALSE(preferences.object(QStringLiteral("tour.systemVoice")));
}

TEST_F(TourSpeechTest, SpeechThatEndsBeforeTheGestureWaitsForIt)
{
    for (const bool pauseMeanwhile : {false, true}) {
        speakMs = 1000;
        make(6, true);
        TourStop stop = place({1});
        stop.beats.append(TourBeat{0, {}, TourBeat::Gesture::count, {id(1), id(2), id(3)}, {}, 0});
        player().play(tourOf({stop, place({4})}));
        // The sentence starts at 1.1 s with its count (1.9 s in all) and ends at 2.1 s.
        advance(2.2);
        ASSERT_FALSE(player().speaking());
        EXPECT_NEAR(player().gestureRemaining(), 0.8, 1e-6);
        if (pauseMeanwhile)
            player().setAuto(false);
        advance(1.05);
        EXPECT_EQ(player().index(), 0);
        advance(0.1);
        EXPECT_EQ(player().index(), pauseMeanwhile ? 0 : 1) << pauseMeanwhile;
    }
}

TEST_F(TourSpeechTest, PlayingOnAfterTheLastStopReadsItAgain)
{
    player().play(tourOf({place({1})}));
    advance(1);
    ASSERT_FALSE(player().autoPlay());
    const qsizetype said = synth->said.size();
    player().setAuto(true);
    EXPECT_EQ(synth->said.size(), said + 1);
    EXPECT_EQ(synth->said.last(), QStringLiteral("見どころ"));
}

TEST_F(TourSpeechTest, SwitchingReadingOffShowsTheWholeTextAndWaitsItsFullTime)
{
    speakMs = 2000;
    make(6, true);
    player().play(tourOf({place({1}, QStringLiteral("一文目。二文目。")), place({2})}));
    advance(1);
    player().toggleVoice();
    EXPECT_FALSE(player().voiceOn());
    EXPECT_FALSE(player().speaking());
    EXPECT_EQ(player().shownSentences(), 2);
    // 8 characters: 2.16 s by text, 2 × 0.85 + 1.58 = 3.28 s by beats.
    advance(3.2);
    EXPECT_EQ(player().index(), 0);
    advance(0.1);
    EXPECT_EQ(player().index(), 1);
}

} // namespace tour_player_speech_tests
