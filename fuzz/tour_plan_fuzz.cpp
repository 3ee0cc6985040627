// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a model's tour reply: the objects cut out of it, piece by piece and at
// once, each turned into a stop on a small board and read as a saved stop and tour. Stops
// keep their limits and only point at what exists; saved values write back unchanged.
#include "domain/json/JSONCoding.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"

#include <QtCore/QByteArray>

#include <cstdio>
#include <cstdlib>

namespace tour_plan_fuzz {

using namespace wexly;

namespace {

void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

// The number becomes the first eight hex digits, in lower case and padded with zeros, so
// 0x1A2B3C4D gives an id that starts with 1a2b3c4d.
QUuid uid(unsigned n)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')));
}

// Built once and shared by all inputs. It is handed out as const, so no input can change what the
// next one sees.
const Board& board()
{
    static const Board b = [] {
        Board board;
        // The first and last ids share the digits 1a2b3c, so a prefix of six digits or fewer can't
        // tell these two nodes apart.
        const unsigned ids[] = {0x1A2B3C4D, 0x2B3C4D5E, 0x3C4D5E6F, 0x1A2B3C00};
        for (unsigned i = 0; i < 4; ++i) {
            BoardNode node;
            node.id = uid(ids[i]);
            node.kind = i == 2 ? NodeKind::frame : NodeKind::note;
            node.frame = Rect(i * 200.0, 0, 100, 80);
            board.nodes.append(node);
        }
        BoardEdge edge;
        edge.id = uid(0xEE000001);
        edge.from = board.nodes[0].id;
        edge.to = board.nodes[1].id;
        board.edges.append(edge);
        return board;
    }();
    return b;
}

// Edges count as well as nodes, so a stop may point at the connection between the first two notes.
bool exists(const QUuid& id)
{
    for (const BoardNode& n : board().nodes)
        if (n.id == id)
            return true;
    for (const BoardEdge& e : board().edges)
        if (e.id == id)
            return true;
    return false;
}

// Applied both to stops made one at a time and to those from the whole list, so the two ways in
// have to keep the same limits.
void checkStop(const TourStop& stop)
{
    require(!stop.title.isEmpty() || !stop.body.isEmpty());
    require(stop.points.size() <= 5 && stop.files.size() <= 3 && stop.beats.size() <= 4);
    for (const QUuid& id : stop.targets)
        require(exists(id));
    require(!stop.point || exists(*stop.point));
    // Only stops of the place kind may carry beats.
    require(stop.kind == TourStop::Kind::place || stop.beats.isEmpty());
    const QStringList sentences = stop.sentences();
    for (const TourBeat& beat : stop.beats) {
        // The range comes first because the next line indexes the sentences with it. An empty
        // phrase passes that next check, since every string contains the empty one.
        require(beat.sentence >= 0 && beat.sentence < sentences.size());
        require(sentences[beat.sentence].contains(beat.phrase));
        require(!beat.targets.isEmpty() && beat.targets.size() <= 6);
        require(beat.at >= 0 && beat.at <= 1);
        for (const QUuid& id : beat.targets)
            require(exists(id));
    }
}

// Text that doesn't decode as T is fine and ends the check. Once it does decode, the value must
// encode and decode again to an equal one. Values are compared and not bytes, so spacing or key
// order in the input may differ from what is written.
template <typename T>
void checkSaved(const QString& text)
{
    const auto read = decodeJSONText<T>(text.toUtf8());
    if (!read)
        return;
    const std::optional<QByteArray> written = encodeJSONText(*read, false);
    require(written.has_value());
    const auto again = decodeJSONText<T>(*written);
    require(again.hasValue() && *again == *read);
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList objects = TourPlan::completeObjects(text);

    TourPlan::ObjectScanner scanner;
    // Each feed gets the whole text so far, not just the new part. The ends run 0, 1, 3, 7, 15, 18
    // and so on, in steps of 1 to 13, so cuts fall inside strings, escapes and surrogate pairs.
    for (qsizetype end = 0; end < text.size(); end += 1 + end % 13)
        scanner.feed(text.left(end));
    // The last feed must return all objects of the text, including those completed in earlier
    // feeds, or it would not equal the list cut out at once.
    require(scanner.feed(text) == objects);

    QList<JSONValue> values;
    for (const QString& object : objects) {
        require(object.startsWith(u'{') && object.endsWith(u'}'));
        // An object may be refused as a stop; only accepted ones have to keep the limits.
        if (const std::optional<TourStop> stop = TourPlan::stop(object, board()))
            checkStop(*stop);
        // The same text is tried as both types, whether or not it made a stop above.
        checkSaved<TourStop>(object);
        checkSaved<Tour>(object);
        if (const std::optional<JSONValue> value = JSONValue::parse(object))
            values.append(*value);
    }
    const TourPlan::Stops stops = TourPlan::stops(values, board());
    require(stops.stops.size() <= 12 && stops.droppedStops >= 0 && stops.droppedBeats >= 0);
    // Each value is either kept or counted as dropped: 15 values leave at most 12 stops and so at
    // least 3 dropped. The total is compared with the parsed values, since an object that fails to
    // parse never gets into the list.
    require(stops.stops.size() + stops.droppedStops == values.size());
    for (const TourStop& stop : stops.stops)
        checkStop(stop);
    return 0;
}

} // namespace tour_plan_fuzz
// The targets share compiles: the next file may use the name.
#undef require
