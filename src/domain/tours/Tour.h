// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A narrated walk through one board: stops that frame board items, each with a spoken body
// and pointer gestures (beats) tied to its sentences. Plain values with their JSON form, as
// saved tours keep them.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

class JSONDecoder;
class JSONEncoder;
class JSONValue;

struct TourBeat {
    enum class Gesture { point, trace, count, sweep };

    qint64 sentence = 0; // index into the owning stop's sentences
    QString phrase;      // words of that sentence where the gesture happens
    Gesture gesture = Gesture::point;
    QList<QUuid> targets;
    std::optional<QUuid> edge; // the edge a trace follows
    double at = 0;             // where the phrase starts, as a fraction of the sentence's characters

    friend bool operator==(const TourBeat&, const TourBeat&) = default;
};

struct TourStop {
    enum class Kind { place, narration, summary };

    QUuid id;
    Kind kind = Kind::place;
    QList<QUuid> targets;
    std::optional<QUuid> point;
    std::optional<QString> column;
    QString title;
    QString body;
    QStringList files;
    QStringList points;
    QList<TourBeat> beats;

    // The body cut after each "。", "！", "？", "!", "?" and line feed; blank pieces dropped.
    QStringList sentences() const;
    // The beats of one sentence, in stored order.
    QList<TourBeat> beatsOf(qint64 sentence) const;

    friend bool operator==(const TourStop&, const TourStop&) = default;
};

struct Tour {
    enum class Kind { tour, explain };

    QUuid id;
    Kind kind = Kind::tour;
    QString subject;
    QList<TourStop> stops;
    qint64 boardVersion = 0;

    friend bool operator==(const Tour&, const Tour&) = default;
};

QString toString(Tour::Kind kind);
bool fromString(QStringView text, Tour::Kind& out);
QString toString(TourStop::Kind kind);
bool fromString(QStringView text, TourStop::Kind& out);
QString toString(TourBeat::Gesture gesture);
bool fromString(QStringView text, TourBeat::Gesture& out);
const QList<TourBeat::Gesture>& allGestures();

// Unknown keys are ignored; a gesture text that names no gesture reads as point.
bool decode(JSONDecoder& d, const JSONValue& json, TourBeat& out);
bool decode(JSONDecoder& d, const JSONValue& json, TourStop& out);
bool decode(JSONDecoder& d, const JSONValue& json, Tour& out);
JSONValue encode(const JSONEncoder& e, const TourBeat& beat);
JSONValue encode(const JSONEncoder& e, const TourStop& stop);
JSONValue encode(const JSONEncoder& e, const Tour& tour);

} // namespace wexly
