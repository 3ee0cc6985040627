// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/entity/EntityColumn.h"

#include "domain/core/TextTrimming.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QStringList>

namespace wexly {

namespace {

// Converts an entity column between its three forms: the struct, the one-line text of the row
// editor and the JSON object that is stored. Text is cut into words, marker words set the key and
// nullability, and what remains becomes name and type. JSON reading accepts the line form too and
// hands it to the same parser. Equality and hashing treat names and types by canonical
// equivalence, and the two must stay in step.
QStringList whitespaceWords(QStringView text)
{
    QStringList words;
    qsizetype start = -1;
    // The loop runs one past the end, and that position counts as a space, so a word touching the
    // end of the text is closed as well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isWhitespaceOrNewline(text[i]);
        if (space && start >= 0) {
            words.append(text.mid(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

// Only a whole word counts as a marker, so a name such as "pk_id" stays a name.
std::optional<EntityColumn::Key> keyWord(QStringView word)
{
    if (word.compare(u"pk", Qt::CaseInsensitive) == 0)
        return EntityColumn::Key::pk;
    if (word.compare(u"fk", Qt::CaseInsensitive) == 0)
        return EntityColumn::Key::fk;
    return std::nullopt;
}

} // namespace

// The question mark hangs on the type, so a column without a type is written as its name alone,
// nullable or not.
QString EntityColumn::line() const
{
    if (type.isEmpty())
        return name;
    return name + u' ' + type + (nullable ? QStringLiteral("?") : QString());
}

// Markers are taken out wherever they stand, and the last key word wins: "id uuid PK" and "pk id
// uuid" both give name "id", type "uuid" and key pk. A line made of markers alone has no name and
// yields nothing.
std::optional<EntityColumn> EntityColumn::fromLine(QStringView text)
{
    EntityColumn column;
    QStringList rest;
    for (const QString& word : whitespaceWords(text)) {
        if (const auto key = keyWord(word))
            column.key = key;
        else if (word == u"?" || word.compare(u"null", Qt::CaseInsensitive) == 0)
            column.nullable = true;
        else
            rest.append(word);
    }
    if (rest.isEmpty())
        return std::nullopt;
    column.name = rest.takeFirst();
    // Runs of whitespace inside a type collapse to one space, since the words are joined again.
    column.type = rest.join(u' ');
    // A mark glued to the type, as line() writes it, is not a word of its own and is split off
    // here: "note text?" becomes type "text" and nullable.
    if (column.type.endsWith(u'?')) {
        column.type.chop(1);
        column.nullable = true;
    }
    return column;
}

// Members at their default are left out, so a plain column holds just its name; fromJSON() reads
// an absent member back as that default.
JSONValue EntityColumn::json() const
{
    QList<JSONObject::Member> members{{QStringLiteral("name"), JSONValue(name)}};
    if (!type.isEmpty())
        members.append({QStringLiteral("type"), JSONValue(type)});
    if (key)
        members.append({QStringLiteral("key"), JSONValue(toString(*key))});
    if (nullable)
        members.append({QStringLiteral("null"), JSONValue(true)});
    return JSONValue(JSONObject::fromMembers(std::move(members)));
}

// Only a missing, non-string or blank name rejects an object. Other members of the wrong kind are
// ignored and leave their defaults.
std::optional<EntityColumn> EntityColumn::fromJSON(const JSONValue& json)
{
    if (json.isString())
        return fromLine(json.string());
    if (!json.isObject())
        return std::nullopt;
    const JSONValue* name = json.find(u"name");
    if (!name || !name->isString())
        return std::nullopt;
    EntityColumn column;
    column.name = trimmedBlanks(name->string());
    if (column.name.isEmpty())
        return std::nullopt;
    if (const JSONValue* type = json.find(u"type"); type && type->isString())
        column.type = trimmedBlanks(type->string());
    if (const JSONValue* key = json.find(u"key"); key && key->isString()) {
        EntityColumn::Key value{};
        // fromString() matches lower case exactly, hence the lowering; an unknown key word leaves
        // the column without a key.
        if (fromString(key->string().toLower(), value))
            column.key = value;
    }
    if (const JSONValue* null = json.find(u"null"); null && null->isBool())
        column.nullable = null->boolean();
    return column;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& EntityColumn::commonTypes()
{
    static const QStringList types{QStringLiteral("uuid"),        QStringLiteral("text"),    QStringLiteral("varchar(255)"),
                                   QStringLiteral("int"),         QStringLiteral("bigint"),  QStringLiteral("boolean"),
                                   QStringLiteral("numeric"),     QStringLiteral("date"),    QStringLiteral("timestamptz"),
                                   QStringLiteral("jsonb")};
    return types;
}

// Cuts at the first whitespace and keeps later spacing in the type: "id  big int" gives "id" and
// "big int". Words such as "pk" stay in the type text, unlike in fromLine().
std::pair<QString, QString> EntityColumn::split(QStringView text)
{
    const QString trimmed = trimmedBlanks(text);
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (isWhitespaceOrNewline(trimmed[i]))
            return {trimmed.left(i), trimmedBlanks(QStringView(trimmed).mid(i))};
    }
    return {trimmed, QString()};
}

bool operator==(const EntityColumn& a, const EntityColumn& b)
{
    return a.key == b.key && a.nullable == b.nullable && canonicallyEqual(a.name, b.name) &&
           canonicallyEqual(a.type, b.type);
}

// Must use the same canonical form as operator==, or equal columns could land in different buckets
// of a hash container.
size_t qHash(const EntityColumn& column, size_t seed) noexcept
{
    seed = canonicalHash(column.name, seed);
    seed = canonicalHash(column.type, seed);
    // Shifting by one keeps the absence of a key (0) apart from pk (1) and fk (2).
    seed = ::qHash(column.key ? int(*column.key) + 1 : 0, seed);
    return ::qHash(column.nullable, seed);
}

QString toString(EntityColumn::Key key)
{
    return key == EntityColumn::Key::pk ? QStringLiteral("pk") : QStringLiteral("fk");
}

bool fromString(QStringView text, EntityColumn::Key& out)
{
    if (text == u"pk")
        out = EntityColumn::Key::pk;
    else if (text == u"fk")
        out = EntityColumn::Key::fk;
    else
        return false;
    return true;
}

QString label(EntityColumn::Key key)
{
    return key == EntityColumn::Key::pk ? QStringLiteral("主キー") : QStringLiteral("外部キー");
}

QString symbol(EntityColumn::Key key)
{
    return key == EntityColumn::Key::pk ? QStringLiteral("key.horizontal.fill") : QStringLiteral("link");
}

} // namespace wexly
