// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lenient reading of node props: a value of the wrong type reads as absent, never fails.

#include "domain/json/JSONValue.h"

#include <QtCore/QString>

#include <optional>

namespace wexly {

// A JSON number, or a string spelling one; infinities and not-a-number read as absent.
std::optional<double> finiteNumber(const JSONValue* value);
std::optional<double> finiteNumber(const JSONObject& props, QStringView key);

// The string under a key, or null when absent or not a string.
const QString* stringProp(const JSONObject& props, QStringView key);

// At or below lo gives lo, above hi gives hi.
inline double clampedTo(double value, double lo, double hi)
{
    if (value <= lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

// The shortest text that reads back as the same double, always with a fractional part
// ("15.0"), as cache keys write sizes and weights.
QString keyNumber(double value);

} // namespace wexly
