// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/database/BoardDatabase.h"

#include "domain/core/EnumNames.h"
#include "domain/core/Uuid.h"
#include "domain/json/JSONCoding.h"

namespace wexly {

namespace {

// Builds, compares, hashes, queries and converts to and from JSON the nested values of a board
// database: fields with their options, and records with their value maps. Ids tie the parts
// together: a record's map is keyed by field id, and a select value holds an option id that
// displayValue turns into a name. Equality and hashing use the canonical string helpers in step,
// so values that compare equal must hash equal, and a change to one side needs the same change on
// the other. Decoding checks shape alone; the rules between parts are left to validate and
// mendForReading.
QString freshID()
{
    return uuidString(newUuid());
}

// Scans from the front, so of several items with the same id the first wins. The result points
// into the list itself and is null when nothing matches, so callers must test it before use.
template <typename T>
const T* firstWithID(const QList<T>& items, QStringView id)
{
    // Converted once here instead of on each turn of the loop.
    const QString key = id.toString();
    for (const T& item : items) {
        if (canonicallyEqual(item.id, key))
            return &item;
    }
    return nullptr;
}

// Equal sizes are required first, then each entry of a is looked up in b. The exact key is tried
// first because that is a cheap hash lookup; the full scan runs just for keys that b may hold in
// another canonically equal spelling.
bool sameValues(const QHash<QString, QString>& a, const QHash<QString, QString>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto found = b.constFind(it.key());
        // Once the exact key is found its value decides the result, and no other spelling of the
        // key is tried.
        if (found != b.cend()) {
            if (!canonicallyEqual(it.value(), found.value()))
                return false;
            continue;
        }
        bool matched = false;
        for (auto other = b.cbegin(); other != b.cend() && !matched; ++other)
            matched = canonicallyEqual(it.key(), other.key()) && canonicallyEqual(it.value(), other.value());
        // One entry without a partner settles it: the maps differ.
        if (!matched)
            return false;
    }
    return true;
}

size_t hashValues(const QHash<QString, QString>& values, size_t seed)
{
    // Entry order in a hash table is arbitrary, so entries are combined order-free.
    size_t sum = 0;
    // The sum is the same in whatever order entries come, so two equal maps filled in different
    // orders hash alike. Key and value are chained within an entry, so {a: b} and {b: a} give
    // different inputs to the sum.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sum += canonicalHash(it.value(), canonicalHash(it.key(), 0));
    // Mixing in the entry count and the caller's seed last keeps the sum itself independent of
    // both.
    return ::qHash(sum, ::qHash(values.size(), seed));
}

} // namespace

// ---------------------------------------------------------------- values

DatabaseOption DatabaseOption::create(QString name)
{
    return {freshID(), std::move(name)};
}

DatabaseField DatabaseField::create(QString name, Kind kind, QList<DatabaseOption> options)
{
    return {freshID(), std::move(name), kind, std::move(options)};
}

DatabaseRecord DatabaseRecord::create(QString title, QHash<QString, QString> values)
{
    return {freshID(), std::move(title), std::move(values)};
}

// Members are set by position, so this list must follow the declaration order in the struct. The
// last one, editedBy, starts empty: a new database has an author but no editor yet.
BoardDatabase BoardDatabase::create(QString name, Author author, QList<DatabaseField> fields,
                                    QList<DatabaseRecord> records)
{
    return {newUuid(), std::move(name), std::move(fields), std::move(records), std::move(author), {}};
}

bool operator==(const DatabaseOption& a, const DatabaseOption& b)
{
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.name, b.name);
}

// The kind is compared first as the cheapest test. Options are compared as a list, so the same
// options in another order make a different field.
bool operator==(const DatabaseField& a, const DatabaseField& b)
{
    return a.kind == b.kind && canonicallyEqual(a.id, b.id) && canonicallyEqual(a.name, b.name) &&
           a.options == b.options;
}

// Titles and ids are compared canonically, and the value map goes through sameValues because
// QHash's own comparison would need exactly equal strings.
bool operator==(const DatabaseRecord& a, const DatabaseRecord& b)
{
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.title, b.title) && sameValues(a.values, b.values);
}

// Field and record order counts, as does who last edited: two databases with the same content but
// different editedBy are not equal.
bool operator==(const BoardDatabase& a, const BoardDatabase& b)
{
    return a.id == b.id && canonicallyEqual(a.name, b.name) && a.fields == b.fields && a.records == b.records &&
           a.author == b.author && a.editedBy == b.editedBy;
}

size_t qHash(const DatabaseOption& option, size_t seed) noexcept
{
    return canonicalHash(option.name, canonicalHash(option.id, seed));
}

// The options are chained through the seed, so their order affects the hash just as it affects
// equality.
size_t qHash(const DatabaseField& field, size_t seed) noexcept
{
    seed = canonicalHash(field.name, canonicalHash(field.id, seed));
    seed = ::qHash(int(field.kind), seed);
    for (const DatabaseOption& option : field.options)
        seed = qHash(option, seed);
    // The count marks where this field's options end, so options moved from one field to the next
    // change the input of the combined hash.
    return ::qHash(field.options.size(), seed);
}

size_t qHash(const DatabaseRecord& record, size_t seed) noexcept
{
    return hashValues(record.values, canonicalHash(record.title, canonicalHash(record.id, seed)));
}

size_t qHash(const BoardDatabase& database, size_t seed) noexcept
{
    seed = canonicalHash(database.name, ::qHash(database.id, seed));
    for (const DatabaseField& field : database.fields)
        seed = qHash(field, seed);
    seed = ::qHash(database.fields.size(), seed);
    for (const DatabaseRecord& record : database.records)
        seed = qHash(record, seed);
    seed = ::qHash(database.records.size(), seed);
    seed = qHash(database.author, seed);
    // The 1 or 0 records whether an editor is present, before the editor itself is mixed in.
    return database.editedBy ? qHash(*database.editedBy, ::qHash(1, seed)) : ::qHash(0, seed);
}

// ---------------------------------------------------------------- kinds

QString toString(DatabaseField::Kind kind)
{
    switch (kind) {
    case DatabaseField::Kind::text:
        return QStringLiteral("text");
    case DatabaseField::Kind::select:
        return QStringLiteral("select");
    case DatabaseField::Kind::date:
        return QStringLiteral("date");
    }
    return {};
}

// Inverts toString by trying each listed kind, so the two cannot drift apart. The match is exact:
// "select" is accepted, "Select" is not. On failure out keeps its old value. A new kind must go
// into both allDatabaseFieldKinds and toString; listed there without a name, it would match empty
// text.
bool fromString(QStringView text, DatabaseField::Kind& out)
{
    for (DatabaseField::Kind kind : allDatabaseFieldKinds) {
        if (text == toString(kind)) {
            out = kind;
            return true;
        }
    }
    return false;
}

std::optional<DatabaseField::Kind> databaseFieldKind(QStringView text)
{
    DatabaseField::Kind kind{};
    if (!fromString(text, kind))
        return std::nullopt;
    return kind;
}

// Japanese display text, separate from the stored name; fromString does not accept it.
QString label(DatabaseField::Kind kind)
{
    switch (kind) {
    case DatabaseField::Kind::text:
        return QStringLiteral("テキスト");
    case DatabaseField::Kind::select:
        return QStringLiteral("選択");
    case DatabaseField::Kind::date:
        return QStringLiteral("日付");
    }
    return {};
}

QString symbol(DatabaseField::Kind kind)
{
    switch (kind) {
    case DatabaseField::Kind::text:
        return QStringLiteral("text.alignleft");
    case DatabaseField::Kind::select:
        return QStringLiteral("tag");
    case DatabaseField::Kind::date:
        return QStringLiteral("calendar");
    }
    return {};
}

// ---------------------------------------------------------------- queries

const DatabaseField* BoardDatabase::field(QStringView fieldID) const
{
    return firstWithID(fields, fieldID);
}

const DatabaseRecord* BoardDatabase::record(QStringView recordID) const
{
    return firstWithID(records, recordID);
}

// Without a field id, or when the id names no field or one that is not a select, there is a single
// group meaning "all". Otherwise an "unclassified" group comes first, followed by the options in
// their own order: options A and B give three headers.
QList<DatabaseOption> BoardDatabase::groups(const std::optional<QString>& fieldID) const
{
    const DatabaseField* grouping = fieldID ? field(*fieldID) : nullptr;
    if (!grouping || grouping->kind != DatabaseField::Kind::select)
        return {DatabaseOption{QString(), localizedText("すべて")}};
    // The empty id stands for records without a value. It cannot clash with a real option in a
    // validated database, since validate refuses empty option ids.
    QList<DatabaseOption> result{DatabaseOption{QString(), localizedText("未分類")}};
    result.append(grouping->options);
    return result;
}

// A text or date value is returned as stored, and a missing one as an empty string. For a select
// field holding "o1" with an option {o1, Done}, the result is "Done"; an id that matches no option
// gives empty text, not the raw id.
QString BoardDatabase::displayValue(const DatabaseRecord& record, const DatabaseField& field)
{
    const QString value = record.values.value(field.id);
    if (field.kind != DatabaseField::Kind::select || value.isEmpty())
        return value;
    const DatabaseOption* option = firstWithID(field.options, value);
    return option ? option->name : QString();
}

std::optional<QUuid> databaseID(const JSONObject& props)
{
    const JSONValue* value = props.find(u"database_id");
    if (!value || !value->isString())
        return std::nullopt;
    return uuidFromString(value->string());
}

// A missing or non-string "view" both end up as "table", so a caller that must tell them apart has
// to look at the prop first, as validateView does. An unknown string is passed on unchanged.
QString databaseView(const JSONObject& props)
{
    const JSONValue* value = props.find(u"view");
    return value && value->isString() ? value->string() : QStringLiteral("table");
}

// ---------------------------------------------------------------- JSON

bool decode(JSONDecoder& d, const JSONValue& json, DatabaseOption& out)
{
    JSONObjectReader reader(d, json);
    // The chain stops at the first member that fails, so out may be partly filled when this
    // returns false.
    return reader.required(u"id", out.id) && reader.required(u"name", out.name);
}

JSONValue encode(const JSONEncoder& e, const DatabaseOption& option)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), option.id);
    writer.set(QStringLiteral("name"), option.name);
    return writer.finish();
}

// "options" is required for every kind, text and date included, which is why encode writes it
// without looking at the kind.
bool decode(JSONDecoder& d, const JSONValue& json, DatabaseField& out)
{
    JSONObjectReader reader(d, json);
    return reader.required(u"id", out.id) && reader.required(u"name", out.name) &&
           reader.required(u"kind", out.kind) && reader.required(u"options", out.options);
}

JSONValue encode(const JSONEncoder& e, const DatabaseField& field)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), field.id);
    writer.set(QStringLiteral("name"), field.name);
    writer.set(QStringLiteral("kind"), field.kind);
    writer.set(QStringLiteral("options"), field.options);
    return writer.finish();
}

namespace {

// The "values" object: every member a string.
struct RecordValues {
    QHash<QString, QString>& values;
};

bool decode(JSONDecoder& d, const JSONValue& json, RecordValues& out)
{
    if (!json.isObject())
        return d.typeMismatch("オブジェクト");
    // Cleared after the type check: a non-object leaves the old entries alone, while an object
    // replaces them instead of merging.
    out.values.clear();
    out.values.reserve(json.object().size());
    for (const auto& [key, member] : json.object()) {
        QString value;
        d.push(key);
        const bool ok = decode(d, member, value);
        // Popped before the result is tested, so push and pop stay balanced on the failure path
        // too.
        d.pop();
        if (!ok)
            return false;
        // insert overwrites, so if a key comes twice the later value stays.
        out.values.insert(key, std::move(value));
    }
    return true;
}

JSONValue encodeValues(const QHash<QString, QString>& values)
{
    QList<JSONObject::Member> members;
    members.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        members.append({it.key(), JSONValue(it.value())});
    return JSONValue(JSONObject::fromMembers(std::move(members)));
}

} // namespace

bool decode(JSONDecoder& d, const JSONValue& json, DatabaseRecord& out)
{
    JSONObjectReader reader(d, json);
    // Bound to out.values, so the last reader call below writes straight into the record.
    RecordValues values{out.values};
    return reader.required(u"id", out.id) && reader.required(u"title", out.title) &&
           reader.required(u"values", values);
}

JSONValue encode(const JSONEncoder& e, const DatabaseRecord& record)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), record.id);
    writer.set(QStringLiteral("title"), record.title);
    writer.set(QStringLiteral("values"), encodeValues(record.values));
    return writer.finish();
}

// Ids, option references and dates are not checked against each other here, and neither
// mendForReading nor validate is called. "editedBy" alone may be missing, matching setIfPresent in
// encode.
bool decode(JSONDecoder& d, const JSONValue& json, BoardDatabase& out)
{
    JSONObjectReader reader(d, json);
    return reader.required(u"id", out.id) && reader.required(u"name", out.name) &&
           reader.required(u"fields", out.fields) && reader.required(u"records", out.records) &&
           reader.required(u"author", out.author) && reader.optional(u"editedBy", out.editedBy);
}

JSONValue encode(const JSONEncoder& e, const BoardDatabase& database)
{
    JSONObjectWriter writer(e);
    writer.set(QStringLiteral("id"), database.id);
    writer.set(QStringLiteral("name"), database.name);
    writer.set(QStringLiteral("fields"), database.fields);
    writer.set(QStringLiteral("records"), database.records);
    writer.set(QStringLiteral("author"), database.author);
    writer.setIfPresent(QStringLiteral("editedBy"), database.editedBy);
    return writer.finish();
}

} // namespace wexly
