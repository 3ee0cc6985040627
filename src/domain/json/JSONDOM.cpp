// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/json/JSONDOM.h"

#include <algorithm>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <string>
#include <cstring>

namespace wexly {

JSONTextCache::JSONTextCache(qsizetype documentBytes)
{
    // A slot per 128 bytes of text, within 64 and 2048, as a power of two.
    m_size = 64;
    while (m_size < 2048 && qsizetype(m_size) * 128 < documentBytes)
        m_size *= 2;
}

namespace {

// A hash of a short text: its length and its first and last eight bytes (all of
// it when shorter, taken in as few loads). Texts that differ only in between share a slot,
// and take turns in it.
[[gnu::always_inline]] inline quint64 shortTextHash(std::string_view utf8)
{
    quint64 first = 0, last = 0;
    if (utf8.size() >= 8) {
        std::memcpy(&first, utf8.data(), 8);
        std::memcpy(&last, utf8.data() + utf8.size() - 8, 8);
    } else if (utf8.size() >= 4) { // two words that overlap cover every byte
        quint32 front, back;
        std::memcpy(&front, utf8.data(), 4);
        std::memcpy(&back, utf8.data() + utf8.size() - 4, 4);
        first = quint64(front) << 32 | back;
    } else if (!utf8.empty()) {
        const auto byte = [&](size_t i) { return quint64(static_cast<unsigned char>(utf8[i])); };
        first = byte(0) << 16 | byte(utf8.size() / 2) << 8 | byte(utf8.size() - 1);
    }
    quint64 hash = (first ^ (quint64(utf8.size()) << 56)) * 0x9e3779b97f4a7c15ull;
    hash = (hash ^ (hash >> 29) ^ last) * 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 32);
}

} // namespace

namespace {

// Member keys and values that boards hold everywhere.
constexpr const char16_t* commonTexts[] = {
    u"accent", u"agent", u"align", u"angle", u"answeredBy", u"auto", u"blur", u"bold", u"box", u"cellStyles",
    u"cells", u"center", u"color", u"colorScale", u"column_field", u"columns", u"d", u"database_id", u"deck",
    u"deliveredTo", u"direction", u"emphasis", u"files", u"fill", u"fills", u"fit", u"fixed", u"font",
    u"fontSize", u"free", u"gap", u"graph", u"group", u"header", u"heights", u"hidesNotes", u"html", u"human",
    u"icon", u"icons", u"image", u"italic", u"key", u"label", u"lane", u"laneSizes", u"lanes", u"layout",
    u"left", u"letterSpacing", u"lineHeight", u"linear", u"marginTop", u"maxWidth", u"merges", u"minWidth",
    u"mode", u"name", u"notes", u"opacity", u"order", u"padding", u"page", u"path", u"preset", u"radius",
    u"rect", u"references", u"resolved", u"right", u"role", u"row_field", u"rows", u"runs", u"shadow",
    u"shape", u"size", u"sizing", u"slide", u"slideIndex", u"slot", u"spread", u"start", u"step",
    u"stepSizes", u"stops", u"stroke", u"style", u"subtitle", u"surface", u"table", u"text", u"theme",
    u"title", u"type", u"underline", u"version", u"view", u"weight", u"when", u"width", u"widths", u"x",
    u"y", u"yellow"};

struct CommonText {
    quint64 hash = 0;
    std::string_view utf8;
    QString text; // raw data: copies share no counted block
};

// The common texts by hash, open addressing in a table four times their number.
class CommonTexts {
public:
    CommonTexts()
    {
        for (const char16_t* text : commonTexts) {
            const qsizetype size = qsizetype(std::char_traits<char16_t>::length(text));
            std::string& bytes = m_bytes.emplace_back(size_t(size), ' ');
            for (qsizetype i = 0; i < size; ++i)
                bytes[size_t(i)] = char(text[i]);
        }
        for (size_t i = 0; i < std::size(commonTexts); ++i) {
            const std::string_view utf8 = m_bytes[i];
            const quint64 hash = shortTextHash(utf8);
            size_t at = size_t(hash) & mask;
            while (!m_entries[at].utf8.empty())
                at = (at + 1) & mask;
            m_entries[at] = {hash, utf8, QString::fromRawData(reinterpret_cast<const QChar*>(commonTexts[i]),
                                                              qsizetype(utf8.size()))};
        }
    }

    const QString* find(std::string_view utf8, quint64 hash) const
    {
        for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
            const CommonText& entry = m_entries[at];
            if (entry.utf8.empty())
                return nullptr;
            if (entry.hash == hash && entry.utf8.size() == utf8.size() &&
                sameBytes(entry.utf8.data(), utf8.data(), utf8.size()))
                return &entry.text;
        }
    }

private:
    static constexpr size_t mask = 511;
    static_assert(std::size(commonTexts) * 4 <= mask + 1);
    std::vector<std::string> m_bytes;
    CommonText m_entries[mask + 1];
};

} // namespace

QString JSONTextCache::text(std::string_view utf8)
{
    if (utf8.empty() || utf8.size() > shortText)
        return textOf(utf8);
    const quint64 hash = shortTextHash(utf8);
    if (m_slots.empty())
        m_slots.resize(m_size);
    // The document's own slots first: a text that repeats is found in one probe, common or not.
    Slot& slot = m_slots[size_t(hash >> 8) & (m_size - 1)];
    const quint64 key = (hash & ~quint64(0xff)) | utf8.size();
    if (slot.key == key && sameBytes(slot.bytes, utf8.data(), utf8.size()))
        return slot.text;
    slot.key = key;
    std::memcpy(slot.bytes, utf8.data(), utf8.size());
    static const CommonTexts common;
    const QString* text = common.find(utf8, hash);
    slot.text = text ? *text : textOf(utf8);
    return slot.text;
}

namespace {

// Decodes one code point at p, or eight ASCII bytes at once; false when the text is cut
// short there, which the parser never lets through.
[[gnu::always_inline]] inline bool decodeUtf8Step(const unsigned char*& p, const unsigned char* end, char16_t*& out)
{
    if (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ull) == 0) {
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            out += 8;
            p += 8;
            return true;
        }
    }
    const unsigned lead = *p;
    if (lead < 0x80) {
        *out++ = char16_t(lead);
        ++p;
    } else if (lead >= 0xe0 && lead < 0xf0 && end - p >= 3) { // most of Japanese text
        *out++ = char16_t((lead & 0x0f) << 12 | (p[1] & 0x3f) << 6 | (p[2] & 0x3f));
        p += 3;
    } else if (lead < 0xe0 && end - p >= 2) {
        *out++ = char16_t((lead & 0x1f) << 6 | (p[1] & 0x3f));
        p += 2;
    } else if (lead >= 0xf0 && end - p >= 4) {
        const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3f) << 12 |
                              char32_t(p[2] & 0x3f) << 6 | char32_t(p[3] & 0x3f);
        *out++ = QChar::highSurrogate(code);
        *out++ = QChar::lowSurrogate(code);
        p += 4;
    } else {
        return false;
    }
    return true;
}

bool decodeUtf8Plain(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
    while (p < end) {
        if (!decodeUtf8Step(p, end, out))
            return false;
    }
    return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WEXLY_UTF8_BLOCKS 1

// For each mask of eight 16-bit lanes: the byte shuffle that packs the chosen lanes to the
// front.
struct Utf16Packs {
    alignas(16) unsigned char shuffles[256][16];
};

constexpr Utf16Packs makeUtf16Packs()
{
    Utf16Packs packs{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned count = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane) & 1) {
                packs.shuffles[mask][2 * count] = static_cast<unsigned char>(2 * lane);
                packs.shuffles[mask][2 * count + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++count;
            }
        }
        for (unsigned lane = count; lane < 8; ++lane)
            packs.shuffles[mask][2 * lane] = packs.shuffles[mask][2 * lane + 1] = 0x80;
    }
    return packs;
}

constexpr Utf16Packs utf16Packs = makeUtf16Packs();

// Decodes the whole code points among the sixteen bytes at p, sixteen more being there to
// write to, and returns the bytes taken: none where the bytes are not what the step above
// would read as sequences of one to three bytes. A code point counts only once the next
// byte in the block starts another, so one cut by the block's end waits for the next block.
[[gnu::target("ssse3,popcnt")]] inline size_t decodeUtf8Block(const unsigned char* p, char16_t*& out)
{
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(x) == 0) { // all ASCII
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(x, zero));
        out += 16;
        return 16;
    }
    const __m128i continuation =
        _mm_cmpeq_epi8(_mm_and_si128(x, _mm_set1_epi8(char(0xc0))), _mm_set1_epi8(char(0x80)));
    // Where the leads say a continuation byte belongs; every byte before the first that
    // disagrees, and before any lead of four bytes, reads as the step reads it.
    const auto atLeast = [&](unsigned char bound) {
        return _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(char(bound))), x);
    };
    const __m128i expected = _mm_or_si128(_mm_slli_si128(atLeast(0xc0), 1), _mm_slli_si128(atLeast(0xe0), 2));
    const unsigned disagree =
        unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_xor_si128(expected, continuation), atLeast(0xf0))));
    // The last byte of each code point: the next one starts another. Valid text without
    // four-byte sequences never disagrees, so the mask is taken as it comes and only cut
    // back on a branch: the way to the next block does not wait for the check.
    unsigned ends = (~unsigned(_mm_movemask_epi8(continuation)) & 0xffff) >> 1;
    if (disagree != 0) [[unlikely]] {
        ends &= ((1u << __builtin_ctz(disagree)) - 1) >> 1;
        if (ends == 0)
            return 0;
    }
    // Every byte as the last of a code point: its own bits, those of the one before when it
    // is a continuation, and those of a three-byte lead two before.
    const __m128i low = _mm_and_si128(x, _mm_set1_epi8(0x7f));
    const __m128i middle = _mm_and_si128(_mm_and_si128(_mm_slli_si128(x, 1), _mm_set1_epi8(0x3f)), continuation);
    const __m128i top = _mm_and_si128(_mm_and_si128(_mm_slli_si128(x, 2), _mm_set1_epi8(0x0f)),
                                      _mm_and_si128(continuation, _mm_slli_si128(continuation, 1)));
    const __m128i zero = _mm_setzero_si128();
    const auto units = [](__m128i lowMiddle, __m128i topHigh) {
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(lowMiddle, _mm_set1_epi16(0xff)),
                                         _mm_and_si128(_mm_srli_epi16(lowMiddle, 2), _mm_set1_epi16(0x0fc0))),
                            _mm_slli_epi16(topHigh, 4));
    };
    const unsigned firstEnds = ends & 0xff;
    const unsigned secondEnds = ends >> 8;
    const __m128i first = _mm_shuffle_epi8(units(_mm_unpacklo_epi8(low, middle), _mm_unpacklo_epi8(zero, top)),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(utf16Packs.shuffles[firstEnds])));
    const __m128i second = _mm_shuffle_epi8(units(_mm_unpackhi_epi8(low, middle), _mm_unpackhi_epi8(zero, top)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(utf16Packs.shuffles[secondEnds])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + __builtin_popcount(firstEnds)), second);
    out += __builtin_popcount(ends);
    return size_t(32 - __builtin_clz(ends));
}

// The same for 32 bytes, in two halves of 16 as the wide shuffles work: each half's units are
// packed on their own, so a block writes four runs of up to eight units.
#define WEXLY_WIDE [[gnu::target("avx2,popcnt")]] inline

WEXLY_WIDE __m256i wideAtLeast(__m256i x, unsigned char bound)
{
    return _mm256_cmpeq_epi8(_mm256_max_epu8(x, _mm256_set1_epi8(char(bound))), x);
}

// The bytes moved up by one or two places across the halves, zeros coming in.
WEXLY_WIDE __m256i wideShiftedByOne(__m256i x)
{
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 15);
}

WEXLY_WIDE __m256i wideShiftedByTwo(__m256i x)
{
    return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 14);
}

WEXLY_WIDE __m256i wideUnits(__m256i lowMiddle, __m256i topHigh)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(lowMiddle, _mm256_set1_epi16(0xff)),
                                           _mm256_and_si256(_mm256_srli_epi16(lowMiddle, 2), _mm256_set1_epi16(0x0fc0))),
                           _mm256_slli_epi16(topHigh, 4));
}

WEXLY_WIDE __m256i widePacks(unsigned highEnds, unsigned lowEnds)
{
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(utf16Packs.shuffles[highEnds]),
                               reinterpret_cast<const __m128i*>(utf16Packs.shuffles[lowEnds]));
}

WEXLY_WIDE size_t decodeUtf8WideBlock(const unsigned char* p, char16_t*& out)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if (_mm256_movemask_epi8(x) == 0) { // all ASCII
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(x)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(x, 1)));
        out += 32;
        return 32;
    }
    const __m256i continuation =
        _mm256_cmpeq_epi8(_mm256_and_si256(x, _mm256_set1_epi8(char(0xc0))), _mm256_set1_epi8(char(0x80)));
    const __m256i expected =
        _mm256_or_si256(wideShiftedByOne(wideAtLeast(x, 0xc0)), wideShiftedByTwo(wideAtLeast(x, 0xe0)));
    const unsigned disagree = unsigned(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_xor_si256(expected, continuation), wideAtLeast(x, 0xf0))));
    unsigned ends = ~unsigned(_mm256_movemask_epi8(continuation)) >> 1;
    if (disagree != 0) [[unlikely]] {
        ends &= ((1u << __builtin_ctz(disagree)) - 1) >> 1;
        if (ends == 0)
            return 0;
    }
    const __m256i low = _mm256_and_si256(x, _mm256_set1_epi8(0x7f));
    const __m256i middle =
        _mm256_and_si256(_mm256_and_si256(wideShiftedByOne(x), _mm256_set1_epi8(0x3f)), continuation);
    const __m256i top = _mm256_and_si256(_mm256_and_si256(wideShiftedByTwo(x), _mm256_set1_epi8(0x0f)),
                                         _mm256_and_si256(continuation, wideShiftedByOne(continuation)));
    const __m256i zero = _mm256_setzero_si256();
    // Bytes 0-7 and 16-23, then 8-15 and 24-31.
    const unsigned ends0 = ends & 0xff, ends1 = (ends >> 8) & 0xff, ends2 = (ends >> 16) & 0xff, ends3 = ends >> 24;
    const __m256i outer = _mm256_shuffle_epi8(
        wideUnits(_mm256_unpacklo_epi8(low, middle), _mm256_unpacklo_epi8(zero, top)), widePacks(ends2, ends0));
    const __m256i inner = _mm256_shuffle_epi8(
        wideUnits(_mm256_unpackhi_epi8(low, middle), _mm256_unpackhi_epi8(zero, top)), widePacks(ends3, ends1));
    char16_t* at = out;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(outer));
    at += __builtin_popcount(ends0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(inner));
    at += __builtin_popcount(ends1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_extracti128_si256(outer, 1));
    at += __builtin_popcount(ends2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_extracti128_si256(inner, 1));
    out += __builtin_popcount(ends);
    return size_t(32 - __builtin_clz(ends));
}

#undef WEXLY_WIDE

// Each byte makes at most one unit, so as many bytes left as a block leave room for its units.
[[gnu::target("ssse3,popcnt")]] bool decodeUtf8Blocks(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
    while (p < end) {
        if (end - p >= 16) {
            if (const size_t taken = decodeUtf8Block(p, out)) {
                p += taken;
                continue;
            }
        }
        if (!decodeUtf8Step(p, end, out))
            return false;
    }
    return true;
}

[[gnu::target("avx2,popcnt")]] bool decodeUtf8WideBlocks(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
    while (p < end) {
        if (end - p >= 32) {
            if (const size_t taken = decodeUtf8WideBlock(p, out)) {
                p += taken;
                continue;
            }
        }
        if (end - p >= 16) {
            if (const size_t taken = decodeUtf8Block(p, out)) {
                p += taken;
                continue;
            }
        }
        if (!decodeUtf8Step(p, end, out))
            return false;
    }
    return true;
}

enum class Utf8Blocks { none, narrow, wide };

const Utf8Blocks utf8Blocks = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("popcnt"))
        return Utf8Blocks::none;
    if (__builtin_cpu_supports("avx2"))
        return Utf8Blocks::wide;
    return __builtin_cpu_supports("ssse3") ? Utf8Blocks::narrow : Utf8Blocks::none;
}();

#endif

} // namespace

namespace {

[[gnu::always_inline]] inline bool decodeUtf8(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
#ifdef WEXLY_UTF8_BLOCKS
    return utf8Blocks == Utf8Blocks::wide     ? decodeUtf8WideBlocks(p, end, out)
           : utf8Blocks == Utf8Blocks::narrow ? decodeUtf8Blocks(p, end, out)
                                              : decodeUtf8Plain(p, end, out);
#else
    return decodeUtf8Plain(p, end, out);
#endif
}

} // namespace

QString textOf(std::string_view utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = p + utf8.size();
    if (end - p >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
        p += 3;
    // Texts of a few hundred bytes are decoded on the stack and copied into a block of their
    // exact size: Japanese text takes a third of its bytes in units, and blocks three times
    // too large cost memory traffic on every later read and when the board is freed.
    constexpr qsizetype stackUnits = 512;
    if (end - p <= stackUnits) {
        char16_t units[stackUnits]; // never more units than bytes
        char16_t* out = units;
        if (!decodeUtf8(p, end, out))
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        return QString(reinterpret_cast<const QChar*>(units), out - units);
    }
    QString text(end - p, Qt::Uninitialized); // never more units than bytes
    char16_t* const start = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = start;
    if (!decodeUtf8(p, end, out)) // cut short, so not from the parser: leave it to the checking decoder
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    text.truncate(out - start);
    return text;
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

} // namespace

namespace {

// Buffers up to this size stay with the thread's parser for the next text.
constexpr size_t keptParseCapacity = size_t(4) << 20;

simdjson::dom::parser& threadParser()
{
    thread_local simdjson::dom::parser parser;
    return parser;
}

std::optional<simdjson::dom::element> parsedDocument(QByteArrayView utf8, bool padded)
{
    // simdjson bounds nesting depth, so recursive walks over what it parsed are bounded too.
    // No JSON text is empty; an empty view may also carry no buffer, which the parser must not see.
    if (utf8.isEmpty())
        return std::nullopt;
    simdjson::dom::parser& parser = threadParser();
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
    return parsedDocument(utf8, false);
}

std::optional<simdjson::dom::element> parseJSONDocument(const QByteArray& utf8)
{
    // The room after the text: a block trimmed at its front counts that room in its capacity.
    const qsizetype after = const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd();
    return parsedDocument(QByteArrayView(utf8), after >= qsizetype(simdjson::SIMDJSON_PADDING));
}

std::optional<simdjson::dom::element> parseJSONDocumentInto(const QByteArray& utf8, simdjson::dom::document& document)
{
    if (utf8.isEmpty())
        return std::nullopt;
    const qsizetype after = const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd();
    const bool padded = after >= qsizetype(simdjson::SIMDJSON_PADDING);
    simdjson::dom::parser& parser = threadParser();
    simdjson::dom::element root;
    auto error = parser.parse_into_document(document, utf8.constData(), size_t(utf8.size()), !padded).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        const QByteArray rewritten = withBigIntegersAsDoubles(QByteArrayView(utf8));
        error = parser.parse_into_document(document, rewritten.constData(), size_t(rewritten.size())).get(root);
    }
    releaseLargeJSONParse();
    if (error != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}

void releaseLargeJSONParse()
{
    simdjson::dom::parser& parser = threadParser();
    if (parser.capacity() > keptParseCapacity)
        parser = simdjson::dom::parser();
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// With the moves inlined, GCC takes a moved-from alternative for one read uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Builds values from a parse, which never holds a NaN. Building a value is flattened: the
// parser's accessors are not inlined otherwise.
class ParsedJSONBuilder {
public:
    [[gnu::flatten]] static JSONValue value(simdjson::dom::element element, JSONTextCache& texts)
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
        case element_type::ARRAY:
        case element_type::OBJECT:
            return container(element, texts);
        }
        return JSONValue();
    }

    static JSONObject object(simdjson::dom::object source, JSONTextCache& texts)
    {
        QList<JSONObject::Member> members;
        members.reserve(qsizetype(source.size()));
        for (simdjson::dom::key_value_pair field : source)
            members.emplaceBack(texts.text(field.key), value(field.value, texts));
        return JSONObject::fromMembers(std::move(members));
    }

private:
    static JSONValue built(simdjson::dom::element element, JSONTextCache& texts)
    {
        if (element.type() == simdjson::dom::element_type::OBJECT)
            return JSONValue(JSONValue::NoNaN{}, object(element.get_object().value_unsafe(), texts));
        const simdjson::dom::array source = element.get_array().value_unsafe();
        JSONArray array;
        array.reserve(qsizetype(source.size()));
        for (simdjson::dom::element child : source)
            array.append(value(child, texts));
        return JSONValue(JSONValue::NoNaN{}, std::move(array));
    }

    // The element's exact content, as far as a value tree keeps it, written into the buffer
    // from the parse's tape: the tape's type of each word (containers open and close, keys and
    // texts alike are texts) with each text's length and bytes and each number as the double
    // a value tree holds; false when it does not fit. Equal content is an equal tape, so the
    // same value.
    struct Content {
        // Room past the limit for a whole short text, copied at its full width.
        char bytes[JSONTextCache::smallContainer + JSONTextCache::shortText];
        size_t size = 0;

        bool putTag(char tag)
        {
            if (size == JSONTextCache::smallContainer)
                return false;
            bytes[size++] = tag;
            return true;
        }
        bool putNumber(double number)
        {
            if (size + 1 + sizeof number > JSONTextCache::smallContainer)
                return false;
            bytes[size] = 'n';
            std::memcpy(bytes + size + 1, &number, sizeof number);
            size += 1 + sizeof number;
            return true;
        }
        // A short text of the parse's string buffer, which has padding after every text: its
        // bytes are copied as one fixed-size block and only `length` of them kept.
        bool putText(const uint8_t* text, quint32 length)
        {
            if (length > JSONTextCache::shortText || size + 2 + length > JSONTextCache::smallContainer)
                return false;
            bytes[size] = 's';
            bytes[size + 1] = char(quint8(length));
            std::memcpy(bytes + size + 2, text, JSONTextCache::shortText);
            size += 2 + length;
            return true;
        }

        bool container(simdjson::dom::element json)
        {
            const TapeRef at = tapeRef(json);
            const uint64_t* tape = at.doc->tape.get();
            const uint64_t open = tape[at.index];
            // The open word holds the index just past the matching close; every word puts at
            // least one byte, so a longer span cannot fit.
            const size_t end = size_t(quint32(open));
            if (end <= at.index || end - at.index > JSONTextCache::smallContainer)
                return false;
            for (size_t i = at.index; i < end; ++i) {
                const uint64_t word = tape[i];
                const char type = char(word >> 56);
                switch (type) {
                case '{':
                case '}':
                case '[':
                case ']':
                case 't':
                case 'f':
                case 'n':
                    if (!putTag(type))
                        return false;
                    break;
                case '"': {
                    const std::string_view text = tapeText(*at.doc, word);
                    if (!putText(reinterpret_cast<const uint8_t*>(text.data()), quint32(text.size())))
                        return false;
                    break;
                }
                case 'l':
                case 'u':
                case 'd': {
                    double number;
                    if (i + 1 >= end || !tapeNumber(&tape[i], number) || !putNumber(number))
                        return false;
                    ++i;
                    break;
                }
                default:
                    return false;
                }
            }
            return true;
        }
    };

    static quint64 contentHash(const Content& content)
    {
        quint64 hash = content.size * 0x9e3779b97f4a7c15ull;
        size_t at = 0;
        for (; at + 8 <= content.size; at += 8) {
            quint64 word;
            std::memcpy(&word, content.bytes + at, 8);
            hash = (hash ^ word) * 0xff51afd7ed558ccdull;
            hash ^= hash >> 32;
        }
        quint64 tail = 0;
        std::memcpy(&tail, content.bytes + at, content.size - at);
        hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ull;
        return hash ^ (hash >> 29);
    }

    // The content's slot: found holds the value; missing files the content there, for the
    // value to follow once it is built. The content buffer lives only here, never on the stack
    // of the recursion that builds nested containers.
    [[gnu::noinline]] static JSONTextCache::ContainerSlot* lookUp(simdjson::dom::element element,
                                                                  JSONTextCache& texts, bool& found)
    {
        constexpr size_t slotCount = 256;
        Content content;
        found = false;
        if (!content.container(element))
            return nullptr;
        const quint64 hash = contentHash(content);
        if (texts.m_containers.empty())
            texts.m_containers.resize(slotCount);
        JSONTextCache::ContainerSlot& slot = texts.m_containers[size_t(hash) & (slotCount - 1)];
        if (!slot.building && slot.hash == hash && slot.size == content.size &&
            sameBytes(slot.bytes, content.bytes, content.size)) {
            found = true;
            return &slot;
        }
        slot.hash = hash;
        slot.size = quint32(content.size);
        std::memcpy(slot.bytes, content.bytes, content.size);
        slot.value = JSONValue();
        slot.building = true;
        return &slot;
    }

    // A small container is looked up by its content and built only when it is new there. A new
    // one gets its value after it is built, unless a container inside it took the slot
    // meanwhile: those are smaller, so the slot's size tells.
    static JSONValue container(simdjson::dom::element element, JSONTextCache& texts)
    {
        bool found = false;
        JSONTextCache::ContainerSlot* slot = lookUp(element, texts, found);
        if (found)
            return slot->value;
        const quint64 hash = slot ? slot->hash : 0;
        const quint32 size = slot ? slot->size : 0;
        JSONValue value = built(element, texts);
        if (slot && slot->building && slot->hash == hash && slot->size == size) {
            slot->value = value;
            slot->building = false;
        }
        return value;
    }
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

JSONValue jsonValue(simdjson::dom::element element, JSONTextCache& texts)
{
    return ParsedJSONBuilder::value(element, texts);
}

JSONObject jsonObject(simdjson::dom::object object, JSONTextCache& texts)
{
    return ParsedJSONBuilder::object(object, texts);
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
