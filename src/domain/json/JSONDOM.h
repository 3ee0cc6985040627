// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parsed document that JSONValue and the typed readers are built from. Only readers that
// decode records straight from the parse include this (it brings in the parser's header).

#include "domain/json/JSONValue.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstring>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace wexly {

// Texts repeat endlessly in board files: member keys, and short values such as colours and
// authors' names. One QString per distinct short text, shared by every place it occurs, saves
// an allocation and a UTF-8 conversion each. The cache is a fixed table indexed by a hash of
// the text, and a text that misses takes over its slot, so no document can make it slow.
// The keys and values that boards use most come from a fixed table of texts that are never
// freed, whose copies cost not even a reference count.
class JSONTextCache {
public:
    friend class ParsedJSONBuilder;
    // Sized for a document of about this many bytes.
    explicit JSONTextCache(qsizetype documentBytes = 0);
    QString text(std::string_view utf8);

    // Texts up to this many bytes are shared.
    static constexpr size_t shortText = 32;

private:
    // The text's bytes are kept in the slot, next to the hash, so that a look-up reads no
    // memory far from the table. The low bits of `key` hold the size, and a slot fills one
    // cache line.
    struct alignas(64) Slot {
        quint64 key = 0;
        char bytes[shortText];
        QString text;
    };
    static_assert(sizeof(Slot) == 64);
    std::vector<Slot> m_slots; // made at the first short text
    size_t m_size;

    // Small containers repeat as often (styles, strokes, sizes): each is kept under its
    // exact content, written out as bytes, and shared by every place it occurs.
    static constexpr size_t smallContainer = 120;
    struct ContainerSlot {
        quint64 hash = 0;
        quint32 size = 0;
        bool building = false; // filed before its value is built
        char bytes[smallContainer];
        JSONValue value;
    };
    std::vector<ContainerSlot> m_containers; // made at the first small container
};

// Whether two texts of one length hold the same bytes; compared in words in place, as keys and
// short texts are compared by the million. The last word overlaps the one before it, so no
// byte is compared alone and the number of branches barely depends on the length.
inline bool sameBytes(const char* a, const char* b, size_t size)
{
    const auto same = [&](size_t at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8) {
            if (!same(at, quint64()))
                return false;
        }
        return same(size - 8, quint64());
    }
    if (size >= 4)
        return same(0, quint32()) && same(size - 4, quint32());
    if (size >= 2)
        return same(0, quint16()) && same(size - 2, quint16());
    return size == 0 || *a == *b;
}

// Where an element sits in its document's tape (simdjson's tape format: a type in the top
// byte of each word, a payload below it). The element holds exactly this; reading it lets hot
// readers walk small values word by word instead of through the element accessors.
struct TapeRef {
    const simdjson::dom::document* doc;
    size_t index;
};
static_assert(sizeof(simdjson::dom::element) == sizeof(TapeRef) &&
              std::is_trivially_copyable_v<simdjson::dom::element>);
inline constexpr quint64 tapePayload = 0x00ffffffffffffffull;

inline TapeRef tapeRef(simdjson::dom::element element)
{
    TapeRef at;
    std::memcpy(&at, &element, sizeof at);
    return at;
}

// Whether the tape word at `i` (counted from the element) opens a container of this bracket
// whose close sits just before word `end`.
inline bool tapeOpens(const TapeRef& at, size_t i, size_t end, char bracket)
{
    const uint64_t word = at.doc->tape[at.index + i];
    return char(word >> 56) == bracket && size_t(quint32(word)) == at.index + end;
}

inline bool isTapeText(uint64_t word) { return char(word >> 56) == '"'; }

// The text a text word points at: its length, then its bytes, in the string buffer.
inline std::string_view tapeText(const simdjson::dom::document& doc, uint64_t word)
{
    const uint8_t* text = doc.string_buf.get() + (word & tapePayload);
    quint32 length;
    std::memcpy(&length, text, sizeof length);
    return {reinterpret_cast<const char*>(text + sizeof length), length};
}

// A number's two tape words as the double a JSONValue holds; false for anything else.
inline bool tapeNumber(const uint64_t* word, double& out)
{
    switch (char(*word >> 56)) {
    case 'l':
        out = double(qint64(word[1]));
        return true;
    case 'u':
        out = double(word[1]);
        return true;
    case 'd':
        std::memcpy(&out, &word[1], sizeof out);
        return true;
    default:
        return false;
    }
}

// A parsed string as a QString: what QString::fromUtf8 makes of it (a leading byte order
// mark dropped), decoded without checks, as the parser has checked the whole document.
QString textOf(std::string_view utf8);

// One complete JSON text in UTF-8, parsed by the thread's parser; nothing on any syntax error
// or invalid UTF-8. Integers beyond 64 bits read as the nearest double. The root stays valid
// until the thread parses again, so nothing may parse while it is in use.
std::optional<simdjson::dom::element> parseJSONDocument(QByteArrayView utf8);
// The same for text whose buffer holds at least SIMDJSON_PADDING bytes after it (a QByteArray
// with that much spare capacity): the parser reads it in place instead of copying it first.
std::optional<simdjson::dom::element> parseJSONDocument(const QByteArray& utf8);
// The same parsed into `document`, which then holds the parse: after a large text the
// parser's own buffers (an index of the text's structure, four bytes per mark) are given back
// at once, so they are not held while the parse is read.
std::optional<simdjson::dom::element> parseJSONDocumentInto(const QByteArray& utf8, simdjson::dom::document& document);
// Gives back the thread's parser buffers when a large text grew them, so they do not stay
// resident beside what was built from it; the last root is invalid afterwards.
void releaseLargeJSONParse();

// An object's members as a JSONObject, short texts shared through the cache.
JSONObject jsonObject(simdjson::dom::object object, JSONTextCache& texts);
// The element as a value tree, its short texts shared through the cache and its containers
// built at their final size.
JSONValue jsonValue(simdjson::dom::element element, JSONTextCache& texts);
// The members of an object as a JSONObject holds them: sorted by key in code-unit order, the
// last of repeated keys kept.
QList<std::pair<QString, simdjson::dom::element>> sortedMembers(simdjson::dom::object object);

} // namespace wexly
