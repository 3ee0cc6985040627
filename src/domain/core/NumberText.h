// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

// The number that the whole text spells as a C-locale floating-point literal
// (decimal, hexadecimal float, inf, nan), whatever the process locale.
// Empty text, leading white space, trailing characters or overflow give nothing.
std::optional<double> doubleFromText(QStringView text);

// A whole decimal number: optional sign and digits, nothing else, within 64 bits.
std::optional<qint64> integerFromText(QStringView text);

// The shortest text that reads back as the same double; nothing for NaN or infinity.
std::optional<QByteArray> textFromDouble(double value);

} // namespace wexly
