// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/Date.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wexly {

namespace {

// The first and last whole seconds of years 1 to 9999 in UTC, in Unix seconds: the moments
// the written form can spell.
constexpr double firstSecond = -62135596800.0, lastSecond = 253402300799.0;

} // namespace

Date Date::now()
{
    return fromUnixSeconds(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void Date::writeISO8601(char* text) const
{
    // Only years 1 to 9999 can be read back: a moment outside them (from an undo file's
    // plain seconds, say) is written as the nearest end of that range, and a moment that is
    // not a number as the reference date.
    const double unix = unixSeconds();
    const double floored = std::isnan(unix) ? unixOffset : std::clamp(std::floor(unix), firstSecond, lastSecond);
    const qint64 seconds = qint64(floored);
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int inDay = int(seconds - days * 86400);
    // The proleptic Gregorian day of the count of days since 1970-01-01 (as QDate reckons,
    // without building one: boards write two dates per node).
    const qint64 shifted = days + 719468; // from 0000-03-01
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    std::memcpy(text, "0000-00-00T00:00:00Z", 20);
    const auto put = [&](int at, int digits, int value) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, 4, year);
    put(5, 2, month);
    put(8, 2, day);
    put(11, 2, inDay / 3600);
    put(14, 2, inDay / 60 % 60);
    put(17, 2, inDay % 60);
}

QString Date::iso8601() const
{
    char text[20];
    writeISO8601(text);
    return QString::fromLatin1(text, 20);
}

namespace {

// The writer's own form, "YYYY-MM-DDTHH:MM:SSZ", read without the general parser (board
// files hold two dates per node). Anything else is left to the general parser.
std::optional<Date> wholeSecondsUTC(QStringView text)
{
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z')
        return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype length) {
        int value = 0;
        for (qsizetype i = at; i < at + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return std::nullopt;
    constexpr qint64 unixEpochJulianDay = 2440588;
    const qint64 unixSeconds = (date.toJulianDay() - unixEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second;
    return Date::fromUnixSeconds(double(unixSeconds));
}

} // namespace

std::optional<Date> Date::fromISO8601(QStringView text)
{
    if (const std::optional<Date> fast = wholeSecondsUTC(text))
        return fast;
    // Only the date-time form with a zone (Z or an offset); bare dates are not dates here.
    if (text.size() < 20 || text[10] != u'T')
        return std::nullopt;
    const QChar last = text.back();
    if (last != u'Z' && !(text.size() >= 25 && (text[text.size() - 6] == u'+' || text[text.size() - 6] == u'-')))
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // An offset can carry the moment out of the years the written form spells; it would be
    // written back as another moment, so it is no date here.
    const double unix = double(parsed.toMSecsSinceEpoch()) / 1000.0;
    if (!(unix >= firstSecond && unix < lastSecond + 1))
        return std::nullopt;
    return fromUnixSeconds(unix);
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
