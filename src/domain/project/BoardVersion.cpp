// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/BoardVersion.h"

#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/core/Uuid.h"
#include "domain/project/OrderedJSON.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {
// The same table serves writing and reading, and the names end up in the saved version index.
// Changing one would leave existing entries with a name that no longer matches.
const char* const versionKindNames[] = {"auto", "beforeAgent", "named", "beforeRestore"};

QString authorName(const Author& author)
{
    // An author that is not an agent is taken to be human, and that pointer is used without a
    // check.
    if (const Author::Agent* agent = author.asAgent())
        return agent->name;
    return author.asHuman()->name;
}
} // namespace

QString toString(BoardVersion::Kind kind)
{
    return enumName(kind, versionKindNames);
}

bool fromString(QStringView text, BoardVersion::Kind& out)
{
    return enumFromName(text, out, versionKindNames);
}

size_t qHash(const BoardVersion& v, size_t seed) noexcept
{
    // The presence of a name is hashed separately, so a version without a name and one with an
    // empty name give different input.
    return qHashMulti(seed, v.id, v.date, int(v.kind), v.name.value_or(QString()), v.name.has_value(), v.authors,
                      v.nodeCount, v.edgeCount, v.boardVersion);
}

bool decode(JSONDecoder& d, const JSONValue& json, BoardVersion& out)
{
    JSONObjectReader r(d, json);
    r.required(u"id", out.id);
    r.required(u"date", out.date);
    r.required(u"kind", out.kind);
    r.optional(u"name", out.name);
    // The fields are filled in as they are read, before the outcome is known, so out is to be used
    // only when this returns true.
    QList<QString> authors;
    r.required(u"authors", authors);
    out.authors = authors;
    r.required(u"nodeCount", out.nodeCount);
    r.required(u"edgeCount", out.edgeCount);
    r.required(u"boardVersion", out.boardVersion);
    return r.ok();
}

std::optional<QByteArray> versionIndexText(const QList<BoardVersion>& versions)
{
    // The array is joined by hand from the text of each entry. An empty list gives "[]".
    QByteArray text = "[";
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const BoardVersion& v = versions[i];
        OrderedJSON o;
        o.add(QLatin1StringView("id"), JSONValue(uuidString(v.id)));
        o.add(QLatin1StringView("date"), JSONValue(v.date.iso8601()));
        o.add(QLatin1StringView("kind"), JSONValue(toString(v.kind)));
        if (v.name)
            o.add(QLatin1StringView("name"), JSONValue(*v.name));
        o.add(QLatin1StringView("authors"), JSONValue(JSONArray(v.authors.begin(), v.authors.end())));
        o.add(QLatin1StringView("nodeCount"), JSONValue(v.nodeCount));
        o.add(QLatin1StringView("edgeCount"), JSONValue(v.edgeCount));
        o.add(QLatin1StringView("boardVersion"), JSONValue(v.boardVersion));
        const std::optional<QByteArray> entry = o.text();
        // One entry that cannot be encoded gives up the whole index, so a shortened list is never
        // returned as if it were complete.
        if (!entry)
            return std::nullopt;
        if (i > 0)
            text += ',';
        text += *entry;
    }
    return text + ']';
}

Expected<QList<BoardVersion>, DecodingError> readVersionIndex(QByteArrayView utf8)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    // No date rule is passed, so the decoder's default has to read the ISO 8601 dates that
    // versionIndexText writes.
    return decodeJSON<QList<BoardVersion>>(*json);
}

QStringList boardAuthors(const Board& board, const Date& since)
{
    QStringList names;
    for (const BoardNode& node : board.nodes) {
        // The comparison is strict: a node updated exactly at the given date is left out.
        if (!(node.updatedAt > since))
            continue;
        // Only the last editor is credited. A node created by a person and later edited by an
        // agent gives the agent's name, and the creator counts only when no editor is recorded.
        const QString name = authorName(node.editedBy ? *node.editedBy : node.author);
        // Names are listed once, in the order their nodes appear on the board. Two authors sharing
        // a name become one entry.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace wexly
