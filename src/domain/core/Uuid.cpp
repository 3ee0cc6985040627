// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Uuid.h"

#include <array>

namespace wexly {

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

// Hexadecimal digit values of the ASCII characters; 16 marks every other one.
constexpr std::array<uchar, 128> hexDigits = [] {
    std::array<uchar, 128> table{};
    table.fill(16);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = uchar(c);
    for (int c = 0; c < 6; ++c) {
        table['a' + c] = uchar(10 + c);
        table['A' + c] = uchar(10 + c);
    }
    return table;
}();

int hexValue(char16_t c) { return c < 128 ? hexDigits[c] : 16; }
int hexValue(char c) { return hexValue(char16_t(uchar(c))); }

// Where each byte's two digits start in the 36-character form.
constexpr int byteStarts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

// The canonical form in code units of either width: a UTF-8 text holds it exactly when its
// UTF-16 form does, as every character of it is ASCII.
template <typename Unit>
std::optional<QUuid> parsedUuid(const Unit* units, qsizetype size)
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

std::optional<QUuid> uuidFromUtf8(QByteArrayView text)
{
    return parsedUuid(text.data(), text.size());
}

} // namespace wexly
