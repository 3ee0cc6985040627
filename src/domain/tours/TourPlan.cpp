// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourPlan.h"

#include "domain/core/IdHash.h"
#include "domain/core/TextTrimming.h"
#include "domain/core/Uuid.h"
#include "domain/json/JSONValue.h"
#include "domain/slides/Graphemes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly::TourPlan {

namespace {

// Builds tour stops from loosely formed JSON and finds complete JSON objects in text that is still
// growing. ObjectScanner cuts out the objects, and stopWith() reads one into a TourStop, with
// beatsWith() handling its beats. References to board items go through a Lookup, built once per
// public call. Bad input is dropped or replaced by a default instead of failing the whole: an
// unknown reference disappears, an unfit gesture becomes a point, and stops() counts the stops and
// beats that were lost.
constexpr qsizetype maximumPoints = 5;
constexpr qsizetype maximumFiles = 3;
constexpr qsizetype maximumRawBeats = 8;
constexpr qsizetype maximumBeats = 4;
constexpr qsizetype maximumBeatTargets = 6;
constexpr qsizetype shortestPrefix = 6;

// The strings of an array that holds only strings; anything else counts as missing.
std::optional<QStringList> strings(const JSONValue* value)
{
    // One element of another type makes the whole array count as missing, so callers see either
    // the complete list or none.
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    list.reserve(value->array().size());
    for (const JSONValue& element : value->array()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.string());
    }
    return list;
}

std::optional<QString> string(const JSONValue& object, QStringView key)
{
    const JSONValue* value = object.find(key);
    return value && value->isString() ? std::optional<QString>(value->string()) : std::nullopt;
}

// Ids of one board looked up by full id or by prefix. Canonical texts are made once, and a
// prefix is found by binary search, so long reference lists from outside stay cheap.
class Lookup {
public:
    explicit Lookup(const Board& board)
    {
        for (qsizetype i = 0; i < board.nodes.size(); ++i) {
            m_nodes.insert(board.nodes[i].id, i);
            m_nodeTexts.push_back({uuidString(board.nodes[i].id), i});
        }
        for (qsizetype i = 0; i < board.edges.size(); ++i) {
            m_edges.insert(board.edges[i].id, i);
            m_edgeTexts.push_back({uuidString(board.edges[i].id), i});
        }
        const auto byText = [](const Entry& a, const Entry& b) { return a.text < b.text; };
        std::sort(m_nodeTexts.begin(), m_nodeTexts.end(), byText);
        std::sort(m_edgeTexts.begin(), m_edgeTexts.end(), byText);
        // The board is kept by pointer, and positions found in the sorted lists index its nodes
        // and edges. It must outlive the lookup and stay unchanged meanwhile.
        m_board = &board;
    }

    std::optional<QUuid> item(const QString& reference) const
    {
        const QString ref = trimmedSpacesAndTabs(reference).toUpper();
        // A full id is tried first, then a node prefix, then an edge prefix, so a prefix shared by
        // a node and an edge means the node.
        if (const std::optional<QUuid> id = uuidFromString(ref)) {
            if (m_nodes.contains(*id) || m_edges.contains(*id))
                return id;
        }
        if (const std::optional<QUuid> id = nodePrefix(ref))
            return id;
        const qsizetype i = first(m_edgeTexts, ref);
        return i < 0 ? std::nullopt : std::optional<QUuid>(m_board->edges[i].id);
    }

    std::optional<QUuid> node(const QString& reference) const
    {
        // Upper-casing lets a reference be written in either case. The search compares exactly, so
        // letters match as long as uuidString() writes them in upper case.
        const QString ref = trimmedSpacesAndTabs(reference).toUpper();
        if (const std::optional<QUuid> id = uuidFromString(ref); id && m_nodes.contains(*id))
            return id;
        return nodePrefix(ref);
    }

    const BoardEdge* edge(const QString& reference) const
    {
        const QString ref = trimmedSpacesAndTabs(reference).toUpper();
        // A full id needs no step of its own here, because a text also starts with itself.
        const qsizetype i = first(m_edgeTexts, ref);
        return i < 0 ? nullptr : &m_board->edges[i];
    }

private:
    struct Entry {
        QString text;
        qsizetype position;
    };

    std::optional<QUuid> nodePrefix(const QString& ref) const
    {
        const qsizetype i = first(m_nodeTexts, ref);
        return i < 0 ? std::nullopt : std::optional<QUuid>(m_board->nodes[i].id);
    }

    // The earliest board position among the ids starting with the reference; -1 for none.
    static qsizetype first(const std::vector<Entry>& sorted, const QString& ref)
    {
        // Short references are refused because a few characters could match many ids; this also
        // covers an empty one, which every text starts with.
        if (ref.size() < shortestPrefix)
            return -1;
        auto it = std::lower_bound(sorted.begin(), sorted.end(), ref,
                                   [](const Entry& e, const QString& r) { return e.text < r; });
        qsizetype best = -1;
        // In sorted order the texts sharing a prefix stand side by side, so the scan can end at
        // the first that differs. Sorting lost the board order, hence the comparison of positions.
        for (; it != sorted.end() && it->text.startsWith(ref); ++it) {
            if (best < 0 || it->position < best)
                best = it->position;
        }
        return best;
    }

    const Board* m_board = nullptr;
    IdMap<qsizetype> m_nodes;
    IdMap<qsizetype> m_edges;
    std::vector<Entry> m_nodeTexts;
    std::vector<Entry> m_edgeTexts;
};

// Characters before a code-unit offset.
qsizetype characterIndex(const Graphemes& characters, qsizetype offset)
{
    qsizetype n = 0;
    // An offset inside a cluster counts that cluster too, since it starts before the offset.
    while (n < characters.size() && characters.offset(n) < offset)
        ++n;
    return n;
}

double phrasePosition(const QString& sentence, const QString& phrase)
{
    // The first occurrence is used. A phrase starting after 10 of 20 characters gives 0.5, on the
    // scale that reachedBeat() compares with the reading fraction.
    const qsizetype found = sentence.indexOf(phrase);
    if (found < 0)
        return 0;
    const Graphemes characters(sentence);
    return double(characterIndex(characters, found)) / double(std::max<qsizetype>(1, characters.size()));
}

QList<TourBeat> beatsWith(const QList<JSONValue>& rawBeats, const QStringList& sentences, const Lookup& lookup)
{
    QList<TourBeat> result;
    // The limit applies to raw entries before any check, so an unusable one among the first eight
    // still takes a place.
    for (qsizetype b = 0; b < std::min(rawBeats.size(), maximumRawBeats); ++b) {
        const JSONValue& raw = rawBeats[b];
        const QString phrase = trimmedWhitespace(string(raw, QStringLiteral("phrase")).value_or(QString()));
        if (phrase.isEmpty())
            continue;
        qsizetype sentence = -1;
        if (const JSONValue* s = raw.find(QStringLiteral("sentence")); s && s->isNumber()) {
            const double i = s->number();
            // The range tests come before the conversion and the list access, so a fraction, a
            // negative, a huge number or NaN never becomes an index. A hint that fails, or names a
            // sentence without the phrase, leads to the search below.
            if (std::trunc(i) == i && i >= 0 && i < double(sentences.size()) && sentences[qsizetype(i)].contains(phrase))
                sentence = qsizetype(i);
        }
        for (qsizetype i = 0; sentence < 0 && i < sentences.size(); ++i) {
            if (sentences[i].contains(phrase))
                sentence = i;
        }
        if (sentence < 0)
            continue;

        QStringList references;
        // A valid "targets" array wins even when it is empty; "target" is read when the array is
        // missing or holds something other than strings.
        if (const std::optional<QStringList> list = strings(raw.find(QStringLiteral("targets"))))
            references = *list;
        else if (const std::optional<QString> one = string(raw, QStringLiteral("target")))
            references = {*one};
        QList<QUuid> targets;
        for (const QString& reference : std::as_const(references)) {
            const std::optional<QUuid> id = lookup.node(reference);
            if (id && !targets.contains(*id))
                targets.append(*id);
        }

        TourBeat beat;
        beat.sentence = sentence;
        beat.phrase = phrase;
        // A missing or unknown gesture becomes a point, which needs the least: one target.
        if (const std::optional<QString> g = string(raw, QStringLiteral("gesture")); !g || !fromString(*g, beat.gesture))
            beat.gesture = TourBeat::Gesture::point;
        if (beat.gesture == TourBeat::Gesture::trace) {
            std::optional<QString> via = string(raw, QStringLiteral("via"));
            // "edge" is read when "via" is missing or not a string. A "via" that resolves to
            // nothing does not fall back to it.
            if (!via)
                via = string(raw, QStringLiteral("edge"));
            if (const BoardEdge* edge = via ? lookup.edge(*via) : nullptr) {
                beat.edge = edge->id;
                // The edge's ends replace the listed targets, so the trace runs from the edge's
                // start to its end whatever order was given.
                targets = {edge->from, edge->to};
            } else if (targets.size() < 2) {
                beat.gesture = TourBeat::Gesture::point;
            }
        } else if (beat.gesture == TourBeat::Gesture::count && targets.size() < 2) {
            beat.gesture = TourBeat::Gesture::point;
        }
        // This has to follow the downgrades above, so that a trace or count turned into a point is
        // also cut to its first target.
        if (beat.gesture == TourBeat::Gesture::point || beat.gesture == TourBeat::Gesture::sweep)
            targets = targets.mid(0, 1);
        if (targets.isEmpty())
            continue;
        beat.at = phrasePosition(sentences[sentence], phrase);
        beat.targets = targets.mid(0, maximumBeatTargets);
        result.append(beat);
    }
    // Puts the beats in reading order, which reachedBeat() relies on. The sort is stable, so beats
    // at the same place keep the order they were given in.
    std::stable_sort(result.begin(), result.end(), [](const TourBeat& a, const TourBeat& b) {
        return a.sentence != b.sentence ? a.sentence < b.sentence : a.at < b.at;
    });
    QList<TourBeat> kept;
    for (const TourBeat& beat : std::as_const(result)) {
        // A phrase is placed at its first occurrence, so two beats with the same phrase in one
        // sentence would fall together; the one given first stays.
        const bool repeated = std::any_of(kept.cbegin(), kept.cend(), [&](const TourBeat& k) {
            return k.sentence == beat.sentence && k.phrase == beat.phrase;
        });
        if (!repeated)
            kept.append(beat);
    }
    // Cutting after sorting and removing repeats keeps the four earliest in the text, and a repeat
    // does not use up a place.
    return kept.mid(0, maximumBeats);
}

std::optional<TourStop> stopWith(const QString& json, const Lookup& lookup)
{
    const std::optional<JSONValue> parsed = JSONValue::parse(json);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JSONValue& object = *parsed;
    TourStop stop;
    stop.title = trimmedWhitespace(string(object, QStringLiteral("title")).value_or(QString()));
    stop.body = trimmedWhitespace(string(object, QStringLiteral("body")).value_or(QString()));
    // A title or a body is enough; a stop with neither has nothing to show and is rejected.
    if (stop.title.isEmpty() && stop.body.isEmpty())
        return std::nullopt;
    for (const QString& reference : strings(object.find(QStringLiteral("targets"))).value_or(QStringList())) {
        if (const std::optional<QUuid> id = lookup.item(reference))
            stop.targets.append(*id);
    }
    const std::optional<QString> kind = string(object, QStringLiteral("kind"));
    // Narration and summary are taken at their word. Anything else, "place" included, is decided
    // by the targets that resolved: a place stop whose references are all unknown becomes
    // narration.
    if (kind == QStringLiteral("narration"))
        stop.kind = TourStop::Kind::narration;
    else if (kind == QStringLiteral("summary"))
        stop.kind = TourStop::Kind::summary;
    else
        stop.kind = stop.targets.isEmpty() ? TourStop::Kind::narration : TourStop::Kind::place;
    if (const std::optional<QString> point = string(object, QStringLiteral("point")))
        stop.point = lookup.item(*point);
    for (const QString& point : strings(object.find(QStringLiteral("points"))).value_or(QStringList())) {
        const QString trimmed = trimmedWhitespace(point);
        // Blank points are skipped before the limit counts, so they do not take one of the five
        // places.
        if (!trimmed.isEmpty() && stop.points.size() < maximumPoints)
            stop.points.append(trimmed);
    }
    stop.column = string(object, QStringLiteral("column"));
    stop.files = strings(object.find(QStringLiteral("files"))).value_or(QStringList()).mid(0, maximumFiles);
    // The id is new on each call, so reading the same JSON twice gives stops with different ids.
    stop.id = newUuid();
    // The body must be set by now, because sentences() supplies the text the phrases are searched
    // in. One beat that is not an object discards all beats of the stop.
    if (stop.kind == TourStop::Kind::place) {
        const JSONValue* raw = object.find(QStringLiteral("beats"));
        if (raw && raw->isArray() &&
            std::all_of(raw->array().cbegin(), raw->array().cend(), [](const JSONValue& v) { return v.isObject(); }))
            stop.beats = beatsWith(raw->array(), stop.sentences(), lookup);
    }
    return stop;
}

} // namespace

Stops stops(const QList<JSONValue>& objects, const Board& board)
{
    const Lookup lookup(board);
    Stops result;
    // Starts with the objects beyond the limit; those that cannot be read as a stop are added in
    // the loop.
    result.droppedStops = std::max<qsizetype>(0, objects.size() - maximumStops);
    for (qsizetype i = 0; i < std::min(objects.size(), maximumStops); ++i) {
        const JSONValue& object = objects[i];
        std::optional<TourStop> stop = stopWith(object.encodedString(), lookup);
        if (!stop) {
            ++result.droppedStops;
            continue;
        }
        // Counts the beats given but not kept, including all beats of a stop that is not a place.
        // It has to run before the stop is moved into the result.
        if (const JSONValue* raw = object.find(QStringLiteral("beats")); raw && raw->isArray())
            result.droppedBeats += std::max<qsizetype>(0, raw->array().size() - stop->beats.size());
        result.stops.append(std::move(*stop));
    }
    return result;
}

// Builds and sorts a lookup on each call, as beats() and resolve() do; for many stops of one board
// stops() shares one.
std::optional<TourStop> stop(const QString& json, const Board& board) { return stopWith(json, Lookup(board)); }

QList<TourBeat> beats(const QList<JSONValue>& rawBeats, const QStringList& sentences, const Board& board)
{
    return beatsWith(rawBeats, sentences, Lookup(board));
}

std::optional<QUuid> resolve(const QString& reference, const Board& board) { return Lookup(board).item(reference); }

// Scans from the start with a fresh scanner; an object not yet closed at the end of the text is
// left out.
QStringList completeObjects(const QString& text) { return ObjectScanner().feed(text); }

void ObjectScanner::step(State& s, const QString& text, char16_t c, qsizetype offset, QStringList& objects)
{
    if (s.inString) {
        if (s.escape)
            s.escape = false;
        else if (c == u'\\')
            s.escape = true;
        else if (c == u'"')
            s.inString = false;
        return;
    }
    if (c == u'"') {
        s.inString = true;
    } else if (c == u'{') {
        if (s.depth == 0)
            s.start = offset;
        ++s.depth;
    } else if (c == u'}') {
        // Closing the outermost brace completes an object: in {"a":{}} the first closing brace
        // lowers the depth from 2 to 1, and the second, at offset 7, cuts out 8 characters. A
        // stray closing brace leaves the depth at 0.
        if (s.depth == 1 && s.start >= 0) {
            objects.append(text.mid(s.start, offset + 1 - s.start));
            s.depth = 0;
            s.start = -1;
        } else {
            s.depth = std::max<qsizetype>(0, s.depth - 1);
        }
    }
}

QStringList ObjectScanner::feed(const QString& text)
{
    // The caller passes the whole text so far, not just the new piece, and gets back every object
    // found so far. A shorter text is taken as a new one and scanned afresh. Otherwise the earlier
    // part must be unchanged, because the stored start is an offset into it.
    if (text.size() < m_scanned) {
        m_state = {};
        m_scanned = 0;
        m_objects.clear();
    }
    // The four characters that matter are single code units, so the text is scanned by code
    // unit and a piece boundary never changes what was scanned before it.
    for (; m_scanned < text.size(); ++m_scanned)
        step(m_state, text, text[m_scanned].unicode(), m_scanned, m_objects);
    return m_objects;
}

QString cacheKey(const QString& model, const QString& system, const QString& prompt)
{
    // The separator keeps the parts apart: without it, "ab" with "c" and "a" with "bc" would give
    // the same key. The result is the SHA-256 hash as 64 hexadecimal digits.
    const QString joined = model + QChar(0x0001) + system + QChar(0x0001) + prompt;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace wexly::TourPlan
