// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Numbers written into slides by agents and people. Only plain finite decimals count, so no
// infinity or NaN ever reaches a size or a frame.

#include <QtCore/QStringView>

#include <optional>

namespace wexly {

class JSONValue;

namespace SlideNumbers {

// The value of a decimal literal (sign, digits, point, exponent) that is finite as a double;
// nothing for any other text (hexadecimal, "inf", "nan", spaces, overflow).
std::optional<double> decimal(QStringView text);
// A JSON number, or a string holding a decimal as above; nothing otherwise or for null.
std::optional<double> number(const JSONValue* value);

} // namespace SlideNumbers

} // namespace wexly
