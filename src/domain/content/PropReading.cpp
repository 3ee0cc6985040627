// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/PropReading.h"

#include "domain/core/NumberText.h"

#include <cmath>

namespace wexly {

// Turns loosely typed props into finite numbers or strings, with absence as the one failure
// result, and writes doubles as key text.
std::optional<double> finiteNumber(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    const std::optional<double> number = value->doubleValue();
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<double> finiteNumber(const JSONObject& props, QStringView key)
{
    return finiteNumber(props.find(key));
}

const QString* stringProp(const JSONObject& props, QStringView key) { return props.findString(key); }

QString keyNumber(double value)
{
    const std::optional<QByteArray> text = textFromDouble(value);
    // NaN is tested first because it compares false with 0 and would otherwise be named "-inf".
    if (!text)
        return std::isnan(value) ? QStringLiteral("nan") : value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    QString result = QString::fromLatin1(*text);
    // Only digits and a minus sign mean no fraction or exponent yet, so "15" gains ".0" and "1.5"
    // stays.
    bool plain = true;
    for (QChar c : result)
        plain = plain && (c.isDigit() || c == u'-');
    if (plain)
        result += QStringLiteral(".0");
    return result;
}

} // namespace wexly
