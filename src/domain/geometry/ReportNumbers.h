// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the layout report writes numbers: whole numbers truncated toward zero, ratios with
// one decimal, both independent of the process locale.

#include <QtCore/QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace wexly::ReportNumbers {

inline QString whole(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    const double t = std::trunc(std::clamp(value, -9.0e18, 9.0e18));
    return QString::number(qint64(t));
}

// Rounded as printf's "%.1f".
inline QString oneDecimal(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return QStringLiteral("0.0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace wexly::ReportNumbers
