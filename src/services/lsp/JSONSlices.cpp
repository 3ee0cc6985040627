// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/lsp/JSONSlices.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexly::JSONSlices {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

qsizetype skipBlanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// Whether a byte of the word is a quote or a backslash, eight at a time: strings in answers
// are short, so a call per string to a library search costs more than it saves. Only the
// lowest flag is exact, which is the one taken.
inline quint64 quoteOrBackslash(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    const quint64 quote = word ^ (ones * '"');
    const quint64 backslash = word ^ (ones * '\\');
    return ((quote - ones) & ~quote & highs) | ((backslash - ones) & ~backslash & highs);
}

// One past the quote that closes the string opening at `at`; -1 when none does.
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype i = at + 1;
    while (i < size) {
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, sizeof word);
            const quint64 found = quoteOrBackslash(word);
            if (!found) {
                i += 8;
                continue;
            }
            i += qsizetype(std::countr_zero(found) / 8);
        } else if (data[i] != '"' && data[i] != '\\') {
            ++i;
            continue;
        }
        if (data[i] == '"')
            return i + 1;
        i += 2; // a backslash and the unit it escapes
    }
    return -1;
}

// Of 64 bytes, bit i set where byte i is a quote, a backslash, an opening or a closing
// bracket. The two brackets of each kind differ only in bit 5.
struct BlockMasks {
    quint64 quotes = 0, backslashes = 0, opens = 0, closes = 0;
};

inline BlockMasks blockMasks(const char* block)
{
    BlockMasks masks;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), lower = _mm_set1_epi8(0x20),
                  open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}');
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i folded = _mm_or_si128(bytes, lower);
        const int shift = 16 * part;
        masks.quotes |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)))) << shift;
        masks.backslashes |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)))) << shift;
        masks.opens |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, open)))) << shift;
        masks.closes |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(folded, close)))) << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const char c = block[i];
        masks.quotes |= quint64(c == '"') << i;
        masks.backslashes |= quint64(c == '\\') << i;
        masks.opens |= quint64((c | 0x20) == '{') << i;
        masks.closes |= quint64((c | 0x20) == '}') << i;
    }
#endif
    return masks;
}

// Bit i set where an odd number of bits up to and including i are set.
inline quint64 prefixParity(quint64 x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// One past the bracket that closes the container opening at `at`; -1 when none does. The
// text is read 64 bytes at a time as masks of quotes, backslashes and brackets, so a large
// answer costs a few operations per block rather than a branch per byte.
qsizetype containerEnd(QByteArrayView text, qsizetype at)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype depth = 0;
    bool inString = false;
    bool escapeCarry = false; // the block's first byte is escaped by the last one before it
    char tail[64];
    for (qsizetype start = at; start < size; start += 64) {
        const char* block = data + start;
        if (size - start < 64) {
            std::memset(tail, ' ', sizeof tail);
            std::memcpy(tail, block, size_t(size - start));
            block = tail;
        }
        const BlockMasks masks = blockMasks(block);
        quint64 backslashes = masks.backslashes;
        quint64 escaped = 0;
        if (escapeCarry) {
            escaped = 1;
            backslashes &= ~quint64(1);
            escapeCarry = false;
        }
        while (backslashes) {
            const int bit = std::countr_zero(backslashes);
            if (bit == 63) {
                escapeCarry = true;
                break;
            }
            escaped |= quint64(1) << (bit + 1);
            backslashes &= ~(quint64(1) << (bit + 1)); // an escaped backslash escapes nothing
            backslashes &= backslashes - 1;
        }
        quint64 strings = prefixParity(masks.quotes & ~escaped);
        if (inString)
            strings = ~strings;
        inString = strings >> 63;
        const quint64 opens = masks.opens & ~strings;
        quint64 brackets = opens | (masks.closes & ~strings);
        while (brackets) {
            const int bit = std::countr_zero(brackets);
            if (opens >> bit & 1) {
                ++depth;
            } else if (--depth == 0) {
                return start + bit + 1;
            }
            brackets &= brackets - 1;
        }
    }
    return -1;
}

} // namespace

std::optional<Span> value(QByteArrayView text, qsizetype at)
{
    at = skipBlanks(text, at);
    if (at >= text.size())
        return std::nullopt;
    qsizetype end = -1;
    switch (text[at]) {
    case '"':
        end = stringEnd(text, at);
        break;
    case '{':
    case '[':
        end = containerEnd(text, at);
        break;
    case ',':
    case ':':
    case '}':
    case ']':
        return std::nullopt;
    default:
        end = at;
        while (end < text.size() && !isBlank(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']')
            ++end;
        break;
    }
    if (end < 0)
        return std::nullopt;
    return Span{at, end};
}

namespace {

// Walks the members of the object at `at`: `take(key, valueAt)` reads the member's value from
// `valueAt` and gives where it ends, or nothing when it is broken. Gives the number of members,
// or nothing when no well-formed object starts there.
// `end` takes the place after the object.
template <typename Take>
std::optional<qsizetype> walkMembers(QByteArrayView text, qsizetype at, Take&& take, qsizetype* end = nullptr)
{
    at = skipBlanks(text, at);
    if (at >= text.size() || text[at] != '{')
        return std::nullopt;
    at = skipBlanks(text, at + 1);
    if (at < text.size() && text[at] == '}') {
        if (end)
            *end = at + 1;
        return 0;
    }
    qsizetype count = 0;
    while (at < text.size()) {
        if (text[at] != '"')
            return std::nullopt;
        const qsizetype keyEnd = stringEnd(text, at);
        if (keyEnd < 0)
            return std::nullopt;
        const QByteArrayView key = text.sliced(at + 1, keyEnd - at - 2);
        at = skipBlanks(text, keyEnd);
        if (at >= text.size() || text[at] != ':')
            return std::nullopt;
        ++count;
        const std::optional<qsizetype> valueEnd = take(key, at + 1);
        if (!valueEnd)
            return std::nullopt;
        at = skipBlanks(text, *valueEnd);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == '}') {
            if (end)
                *end = at + 1;
            return count;
        }
        if (text[at] != ',')
            return std::nullopt;
        at = skipBlanks(text, at + 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<Member>> members(QByteArrayView text, qsizetype at)
{
    QList<Member> out;
    const bool read = walkMembers(text, at, [&](QByteArrayView key, qsizetype valueAt) -> std::optional<qsizetype> {
                          const std::optional<Span> span = value(text, valueAt);
                          if (!span)
                              return std::nullopt;
                          out.append(Member{key, *span});
                          return span->end;
                      }).has_value();
    if (!read)
        return std::nullopt;
    return out;
}

std::optional<QList<Span>> elements(QByteArrayView text, qsizetype at, qsizetype* end)
{
    at = skipBlanks(text, at);
    if (at >= text.size() || text[at] != '[')
        return std::nullopt;
    QList<Span> out;
    at = skipBlanks(text, at + 1);
    if (at < text.size() && text[at] == ']') {
        if (end)
            *end = at + 1;
        return out;
    }
    while (at < text.size()) {
        const std::optional<Span> span = value(text, at);
        if (!span)
            return std::nullopt;
        out.append(*span);
        at = skipBlanks(text, span->end);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == ']') {
            if (end)
                *end = at + 1;
            return out;
        }
        if (text[at] != ',')
            return std::nullopt;
        at = skipBlanks(text, at + 1);
    }
    return std::nullopt;
}

std::optional<Span> listValue(QByteArrayView text, qsizetype at, std::optional<ListSpans>& list, QByteArrayView listKey)
{
    list.reset();
    at = skipBlanks(text, at);
    if (at < text.size() && text[at] == '[') {
        qsizetype end = 0;
        std::optional<QList<Span>> found = elements(text, at, &end);
        if (found) {
            list = ListSpans{std::move(*found), -1};
            return Span{at, end};
        }
    } else if (at < text.size() && text[at] == '{') {
        std::optional<QList<Span>> found;
        bool twice = false;
        qsizetype end = 0;
        const std::optional<qsizetype> count = walkMembers(
            text, at,
            [&](QByteArrayView name, qsizetype valueAt) -> std::optional<qsizetype> {
                if (name == listKey) {
                    // Written twice: which one a reader takes is not agreed on.
                    twice = twice || found.has_value();
                    qsizetype listEnd = 0;
                    std::optional<QList<Span>> elements = JSONSlices::elements(text, valueAt, &listEnd);
                    if (elements) {
                        found = std::move(elements);
                        return listEnd;
                    }
                }
                const std::optional<Span> span = value(text, valueAt);
                return span ? std::optional(span->end) : std::nullopt;
            },
            &end);
        if (count) {
            if (found && !twice)
                list = ListSpans{std::move(*found), *count};
            return Span{at, end};
        }
    }
    return value(text, at);
}

std::optional<QList<Member>> members(QByteArrayView text, qsizetype at, QByteArrayView key, std::optional<ListSpans>& list,
                                     QByteArrayView listKey)
{
    list.reset();
    QList<Member> out;
    bool listed = false;
    const bool read = walkMembers(text, at, [&](QByteArrayView name, qsizetype valueAt) -> std::optional<qsizetype> {
                          std::optional<ListSpans> found;
                          const std::optional<Span> span = name == key ? listValue(text, valueAt, found, listKey) : value(text, valueAt);
                          if (!span)
                              return std::nullopt;
                          if (name == key) {
                              // Written twice: the list is not taken.
                              list = listed ? std::nullopt : std::move(found);
                              listed = true;
                          }
                          out.append(Member{name, *span});
                          return span->end;
                      }).has_value();
    if (!read) {
        list.reset();
        return std::nullopt;
    }
    return out;
}

} // namespace wexly::JSONSlices
