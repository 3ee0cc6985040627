// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardRecordWriting.h"

#include "domain/core/Uuid.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

namespace wexly {

namespace {

using Key = QLatin1StringView;

// A stored case name without a text built per call: the names of the first sixteen cases are
// made once per enumeration.
template <typename E>
void writeCase(JSONTextWriter& out, E value)
{
    // Made on the first call for each E and shared by later ones. toString is asked for all
    // sixteen values, even when E has fewer cases, so it has to answer for values past the last
    // case. Each name has to fit Latin-1, since toLatin1 cannot keep other characters.
    static const std::array<QByteArray, 16> names = [] {
        std::array<QByteArray, 16> all;
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = toString(E(i)).toLatin1();
        return all;
    }();
    // Case 3 takes names[3], while case 16 falls past the table and has its text built on each
    // call. A negative value turns into a huge size_t and takes that same path.
    const auto i = size_t(value);
    if (i < names.size())
        out.latin1String(QLatin1StringView(names[i]));
    else
        out.string(toString(value));
}

template <typename E>
void writeOptionalCase(JSONTextWriter& out, Key key, const std::optional<E>& value)
{
    // An absent value leaves out the key as well, so the record never holds a null here; writeMap
    // differs and writes null for an entry without a value.
    if (!value)
        return;
    out.key(key);
    writeCase(out, *value);
}

void writeOptionalString(JSONTextWriter& out, Key key, const std::optional<QString>& value)
{
    if (!value)
        return;
    out.key(key);
    out.string(*value);
}

} // namespace

// Only the numeric form can fail; the text form always answers true.
bool BoardRecordWriter::write(const Date& date)
{
    if (m_rule == DateRule::secondsSince2001)
        return m_out.number(date.secondsSince2001);
    // Exactly 20 characters with no terminator, which is why the length is passed along with the
    // buffer.
    char text[20];
    date.writeISO8601(text);
    m_out.latin1String(QLatin1StringView(text, 20));
    return true;
}

// The single key, agent or human, tells which form the author has. An author that is not an agent
// is taken to be human without another check, so a third form would need its own branch here.
void BoardRecordWriter::write(const Author& author)
{
    m_out.beginObject();
    if (const Author::Agent* agent = author.asAgent()) {
        m_out.key(Key("agent"));
        m_out.beginObject();
        m_out.key(Key("name"));
        m_out.string(agent->name);
        m_out.key(Key("sessionID"));
        m_out.uuid(agent->sessionID);
        m_out.endObject();
    } else {
        m_out.key(Key("human"));
        m_out.beginObject();
        m_out.key(Key("name"));
        m_out.string(author.asHuman()->name);
        m_out.endObject();
    }
    m_out.endObject();
}

// Nested pairs without keys: origin (10, 20) and size 300 by 150 give [[10,20],[300,150]].
bool BoardRecordWriter::write(const Rect& rect)
{
    m_out.beginArray();
    m_out.beginArray();
    // The first failed number stops the ones after it, yet the arrays are still closed, so begin
    // and end calls stay paired.
    bool ok = m_out.number(rect.origin.x) && m_out.number(rect.origin.y);
    m_out.endArray();
    m_out.beginArray();
    ok = ok && m_out.number(rect.size.width) && m_out.number(rect.size.height);
    m_out.endArray();
    m_out.endArray();
    return ok;
}

bool BoardRecordWriter::write(const Viewport& viewport)
{
    m_out.beginObject();
    m_out.key(Key("offsetX"));
    bool ok = m_out.number(viewport.offsetX);
    m_out.key(Key("offsetY"));
    ok = ok && m_out.number(viewport.offsetY);
    m_out.key(Key("scale"));
    ok = ok && m_out.number(viewport.scale);
    m_out.endObject();
    return ok;
}

// Keys go out in alphabetical order purely through the order of these calls, so a new field has to
// be slotted in at its sorted place. After a failure the remaining keys are still written but
// values guarded by ok are not: text for which this answers false is incomplete and must be thrown
// away.
bool BoardRecordWriter::write(const BoardNode& node)
{
    m_out.beginObject();
    m_out.key(Key("author"));
    write(node.author);
    m_out.key(Key("createdAt"));
    bool ok = write(node.createdAt);
    if (node.editedBy) {
        m_out.key(Key("editedBy"));
        write(*node.editedBy);
    }
    m_out.key(Key("frame"));
    ok = ok && write(node.frame);
    m_out.key(Key("id"));
    m_out.uuid(node.id);
    m_out.key(Key("kind"));
    writeCase(m_out, node.kind);
    if (node.parent) {
        m_out.key(Key("parent"));
        m_out.uuid(*node.parent);
    }
    // Written only when true, so a missing key stands for an unpinned node.
    if (node.pinned) {
        m_out.key(Key("pinned"));
        m_out.boolean(true);
    }
    m_out.key(Key("props"));
    ok = ok && m_out.object(node.props);
    m_out.key(Key("updatedAt"));
    ok = ok && write(node.updatedAt);
    m_out.endObject();
    return ok;
}

// Only the width can make an edge fail; its other fields are texts, ids and case names, whose
// writers report nothing.
bool BoardRecordWriter::write(const BoardEdge& edge)
{
    m_out.beginObject();
    writeOptionalCase(m_out, Key("arrow"), edge.arrow);
    m_out.key(Key("author"));
    write(edge.author);
    writeOptionalString(m_out, Key("color"), edge.color);
    writeOptionalCase(m_out, Key("dash"), edge.dash);
    m_out.key(Key("from"));
    m_out.uuid(edge.from);
    writeOptionalString(m_out, Key("fromColumn"), edge.fromColumn);
    writeOptionalCase(m_out, Key("fromEnd"), edge.fromEnd);
    writeOptionalCase(m_out, Key("fromSide"), edge.fromSide);
    m_out.key(Key("id"));
    m_out.uuid(edge.id);
    m_out.key(Key("kind"));
    writeCase(m_out, edge.kind);
    writeOptionalString(m_out, Key("label"), edge.label);
    writeOptionalCase(m_out, Key("route"), edge.route);
    m_out.key(Key("to"));
    m_out.uuid(edge.to);
    writeOptionalString(m_out, Key("toColumn"), edge.toColumn);
    writeOptionalCase(m_out, Key("toEnd"), edge.toEnd);
    writeOptionalCase(m_out, Key("toSide"), edge.toSide);
    bool ok = true;
    if (edge.width) {
        m_out.key(Key("width"));
        ok = m_out.number(*edge.width);
    }
    m_out.endObject();
    return ok;
}

// A given viewport is written in place of the board's own, which stays unchanged; null means the
// board's own.
bool BoardRecordWriter::write(const Board& board, const Viewport* viewport)
{
    // Carries the same date rule as this writer, so dates inside comments and databases take the
    // same form as the rest of the board.
    const JSONEncoder encoder(m_rule);
    bool ok = true;
    m_out.beginObject();
    if (!board.comments.isEmpty()) {
        m_out.key(Key("comments"));
        ok = m_out.value(encode(encoder, board.comments));
    }
    m_out.key(Key("createdAt"));
    ok = ok && write(board.createdAt);
    if (!board.databases.isEmpty()) {
        m_out.key(Key("databases"));
        ok = ok && m_out.value(encode(encoder, board.databases));
    }
    m_out.key(Key("edges"));
    m_out.beginArray();
    // After one failed edge the loop runs on but writes nothing more.
    for (const BoardEdge& edge : board.edges)
        ok = ok && write(edge);
    m_out.endArray();
    // Formats below 2 leave no key, so a board without formatVersion is one that needs no more
    // than the first format.
    if (const int format = board.requiredFormat(); format >= 2) {
        m_out.key(Key("formatVersion"));
        m_out.number(format);
    }
    m_out.key(Key("id"));
    m_out.uuid(board.id);
    m_out.key(Key("kind"));
    // With at least one database the stored name gains a prefix: a kind stored as x becomes
    // database:x. Code that reads the kind back has to strip it.
    if (board.databases.isEmpty()) {
        writeCase(m_out, board.kind);
    } else {
        m_out.string(QStringLiteral("database:") + toString(board.kind));
    }
    m_out.key(Key("name"));
    m_out.string(board.name);
    m_out.key(Key("nodes"));
    m_out.beginArray();
    for (const BoardNode& node : board.nodes)
        ok = ok && write(node);
    m_out.endArray();
    m_out.key(Key("version"));
    // The conversion is exact for whole numbers up to 2^53.
    ok = ok && m_out.number(double(board.version));
    m_out.key(Key("viewport"));
    ok = ok && write(viewport ? *viewport : board.viewport);
    m_out.endObject();
    return ok;
}

// An object keyed by the ids' canonical texts, in their order; an entry without a value is null.
template <typename T>
bool BoardRecordWriter::writeMap(const IdMap<std::optional<T>>& map)
{
    struct Entry {
        char text[36];
        const std::optional<T>* value;
    };
    // Entries point at the map's own values rather than copying them, so the map must not change
    // until the loop below is done.
    std::vector<Entry> entries;
    entries.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Entry entry{{}, &it.value()};
        writeUuidText(it.key(), entry.text);
        entries.push_back(entry);
    }
    // Byte order of equally long texts, so an id starting with 0a comes before one starting with
    // 1b. Ids are unique in the map, so there are no ties and the output does not depend on the
    // map's own iteration order.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return std::memcmp(a.text, b.text, 36) < 0; });
    const JSONEncoder encoder(m_rule);
    bool ok = true;
    m_out.beginObject();
    for (const Entry& entry : entries) {
        m_out.key(QLatin1StringView(entry.text, 36));
        if (!*entry.value) {
            m_out.null();
        } else if constexpr (std::is_same_v<T, BoardDatabase>) {
            // Databases have no direct writer here and go through a value tree, while nodes and
            // edges use the write overloads above.
            ok = ok && m_out.value(encode(encoder, **entry.value));
        } else {
            ok = ok && write(**entry.value);
        }
    }
    m_out.endObject();
    return ok;
}

// The After maps precede the Before maps because keys are kept alphabetical, not chronological. An
// empty map is still written, as an empty object.
bool BoardRecordWriter::write(const Activity& activity)
{
    m_out.beginObject();
    m_out.key(Key("author"));
    write(activity.author);
    m_out.key(Key("databasesAfter"));
    bool ok = writeMap(activity.databasesAfter);
    m_out.key(Key("databasesBefore"));
    ok = ok && writeMap(activity.databasesBefore);
    m_out.key(Key("date"));
    ok = ok && write(activity.date);
    m_out.key(Key("edgesAfter"));
    ok = ok && writeMap(activity.edgesAfter);
    m_out.key(Key("edgesBefore"));
    ok = ok && writeMap(activity.edgesBefore);
    m_out.key(Key("id"));
    m_out.uuid(activity.id);
    m_out.key(Key("nodesAfter"));
    ok = ok && writeMap(activity.nodesAfter);
    m_out.key(Key("nodesBefore"));
    ok = ok && writeMap(activity.nodesBefore);
    m_out.key(Key("summary"));
    m_out.string(activity.summary);
    m_out.key(Key("version"));
    ok = ok && m_out.number(double(activity.version));
    m_out.endObject();
    return ok;
}

} // namespace wexly
