// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPacing.h"

#include "domain/tours/TourGesture.h"

#include <QtCore/QHash>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace wexly::TourPacing {

// Works out the timing of a tour stop from its text and its beats, and maps a reading position
// back to progress and beats. Text is counted in grapheme clusters, so a composed emoji weighs as
// much as one letter. measure() and dwell() are the base: wait() and revealTimes() both build on
// the sentence count and the gesture estimates, and treat an empty body as one sentence.
// progress() works on the lengths that sentenceLengths() prepares, while reachedBeat() reads the
// stop itself.
qsizetype characters(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

Measure measure(QStringView body)
{
    Measure m;
    if (body.isEmpty())
        return m;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body.data(), body.size());
    qsizetype start = 0;
    bool content = false; // the sentence so far holds more than white space
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        ++m.characters;
        const qsizetype length = end - start;
        const char16_t first = body[start].unicode();
        // Once set, the flag holds until the sentence ends. A closing mark is itself not white
        // space, so "Hi?!" counts as two sentences, while a newline straight after a mark adds
        // none.
        for (qsizetype i = start; i < end && !content; ++i)
            content = !body[i].isSpace();
        start = end;
        // The length test means a mark counts when it is a cluster of its own; "\r\n" forms one
        // cluster of two units and does not end a sentence.
        const bool mark = length == 1 && (first == u'。' || first == u'！' || first == u'？' || first == u'!' ||
                                          first == u'?' || first == u'\n');
        if (mark) {
            m.sentences += content ? 1 : 0;
            content = false;
        }
    }
    m.sentences += content ? 1 : 0;
    return m;
}

namespace {

// The dwells of sentences 0 … n − 1 together, in one pass over the beats.
double beatTime(const TourStop& stop, qsizetype n)
{
    QHash<qint64, double> estimates;
    for (const TourBeat& beat : stop.beats) {
        // Beats outside 0 … n − 1 are left out, which also keeps the number of entries within n
        // for the subtraction below.
        if (beat.sentence >= 0 && beat.sentence < n)
            estimates[beat.sentence] += TourGesture::estimate(beat);
    }
    // Sentences without beats get the minimum. With n = 3 and a single trace the result is 2 *
    // 0.85 + 1.75 = 3.45 s.
    double total = double(n - estimates.size()) * minimumDwell;
    for (const double sum : std::as_const(estimates))
        total += std::max(sum, minimumDwell);
    return total;
}

} // namespace

double dwell(const TourStop& stop, qsizetype sentence)
{
    double sum = 0;
    for (const TourBeat& beat : stop.beats) {
        if (beat.sentence == sentence)
            sum += TourGesture::estimate(beat);
    }
    return std::max(sum, minimumDwell);
}

double wait(const TourStop& stop)
{
    const Measure m = measure(stop.body);
    // A body of 50 characters waits 50 * 0.07 + 1.6 = 5.1 s by text; as three sentences without
    // beats it needs 2.55 + 0.38 + 1.2 = 4.13 s, so the text decides.
    const double byText = double(m.characters) * secondsPerCharacter + textBase;
    const double byBeats = beatTime(stop, std::max<qsizetype>(m.sentences, 1)) + revealDelay + beatsTail;
    return std::max(byText, byBeats);
}

QList<double> revealTimes(const TourStop& stop)
{
    const qsizetype n = std::max<qsizetype>(measure(stop.body).sentences, 1);
    QList<double> times;
    double at = revealDelay;
    for (qsizetype i = 0; i < n; ++i) {
        times.append(at);
        at += dwell(stop, i);
    }
    return times;
}

QList<qsizetype> sentenceLengths(const QStringList& sentences)
{
    QList<qsizetype> lengths;
    lengths.reserve(sentences.size());
    for (const QString& sentence : sentences)
        lengths.append(std::max<qsizetype>(characters(sentence), 1));
    return lengths;
}

std::optional<double> progress(const QList<qsizetype>& lengths, qsizetype sentence, double fraction)
{
    if (sentence < 0 || sentence >= lengths.size())
        return std::nullopt;
    qsizetype total = 0, before = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        total += lengths[i];
        if (i < sentence)
            before += lengths[i];
    }
    if (total < 1)
        return std::nullopt;
    // A fraction that is not finite counts as the sentence's start. For lengths 10 and 30, halfway
    // through the second gives (15 + 10) / 40 = 0.625.
    const double x = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return std::min((x * double(lengths[sentence]) + double(before)) / double(total), 1.0);
}

std::optional<qsizetype> reachedBeat(const TourStop& stop, qsizetype sentence, double fraction)
{
    std::optional<qsizetype> reached;
    // A position outside the stop's sentences (a voice reading on past its text) starts none.
    if (sentence < 0 || sentence >= stop.sentences().size())
        return reached;
    for (qsizetype b = 0; b < stop.beats.size(); ++b) {
        const TourBeat& beat = stop.beats[b];
        // Beats of earlier sentences count as reached whatever their place. The last match in list
        // order wins, so the beats need to be in reading order, as TourPlan::beats() returns them.
        if (beat.sentence < sentence || (beat.sentence == sentence && beat.at <= fraction + beatTolerance))
            reached = b;
    }
    return reached;
}

} // namespace wexly::TourPacing
