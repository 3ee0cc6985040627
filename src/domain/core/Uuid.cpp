// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Uuid.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wexly {

QUuid newUuid()
{
    quint64 words[2];
    QRandomGenerator::global()->fillRange(words);
    uchar bytes[16];
    std::memcpy(bytes, words, sizeof bytes);
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), sizeof bytes));
}


void writeUuidText(const QUuid& id, char* out)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto put = [&](quint64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 15];
    };
    put(id.data1, 8);
    *out++ = '-';
    put(id.data2, 4);
    *out++ = '-';
    put(id.data3, 4);
    *out++ = '-';
    put(quint64(id.data4[0]) << 8 | id.data4[1], 4);
    *out++ = '-';
    for (int i = 2; i < 8; ++i)
        put(id.data4[i], 2);
}

QString uuidString(const QUuid& id)
{
    char text[36];
    writeUuidText(id, text);
    return QString::fromLatin1(text, 36);
}

namespace {

// Hexadecimal digit values of the code units below 256; 16 marks every other one.
constexpr std::array<uchar, 256> hexDigits = [] {
    std::array<uchar, 256> table{};
    table.fill(16);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = uchar(c);
    for (int c = 0; c < 6; ++c) {
        table['a' + c] = uchar(10 + c);
        table['A' + c] = uchar(10 + c);
    }
    return table;
}();

int hexValue(char16_t c) { return c < 256 ? hexDigits[c] : 16; }

// Where each byte's two digits start in the 36-character form.
constexpr int byteStarts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

std::optional<QUuid> parsedUuid(const char16_t* units, qsizetype size)
{
    if (size != 36)
        return std::nullopt;
    if (units[8] != '-' || units[13] != '-' || units[18] != '-' || units[23] != '-')
        return std::nullopt;
    uchar bytes[16];
    int bad = 0;
    for (int i = 0; i < 16; ++i) {
        const int high = hexValue(units[byteStarts[i]]);
        const int low = hexValue(units[byteStarts[i] + 1]);
        bad |= high | low;
        bytes[i] = uchar(high << 4 | low);
    }
    if (bad & 16)
        return std::nullopt;
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9], bytes[10],
                 bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

} // namespace

std::optional<QUuid> uuidFromString(QStringView text)
{
    // Read directly: ids are read by the ten thousand when a board loads.
    return parsedUuid(text.utf16(), text.size());
}

#ifndef __SSE2__

namespace {

// Eight hexadecimal digits (in text order, from a little-endian load) as a number, or nothing
// when one of them is not a digit. Each byte is tested and converted in place, all at once.
std::optional<quint32> hexWord(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    if (word & highs)
        return std::nullopt;
    // With every byte below 0x80, these sums and differences stay inside their bytes.
    const auto atLeast = [&](unsigned char low) { return (word + ones * (0x80u - low)) & highs; };
    const auto atMost = [&](unsigned char high) { return (ones * (0x80u + high) - word) & highs; };
    const quint64 digit = atLeast('0') & atMost('9');
    const quint64 letter = (atLeast('A') & atMost('F')) | (atLeast('a') & atMost('f'));
    if ((digit | letter) != highs)
        return std::nullopt;
    quint64 values = (word & (ones * 0x0f)) + (letter >> 7) * 9;
    values = qbswap(values); // the first digit in the top byte
    values = (values | (values >> 4)) & 0x00ff00ff00ff00ffull;
    values = (values | (values >> 8)) & 0x0000ffff0000ffffull;
    return quint32(values | (values >> 16));
}

} // namespace

#endif

#ifdef __SSE2__

namespace {

// The digit values of 16 characters, and in `ok` a mask of those that are digits at all.
__m128i hexNibbles(__m128i text, int& ok)
{
    const __m128i digit = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    // Unsigned "at most": the minimum is the value itself.
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    ok = _mm_movemask_epi8(_mm_or_si128(isDigit, isLetter));
    return _mm_or_si128(_mm_and_si128(isDigit, digit),
                        _mm_andnot_si128(isDigit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
}

// Pairs of digit values, first digit high, as bytes: eight from each argument.
__m128i hexBytes(__m128i low, __m128i high)
{
    const __m128i mask = _mm_set1_epi16(0x00ff);
    const auto pairs = [&](__m128i nibbles) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, mask), 4), _mm_srli_epi16(nibbles, 8));
    };
    return _mm_packus_epi16(pairs(low), pairs(high));
}

} // namespace

#endif

std::optional<QUuid> uuidFromUtf8(QByteArrayView text)
{
    if (text.size() != 36)
        return std::nullopt;
    const char* units = text.data();
    if (units[8] != '-' || units[13] != '-' || units[18] != '-' || units[23] != '-')
        return std::nullopt;
#ifdef __SSE2__
    // Ids are read by the ten thousand: the 32 digits are gathered from overlapping loads
    // (0-7, 9-12, 14-17 from the first three; 19-22, 24-35 from the last two) and converted
    // sixteen at a time.
    const auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at)); };
    const auto select = [](__m128i mask, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    };
    const __m128i first8 = _mm_set_epi32(0, 0, -1, -1);
    const __m128i first12 = _mm_set_epi32(0, -1, -1, -1);
    const __m128i first4 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i front = select(first8, load(0), select(first12, load(1), load(2)));
    const __m128i back = select(first4, load(19), load(20));
    int frontOK = 0, backOK = 0;
    const __m128i frontNibbles = hexNibbles(front, frontOK);
    const __m128i backNibbles = hexNibbles(back, backOK);
    if ((frontOK & backOK) != 0xffff)
        return std::nullopt;
    // The 16 bytes in text order as two words, taken apart in registers: the first three
    // fields are big-endian numbers, the last eight bytes stay in text order.
    alignas(16) char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), hexBytes(frontNibbles, backNibbles));
    quint64 low, high;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    QUuid id(qFromBigEndian(quint32(low)), qFromBigEndian(quint16(low >> 32)), qFromBigEndian(quint16(low >> 48)), 0,
             0, 0, 0, 0, 0, 0, 0);
    std::memcpy(id.data4, &high, sizeof id.data4);
    return id;
#else
    // The 32 digits as four words: 0-7, 9-12 with 14-17, 19-22 with 24-27, 28-35.
    char digits[32];
    std::memcpy(digits, units, 8);
    std::memcpy(digits + 8, units + 9, 4);
    std::memcpy(digits + 12, units + 14, 4);
    std::memcpy(digits + 16, units + 19, 4);
    std::memcpy(digits + 20, units + 24, 12);
    quint32 words[4];
    for (int i = 0; i < 4; ++i) {
        quint64 word;
        std::memcpy(&word, digits + 8 * i, 8);
        const std::optional<quint32> value = hexWord(qFromLittleEndian(word));
        if (!value)
            return std::nullopt;
        words[i] = *value;
    }
    return QUuid(words[0], ushort(words[1] >> 16), ushort(words[1]), uchar(words[2] >> 24), uchar(words[2] >> 16),
                 uchar(words[2] >> 8), uchar(words[2]), uchar(words[3] >> 24), uchar(words[3] >> 16),
                 uchar(words[3] >> 8), uchar(words[3]));
#endif
}

} // namespace wexly
