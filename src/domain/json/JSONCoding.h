// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading and writing typed records through JSONValue.
//
// A record type T provides two free functions in namespace wexly:
//     bool decode(JSONDecoder& decoder, const JSONValue& json, T& out);
//     JSONValue encode(const JSONEncoder& encoder, const T& value);
// decode() reads fields with a JSONObjectReader, which stops at the first failure and
// records it (with the key path) in the decoder; encode() builds the object with a
// JSONObjectWriter. An enumeration provides toString(E) and fromString(QStringView, E&).
// decodeJSON<T>() and encodeJSON() run the whole thing from a value or from text.

#include "domain/core/Date.h"
#include "domain/core/Expected.h"
#include "domain/core/IdHash.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <concepts>
#include <optional>
#include <type_traits>

namespace wexly {

struct DecodingError {
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QStringList codingPath; // keys (and array positions) down to the failing value
    QString description;

    // The text shown to people: the description itself.
    QString message() const { return description; }
    // The description with the path, for logs and tests.
    QString detail() const;

    static DecodingError dataCorrupted(QStringList path, QString description)
    {
        return {Kind::dataCorrupted, std::move(path), std::move(description)};
    }

    friend bool operator==(const DecodingError&, const DecodingError&) = default;
};

// The text of a document whose bytes are no JSON at all.
inline QString unreadableJSONText() { return QStringLiteral("JSON として読めない値"); }

// How dates are stored by the container in use.
enum class DateRule {
    iso8601Seconds,   // "YYYY-MM-DDTHH:MM:SSZ" (board files, exports)
    secondsSince2001, // a JSON number with fractions (undo file)
};

class JSONDecoder {
public:
    explicit JSONDecoder(DateRule rule = DateRule::iso8601Seconds) : m_rule(rule) {}

    DateRule dateRule() const { return m_rule; }
    bool failed() const { return m_error.has_value(); }
    const DecodingError& error() const { return *m_error; }

    // Records the first failure at the current path; always returns false.
    bool fail(DecodingError::Kind kind, QString description);
    bool dataCorrupted(QString description) { return fail(DecodingError::Kind::dataCorrupted, std::move(description)); }
    bool typeMismatch(const char* expected);

    // The path is kept as cheap entries and spelled out only when a read fails. A borrowed
    // key must outlive its pop(); keys passed as QString are kept.
    void push(QString key) { m_path.append({std::move(key), {}, -1}); }
    void push(QStringView key) { m_path.append({{}, key, -1}); }
    void push(qsizetype index) { m_path.append({{}, {}, index}); }
    void pop() { m_path.removeLast(); }
    QStringList path() const;

private:
    struct PathEntry {
        QString owned;
        QStringView borrowed;
        qsizetype index; // an array position when not negative
    };

    DateRule m_rule;
    QList<PathEntry> m_path;
    std::optional<DecodingError> m_error;
};

class JSONEncoder {
public:
    explicit JSONEncoder(DateRule rule = DateRule::iso8601Seconds) : m_rule(rule) {}
    DateRule dateRule() const { return m_rule; }

private:
    DateRule m_rule;
};

// ---- primitives
bool decode(JSONDecoder& d, const JSONValue& json, QString& out);
bool decode(JSONDecoder& d, const JSONValue& json, double& out);
bool decode(JSONDecoder& d, const JSONValue& json, int& out);
bool decode(JSONDecoder& d, const JSONValue& json, qint64& out);
bool decode(JSONDecoder& d, const JSONValue& json, bool& out);
bool decode(JSONDecoder& d, const JSONValue& json, QUuid& out);
bool decode(JSONDecoder& d, const JSONValue& json, Date& out);
bool decode(JSONDecoder& d, const JSONValue& json, JSONValue& out);
bool decode(JSONDecoder& d, const JSONValue& json, JSONObject& out);

JSONValue encode(const JSONEncoder& e, const QString& value);
JSONValue encode(const JSONEncoder& e, double value);
JSONValue encode(const JSONEncoder& e, int value);
JSONValue encode(const JSONEncoder& e, qint64 value);
JSONValue encode(const JSONEncoder& e, bool value);
JSONValue encode(const JSONEncoder& e, const QUuid& value);
JSONValue encode(const JSONEncoder& e, const Date& value);
JSONValue encode(const JSONEncoder& e, const JSONValue& value);
JSONValue encode(const JSONEncoder& e, const JSONObject& value);

// ---- enumerations stored by their case names
template <typename E>
concept StoredEnum = std::is_enum_v<E> && requires(E e, QStringView text) {
    { toString(e) } -> std::convertible_to<QString>;
    { fromString(text, e) } -> std::same_as<bool>;
};

template <StoredEnum E>
bool decode(JSONDecoder& d, const JSONValue& json, E& out)
{
    if (!json.isString())
        return d.typeMismatch("文字列");
    if (!fromString(json.string(), out))
        return d.dataCorrupted(QStringLiteral("「%1」は読めない値です").arg(json.string()));
    return true;
}

template <StoredEnum E>
JSONValue encode(const JSONEncoder&, E value)
{
    return JSONValue(toString(value));
}

// ---- containers
template <typename T>
bool decode(JSONDecoder& d, const JSONValue& json, std::optional<T>& out)
{
    if (json.isNull()) {
        out.reset();
        return true;
    }
    T value{};
    if (!decode(d, json, value))
        return false;
    out = std::move(value);
    return true;
}

template <typename T>
JSONValue encode(const JSONEncoder& e, const std::optional<T>& value)
{
    return value ? encode(e, *value) : JSONValue();
}

template <typename T>
bool decode(JSONDecoder& d, const JSONValue& json, QList<T>& out)
{
    if (!json.isArray())
        return d.typeMismatch("配列");
    const JSONArray& array = json.array();
    out.clear();
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        d.push(i);
        T value{};
        const bool ok = decode(d, array[i], value);
        d.pop();
        if (!ok)
            return false;
        out.append(std::move(value));
    }
    return true;
}

template <typename T>
JSONValue encode(const JSONEncoder& e, const QList<T>& values)
{
    JSONArray array;
    array.reserve(values.size());
    for (const T& value : values)
        array.append(encode(e, value));
    return JSONValue(std::move(array));
}

// A map keyed by ids, stored as an object keyed by the canonical id strings.
template <typename T>
bool decode(JSONDecoder& d, const JSONValue& json, IdMap<T>& out)
{
    if (!json.isObject())
        return d.typeMismatch("オブジェクト");
    out.clear();
    for (const auto& [key, member] : json.object()) {
        d.push(key);
        QUuid id;
        T value{};
        const bool ok = decode(d, JSONValue(key), id) && decode(d, member, value);
        d.pop();
        if (!ok)
            return false;
        out.insert(id, std::move(value));
    }
    return true;
}

QString encodedKey(const QUuid& id);

template <typename T>
JSONValue encode(const JSONEncoder& e, const IdMap<T>& values)
{
    QList<JSONObject::Member> members;
    members.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        members.append({encodedKey(it.key()), encode(e, it.value())});
    return JSONValue(JSONObject::fromMembers(std::move(members)));
}

// Reads the members of one object. After the first failure every further read is
// skipped and returns false, so a decode function can read all its fields and check once.
class JSONObjectReader {
public:
    JSONObjectReader(JSONDecoder& decoder, const JSONValue& json);

    bool ok() const { return !m_decoder.failed(); }
    // The member, or null when the key is missing (or the value was no object).
    const JSONValue* value(QStringView key) const { return m_object ? m_object->find(key) : nullptr; }
    JSONDecoder& decoder() { return m_decoder; }

    // Missing or null is an error.
    template <typename T>
    bool required(QStringView key, T& out)
    {
        const JSONValue* member = present(key, true);
        return member && readAt(key, *member, out);
    }

    // Missing or null leaves `out` as it is (its default).
    template <typename T>
    bool optional(QStringView key, T& out)
    {
        const JSONValue* member = present(key, false);
        return !member ? ok() : readAt(key, *member, out);
    }

    // Missing or null gives nothing.
    template <typename T>
    bool optional(QStringView key, std::optional<T>& out)
    {
        out.reset();
        const JSONValue* member = present(key, false);
        if (!member)
            return ok();
        T value{};
        if (!readAt(key, *member, value))
            return false;
        out = std::move(value);
        return true;
    }

    // Fails with a data-corruption error at `key`.
    bool dataCorruptedAt(QStringView key, QString description);

private:
    const JSONValue* present(QStringView key, bool required);

    template <typename T>
    bool readAt(QStringView key, const JSONValue& member, T& out)
    {
        m_decoder.push(key);
        const bool result = decode(m_decoder, member, out);
        m_decoder.pop();
        return result;
    }

    JSONDecoder& m_decoder;
    const JSONObject* m_object = nullptr;
};

// Collects the members of one object; keys come out sorted whatever the call order.
class JSONObjectWriter {
public:
    explicit JSONObjectWriter(const JSONEncoder& encoder) : m_encoder(encoder) {}

    template <typename T>
    void set(const QString& key, const T& value)
    {
        m_members.append({key, encode(m_encoder, value)});
    }

    // Left out when absent: optional keys are never written as null.
    template <typename T>
    void setIfPresent(const QString& key, const std::optional<T>& value)
    {
        if (value)
            set(key, *value);
    }

    JSONValue finish() { return JSONValue(JSONObject::fromMembers(std::move(m_members))); }
    const JSONEncoder& encoder() const { return m_encoder; }

private:
    const JSONEncoder& m_encoder;
    QList<JSONObject::Member> m_members;
};

template <typename T>
Expected<T, DecodingError> decodeJSON(const JSONValue& json, DateRule rule = DateRule::iso8601Seconds)
{
    JSONDecoder decoder(rule);
    T value{};
    if (!decode(decoder, json, value))
        return unexpected(decoder.error());
    return value;
}

// Text that does not parse fails with a data-corruption error at the top.
template <typename T>
Expected<T, DecodingError> decodeJSONText(QByteArrayView utf8, DateRule rule = DateRule::iso8601Seconds)
{
    const std::optional<JSONValue> json = JSONValue::parse(utf8);
    if (!json)
        return unexpected(DecodingError::dataCorrupted({}, unreadableJSONText()));
    return decodeJSON<T>(*json, rule);
}

template <typename T>
JSONValue encodeJSON(const T& value, DateRule rule = DateRule::iso8601Seconds)
{
    return encode(JSONEncoder(rule), value);
}

// Nothing when a non-finite number makes the record unwritable.
template <typename T>
std::optional<QByteArray> encodeJSONText(const T& value, bool pretty, DateRule rule = DateRule::iso8601Seconds)
{
    return encodeJSON(value, rule).encoded(pretty);
}

} // namespace wexly
