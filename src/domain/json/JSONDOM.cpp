// SPDX-License-Identifier: GPL-3.0-or-later
#include "json/JSONDOM.h"

#include <algorithm>
#include <cstring>

namespace wexly {

JSONTextCache::JSONTextCache(qsizetype documentBytes)
{
    // A slot per 64 bytes of text, within 64 and 4096, as a power of two.
    m_size = 64;
    while (m_size < 4096 && qsizetype(m_size) * 64 < documentBytes)
        m_size *= 2;
}

namespace {

// A hash of a text of 1 to 32 bytes: its length and its first and last eight bytes (all of
// it when shorter). Texts that differ only in between share a slot, and take turns in it.
quint64 shortTextHash(std::string_view utf8)
{
    quint64 first = 0, last = 0;
    if (utf8.size() >= 8) {
        std::memcpy(&first, utf8.data(), 8);
        std::memcpy(&last, utf8.data() + utf8.size() - 8, 8);
    } else {
        for (const char c : utf8)
            first = first << 8 | static_cast<unsigned char>(c);
    }
    quint64 hash = (first ^ (quint64(utf8.size()) << 56)) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ (hash >> 29) ^ last) * 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 32);
}

} // namespace

QString JSONTextCache::text(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > 32)
        return textOf(utf8);
    if (m_slots.empty())
        m_slots.resize(m_size);
    Slot& slot = m_slots[size_t(shortTextHash(utf8)) & (m_size - 1)];
    if (slot.utf8.size() != utf8.size() || !sameBytes(slot.utf8.data(), utf8.data(), utf8.size())) {
        slot.utf8 = utf8;
        slot.text = textOf(utf8);
    }
    return slot.text;
}

namespace {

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

// Code-unit order of two keys, as JSONObject keeps its members.
bool codeUnitsBefore(QStringView a, QStringView b)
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

} // namespace

namespace {

std::optional<simdjson::dom::element> parsed(QByteArrayView utf8, bool padded)
{
    // simdjson bounds nesting depth, so recursive walks over what it parsed are bounded too.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(utf8.data(), size_t(utf8.size()), !padded).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        const QByteArray rewritten = withBigIntegersAsDoubles(utf8);
        error = parser.parse(rewritten.constData(), size_t(rewritten.size())).get(root);
    }
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}

} // namespace

std::optional<simdjson::dom::element> parseJSONDocument(QByteArrayView utf8)
{
    return parsed(utf8, false);
}

std::optional<simdjson::dom::element> parseJSONDocument(const QByteArray& utf8)
{
    return parsed(QByteArrayView(utf8), utf8.capacity() - utf8.size() >= qsizetype(simdjson::SIMDJSON_PADDING));
}

JSONValue jsonValue(simdjson::dom::element element, JSONTextCache& texts)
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
    case element_type::STRING:
        return JSONValue(texts.text(element.get_string().value_unsafe()));
    case element_type::ARRAY: {
        const simdjson::dom::array source = element.get_array().value_unsafe();
        JSONArray array;
        array.reserve(qsizetype(source.size()));
        for (simdjson::dom::element child : source)
            array.append(jsonValue(child, texts));
        return JSONValue(std::move(array));
    }
    case element_type::OBJECT:
        return JSONValue(jsonObject(element.get_object().value_unsafe(), texts));
    }
    return JSONValue();
}

JSONObject jsonObject(simdjson::dom::object object, JSONTextCache& texts)
{
    QList<JSONObject::Member> members;
    members.reserve(qsizetype(object.size()));
    for (simdjson::dom::key_value_pair field : object)
        members.append({texts.text(field.key), jsonValue(field.value, texts)});
    return JSONObject::fromMembers(std::move(members));
}

QList<std::pair<QString, simdjson::dom::element>> sortedMembers(simdjson::dom::object object)
{
    using Member = std::pair<QString, simdjson::dom::element>;
    QList<Member> members;
    members.reserve(qsizetype(object.size()));
    for (simdjson::dom::key_value_pair field : object)
        members.append({textOf(field.key), field.value});
    const auto before = [](const Member& a, const Member& b) { return codeUnitsBefore(a.first, b.first); };
    std::stable_sort(members.begin(), members.end(), before);
    // Keep the last of each run of equal keys.
    qsizetype out = 0;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && !before(members[i], members[i + 1]))
            continue;
        if (out != i)
            members[out] = std::move(members[i]);
        ++out;
    }
    members.resize(out);
    return members;
}

} // namespace wexly
