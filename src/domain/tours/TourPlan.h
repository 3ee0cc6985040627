// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Making tours: stops from the model's (or an agent's) JSON stop objects, which are
// untrusted and may only point at items that exist; the board digest the model is shown;
// and the catch-up tour built from edit records without a model.

#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/tours/Tour.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace wexly {

class JSONValue;

namespace TourPlan {

inline constexpr qsizetype maximumStops = 12;

struct Stops {
    QList<TourStop> stops;
    qsizetype droppedStops = 0;
    qsizetype droppedBeats = 0;

    friend bool operator==(const Stops&, const Stops&) = default;
};

// At most 12 stops from the objects; the rest, and objects that make no stop, are dropped.
Stops stops(const QList<JSONValue>& objects, const Board& board);
// One stop from the JSON text of one stop object; nothing without a title and a body.
std::optional<TourStop> stop(const QString& json, const Board& board);
// At most 4 beats from the raw beat objects, each tied to a sentence that holds its phrase.
QList<TourBeat> beats(const QList<JSONValue>& rawBeats, const QStringList& sentences, const Board& board);
// A node or edge id in full (any case) or a node id prefix of 6 characters or more.
std::optional<QUuid> resolve(const QString& reference, const Board& board);

// The complete top-level JSON objects of a text, in order; prose, code fences and an
// enclosing array around them are skipped, and an object still open at the end is left out.
QStringList completeObjects(const QString& text);

// completeObjects over a text that keeps growing, scanning each character once: feed it the
// whole text so far each time (the text must extend the previous one; a shorter text starts
// over). Gives what completeObjects gives for that text.
class ObjectScanner {
public:
    QStringList feed(const QString& text);

private:
    struct State {
        bool inString = false;
        bool escape = false;
        qsizetype depth = 0;
        qsizetype start = -1; // code-unit offset of the open object's "{"
    };
    static void step(State& state, const QString& text, char16_t c, qsizetype offset, QStringList& objects);

    State m_state;           // after every code unit before m_scanned
    qsizetype m_scanned = 0;
    QStringList m_objects;   // objects closed before m_scanned
};

// Lower-case hexadecimal SHA-256 of the three texts joined by U+0001.
QString cacheKey(const QString& model, const QString& system, const QString& prompt);

// What a tour is about: some nodes (and everything inside them) or the whole board.
struct Scope {
    struct Nodes {
        QList<QUuid> ids;
        friend bool operator==(const Nodes&, const Nodes&) = default;
    };
    struct Whole {
        friend bool operator==(const Whole&, const Whole&) = default;
    };
    std::variant<Nodes, Whole> value;

    static Scope nodes(QList<QUuid> ids) { return {Nodes{std::move(ids)}}; }
    static Scope board() { return {Whole{}}; }

    friend bool operator==(const Scope&, const Scope&) = default;
};

// The plain-text picture of the board the model writes a tour from: one line per element
// (the scope's first, at most `limit`), then one per connection (at most 160).
QString digest(const Board& board, const Scope& scope, qsizetype limit);

// One stop per edit record that still shows on the board (at most 11), then a summary stop;
// empty when nothing touched still exists.
QList<TourStop> changes(const QList<Activity>& activities, const Board& board);

} // namespace TourPlan

} // namespace wexly
