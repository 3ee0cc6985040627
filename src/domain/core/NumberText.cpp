// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/NumberText.h"

#include <QtCore/QByteArray>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace wexly {

namespace {

// Converts between numbers and text independently of the process locale. Parsing accepts a text
// only as a whole and reports failure as an empty optional; the C-locale object here serves the
// floating-point parser, while integers are read digit by digit.
locale_t cLocale()
{
    // Created once and never freed: the process-wide C locale object.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool isCSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

} // namespace

std::optional<double> doubleFromText(QStringView text)
{
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (text.isEmpty() || isCSpace(text.front().unicode()))
        return std::nullopt;
    for (QChar c : text) {
        // Only ASCII can be part of a C-locale literal; NUL would end the C string early.
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QByteArray bytes = text.toLatin1();
    char* end = nullptr;
    // strtod_l sets errno only on a range error, so an old value must be cleared first.
    errno = 0;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    // ERANGE also reports underflow, which is accepted with its tiny or zero result; a spelled-out
    // "inf" sets no error and passes.
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> integerFromText(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    // The negative range reaches one further: 2^63 against 2^63 - 1.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Tested before multiplying, so magnitude cannot wrap. After 922337203685477580, a final 8
        // passes for a negative number and fails for a positive one.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Negated while unsigned, since 2^63 has no positive qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<QByteArray> textFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return QByteArray("0"); // -0 equals 0, and readers may not keep its sign
    // The shortest form of a double takes at most 24 characters, so the buffer suffices.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

} // namespace wexly
