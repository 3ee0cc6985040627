// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/project/WrittenFingerprint.h"

#include "domain/board/Board.h"
#include "domain/core/Sha256.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wexly {

namespace {

constexpr char viewportKey[] = "\"viewport\"";
constexpr qsizetype viewportKeySize = sizeof viewportKey - 1;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Past the JSON value that starts at `i` (after white space); -1 when the text ends first.
qsizetype skipValue(QByteArrayView text, qsizetype i)
{
    const qsizetype size = text.size();
    while (i < size && isSpace(text[i]))
        ++i;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
        } else if (depth == 0 && (c == ',' || c == '}' || c == ']' || isSpace(c))) {
            return i; // a number, true, false or null ended
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return depth == 0 && !inString ? i : -1;
}

// Whether a key "viewport" of the top-level object starts at `i`; where its value starts.
qsizetype viewportValueAt(QByteArrayView text, qsizetype i)
{
    if (text.size() - i < viewportKeySize || std::memcmp(text.data() + i, viewportKey, viewportKeySize) != 0)
        return -1;
    qsizetype j = i + viewportKeySize;
    while (j < text.size() && isSpace(text[j]))
        ++j;
    return j < text.size() && text[j] == ':' ? j + 1 : -1;
}

// Bytes that need a look inside a string, and outside one (white space, quotes, brackets).
constexpr std::array<bool, 256> stringStops = [] {
    std::array<bool, 256> stops{};
    stops[size_t('"')] = stops[size_t('\\')] = stops[size_t('/')] = true;
    return stops;
}();
constexpr std::array<bool, 256> structureStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {' ', '\n', '\t', '\r', '"', '{', '}', '[', ']'})
        stops[size_t(uchar(c))] = true;
    return stops;
}();

// Copies the bytes from `i` on that need no look to `to`, up to the first that does or the
// end, and answers its index. `to` needs 16 bytes of room past what it copies.
template <bool inString>
qsizetype copyPlain(const char* text, qsizetype i, qsizetype size, char*& to)
{
#if defined(__SSE2__)
    while (size - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        __m128i stops;
        if constexpr (inString) {
            stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                 _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
        } else {
            // White space is at most ' ' (bytes from 0x80 are caught too and looked at one by
            // one); the brackets differ from their square forms by 0x20.
            const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
            stops = _mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('}'))));
        }
        if (const unsigned bits = unsigned(_mm_movemask_epi8(stops))) {
            const int n = __builtin_ctz(bits);
            to += n;
            return i + n;
        }
        i += 16;
        to += 16;
    }
#endif
    const std::array<bool, 256>& stops = inString ? stringStops : structureStops;
    while (i < size && !stops[uchar(text[i])])
        *to++ = text[i++];
    return i;
}

// Past the run of spaces that starts at `i` (the indentation after a line break).
qsizetype skipSpaces(const char* text, qsizetype i, qsizetype size)
{
#if defined(__SSE2__)
    while (size - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
        if (spaces != 0xffff)
            return i + __builtin_ctz(~spaces);
        i += 16;
    }
#endif
    while (i < size && text[i] == ' ')
        ++i;
    return i;
}

// The text with white space outside strings dropped and "/" inside them escaped, and the
// top-level viewport's value replaced by `viewport`. `found` tells whether there was one.
// Plain runs are copied in blocks: this pass must stay well below encoding the board.
std::optional<QByteArray> compact(QByteArrayView pretty, const QByteArray& viewport, bool& found)
{
    found = false;
    const char* const text = pretty.data();
    const qsizetype size = pretty.size();
    qsizetype slashes = 0; // rare, so memchr finds them faster than a count of every byte
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '/', size_t(text + size - at))));
         ++at)
        ++slashes;
    QByteArray out(size + slashes + viewport.size() + 16, Qt::Uninitialized);
    char* to = out.data();
    int depth = 0;
    qsizetype i = 0;
    for (;;) {
        i = copyPlain<false>(text, i, size, to);
        if (i >= size)
            break;
        const char c = text[i];
        if (c == '"') {
            const qsizetype value = depth == 1 && !found ? viewportValueAt(pretty, i) : -1;
            if (value >= 0) {
                found = true;
                const qsizetype end = skipValue(pretty, value);
                if (end < 0)
                    return std::nullopt;
                std::memcpy(to, viewportKey, viewportKeySize);
                to += viewportKeySize;
                *to++ = ':';
                std::memcpy(to, viewport.constData(), size_t(viewport.size()));
                to += viewport.size();
                i = end;
                continue;
            }
            *to++ = c;
            ++i;
            for (;;) {
                i = copyPlain<true>(text, i, size, to);
                if (i >= size)
                    return std::nullopt;
                const char stop = text[i++];
                if (stop == '"') {
                    *to++ = stop;
                    break;
                }
                if (stop == '/') {
                    *to++ = '\\';
                    *to++ = '/';
                } else {
                    if (i >= size)
                        return std::nullopt;
                    *to++ = stop;
                    *to++ = text[i++];
                }
            }
            continue;
        }
        ++i;
        if (c == '\n') {
            i = skipSpaces(text, i, size);
            continue;
        }
        if (isSpace(c))
            continue;
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        *to++ = c;
    }
    if (depth != 0)
        return std::nullopt;
    out.truncate(to - out.constData());
    return out;
}

// The default viewport as the canonical text writes it; empty when it is not written.
const QByteArray& defaultViewportText()
{
    static const QByteArray text = [] {
        const std::optional<QByteArray> canonical = canonicalBoardText(Board());
        if (!canonical)
            return QByteArray();
        const QByteArrayView view(*canonical);
        // The canonical text is compact, so the value follows the key and its colon.
        const qsizetype at = view.indexOf(QByteArrayView("\"viewport\":"));
        if (at < 0)
            return QByteArray();
        const qsizetype value = at + viewportKeySize + 1;
        const qsizetype end = skipValue(view, value);
        return end < 0 ? QByteArray() : view.sliced(value, end - value).toByteArray();
    }();
    return text;
}

} // namespace

std::optional<QByteArray> canonicalTextFromFileText(QByteArrayView fileText)
{
    const QByteArray& viewport = defaultViewportText();
    if (viewport.isEmpty())
        return std::nullopt;
    bool found = false;
    std::optional<QByteArray> text = compact(fileText, viewport, found);
    if (!found)
        return std::nullopt;
    return text;
}

BoardFingerprint fingerprintFromFileText(const Board& board, QByteArrayView fileText)
{
    const std::optional<QByteArray> text = canonicalTextFromFileText(fileText);
    if (!text)
        return BoardFingerprint(board);
    BoardFingerprint fingerprint;
    fingerprint.version = board.version;
    fingerprint.nodes = board.nodes.size();
    fingerprint.edges = board.edges.size();
    fingerprint.digest = QString::fromLatin1(sha256(*text).toBase64());
    return fingerprint;
}

} // namespace wexly
