// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardRecordReading.h"

#include "domain/board/BoardFile.h"
#include "domain/core/Uuid.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace wexly {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The members of one object that a record reads, found in one pass over it. A repeated key
// keeps its last value, as in a JSONObject.
template <size_t N>
class RecordFields {
public:
    [[gnu::flatten]] RecordFields(simdjson::dom::object object, const std::array<std::string_view, N>& keys)
    {
        // m_found keeps one bit per key in 32 bits, so a longer key list would shift past its end.
        static_assert(N <= 32);
        // Files keep keys sorted, like the list: the search starts after the last key found.
        size_t next = 0;
        for (simdjson::dom::key_value_pair field : object) {
            const std::string_view key = field.key;
            for (size_t tried = 0; tried < N; ++tried) {
                // Walks the key list once around from `next`. With 10 keys and `next` at 8, the
                // fourth try is 8 + 3 - 10 = 1. In a sorted file most searches end after a try or
                // two; an unknown key costs all N tries and leaves `next` where it was.
                const size_t i = next + tried < N ? next + tried : next + tried - N;
                // The length and first letter rule out almost every other key before a compare.
                if (key.size() == keys[i].size() && key[0] == keys[i][0] &&
                    sameBytes(key.data(), keys[i].data(), key.size())) {
                    // A later occurrence of the key overwrites the earlier one, which is how the
                    // last value wins.
                    m_values[i].value = field.value;
                    m_found |= quint32(1) << i;
                    next = i + 1 < N ? i + 1 : 0;
                    break;
                }
            }
        }
    }

    // Whether the key is there at all, null included.
    bool has(size_t i) const { return (m_found >> i) & 1; }
    // Whether it holds a value: there and not null.
    bool set(size_t i) const { return has(i) && !m_values[i].value.is_null(); }
    // A missing key gives an empty element rather than an unset union member. Readers still test
    // set() first, since a null value comes back as it stands.
    element operator[](size_t i) const { return has(i) ? m_values[i].value : element(); }

private:
    // Left unset until found: most records read every key, and setting all of them first
    // costs as much as finding them.
    union Value {
        Value() {}
        element value;
    };
    std::array<Value, N> m_values;
    // The only record of which values were filled in. Reading a value whose bit is clear would
    // read uninitialised memory, so access goes through has().
    quint32 m_found = 0;
};

// Calls `use` with the text as UTF-16: widened on the stack when it is short ASCII (ids,
// dates, case names), converted otherwise. Either way the same code units.
template <typename Use>
auto withUnits(std::string_view utf8, Use use)
{
    // The buffer lives only for this call, so `use` must not keep the view it is given.
    char16_t units[64];
    if (utf8.size() <= std::size(units)) {
        // Collects the high bits of all bytes, so one test after the loop tells whether the text
        // was pure ASCII. A byte of 0x80 or more belongs to a longer UTF-8 sequence, and widening
        // it alone would give wrong code units.
        unsigned char high = 0;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            high |= c;
            units[i] = c;
        }
        if (high < 0x80)
            return use(QStringView(units, qsizetype(utf8.size())));
    }
    const QString text = textOf(utf8);
    return use(QStringView(text));
}

bool isJSONNumber(element json)
{
    const element_type type = json.type();
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

// Every number reads as a double, as in a JSONValue.
double jsonNumber(element json)
{
    // The unchecked accessors are valid only because the type was just looked at. The default
    // branch takes the value for a double, so callers make sure with isJSONNumber() first.
    // Integers beyond 2^53 may be rounded.
    switch (json.type()) {
    case element_type::INT64:
        return double(json.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(json.get_uint64().value_unsafe());
    default:
        return json.get_double().value_unsafe();
    }
}

bool jsonNumberPair(element json, double& first, double& second)
{
    simdjson::dom::array pair;
    // The length is checked before the iterator is read, and both outputs are written only once
    // both elements are known to be numbers.
    if (json.get_array().get(pair) != simdjson::SUCCESS || pair.size() != 2)
        return false;
    auto it = pair.begin();
    const element a = *it;
    ++it;
    const element b = *it;
    if (!isJSONNumber(a) || !isJSONNumber(b))
        return false;
    first = jsonNumber(a);
    second = jsonNumber(b);
    return true;
}

// The keys each record reads, in code-unit order, as files keep them.
constexpr std::array<std::string_view, 11> boardKeys{"comments", "createdAt", "databases", "edges",
                                                     "formatVersion", "id", "kind", "name",
                                                     "nodes", "version", "viewport"};
// Each enumerator is the index of its key in the array above, so the two lists must change
// together. The same holds for the node, edge and activity lists below.
enum BoardKey { bComments, bCreatedAt, bDatabases, bEdges, bFormatVersion, bID, bKind, bName, bNodes, bVersion, bViewport };

constexpr std::array<std::string_view, 10> nodeKeys{"author", "createdAt", "editedBy", "frame", "id",
                                                    "kind",   "parent",    "pinned",   "props", "updatedAt"};
enum NodeKey { nAuthor, nCreatedAt, nEditedBy, nFrame, nID, nKind, nParent, nPinned, nProps, nUpdatedAt };

constexpr std::array<std::string_view, 17> edgeKeys{
    "arrow", "author", "color", "dash", "from",  "fromColumn", "fromEnd", "fromSide", "id",
    "kind",  "label",  "route", "to",   "toColumn", "toEnd",   "toSide",  "width"};
enum EdgeKey {
    eArrow, eAuthor, eColor, eDash, eFrom, eFromColumn, eFromEnd, eFromSide, eID,
    eKind, eLabel, eRoute, eTo, eToColumn, eToEnd, eToSide, eWidth
};

constexpr std::array<std::string_view, 11> activityKeys{
    "author", "databasesAfter", "databasesBefore", "date",    "edgesAfter", "edgesBefore",
    "id",     "nodesAfter",     "nodesBefore",     "summary", "version"};
enum ActivityKey {
    aAuthor, aDatabasesAfter, aDatabasesBefore, aDate, aEdgesAfter, aEdgesBefore,
    aID, aNodesAfter, aNodesBefore, aSummary, aVersion
};

constexpr std::array<std::string_view, 3> viewportKeys{"offsetX", "offsetY", "scale"};
// The short lists have no enum, and their readers use bare indices: 0 is agent and 1 is human
// here, 0 is name and 1 is sessionID in the next list.
constexpr std::array<std::string_view, 2> authorKeys{"agent", "human"};
constexpr std::array<std::string_view, 2> agentKeys{"name", "sessionID"};
constexpr std::array<std::string_view, 1> humanKeys{"name"};

// A required member: there, not null, and readable.
template <size_t N, typename T>
bool requiredField(BoardRecordReader& reader, const RecordFields<N>& fields, size_t key, T& out)
{
    return fields.set(key) && reader.read(fields[key], out);
}

// An optional member: missing or null leaves `out` as it is.
template <size_t N, typename T>
bool optionalField(BoardRecordReader& reader, const RecordFields<N>& fields, size_t key, T& out)
{
    // Only missing and null are forgiven; a value of the wrong type fails the whole record.
    return !fields.set(key) || reader.read(fields[key], out);
}

template <size_t N, typename T>
bool optionalField(BoardRecordReader& reader, const RecordFields<N>& fields, size_t key, std::optional<T>& out)
{
    // Cleared first, so a value already in the record can't survive when the key is missing or the
    // read fails.
    out.reset();
    if (!fields.set(key))
        return true;
    T value{};
    if (!reader.read(fields[key], value))
        return false;
    out = std::move(value);
    return true;
}

} // namespace

// ---------------------------------------------------------------- values

// The readers that run per node, edge and value are flattened: the parser's accessors they
// call are not inlined otherwise, and the calls cost a twentieth of a read.

[[gnu::flatten]] bool BoardRecordReader::read(element json, QString& out)
{
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    out = m_texts.text(text);
    return true;
}

bool BoardRecordReader::read(element json, double& out)
{
    if (!isJSONNumber(json))
        return false;
    out = jsonNumber(json);
    return true;
}

bool BoardRecordReader::read(element json, qint64& out)
{
    if (!isJSONNumber(json))
        return false;
    // Integers take the same way through double as in a JSONValue, so 3.0 reads as 3 and 3.5 is
    // refused. 9223372036854775807 rounds up to 2^63 as a double and is refused as out of range.
    const double value = jsonNumber(json);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) || std::trunc(value) != value)
        return false;
    out = qint64(value);
    return true;
}

bool BoardRecordReader::read(element json, bool& out)
{
    return json.get_bool().get(out) == simdjson::SUCCESS;
}

[[gnu::flatten]] bool BoardRecordReader::read(element json, QUuid& out)
{
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    const std::optional<QUuid> id = uuidFromUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!id)
        return false;
    out = *id;
    return true;
}

[[gnu::flatten]] bool BoardRecordReader::read(element json, Date& out)
{
    // The rule fixes the only form accepted: numbers under secondsSince2001, ISO 8601 text
    // otherwise. A date in the other form fails.
    if (m_rule == DateRule::secondsSince2001) {
        if (!isJSONNumber(json))
            return false;
        out = Date{jsonNumber(json)};
        return true;
    }
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    // Dates repeat (a node's two dates are often one): the writer's form is looked up first.
    DateSlot* slot = nullptr;
    if (text.size() == sizeof(DateSlot::text)) {
        // The cache is made when the first text of the fitting length arrives. Its 256 entries
        // match the hash, whose top 8 bits give an index of 0 to 255; the size and the shift must
        // change together.
        if (m_dates.empty())
            m_dates.resize(256);
        // The three words take in 8 + 8 + 4 = 20 characters. `c` starts at zero because only four
        // of its eight bytes are copied in, and the rest would otherwise make the hash random.
        quint64 a, b, c = 0;
        std::memcpy(&a, text.data(), 8);
        std::memcpy(&b, text.data() + 8, 8);
        std::memcpy(&c, text.data() + 16, 4);
        quint64 hash = ((a * 0x9e3779b97f4a7c15ull) ^ b) * 0xff51afd7ed558ccdull ^ c;
        hash ^= hash >> 31;
        slot = &m_dates[size_t(hash * 0xc4ceb9fe1a85ec53ull >> 56)];
        // The hash only picks the slot; the full text decides. Two dates that share a slot merely
        // replace each other, which costs a parse but never gives a wrong date.
        if (slot->filled && std::memcmp(slot->text, text.data(), sizeof slot->text) == 0) {
            out = slot->date;
            return true;
        }
    }
    const std::optional<Date> date = withUnits(text, [](QStringView units) { return Date::fromISO8601(units); });
    if (!date)
        return false;
    // Reached only after a successful parse, so text that is not a date never enters the cache.
    if (slot) {
        std::memcpy(slot->text, text.data(), sizeof slot->text);
        slot->date = *date;
        slot->filled = true;
    }
    out = *date;
    return true;
}

template <typename E>
bool BoardRecordReader::readEnum(element json, E& out)
{
    // The names of the first cases, made once per enumeration; anything else is left to
    // fromString, which decides.
    static const std::array<QByteArray, 16> names = [] {
        std::array<QByteArray, 16> all;
        for (size_t i = 0; i < all.size(); ++i) {
            E value = E(i);
            // A name is kept only if it reads back as the same value, which leaves an empty entry
            // for a number whose name does not. Cases numbered 16 or higher are still read, by the
            // slower fromString() at the end.
            const QString name = toString(value);
            if (!name.isEmpty() && fromString(name, value) && value == E(i))
                all[i] = name.toUtf8();
        }
        return all;
    }();
    std::string_view text;
    if (json.get_string().get(text) != simdjson::SUCCESS)
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!names[i].isEmpty() && size_t(names[i].size()) == text.size() &&
            sameBytes(names[i].constData(), text.data(), text.size())) {
            out = E(i);
            return true;
        }
    }
    return withUnits(text, [&](QStringView units) { return fromString(units, out); });
}

bool BoardRecordReader::read(element json, JSONObject& out)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    // The props go through the same text store as the other strings of the record.
    out = jsonObject(object, m_texts);
    return true;
}

namespace {

// [[x, y], [width, height]] of four numbers, read off the tape: fourteen words, the two
// pairs ending where four numbers end them. Anything else is left to the accessors.
bool tapeRect(element json, Rect& out)
{
    const TapeRef at = tapeRef(json);
    const uint64_t* tape = at.doc->tape.get() + at.index;
    // Offsets count from the element's own word, and `end` is the word after the closing bracket.
    // A number takes two words: the outer bracket is word 0, the first pair opens at 1 with
    // numbers at 2 and 4 and closes at 6, the second opens at 7 with numbers at 8 and 10 and
    // closes at 12, and word 13 closes the whole.
    const auto opens = [&](size_t i, size_t end) { return tapeOpens(at, i, end, '['); };
    // Filled in locally, so a mismatch halfway leaves `out` alone. The bracket tests come first in
    // the condition because they establish that the words read afterwards belong to this element.
    Rect rect;
    if (!opens(0, 14) || !opens(1, 7) || !opens(7, 13) || !tapeNumber(tape + 2, rect.origin.x) ||
        !tapeNumber(tape + 4, rect.origin.y) || !tapeNumber(tape + 8, rect.size.width) ||
        !tapeNumber(tape + 10, rect.size.height))
        return false;
    out = rect;
    return true;
}

} // namespace

[[gnu::flatten]] bool BoardRecordReader::read(element json, Rect& out)
{
    if (tapeRect(json, out))
        return true;
    // Reached for anything that is not exactly two pairs of numbers. The checks here then refuse
    // it one level at a time.
    simdjson::dom::array pair;
    if (json.get_array().get(pair) != simdjson::SUCCESS || pair.size() != 2)
        return false;
    auto it = pair.begin();
    const element origin = *it;
    ++it;
    const element size = *it;
    Rect rect;
    if (!jsonNumberPair(origin, rect.origin.x, rect.origin.y) || !jsonNumberPair(size, rect.size.width, rect.size.height))
        return false;
    out = rect;
    return true;
}

[[gnu::flatten]] bool BoardRecordReader::read(element json, Author& out)
{
    // The two forms every writer makes, read off the tape: {"human":{"name":text}} in seven
    // words and {"agent":{two keys, two texts}} in nine, each object ending where that many
    // words end it. Anything else is left to the accessors.
    const TapeRef at = tapeRef(json);
    const uint64_t* tape = at.doc->tape.get() + at.index;
    const auto opens = [&](size_t i, size_t end) { return tapeOpens(at, i, end, '{'); };
    const auto text = [&](size_t i) { return tapeText(*at.doc, tape[i]); };
    // The words are: outer brace, "human", inner brace, "name", the text, two closing braces. The
    // brace tests run first so that the later words are known to exist, and isTapeText() runs
    // before text(), which treats a word as a reference to a string.
    if (opens(0, 7) && opens(2, 6) && isTapeText(tape[1]) && isTapeText(tape[3]) && isTapeText(tape[4]) &&
        text(1) == "human" && text(3) == "name") {
        Author::Human* human = std::get_if<Author::Human>(&out.value);
        if (!human)
            human = &out.value.emplace<Author::Human>();
        human->name = m_texts.text(text(4));
        return true;
    }
    if (opens(0, 9) && opens(2, 8) && isTapeText(tape[1]) && isTapeText(tape[3]) && isTapeText(tape[4]) &&
        isTapeText(tape[5]) && isTapeText(tape[6]) && text(1) == "agent") {
        // Either key order is accepted. With the name first, its text is word 4 and the id word 6;
        // otherwise the two are swapped.
        const bool nameFirst = text(3) == "name" && text(5) == "sessionID";
        if (nameFirst || (text(3) == "sessionID" && text(5) == "name")) {
            const std::string_view id = text(nameFirst ? 6 : 4);
            const std::optional<QUuid> sessionID = uuidFromUtf8(QByteArrayView(id.data(), qsizetype(id.size())));
            // With an unreadable id nothing has been stored yet. The code falls through to the
            // accessors, which refuse the id by the same uuidFromUtf8().
            if (sessionID) {
                Author::Agent& agent = out.value.emplace<Author::Agent>();
                agent.sessionID = *sessionID;
                agent.name = m_texts.text(text(nameFirst ? 4 : 6));
                return true;
            }
        }
    }
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    const RecordFields<2> cases(object, authorKeys);
    // Exactly one case key, null or not.
    if (cases.has(0) == cases.has(1))
        return false;
    // A null case passes the key test above but is not an object, so it is refused here.
    simdjson::dom::object inner;
    if (cases[cases.has(1) ? 1 : 0].get_object().get(inner) != simdjson::SUCCESS)
        return false;
    // Read into the record's own case: a record just made holds a human, so most authors
    // need no new alternative and no moves.
    if (cases.has(1)) {
        const RecordFields<1> fields(inner, humanKeys);
        Author::Human* human = std::get_if<Author::Human>(&out.value);
        if (!human)
            human = &out.value.emplace<Author::Human>();
        return requiredField(*this, fields, 0, human->name);
    }
    const RecordFields<2> fields(inner, agentKeys);
    // The agent replaces the old alternative before its members are read. When one of them fails,
    // `out` holds a half-filled agent, so the caller has to drop the record.
    Author::Agent& agent = out.value.emplace<Author::Agent>();
    return requiredField(*this, fields, 1, agent.sessionID) && requiredField(*this, fields, 0, agent.name);
}

template <typename T>
bool BoardRecordReader::readList(element json, T& out)
{
    simdjson::dom::array array;
    if (json.get_array().get(array) != simdjson::SUCCESS)
        return false;
    T list;
    list.reserve(qsizetype(array.size()));
    // One unreadable item refuses the whole list. Items are read directly into their place in the
    // local list, so a half-read one is thrown away with it and `out` keeps its old content.
    for (element item : array) {
        if (!read(item, list.emplace_back()))
            return false;
    }
    out = std::move(list);
    return true;
}

template <typename T>
bool BoardRecordReader::readThroughValue(element json, T& out)
{
    // Databases and comments are first turned into a JSONValue and then read by their own
    // decode(), so their format is defined in one place. The decoder gets this reader's date rule,
    // so that dates inside them are read like the others.
    JSONDecoder decoder(m_rule);
    return decode(decoder, valueOf(json), out);
}

bool BoardRecordReader::read(element json, BoardDatabase& out) { return readThroughValue(json, out); }
bool BoardRecordReader::read(element json, QList<BoardDatabase>& out) { return readThroughValue(json, out); }
bool BoardRecordReader::read(element json, QList<BoardComment>& out) { return readThroughValue(json, out); }

// An object keyed by id strings; null values are entries without a value. Members are taken
// in the order a JSONObject holds them, so a repeated id keeps the same entry.
template <typename T>
bool BoardRecordReader::readMap(element json, IdMap<std::optional<T>>& out)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    IdMap<std::optional<T>> map;
    map.reserve(qsizetype(object.size()));
    for (const auto& [key, member] : sortedMembers(object)) {
        const std::optional<QUuid> id = uuidFromString(key);
        if (!id)
            return false;
        // The reference stays valid because nothing is inserted into the map while the member is
        // read. An entry without a value still occupies its id, which is different from an id that
        // is not in the map.
        std::optional<T>& entry = map[*id];
        // Two keys may spell the same id. Clearing the entry lets the later one replace the
        // earlier, even when the later one is null.
        entry.reset();
        if (!member.is_null() && !read(member, entry.emplace()))
            return false;
    }
    out = std::move(map);
    return true;
}

// ---------------------------------------------------------------- records

bool BoardRecordReader::read(element json, Viewport& out)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    const RecordFields<3> fields(object, viewportKeys);
    // All three members are required, and `out` changes only once all have been read.
    Viewport viewport;
    if (!requiredField(*this, fields, 0, viewport.offsetX) || !requiredField(*this, fields, 1, viewport.offsetY) ||
        !requiredField(*this, fields, 2, viewport.scale))
        return false;
    out = viewport;
    return true;
}

[[gnu::flatten]] bool BoardRecordReader::read(element json, BoardNode& out)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    const RecordFields<10> f(object, nodeKeys);
    // Members are read straight into the caller's node to save a move, so a failure leaves it
    // partly filled. readList() and readMap() discard such a node with their local container.
    BoardNode& node = out;
    // A local that starts as false, so a missing or null "pinned" unpins the node whatever `out`
    // held before.
    bool pinned = false;
    // Required and optional keys are the same as in the decode() for BoardNode. A key added or
    // loosened there has to be changed here too, or the two readers would accept different files.
    // The kind goes through readEnum(), which read() does not cover.
    if (!(requiredField(*this, f, nID, node.id) && f.set(nKind) && readEnum(f[nKind], node.kind) &&
          requiredField(*this, f, nFrame, node.frame) && optionalField(*this, f, nParent, node.parent) &&
          requiredField(*this, f, nProps, node.props) && requiredField(*this, f, nAuthor, node.author) &&
          optionalField(*this, f, nEditedBy, node.editedBy) && optionalField(*this, f, nPinned, pinned) &&
          requiredField(*this, f, nCreatedAt, node.createdAt) && requiredField(*this, f, nUpdatedAt, node.updatedAt)))
        return false;
    node.pinned = pinned;
    return true;
}

[[gnu::flatten]] bool BoardRecordReader::read(element json, BoardEdge& out)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return false;
    const RecordFields<17> f(object, edgeKeys);
    // Filled in place like a node, with the same consequence on failure.
    BoardEdge& edge = out;
    // Optional case names: missing or null is none, anything else must be a case.
    const auto optionalEnum = [&](size_t key, auto& field) {
        // Does for case names what optionalField() does for other optionals: clears the old value
        // first, so that a missing key reads as none. An unknown name refuses the edge instead of
        // being ignored.
        field.reset();
        if (!f.set(key))
            return true;
        typename std::remove_reference_t<decltype(field)>::value_type value{};
        if (!readEnum(f[key], value))
            return false;
        field = value;
        return true;
    };
    if (!(requiredField(*this, f, eID, edge.id) && requiredField(*this, f, eFrom, edge.from) &&
          requiredField(*this, f, eTo, edge.to) && f.set(eKind) && readEnum(f[eKind], edge.kind) &&
          optionalField(*this, f, eLabel, edge.label) && requiredField(*this, f, eAuthor, edge.author) &&
          optionalEnum(eRoute, edge.route) && optionalEnum(eFromSide, edge.fromSide) &&
          optionalEnum(eToSide, edge.toSide) && optionalField(*this, f, eFromColumn, edge.fromColumn) &&
          optionalField(*this, f, eToColumn, edge.toColumn) && optionalEnum(eFromEnd, edge.fromEnd) &&
          optionalEnum(eToEnd, edge.toEnd) && optionalField(*this, f, eColor, edge.color) &&
          optionalField(*this, f, eWidth, edge.width) && optionalEnum(eDash, edge.dash) &&
          optionalEnum(eArrow, edge.arrow)))
        return false;
    return true;
}

std::optional<Activity> BoardRecordReader::activity(element json)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    const RecordFields<11> f(object, activityKeys);
    Activity activity;
    // The six maps must be there even when nothing changed, as empty objects. Null is allowed for
    // an entry inside a map, not for the map itself.
    const auto map = [&](size_t key, auto& field) { return f.set(key) && readMap(f[key], field); };
    if (!(requiredField(*this, f, aID, activity.id) && requiredField(*this, f, aAuthor, activity.author) &&
          requiredField(*this, f, aSummary, activity.summary) && requiredField(*this, f, aDate, activity.date) &&
          requiredField(*this, f, aVersion, activity.version) && map(aNodesBefore, activity.nodesBefore) &&
          map(aNodesAfter, activity.nodesAfter) && map(aEdgesBefore, activity.edgesBefore) &&
          map(aEdgesAfter, activity.edgesAfter) && map(aDatabasesBefore, activity.databasesBefore) &&
          map(aDatabasesAfter, activity.databasesAfter)))
        return std::nullopt;
    return activity;
}

std::optional<Board> BoardRecordReader::board(element json)
{
    simdjson::dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    const RecordFields<11> f(object, boardKeys);

    // A board without a format number, or with null there, is read as format 1.
    qint64 format = 1;
    // Checked before the other members, so that a board in a format newer than this reader knows
    // is refused as a whole rather than read in part.
    if (!optionalField(*this, f, bFormatVersion, format) || format > newestBoardFormat || format < 1)
        return std::nullopt;

    Board board;
    QString kind;
    if (!(requiredField(*this, f, bID, board.id) && requiredField(*this, f, bName, board.name) &&
          requiredField(*this, f, bKind, kind)))
        return std::nullopt;
    const QLatin1StringView databasePrefix("database:");
    // From format 2 on, the prefix is cut off and the rest must name a kind. In format 1 it stays
    // in the text, and fromString() judges the full string.
    if (format >= 2 && kind.startsWith(databasePrefix))
        kind.remove(0, databasePrefix.size());
    if (!fromString(kind, board.kind))
        return std::nullopt;

    // Nodes and edges are required even when empty, while databases may be missing. The databases
    // have to be read by now, because database nodes are checked against them further down.
    if (!(f.set(bNodes) && readList(f[bNodes], board.nodes) && f.set(bEdges) && readList(f[bEdges], board.edges) &&
          optionalField(*this, f, bDatabases, board.databases)))
        return std::nullopt;

    // A repeated database id refuses the board, as a node's database_id could not tell the two
    // apart. The const view in the loop keeps the list from being detached and copied just for
    // reading.
    IdSet databaseIDs;
    for (const BoardDatabase& database : std::as_const(board.databases)) {
        if (databaseIDs.contains(database.id))
            return std::nullopt;
        databaseIDs.insert(database.id);
    }
    // Mending comes before validation, so validate() judges the mended state and a board is
    // refused only for what mending leaves invalid. This loop changes the databases in place and
    // therefore takes no const view.
    for (BoardDatabase& database : board.databases)
        database.mendForReading();
    for (const BoardDatabase& database : std::as_const(board.databases)) {
        if (!database.validate())
            return std::nullopt;
    }
    for (const BoardNode& node : std::as_const(board.nodes)) {
        if (node.kind != NodeKind::database)
            continue;
        // A database node must name a database of this same board, and its props must pass that
        // database's view check. A missing id, a malformed one and an unknown one all refuse the
        // board.
        const std::optional<QUuid> databaseID = node.databaseID();
        const BoardDatabase* database = databaseID ? board.database(*databaseID) : nullptr;
        if (!database || !database->validateView(node.props))
            return std::nullopt;
    }

    // Comments may be missing; version, viewport and creation date may not. Any failure up to here
    // returns nothing, so callers never see a partly read board, nor learn which member was at
    // fault.
    if (!(optionalField(*this, f, bComments, board.comments) && requiredField(*this, f, bVersion, board.version) &&
          requiredField(*this, f, bViewport, board.viewport) && requiredField(*this, f, bCreatedAt, board.createdAt)))
        return std::nullopt;
    return board;
}

} // namespace wexly
