// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pacing inside one tour stop: how long each sentence is given, how long the stop waits
// before moving on by itself, how far a reading position has run and which beat it reaches.
// Pure functions; characters are user-perceived characters (grapheme clusters).

#include "domain/tours/Tour.h"

#include <QtCore/QList>
#include <QtCore/QStringView>

#include <optional>

namespace wexly::TourPacing {

// Every sentence is given this long at least.
inline constexpr double minimumDwell = 0.85;
// The stop's wait by its text: this much a character, plus a base.
inline constexpr double secondsPerCharacter = 0.07;
inline constexpr double textBase = 1.6;
// The first sentence shows this long after the stop; the wait by beats keeps this much after
// the reveal.
inline constexpr double revealDelay = 0.38;
inline constexpr double beatsTail = 1.2;
// A sentence is revealed in this many reading steps.
inline constexpr int revealSteps = 8;
// A beat is reached this little before its place.
inline constexpr double beatTolerance = 0.001;
// The text-mode wait reports progress at this interval.
inline constexpr int tickMs = 80;
// Beats of a place stop wait for the camera this long (unless motion is reduced).
inline constexpr double beatsAfterFlight = 0.9;
// A gesture is settled this long after it ended.
inline constexpr double settleSeconds = 4;

qsizetype characters(QStringView text);
// A body's characters and sentences (as TourStop::sentences cuts them), in one pass.
struct Measure {
    qsizetype characters = 0;
    qsizetype sentences = 0;
};
Measure measure(QStringView body);

// Seconds the sentence is given: its beats' gesture estimates, at least 0.85 s.
double dwell(const TourStop& stop, qsizetype sentence);
// The text-mode wait before the stop moves on: the larger of the wait by text and by beats.
double wait(const TourStop& stop);
// When the revealed sentences show, in seconds after the reveal began: sentence i at element i.
QList<double> revealTimes(const TourStop& stop);

// The characters of each sentence, at least 1 each.
QList<qsizetype> sentenceLengths(const QStringList& sentences);
// The stop's progress at a reading position; none for a sentence outside the stop.
std::optional<double> progress(const QList<qsizetype>& lengths, qsizetype sentence, double fraction);
// The index (in the stop's beats) of the latest beat a reading position has reached; none
// before every beat.
std::optional<qsizetype> reachedBeat(const TourStop& stop, qsizetype sentence, double fraction);

} // namespace wexly::TourPacing
