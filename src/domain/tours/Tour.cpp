// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/Tour.h"

#include "domain/core/EnumNames.h"
#include "domain/core/TextTrimming.h"
#include "domain/json/JSONCoding.h"
#include "domain/slides/Graphemes.h"

namespace wexly {

namespace {

// Converts tours, their stops and the beats of those stops to and from JSON, and cuts a stop's
// body into the sentences that beats point at by index. Each struct decoder fills a local value
// and moves it to the output only after its reads have succeeded, so a failed decode leaves the
// caller's value as it was. Enum values are turned into text and back through name tables, which
// list the names in the order the header declares the enumerators.
const char* const tourKindNames[] = {"tour", "explain"};
const char* const stopKindNames[] = {"place", "narration", "summary"};
const char* const gestureNames[] = {"point", "trace", "count", "sweep"};

// An ASCII full stop is not in the list, so "v1.2" or a file name stays in one piece.
bool endsSentence(const Graphemes& characters, qsizetype i)
{
    for (const char16_t c : {u'。', u'！', u'？', u'!', u'?', u'\n'}) {
        if (characters.is(i, c))
            return true;
    }
    return false;
}

} // namespace

QString toString(Tour::Kind kind) { return enumName(kind, tourKindNames); }
bool fromString(QStringView text, Tour::Kind& out) { return enumFromName(text, out, tourKindNames); }
QString toString(TourStop::Kind kind) { return enumName(kind, stopKindNames); }
bool fromString(QStringView text, TourStop::Kind& out) { return enumFromName(text, out, stopKindNames); }
QString toString(TourBeat::Gesture gesture) { return enumName(gesture, gestureNames); }
bool fromString(QStringView text, TourBeat::Gesture& out) { return enumFromName(text, out, gestureNames); }

const QList<TourBeat::Gesture>& allGestures()
{
    static const QList<TourBeat::Gesture> gestures = enumCases<TourBeat::Gesture>(gestureNames);
    return gestures;
}

// Walks the body by grapheme, closing a piece at each end mark and keeping the mark with it:
// "はい。次！残り" gives "はい。", "次！" and "残り". Beats store indexes into this list, so a change in how
// pieces are cut or dropped shifts what saved beats refer to.
QStringList TourStop::sentences() const
{
    QStringList result;
    const Graphemes characters(body);
    qsizetype start = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (!endsSentence(characters, i))
            continue;
        const QString sentence = trimmedWhitespace(characters.slice(start, i + 1));
        if (!sentence.isEmpty())
            result.append(sentence);
        // Moves on even when the piece was blank, so blank text is not carried into the next
        // sentence and takes no index.
        start = i + 1;
    }
    // Text after the last end mark counts as a sentence too; a body that ends with a mark leaves
    // nothing here to add.
    const QString rest = trimmedWhitespace(characters.slice(start, characters.size()));
    if (!rest.isEmpty())
        result.append(rest);
    return result;
}

QList<TourBeat> TourStop::beatsOf(qint64 sentence) const
{
    QList<TourBeat> result;
    for (const TourBeat& beat : beats) {
        if (beat.sentence == sentence)
            result.append(beat);
    }
    return result;
}

namespace {

// A string that names no gesture is a point; anything but a string fails.
bool decodeGesture(JSONDecoder& d, const JSONValue& json, TourBeat::Gesture& out)
{
    if (!json.isString())
        return d.typeMismatch("文字列");
    if (!fromString(json.string(), out))
        out = TourBeat::Gesture::point;
    return true;
}

} // namespace

bool decode(JSONDecoder& d, const JSONValue& json, TourBeat& out)
{
    JSONObjectReader reader(d, json);
    TourBeat beat;
    // Serves only the call that reports a missing or null gesture; its text is not used.
    QString gesture;
    reader.required(QStringLiteral("sentence"), beat.sentence) && reader.required(QStringLiteral("phrase"), beat.phrase) &&
        reader.required(QStringLiteral("targets"), beat.targets) && reader.required(QStringLiteral("at"), beat.at) &&
        reader.optional(QStringLiteral("edge"), beat.edge);
    if (!reader.ok())
        return false;
    // Fetched raw so that decodeGesture can turn an unknown name such as "wave" into a point,
    // while a number still fails.
    const JSONValue* g = reader.value(QStringLiteral("gesture"));
    if (!g || g->isNull())
        return reader.required(QStringLiteral("gesture"), gesture); // fails with the missing key
    d.push(QStringView(QStringLiteral("gesture")));
    const bool ok = decodeGesture(d, *g, beat.gesture);
    // Popped before the result is tested, so success and failure both undo the push.
    d.pop();
    if (!ok)
        return false;
    out = std::move(beat);
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, TourStop& out)
{
    JSONObjectReader reader(d, json);
    TourStop stop;
    // files, points and beats may be absent here although encode writes them every time.
    reader.required(QStringLiteral("id"), stop.id) && reader.required(QStringLiteral("kind"), stop.kind) &&
        reader.required(QStringLiteral("targets"), stop.targets) && reader.required(QStringLiteral("title"), stop.title) &&
        reader.required(QStringLiteral("body"), stop.body) && reader.optional(QStringLiteral("point"), stop.point) &&
        reader.optional(QStringLiteral("column"), stop.column) && reader.optional(QStringLiteral("files"), stop.files) &&
        reader.optional(QStringLiteral("points"), stop.points) && reader.optional(QStringLiteral("beats"), stop.beats);
    if (!reader.ok())
        return false;
    out = std::move(stop);
    return true;
}

bool decode(JSONDecoder& d, const JSONValue& json, Tour& out)
{
    JSONObjectReader reader(d, json);
    Tour tour;
    // All five keys are required, so a tour saved without one of them does not load; a key added
    // later has to be read as optional to keep existing tours readable.
    reader.required(QStringLiteral("id"), tour.id) && reader.required(QStringLiteral("kind"), tour.kind) &&
        reader.required(QStringLiteral("subject"), tour.subject) && reader.required(QStringLiteral("stops"), tour.stops) &&
        reader.required(QStringLiteral("boardVersion"), tour.boardVersion);
    if (!reader.ok())
        return false;
    out = std::move(tour);
    return true;
}

JSONValue encode(const JSONEncoder& e, const TourBeat& beat)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("sentence"), beat.sentence);
    writer.set(QStringLiteral("phrase"), beat.phrase);
    writer.set(QStringLiteral("gesture"), beat.gesture);
    writer.set(QStringLiteral("targets"), beat.targets);
    writer.setIfPresent(QStringLiteral("edge"), beat.edge);
    writer.set(QStringLiteral("at"), beat.at);
    return writer.finish();
}

JSONValue encode(const JSONEncoder& e, const TourStop& stop)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), stop.id);
    writer.set(QStringLiteral("kind"), stop.kind);
    writer.set(QStringLiteral("targets"), stop.targets);
    // point and column are left out when unset; decode reads both as optional.
    writer.setIfPresent(QStringLiteral("point"), stop.point);
    writer.setIfPresent(QStringLiteral("column"), stop.column);
    writer.set(QStringLiteral("title"), stop.title);
    writer.set(QStringLiteral("body"), stop.body);
    writer.set(QStringLiteral("files"), stop.files);
    writer.set(QStringLiteral("points"), stop.points);
    writer.set(QStringLiteral("beats"), stop.beats);
    return writer.finish();
}

JSONValue encode(const JSONEncoder& e, const Tour& tour)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), tour.id);
    writer.set(QStringLiteral("kind"), tour.kind);
    writer.set(QStringLiteral("subject"), tour.subject);
    writer.set(QStringLiteral("stops"), tour.stops);
    writer.set(QStringLiteral("boardVersion"), tour.boardVersion);
    return writer.finish();
}

} // namespace wexly
