// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONTextWriter.h"

#include "domain/core/Uuid.h"
#include "domain/json/JSONValue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace wexly {

namespace {

// Which ASCII characters a string must escape, without and with the solidus.
constexpr std::array<bool, 128> escapedASCII(bool solidus)
{
    std::array<bool, 128> table{};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    table['"'] = true;
    table['\\'] = true;
    table['/'] = solidus;
    return table;
}
constexpr std::array<bool, 128> plainEscapes = escapedASCII(false);
constexpr std::array<bool, 128> solidusEscapes = escapedASCII(true);

// Takes codes from 0x80 up: there is no one-byte branch, because writeString() writes plain ASCII
// itself. The branches write the leading bytes and the shared last step adds the low six bits, so
// U+20AC becomes e2 82 ac.
char* appendUtf8(char* dst, char32_t code)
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

} // namespace

JSONTextWriter::JSONTextWriter(bool pretty, bool escapeSolidus) : m_pretty(pretty), m_escapeSolidus(escapeSolidus) {}

QByteArray JSONTextWriter::take()
{
    // The buffer's size is its capacity, so the unused tail is cut off first. Clearing the pointer
    // and capacity makes the next write take new memory instead of writing into bytes given away.
    m_buffer.truncate(m_used);
    m_data = nullptr;
    m_capacity = 0;
    m_used = 0;
    return std::move(m_buffer);
}

void JSONTextWriter::setSink(Sink sink, qsizetype piece)
{
    m_sink = std::move(sink);
    m_sinkRefused = false;
    // Text already buffered survives the resize and goes to the new sink. A buffer already larger
    // than `piece` is kept.
    if (m_capacity < piece) {
        m_buffer.resize(piece);
        m_data = m_buffer.data();
        m_capacity = piece;
    }
}

bool JSONTextWriter::flush()
{
    // The sink sees a view of the buffer itself, which later writes overwrite, so it must use or
    // copy the bytes before it returns.
    if (m_sink && m_used > 0 && !m_sinkRefused)
        m_sinkRefused = !m_sink(QByteArrayView(m_data, m_used));
    // Emptied even after a refusal, which is how later text is dropped while writing goes on.
    // Without a sink the text stays for take().
    if (m_sink)
        m_used = 0;
    return !m_sinkRefused;
}

void JSONTextWriter::makeRoom(qsizetype n)
{
    // With a sink, the buffered text leaves and its room is used again.
    if (m_sink) {
        flush();
        // After the flush m_used is 0, so the whole capacity counts; only a single request larger
        // than the buffer, such as a very long string, still has to grow it.
        if (n <= m_capacity)
            return;
    }
    grow(n);
}

// Geometrically, so that a long text is copied a bounded number of times.
void JSONTextWriter::grow(qsizetype n)
{
    // From empty, small requests take the capacity to 256, 768 and 1792. The resize may move the
    // bytes, so a pointer from room() must not be kept across another room() call.
    m_buffer.resize(std::max(m_used + n, m_capacity * 2 + 256));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void JSONTextWriter::append(const char* text, qsizetype length)
{
    std::memcpy(room(length), text, size_t(length));
    m_used += length;
}

void JSONTextWriter::newline(int depth)
{
    if (!m_pretty)
        return;
    static const char spaces[] = "                ";
    // At depth 9 the width is 18: two copies write 32 spaces, but m_used advances by only 19, and
    // the next write covers the surplus.
    const qsizetype width = qsizetype(depth) * 2;
    // Spaces go in sixteen at a time; room is taken for the last sixteen in full.
    char* at = room(1 + width + 16);
    *at++ = '\n';
    for (qsizetype i = 0; i < width; i += 16)
        std::memcpy(at + i, spaces, 16);
    m_used += 1 + width;
}

// Before a member or an element: the comma after the previous one and, when pretty, a new
// line at the container's indentation.
void JSONTextWriter::separate()
{
    if (!m_first)
        append(',');
    m_first = false;
    newline(m_depth);
}

// A value after a key needs no comma, since key() already called separate() for the member. At
// depth 0 there is no container and so nothing to separate.
void JSONTextWriter::beforeValue()
{
    if (m_afterKey)
        m_afterKey = false;
    else if (m_depth > 0)
        separate();
}

void JSONTextWriter::beginObject()
{
    // Runs before m_first and m_depth change, because the comma and indentation belong to the
    // parent.
    beforeValue();
    append('{');
    // The parent's flag is put aside here and taken back by endObject(), so begin and end calls
    // must pair up.
    m_outerFirst.append(m_first);
    m_first = true;
    ++m_depth;
}

void JSONTextWriter::endObject()
{
    // Lowered first so that the closing brace lines up with the line that opened the object. An
    // object without members skips the line break and stays "{}".
    --m_depth;
    const bool empty = m_first;
    m_first = m_outerFirst.takeLast();
    if (!empty)
        newline(m_depth);
    append('}');
}

void JSONTextWriter::beginArray()
{
    beforeValue();
    append('[');
    m_outerFirst.append(m_first);
    m_first = true;
    ++m_depth;
}

void JSONTextWriter::endArray()
{
    --m_depth;
    const bool empty = m_first;
    m_first = m_outerFirst.takeLast();
    if (!empty)
        newline(m_depth);
    append(']');
}

void JSONTextWriter::key(QLatin1StringView key)
{
    // Must come before room(), as it writes too and may flush or move the buffer.
    separate();
    // Two quotes, the colon and the optional space are the four extra bytes. The key is copied
    // byte for byte, so it must be ASCII to be valid UTF-8.
    char* at = room(key.size() + 4);
    *at++ = '"';
    std::memcpy(at, key.data(), size_t(key.size()));
    at += key.size();
    *at++ = '"';
    *at++ = ':';
    if (m_pretty)
        *at++ = ' ';
    m_used += key.size() + (m_pretty ? 4 : 3);
    m_afterKey = true;
}

void JSONTextWriter::key(QStringView key)
{
    separate();
    writeString(key);
    append(m_pretty ? ": " : ":", m_pretty ? 2 : 1);
    m_afterKey = true;
}

void JSONTextWriter::string(QStringView text)
{
    beforeValue();
    writeString(text);
}

void JSONTextWriter::latin1String(QLatin1StringView text)
{
    beforeValue();
    char* at = room(text.size() + 2);
    *at++ = '"';
    std::memcpy(at, text.data(), size_t(text.size()));
    at[text.size()] = '"';
    m_used += text.size() + 2;
}

void JSONTextWriter::uuid(const QUuid& id)
{
    beforeValue();
    char* at = room(38);
    at[0] = '"';
    writeUuidText(id, at + 1);
    at[37] = '"';
    m_used += 38;
}

bool JSONTextWriter::number(double value)
{
    // Tested before beforeValue(), so a refusal leaves no stray comma, and a waiting key can still
    // be given another value, such as null().
    if (!std::isfinite(value))
        return false;
    beforeValue();
    if (value == 0) {
        append('0'); // also for -0
        return true;
    }
    char* at = room(32);
    m_used += std::to_chars(at, at + 32, value).ptr - at;
    return true;
}

void JSONTextWriter::boolean(bool value)
{
    beforeValue();
    if (value)
        append("true", 4);
    else
        append("false", 5);
}

void JSONTextWriter::null()
{
    beforeValue();
    append("null", 4);
}

bool JSONTextWriter::value(const JSONValue& value)
{
    // The separator is written before the value is examined, so unlike number(), a false result
    // leaves partial text behind.
    beforeValue();
    return writeValue(value, m_depth);
}

bool JSONTextWriter::object(const JSONObject& object)
{
    beforeValue();
    return writeObject(object, m_depth);
}

// The value at the given indentation, its containers written here rather than through
// begin/end, which keeps deep props cheap.
bool JSONTextWriter::writeValue(const JSONValue& value, int depth)
{
    // Recursion carries the depth as an argument and leaves m_depth, m_first and m_afterKey
    // untouched; beforeValue() has already dealt with the surroundings of the outermost value.
    switch (value.kind()) {
    case JSONValue::Kind::object:
        return writeObject(value.object(), depth);
    case JSONValue::Kind::array:
        return writeArray(value.array(), depth);
    case JSONValue::Kind::string:
        writeString(value.string());
        return true;
    case JSONValue::Kind::number: {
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
        if (value.boolean())
            append("true", 4);
        else
            append("false", 5);
        return true;
    case JSONValue::Kind::null:
        append("null", 4);
        return true;
    }
    return false;
}

bool JSONTextWriter::writeObject(const JSONObject& object, int depth)
{
    if (object.isEmpty()) {
        append("{}", 2);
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
        append(m_pretty ? ": " : ":", m_pretty ? 2 : 1);
        if (!writeValue(member, depth + 1))
            return false;
    }
    newline(depth);
    append('}');
    return true;
}

bool JSONTextWriter::writeArray(const QList<JSONValue>& array, int depth)
{
    if (array.isEmpty()) {
        append("[]", 2);
        return true;
    }
    append('[');
    bool first = true;
    for (const JSONValue& element : array) {
        if (!first)
            append(',');
        first = false;
        newline(depth + 1);
        if (!writeValue(element, depth + 1))
            return false;
    }
    newline(depth);
    append(']');
    return true;
}

void JSONTextWriter::writeString(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    // The table is what turns solidus escaping on: with plainEscapes a "/" takes the short path
    // below and never reaches its case.
    const std::array<bool, 128>& escaped = m_escapeSolidus ? solidusEscapes : plainEscapes;
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    // At most six bytes per code unit (an escaped control character), plus the quotes.
    char* const start = room(text.size() * 6 + 2);
    // One room() call covers the whole string, so dst stays valid through the loop; m_used then
    // grows by the bytes really written.
    char* dst = start;
    *dst++ = '"';
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80 && !escaped[c]) {
            *dst++ = char(c);
            continue;
        }
        switch (c) {
        case u'"': *dst++ = '\\'; *dst++ = '"'; break;
        case u'\\': *dst++ = '\\'; *dst++ = '\\'; break;
        case u'/': *dst++ = '\\'; *dst++ = '/'; break;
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
                // The pair d83d de00 joins into U+1F600, written as f0 9f 98 80, and its second
                // unit is consumed here. The test of p covers a high half that ends the text.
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

} // namespace wexly
