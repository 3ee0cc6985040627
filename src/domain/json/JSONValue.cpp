// SPDX-License-Identifier: GPL-3.0-or-later
#include "json/JSONValue.h"

#include "core/NumberText.h"


#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace wexly {

// ---------------------------------------------------------------- JSONValue

// Board files hold millions of values: keeping NaN apart must not make them any larger.
static_assert(sizeof(JSONValue) <= 4 * sizeof(void*));

JSONValue::JSONValue(JSONArray value)
{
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
    return m_payload.index() >= withNaN;
}

const QString& JSONValue::string() const
{
    static const QString empty;
    const QString* text = std::get_if<QString>(&m_payload);
    return text ? *text : empty;
}

double JSONValue::number() const
{
    if (const double* value = std::get_if<double>(&m_payload))
        return *value;
    const bool* flag = std::get_if<bool>(&m_payload);
    return flag && *flag ? 1 : 0;
}

bool JSONValue::boolean() const
{
    const bool* flag = std::get_if<bool>(&m_payload);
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
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    // A shared payload equals itself unless it holds a NaN. Elements are compared one by one:
    // QList's own == takes the same shortcut without that exception.
    case JSONValue::Kind::object:
        return (!a.holdsNaN() && a.object().members().isSharedWith(b.object().members())) || a.object() == b.object();
    case JSONValue::Kind::array: {
        const JSONArray &x = a.array(), &y = b.array();
        return (!a.holdsNaN() && x.isSharedWith(y)) || std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    }
    case JSONValue::Kind::string:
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

namespace {

// Code-unit order, compared in place: typed reading looks up every key of every record.
bool unitsBefore(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i];
    }
    return a.size() < b.size();
}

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
    const auto ascending = [](const Member& a, const Member& b) { return unitsBefore(a.first, b.first); };
    if (std::adjacent_find(members.cbegin(), members.cend(),
                           [](const Member& a, const Member& b) { return !unitsBefore(a.first, b.first); }) ==
        members.cend()) {
        JSONObject object;
        object.m_members = std::move(members);
        return object;
    }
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
    const auto it = std::lower_bound(m_members.cbegin(), m_members.cend(), key,
                                     [](const Member& m, QStringView k) { return unitsBefore(m.first, k); });
    return it - m_members.cbegin();
}

const JSONValue* JSONObject::find(QStringView key) const
{
    const qsizetype i = lowerBound(key);
    if (i < m_members.size() && unitsEqual(m_members[i].first, key))
        return &m_members[i].second;
    return nullptr;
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
    for (qsizetype i = 0; i < a.m_members.size(); ++i) {
        if (a.m_members[i].first != b.m_members[i].first || !(a.m_members[i].second == b.m_members[i].second))
            return false;
    }
    return true;
}

size_t qHash(const JSONObject& object, size_t seed) noexcept
{
    // Members are kept sorted, so the hash does not depend on the order they came in.
    for (const JSONObject::Member& member : object.m_members)
        seed = qHash(member.second, ::qHash(member.first, seed));
    return seed;
}

// ---------------------------------------------------------------- writing

namespace {

class Writer {
public:
    explicit Writer(bool pretty) : m_pretty(pretty) {}

    bool write(const JSONValue& value, int depth)
    {
        switch (value.kind()) {
        case JSONValue::Kind::object:
            return writeObject(value.object(), depth);
        case JSONValue::Kind::array:
            return writeArray(value.array(), depth);
        case JSONValue::Kind::string:
            writeString(value.string());
            return true;
        case JSONValue::Kind::number: {
            // The text of textFromDouble, written in place.
            const double number = value.number();
            if (!std::isfinite(number))
                return false;
            if (number == 0) {
                append('0');
                return true;
            }
            char* at = room(32);
            m_used += std::to_chars(at, at + 32, number).ptr - at;
            return true;
        }
        case JSONValue::Kind::boolean:
            append(value.boolean() ? "true" : "false");
            return true;
        case JSONValue::Kind::null:
            append("null");
            return true;
        }
        return false;
    }

    QByteArray take()
    {
        m_buffer.truncate(m_used);
        return std::move(m_buffer);
    }

private:
    void newline(int depth)
    {
        if (!m_pretty)
            return;
        char* at = room(1 + qsizetype(depth) * 2);
        *at++ = '\n';
        std::memset(at, ' ', size_t(depth) * 2);
        m_used += 1 + qsizetype(depth) * 2;
    }

    bool writeObject(const JSONObject& object, int depth)
    {
        if (object.isEmpty()) {
            append("{}");
            return true;
        }
        append('{');
        bool first = true;
        for (const auto& [key, member] : object) {
            if (!first)
                append(',');
            first = false;
            newline(depth + 1);
            writeString(key);
            append(m_pretty ? ": " : ":");
            if (!write(member, depth + 1))
                return false;
        }
        newline(depth);
        append('}');
        return true;
    }

    bool writeArray(const JSONArray& array, int depth)
    {
        if (array.isEmpty()) {
            append("[]");
            return true;
        }
        append('[');
        bool first = true;
        for (const JSONValue& element : array) {
            if (!first)
                append(',');
            first = false;
            newline(depth + 1);
            if (!write(element, depth + 1))
                return false;
        }
        newline(depth);
        append(']');
        return true;
    }

    void writeString(const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = p + text.size();
        // At most six bytes per code unit (an escaped control character), plus the quotes.
        char* const start = room(text.size() * 6 + 2);
        char* dst = start;
        *dst++ = '"';
        while (p < end) {
            const char16_t c = *p++;
            if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
                *dst++ = char(c);
                continue;
            }
            switch (c) {
            case u'"': *dst++ = '\\'; *dst++ = '"'; break;
            case u'\\': *dst++ = '\\'; *dst++ = '\\'; break;
            case u'\n': *dst++ = '\\'; *dst++ = 'n'; break;
            case u'\r': *dst++ = '\\'; *dst++ = 'r'; break;
            case u'\t': *dst++ = '\\'; *dst++ = 't'; break;
            case u'\b': *dst++ = '\\'; *dst++ = 'b'; break;
            case u'\f': *dst++ = '\\'; *dst++ = 'f'; break;
            default:
                if (c < 0x20) {
                    std::memcpy(dst, "\\u00", 4);
                    dst += 4;
                    *dst++ = hex[c >> 4];
                    *dst++ = hex[c & 15];
                } else {
                    char32_t code = c;
                    if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
                        code = QChar::surrogateToUcs4(c, *p++);
                    else if (QChar::isSurrogate(c))
                        code = 0xfffd; // a lone half of a pair has no UTF-8 form
                    dst = appendUtf8(dst, code);
                }
            }
        }
        *dst++ = '"';
        m_used += dst - start;
    }

    static char* appendUtf8(char* dst, char32_t code)
    {
        if (code < 0x800) {
            *dst++ = char(0xc0 | (code >> 6));
        } else if (code < 0x10000) {
            *dst++ = char(0xe0 | (code >> 12));
            *dst++ = char(0x80 | ((code >> 6) & 0x3f));
        } else {
            *dst++ = char(0xf0 | (code >> 18));
            *dst++ = char(0x80 | ((code >> 12) & 0x3f));
            *dst++ = char(0x80 | ((code >> 6) & 0x3f));
        }
        *dst++ = char(0x80 | (code & 0x3f));
        return dst;
    }

    void append(const char* text, qsizetype length)
    {
        std::memcpy(room(length), text, size_t(length));
        m_used += length;
    }
    void append(char c) { append(&c, 1); }
    void append(const char* text) { append(text, qsizetype(std::strlen(text))); }

    // Space for n more bytes after the used ones, growing the buffer geometrically.
    char* room(qsizetype n)
    {
        if (m_used + n > m_buffer.size())
            m_buffer.resize(std::max(m_used + n, m_buffer.size() * 2 + 256));
        return m_buffer.data() + m_used;
    }

    QByteArray m_buffer;
    qsizetype m_used = 0;
    bool m_pretty;
};

} // namespace

std::optional<QByteArray> JSONValue::encoded(bool pretty) const
{
    Writer writer(pretty);
    if (!writer.write(*this, 0))
        return std::nullopt;
    return writer.take();
}

QString JSONValue::encodedString(bool pretty) const
{
    const auto bytes = encoded(pretty);
    return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("null");
}

// ---------------------------------------------------------------- parsing

namespace {

// Member keys repeat endlessly in board files; sharing one QString per distinct short key
// saves an allocation and a UTF-8 conversion per member.
class KeyCache {
public:
    QString key(std::string_view utf8)
    {
        if (utf8.size() > 32)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const auto it = m_keys.find(utf8);
        if (it != m_keys.end())
            return it->second;
        if (m_keys.size() > 4096)
            m_keys.clear();
        QString key = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        m_keys.emplace(std::string(utf8), key);
        return key;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_keys;
};

std::optional<JSONValue> convert(simdjson::dom::element element, KeyCache& keys)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::NULL_VALUE:
        return JSONValue();
    case element_type::BOOL:
        return JSONValue(bool(element.get_bool().value_unsafe()));
    case element_type::INT64:
        return JSONValue(double(element.get_int64().value_unsafe()));
    case element_type::UINT64:
        return JSONValue(double(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return JSONValue(element.get_double().value_unsafe());
    case element_type::STRING: {
        const std::string_view s = element.get_string().value_unsafe();
        return JSONValue(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    case element_type::ARRAY: {
        const simdjson::dom::array source = element.get_array().value_unsafe();
        JSONArray array;
        array.reserve(qsizetype(source.size()));
        for (simdjson::dom::element child : source) {
            auto value = convert(child, keys);
            if (!value)
                return std::nullopt;
            array.append(std::move(*value));
        }
        return JSONValue(std::move(array));
    }
    case element_type::OBJECT: {
        const simdjson::dom::object source = element.get_object().value_unsafe();
        QList<JSONObject::Member> members;
        members.reserve(qsizetype(source.size()));
        for (simdjson::dom::key_value_pair field : source) {
            auto value = convert(field.value, keys);
            if (!value)
                return std::nullopt;
            members.append({keys.key(field.key), std::move(*value)});
        }
        return JSONValue(JSONObject::fromMembers(std::move(members)));
    }
    }
    return std::nullopt;
}

// Integers beyond 64 bits are valid JSON that the parser refuses; given a fraction
// they read as the nearest double, which is what every number becomes anyway.
QByteArray withBigIntegersAsDoubles(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out.append(c);
            if (c == '\\' && i + 1 < text.size())
                out.append(text[++i]);
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            out.append(c);
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            qsizetype end = i + (c == '-' ? 1 : 0);
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            out.append(text.sliced(i, end - i).toByteArray());
            const bool integral = end >= text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
            if (integral && end - i > 19)
                out.append(".0");
            i = end - 1;
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

std::optional<JSONValue> JSONValue::parse(QByteArrayView utf8)
{
    // simdjson bounds nesting depth, so the conversion's recursion is bounded too.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(utf8.data(), size_t(utf8.size())).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        const QByteArray rewritten = withBigIntegersAsDoubles(utf8);
        error = parser.parse(rewritten.constData(), size_t(rewritten.size())).get(root);
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    KeyCache keys;
    return convert(root, keys);
}

std::optional<JSONValue> JSONValue::parse(const QString& text)
{
    return parse(QByteArrayView(text.toUtf8()));
}

} // namespace wexly
