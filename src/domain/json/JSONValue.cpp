// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONValue.h"

#include "domain/core/NumberText.h"
#include "domain/json/JSONDOM.h"
#include "domain/json/JSONTextWriter.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace wexly {

// ---------------------------------------------------------------- JSONValue

// Board files hold millions of values: keeping NaN apart must not make them any larger.
static_assert(sizeof(JSONValue) <= 4 * sizeof(void*));

JSONValue::JSONValue(JSONArray value)
{
    // Each element already knows whether it holds a NaN, so this looks one level down and no
    // further, however deep the tree. The answer is kept in the choice of alternative, and kind()
    // reports both as an array.
    if (std::any_of(value.cbegin(), value.cend(), [](const JSONValue& e) { return e.holdsNaN(); }))
        m_payload.emplace<ArrayWithNaN>(ArrayWithNaN{std::move(value)});
    else
        m_payload.emplace<JSONArray>(std::move(value));
}

JSONValue::JSONValue(JSONObject value)
{
    const QList<JSONObject::Member>& members = value.members();
    if (std::any_of(members.cbegin(), members.cend(), [](const JSONObject::Member& m) { return m.second.holdsNaN(); }))
        m_payload.emplace<ObjectWithNaN>(ObjectWithNaN{std::move(value)});
    else
        m_payload.emplace<JSONObject>(std::move(value));
}

const JSONObject* JSONValue::objectPayload() const
{
    // Both alternatives lead to the same object type, so callers need not know which one is in
    // use. Null means the value is not an object.
    if (const JSONObject* members = std::get_if<JSONObject>(&m_payload))
        return members;
    const ObjectWithNaN* held = std::get_if<ObjectWithNaN>(&m_payload);
    return held ? &held->object : nullptr;
}

const JSONArray* JSONValue::arrayPayload() const
{
    if (const JSONArray* list = std::get_if<JSONArray>(&m_payload))
        return list;
    const ArrayWithNaN* held = std::get_if<ArrayWithNaN>(&m_payload);
    return held ? &held->array : nullptr;
}

bool JSONValue::holdsNaN() const
{
    if (const double* value = std::get_if<double>(&m_payload))
        return std::isnan(*value);
    // A container answers from its index alone: 6 and 7 are the alternatives with a NaN.
    return m_payload.index() >= withNaN;
}

const QString& JSONValue::string() const
{
    // Static, so that the reference returned for a value that is not a string outlives the call.
    static const QString empty;
    const QString* text = std::get_if<QString>(&m_payload);
    return text ? *text : empty;
}

double JSONValue::number() const
{
    if (const double* value = std::get_if<double>(&m_payload))
        return *value;
    // A boolean reads as 1 or 0, which lets operator== and qHash treat numbers and booleans in one
    // branch.
    const bool* flag = std::get_if<bool>(&m_payload);
    return flag && *flag ? 1 : 0;
}

bool JSONValue::boolean() const
{
    const bool* flag = std::get_if<bool>(&m_payload);
    // A number other than 0 reads as true; strings, arrays, objects and null come out false
    // because number() gives 0 for them.
    return flag ? *flag : number() != 0;
}

const JSONArray& JSONValue::array() const
{
    static const JSONArray empty;
    const JSONArray* list = arrayPayload();
    return list ? *list : empty;
}

const JSONObject& JSONValue::object() const
{
    static const JSONObject empty;
    const JSONObject* members = objectPayload();
    return members ? *members : empty;
}

const JSONValue* JSONValue::find(QStringView key) const
{
    const JSONObject* members = objectPayload();
    return members ? members->find(key) : nullptr;
}

std::optional<JSONValue> JSONValue::operator[](QStringView key) const
{
    if (const JSONValue* member = find(key))
        return *member;
    return std::nullopt;
}

std::optional<QString> JSONValue::stringValue() const
{
    if (isString())
        return string();
    return std::nullopt;
}

std::optional<double> JSONValue::doubleValue() const
{
    // A boolean gets no result here, although number() would answer 1 or 0 for it.
    if (isNumber())
        return number();
    if (isString())
        return doubleFromText(string());
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (isBool())
        return boolean();
    return std::nullopt;
}

std::optional<JSONArray> JSONValue::arrayValue() const
{
    if (isArray())
        return array();
    return std::nullopt;
}

std::optional<JSONObject> JSONValue::objectValue() const
{
    if (isObject())
        return object();
    return std::nullopt;
}

std::optional<QStringList> JSONValue::stringList() const
{
    // A lone string counts as a list of one. In an array, elements that are not strings are
    // skipped: ["a", 1, "b"] gives a and b, and an array without strings gives an empty list
    // rather than nothing.
    if (isString())
        return QStringList{string()};
    if (!isArray())
        return std::nullopt;
    QStringList list;
    for (const JSONValue& element : array()) {
        if (element.isString())
            list.append(element.string());
    }
    return list;
}

bool operator==(const JSONValue& a, const JSONValue& b)
{
    // Different kinds are never equal, so true does not equal 1 even though number() gives 1 for
    // both.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    // A shared payload equals itself unless it holds a NaN. Elements are compared one by one:
    // QList's own == takes the same shortcut without that exception.
    case JSONValue::Kind::object:
        return (!a.holdsNaN() && a.object().members().isSharedWith(b.object().members())) || a.object() == b.object();
    case JSONValue::Kind::array: {
        const JSONArray &x = a.array(), &y = b.array();
        // The four-iterator form of std::equal also compares lengths, so a shorter array does not
        // match the start of a longer one.
        return (!a.holdsNaN() && x.isSharedWith(y)) || std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    }
    case JSONValue::Kind::string:
        // qHash has to use the matching canonicalHash, or equal strings could hash apart.
        return canonicallyEqual(a.string(), b.string());
    case JSONValue::Kind::number:
    case JSONValue::Kind::boolean:
        return a.number() == b.number();
    case JSONValue::Kind::null:
        return true;
    }
    return false;
}

size_t qHash(const JSONValue& value, size_t seed) noexcept
{
    // The kind goes in first, so true and 1, or an empty array and null, are hashed from different
    // input.
    seed = qHashMulti(seed, int(value.kind()));
    switch (value.kind()) {
    case JSONValue::Kind::object:
        return qHash(value.object(), seed);
    case JSONValue::Kind::array:
        for (const JSONValue& element : value.array())
            seed = qHash(element, seed);
        return seed;
    case JSONValue::Kind::string:
        return canonicalHash(value.string(), seed);
    case JSONValue::Kind::number:
    case JSONValue::Kind::boolean: {
        // +0 and -0 are equal, so they must hash alike.
        const double number = value.number();
        return ::qHash(number == 0 ? 0.0 : number, seed);
    }
    case JSONValue::Kind::null:
        return seed;
    }
    return seed;
}

// ---------------------------------------------------------------- JSONObject

// Compared in place: typed reading looks up every key of every record.
bool codeUnitsBefore(QStringView a, QStringView b)
{
    // A key that is the start of another comes first: "a" before "ab". Units are compared as
    // numbers, so U+1F600, whose first unit is d83d, sorts before U+FF01. Sorting and lowerBound()
    // must both use this order.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i];
    }
    return a.size() < b.size();
}

namespace {

bool unitsEqual(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

} // namespace

JSONObject::JSONObject(std::initializer_list<Member> members)
    : JSONObject(fromMembers(QList<Member>(members)))
{
}

JSONObject JSONObject::fromMembers(QList<Member> members)
{
    // Files we wrote come sorted already; strictly ascending keys need neither sort nor merge.
    const auto ascending = [](const Member& a, const Member& b) { return codeUnitsBefore(a.first, b.first); };
    // Looks for the first neighbouring pair that is equal or descending; finding none, as for an
    // empty or one-member list, proves the keys ascending and unique.
    if (std::adjacent_find(members.cbegin(), members.cend(),
                           [](const Member& a, const Member& b) { return !codeUnitsBefore(a.first, b.first); }) ==
        members.cend()) {
        JSONObject object;
        object.m_members = std::move(members);
        return object;
    }
    // Stability matters: equal keys keep their incoming order, so the last of a run is the latest
    // value. Given b:1, a:2, b:3, the sort yields a:2, b:1, b:3; the loop skips b:1, moves b:3
    // into slot 1, and the list is cut to two.
    std::stable_sort(members.begin(), members.end(), ascending);
    // Keep the last of each run of equal keys.
    qsizetype out = 0;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && unitsEqual(members[i + 1].first, members[i].first))
            continue;
        if (out != i)
            members[out] = std::move(members[i]);
        ++out;
    }
    members.resize(out);
    JSONObject object;
    object.m_members = std::move(members);
    return object;
}

qsizetype JSONObject::lowerBound(QStringView key) const
{
    // The first index whose key is not before `key`: the member's place if present, else where it
    // belongs, or size() when all keys come before it.
    const auto it = std::lower_bound(m_members.cbegin(), m_members.cend(), key,
                                     [](const Member& m, QStringView k) { return codeUnitsBefore(m.first, k); });
    return it - m_members.cbegin();
}

const JSONValue* JSONObject::find(QStringView key) const
{
    // Most objects hold a handful of keys: comparing lengths first rejects nearly every
    // member at once, which costs less than halving with full comparisons.
    if (m_members.size() <= 8) {
        // A match of length 0 is settled without memcmp, whose pointers must not be null even for
        // no bytes.
        const qsizetype size = key.size();
        for (const Member& member : m_members) {
            if (member.first.size() == size &&
                // constData, not utf16: utf16 copies a literal key to end it with a zero.
                (size == 0 || std::memcmp(member.first.constData(), key.utf16(), size_t(size) * sizeof(char16_t)) == 0))
                return &member.second;
        }
        return nullptr;
    }
    // lowerBound() gives a place for absent keys too, so the key found there has to be checked.
    // The pointer returned leads into m_members and must not be used after the object changes.
    const qsizetype i = lowerBound(key);
    if (i < m_members.size() && unitsEqual(m_members[i].first, key))
        return &m_members[i].second;
    return nullptr;
}

const QString* JSONObject::findString(QStringView key) const
{
    const JSONValue* value = find(key);
    return value && value->isString() ? &value->string() : nullptr;
}

std::optional<JSONValue> JSONObject::value(QStringView key) const
{
    if (const JSONValue* member = find(key))
        return *member;
    return std::nullopt;
}

QStringList JSONObject::keys() const
{
    QStringList keys;
    keys.reserve(m_members.size());
    for (const Member& member : m_members)
        keys.append(member.first);
    return keys;
}

void JSONObject::insert(const QString& key, JSONValue value)
{
    // Overwriting or inserting at this place keeps the keys sorted and unique without sorting
    // again.
    const qsizetype i = lowerBound(key);
    if (i < m_members.size() && m_members[i].first == key)
        m_members[i].second = std::move(value);
    else
        m_members.insert(i, Member{key, std::move(value)});
}

bool JSONObject::remove(QStringView key)
{
    const qsizetype i = lowerBound(key);
    if (i < m_members.size() && QStringView(m_members[i].first) == key) {
        m_members.removeAt(i);
        return true;
    }
    return false;
}

bool operator==(const JSONObject& a, const JSONObject& b)
{
    if (a.m_members.size() != b.m_members.size())
        return false;
    // Sorted, unique keys let members be matched by position. Keys must agree unit for unit, while
    // string values go through canonicallyEqual.
    for (qsizetype i = 0; i < a.m_members.size(); ++i) {
        if (a.m_members[i].first != b.m_members[i].first || !(a.m_members[i].second == b.m_members[i].second))
            return false;
    }
    return true;
}

// Each key's hash seeds the hash of its value, which in turn seeds the next key, so swapping the
// values of two keys changes the input.
size_t qHash(const JSONObject& object, size_t seed) noexcept
{
    // Members are kept sorted, so the hash does not depend on the order they came in.
    for (const JSONObject::Member& member : object.m_members)
        seed = qHash(member.second, ::qHash(member.first, seed));
    return seed;
}

// ---------------------------------------------------------------- writing and parsing

std::optional<QByteArray> JSONValue::encoded(bool pretty) const
{
    JSONTextWriter writer(pretty);
    if (!writer.value(*this))
        return std::nullopt;
    return writer.take();
}

QString JSONValue::encodedString(bool pretty) const
{
    const auto bytes = encoded(pretty);
    // This text is the same as that of a real null; encoded() tells the two apart.
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("null");
}

std::optional<JSONValue> JSONValue::parse(QByteArrayView utf8)
{
    // A simdjson element is a view into a parsed document, so it is turned into a JSONValue tree
    // before returning.
    const std::optional<simdjson::dom::element> root = parseJSONDocument(utf8);
    if (!root)
        return std::nullopt;
    JSONTextCache texts(utf8.size());
    return jsonValue(*root, texts);
}

std::optional<JSONValue> JSONValue::parse(const QString& text)
{
    // The temporary bytes live until the full expression ends, so the view stays valid throughout
    // the call.
    return parse(QByteArrayView(text.toUtf8()));
}

} // namespace wexly
