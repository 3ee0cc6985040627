// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/CanonicalText.h"

#include <QtCore/QByteArray>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

namespace wexly {

class JSONValue;
class ParsedJSONBuilder;
using JSONArray = QList<JSONValue>;

// Code-unit order of two keys, the order JSONObject keeps its members in.
bool codeUnitsBefore(QStringView a, QStringView b);

// Members of a JSON object, kept sorted by key (code-unit order) and unique.
class JSONObject {
public:
    using Member = std::pair<QString, JSONValue>;
    using const_iterator = QList<Member>::const_iterator;

    JSONObject() = default;
    JSONObject(std::initializer_list<Member> members);
    // Takes members in any order; a repeated key keeps its last value.
    static JSONObject fromMembers(QList<Member> members);

    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    const JSONValue* find(QStringView key) const;
    // The string under the key, read in place; null when absent or not a string.
    const QString* findString(QStringView key) const;
    std::optional<JSONValue> value(QStringView key) const;
    QStringList keys() const;

    void insert(const QString& key, JSONValue value); // replaces an existing member
    bool remove(QStringView key);

    const_iterator begin() const { return m_members.cbegin(); }
    const_iterator end() const { return m_members.cend(); }
    const QList<Member>& members() const { return m_members; }

    friend bool operator==(const JSONObject& a, const JSONObject& b);
    friend size_t qHash(const JSONObject& object, size_t seed) noexcept;

private:
    qsizetype lowerBound(QStringView key) const;
    QList<Member> m_members;
};

// One JSON value held as an immutable tree. Copies share their payload (Qt's implicitly
// shared strings and lists), so passing values around is cheap; nothing changes a value
// in place.
class JSONValue {
public:
    // The order is the case number mixed into the hash.
    enum class Kind : unsigned char { object, array, string, number, boolean, null };

    JSONValue() = default; // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : m_payload(std::in_place_index<4>, value) {}
    JSONValue(double value) : m_payload(std::in_place_index<3>, value) {}
    JSONValue(int value) : JSONValue(double(value)) {}
    JSONValue(qint64 value) : JSONValue(double(value)) {}
    JSONValue(const QString& value) : m_payload(std::in_place_index<2>, value) {}
    JSONValue(QString&& value) : m_payload(std::in_place_index<2>, std::move(value)) {}
    JSONValue(const char* utf8) : JSONValue(QString::fromUtf8(utf8)) {}
    JSONValue(QLatin1StringView value) : JSONValue(QString(value)) {}
    JSONValue(JSONArray value);
    JSONValue(JSONObject value);

    Kind kind() const
    {
        const size_t index = m_payload.index();
        return Kind(index < withNaN ? index : index - withNaN);
    }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }
    bool isString() const { return kind() == Kind::string; }
    bool isNumber() const { return kind() == Kind::number; }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isNull() const { return kind() == Kind::null; }

    // Member by key of an object; nothing for a missing key and for every other case.
    std::optional<JSONValue> operator[](QStringView key) const;
    // The same without a copy; null when absent. Valid while this value lives.
    const JSONValue* find(QStringView key) const;

    std::optional<QString> stringValue() const;
    // A number, or a string that spells a whole number literal in the C locale.
    std::optional<double> doubleValue() const;
    std::optional<bool> boolValue() const;
    std::optional<JSONArray> arrayValue() const;
    std::optional<JSONObject> objectValue() const;
    std::optional<QStringList> stringList() const;

    // Payload references without copies; each must only be called on its own case (the
    // others answer an empty string, list or object, 0 or false).
    const QString& string() const;
    double number() const;
    bool boolean() const;
    const JSONArray& array() const;
    const JSONObject& object() const;

    // JSON text with sorted keys; "null" when a non-finite number makes it unwritable.
    QString encodedString(bool pretty = false) const;
    // UTF-8 JSON text, or nothing when a non-finite number makes it unwritable.
    std::optional<QByteArray> encoded(bool pretty = false) const;

    // One complete JSON text in UTF-8; nothing on any syntax error or invalid UTF-8.
    static std::optional<JSONValue> parse(QByteArrayView utf8);
    static std::optional<JSONValue> parse(const QString& text);

    friend bool operator==(const JSONValue& a, const JSONValue& b);
    friend size_t qHash(const JSONValue& value, size_t seed) noexcept;

private:
    // Parsed text holds no NaN, so values built from a parse skip the search for one.
    friend class ParsedJSONBuilder;
    struct NoNaN {};
    JSONValue(NoNaN, JSONArray value) : m_payload(std::in_place_index<1>, std::move(value)) {}
    JSONValue(NoNaN, JSONObject value) : m_payload(std::in_place_index<0>, std::move(value)) {}

    // A NaN equals nothing, not even a copy of itself, so a shared payload proves equality
    // only without one. Containers holding a NaN at any depth therefore have alternatives of
    // their own, which keeps every value as small as without them.
    struct ObjectWithNaN {
        JSONObject object;
    };
    struct ArrayWithNaN {
        JSONArray array;
    };
    static constexpr size_t withNaN = 6; // the index of ObjectWithNaN: kinds and then these

    const JSONObject* objectPayload() const;
    const JSONArray* arrayPayload() const;
    // Whether the value is NaN or holds one at any depth.
    bool holdsNaN() const;

    // The alternatives in the order of Kind, so that the index is the kind, then the
    // containers holding a NaN in the same order.
    std::variant<JSONObject, JSONArray, QString, double, bool, std::monostate, ObjectWithNaN, ArrayWithNaN> m_payload{
        std::in_place_index<5>};
};

} // namespace wexly
