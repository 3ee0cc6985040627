// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPacing.h"

#include "domain/tours/TourGesture.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_pacing_tests {

using namespace wexly;
using Gesture = TourBeat::Gesture;

namespace {

// The random target ids match no board, which is enough here because the pacing depends on how
// many targets there are.
TourBeat beat(qint64 sentence, Gesture gesture, int targets = 1, double at = 0)
{
    TourBeat b;
    b.sentence = sentence;
    b.gesture = gesture;
    for (int i = 0; i < targets; ++i)
        b.targets.append(QUuid::createUuid());
    b.at = at;
    return b;
}

TourStop stop(const QString& body, QList<TourBeat> beats = {})
{
    TourStop s;
    s.id = QUuid::createUuid();
    s.body = body;
    s.beats = std::move(beats);
    return s;
}

// Sentences of kana of these lengths, each ending in "。".
QString body(std::initializer_list<int> lengths)
{
    // The closing mark is part of the length, so body({33, 33, 34}) has 100 characters in all.
    // Lengths must be at least 1, which gives the mark alone.
    QString text;
    for (int length : lengths)
        text += QString(length - 1, QChar(u'あ')) + QStringLiteral("。");
    return text;
}

} // namespace

// An estimate has just the beat to go by, with no rectangles, route or scale, so a trace and a
// sweep have fixed values here, while TourGesture's durations follow the geometry.
TEST(TourPacingTest, EstimatesOfEachGesture)
{
    EXPECT_DOUBLE_EQ(TourGesture::estimate(beat(0, Gesture::point)), 0.85);
    EXPECT_DOUBLE_EQ(TourGesture::estimate(beat(0, Gesture::trace)), 1.75);
    EXPECT_DOUBLE_EQ(TourGesture::estimate(beat(0, Gesture::sweep)), 1.75);
    EXPECT_DOUBLE_EQ(TourGesture::estimate(beat(0, Gesture::count, 5)), 4 * 0.55 + 0.45 + 0.6);
    // No targets cost the same as one. Counting 0 - 1 further steps would take 0.55 s off and give
    // 0.5.
    EXPECT_DOUBLE_EQ(TourGesture::estimate(beat(0, Gesture::count, 0)), 1.05);
}

// The wait is the longer of two times. The first is 0.38 s before the reveal, the dwells of the
// sentences and 1.2 s at the end: 0.38 + 3.25 + 1.75 + 1.2 = 6.58 for the count and trace. The
// second grows with the text: 100 characters need 8.6 s, more than the 0.38 + 3 * 0.85 + 1.2 =
// 4.13 of their three sentences. An empty body waits as long as one short sentence.
TEST(TourPacingTest, AdvanceWaits)
{
    const struct {
        const char* name;
        TourStop stop;
        double wait;
    } cases[] = {
        {"one sentence of 10 without beats", stop(body({10})), 2.43},
        {"three sentences of 100 without beats", stop(body({33, 33, 34})), 8.6},
        {"count of five, then a trace", stop(body({20, 20}), {beat(0, Gesture::count, 5), beat(1, Gesture::trace)}), 6.58},
        {"empty body", stop(QString()), 2.43},
        // Emoji joined by zero-width joiners count as one character each.
        {"joined emoji", stop(QStringLiteral("👨‍👩‍👧‍👦👨‍👩‍👧‍👦")), 2.43},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TourPacing::wait(c.stop), c.wait, 1e-9) << c.name;
    // These reuse the third case by its index, so a case inserted before it would shift them.
    // Sentence 7 does not exist and gets the 0.85 s of a sentence without beats.
    EXPECT_DOUBLE_EQ(TourPacing::dwell(cases[2].stop, 0), 3.25);
    EXPECT_DOUBLE_EQ(TourPacing::dwell(cases[2].stop, 1), 1.75);
    EXPECT_DOUBLE_EQ(TourPacing::dwell(cases[2].stop, 7), 0.85);
    EXPECT_EQ(TourPacing::characters(QStringLiteral("👨‍👩‍👧‍👦e\u0301")), 2);
}

// Both sides are computed, not compared with fixed numbers, so a change to how sentences() cuts
// the text has to reach measure() as well. The bodies cover the edges: blank text, repeated marks,
// a missing end mark, joined emoji and invisible characters.
TEST(TourPacingTest, TheMeasureCountsSentencesAsTheStopCutsThem)
{
    for (const char* body : {"", "一。二！三？", "a?b", "一行目\n\n  二行目  ", " \n \n", "。。", "終わりのない文", "e\u0301。\u3000。x",
                             "👨‍👩‍👧‍👦。\u202E!", "\u00A0\n"}) {
        const TourStop s = stop(QString::fromUtf8(body));
        EXPECT_EQ(TourPacing::measure(s.body).sentences, s.sentences().size()) << body;
        EXPECT_EQ(TourPacing::measure(s.body).characters, TourPacing::characters(s.body)) << body;
    }
}

TEST(TourPacingTest, RevealShowsTheFirstSentenceAfterItsDelayAndEachAfterTheDwellBefore)
{
    // An empty body still gets one reveal time.
    EXPECT_EQ(TourPacing::revealTimes(stop(QString())), QList<double>{0.38});
    const QList<double> times = TourPacing::revealTimes(stop(body({20, 20}), {beat(0, Gesture::count, 5)}));
    ASSERT_EQ(times.size(), 2);
    EXPECT_DOUBLE_EQ(times[0], 0.38);
    // The second sentence appears once the count of five in the first is over, at 0.38 + 3.25 =
    // 3.63 s.
    EXPECT_DOUBLE_EQ(times[1], 0.38 + 3.25);
}

TEST(TourPacingTest, BeatsStartAtTheRevealStepThatReachesThem)
{
    // Which of the eight reveal steps of sentence 0 first reaches a beat at `at`.
    const struct {
        // A step k stands for the fraction k / 8. A beat at 0.6 waits for step 5, which is 0.625.
        // Step 4 is 0.5 and still reaches 0.5005 but not 0.502, so the comparison has a small
        // tolerance.
        double at;
        int step;
    } cases[] = {{0, 0}, {0.5, 4}, {0.5005, 4}, {0.502, 5}, {0.6, 5}, {1, 8}};
    for (const auto& c : cases) {
        const TourStop s = stop(QStringLiteral("一つ目。"), {beat(0, Gesture::point, 1, c.at)});
        int first = -1;
        for (int k = 0; k <= TourPacing::revealSteps && first < 0; ++k) {
            // The condition asks whether there is a beat at all. Beat 0 counts as reached, because
            // the optional holds a value even when that value is 0.
            if (TourPacing::reachedBeat(s, 0, double(k) / TourPacing::revealSteps))
                first = k;
        }
        EXPECT_EQ(first, c.step) << c.at;
    }
}

TEST(TourPacingTest, OnlyTheLatestReachedBeatCounts)
{
    const TourStop s = stop(QStringLiteral("一つ目。二つ目。三つ目。"),
                            {beat(0, Gesture::point, 1, 0.2), beat(1, Gesture::point, 1, 0.1), beat(1, Gesture::count, 2, 0.7),
                             beat(2, Gesture::point, 1, 0.5)});
    // Sentence -1 stands for the time before the first sentence, when no beat can be reached.
    EXPECT_EQ(TourPacing::reachedBeat(s, -1, 0), std::nullopt);
    EXPECT_EQ(TourPacing::reachedBeat(s, 0, 0.1), std::nullopt);
    EXPECT_EQ(TourPacing::reachedBeat(s, 0, 0.2), 0);
    // A voice that skipped sentence 1 entirely starts only its later beat.
    EXPECT_EQ(TourPacing::reachedBeat(s, 2, 0), 2);
    // At the end of sentence 2 its own beat at 0.5 has been passed, so index 3 replaces index 2.
    EXPECT_EQ(TourPacing::reachedBeat(s, 2, 1), 3);
    // Past the last sentence: outside the stop, so no beat.
    EXPECT_EQ(TourPacing::reachedBeat(s, 3, 0), std::nullopt);
    EXPECT_EQ(TourPacing::reachedBeat(s, 7, 0.5), std::nullopt);
}

TEST(TourPacingTest, ProgressBySentenceCharacters)
{
    const QList<qsizetype> lengths = TourPacing::sentenceLengths({QStringLiteral("あい。"), QStringLiteral("うえおかきくけ。")});
    EXPECT_EQ(lengths, (QList<qsizetype>{3, 8}));
    EXPECT_EQ(TourPacing::progress(lengths, -1, 0), std::nullopt);
    EXPECT_EQ(TourPacing::progress(lengths, 2, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(*TourPacing::progress(lengths, 0, 0), 0);
    // The sentences before count in full and the current one by its fraction: (3 + 0.5 * 8) / 11 =
    // 7 / 11.
    EXPECT_DOUBLE_EQ(*TourPacing::progress(lengths, 1, 0.5), 7.0 / 11);
    // A fraction above 1 is held at 1, and NaN on the next line counts as 0, so progress stays
    // within 0 and 1.
    EXPECT_DOUBLE_EQ(*TourPacing::progress(lengths, 1, 7), 1);
    EXPECT_DOUBLE_EQ(*TourPacing::progress(lengths, 0, std::nan("")), 0);
    // Without sentences there is no total to divide by, hence no value.
    EXPECT_EQ(TourPacing::progress({}, 0, 0.5), std::nullopt);
}

} // namespace tour_pacing_tests
