// SPDX-License-Identifier: GPL-3.0-or-later
#include "Date.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QTimeZone>

#include <cmath>

namespace wexly {

Date Date::now()
{
    return fromUnixSeconds(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QString Date::iso8601() const
{
    const qint64 whole = qint64(std::floor(unixSeconds()));
    return QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

std::optional<Date> Date::fromISO8601(QStringView text)
{
    // Only the date-time form with a zone (Z or an offset); bare dates are not dates here.
    if (text.size() < 20 || text[10] != u'T')
        return std::nullopt;
    const QChar last = text.back();
    if (last != u'Z' && !(text.size() >= 25 && (text[text.size() - 6] == u'+' || text[text.size() - 6] == u'-')))
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return fromUnixSeconds(double(parsed.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(unixSeconds() * 1000.0)), QTimeZone::utc());
}

size_t qHash(const Date& date, size_t seed) noexcept
{
    return ::qHash(date.secondsSince2001 == 0 ? 0.0 : date.secondsSince2001, seed);
}

} // namespace wexly
