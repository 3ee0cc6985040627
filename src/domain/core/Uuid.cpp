// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Uuid.h"

#include <array>

namespace wexly {

QString uuidString(const QUuid& id)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    const QByteArray bytes = id.toRfc4122();
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        const uchar byte = uchar(bytes[i]);
        *out++ = digits[byte >> 4];
        *out++ = digits[byte & 15];
    }
    return text;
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

// Where each byte's two digits start in the 36-character form.
constexpr int byteStarts[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};

} // namespace

std::optional<QUuid> uuidFromString(QStringView text)
{
    // Read directly: ids are read by the ten thousand when a board loads.
    if (text.size() != 36)
        return std::nullopt;
    const char16_t* units = text.utf16();
    if (units[8] != u'-' || units[13] != u'-' || units[18] != u'-' || units[23] != u'-')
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
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

} // namespace wexly
