// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/RelativeDate.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace wexly::RelativeDate {

namespace {

// Turns two moments into a signed count of one calendar unit, and that into words. Both moments
// become date-times in the given zone; difference then walks a cursor from the earlier to the
// later, taking off years, months and days, and reports the first unit that is not zero. format
// picks the text by unit and sign from two tables, whose rows must keep the order of Unit.
QDateTime at(const Date& date, const QTimeZone& zone)
{
    // Whole milliseconds, kept within the years QDateTime can count.
    const double ms = std::clamp(date.unixSeconds() * 1000.0, -8.0e15, 8.0e15);
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms)), zone);
}

struct Words {
    const char* past;   // "%1" is the count
    const char* future;
    const char* last;   // value -1, or nullptr when the language has no name
    const char* next;   // value +1
};

// Indexed by Unit.
constexpr std::array<Words, 7> english{{
    {"%1 yr. ago", "in %1 yr.", "last yr.", "next yr."},
    {"%1 mo. ago", "in %1 mo.", "last mo.", "next mo."},
    {"%1 wk. ago", "in %1 wk.", "last wk.", "next wk."},
    {"%1 days ago", "in %1 days", "yesterday", "tomorrow"},
    {"%1 hr. ago", "in %1 hr.", nullptr, nullptr},
    {"%1 min. ago", "in %1 min.", nullptr, nullptr},
    {"%1 sec. ago", "in %1 sec.", nullptr, nullptr},
}};

constexpr std::array<Words, 7> japanese{{
    {"%1 年前", "%1 年後", "昨年", "来年"},
    {"%1 か月前", "%1 か月後", "先月", "来月"},
    {"%1 週間前", "%1 週間後", "先週", "来週"},
    {"%1 日前", "%1 日後", "昨日", "明日"},
    {"%1 時間前", "%1 時間後", nullptr, nullptr},
    {"%1 分前", "%1 分後", nullptr, nullptr},
    {"%1 秒前", "%1 秒後", nullptr, nullptr},
}};

} // namespace

Difference difference(const Date& date, const Date& now, const QTimeZone& zone)
{
    // A moment that is no number is taken as now.
    if (!std::isfinite(date.secondsSince2001) || !std::isfinite(now.secondsSince2001))
        return {Unit::second, 0};
    const QDateTime then = at(date, zone);
    const QDateTime reference = at(now, zone);
    const bool past = then < reference;
    const QDateTime& from = past ? then : reference;
    const QDateTime& to = past ? reference : then;

    // Whole units from the earlier moment, largest first, each taken off before the next.
    qint64 years = to.date().year() - from.date().year();
    // Year numbers alone count too much: 2023-12-31 to 2024-01-01 gives 1, but a full year on lies
    // past the end, so it drops to 0.
    if (years > 0 && from.addYears(int(years)) > to)
        --years;
    QDateTime cursor = from.addYears(int(years));
    qint64 months = qint64(to.date().year() - cursor.date().year()) * 12 + to.date().month() - cursor.date().month();
    // From 2023-01-31 to 2023-03-01 the count is 2, but two months on is March 31, so 1 remains.
    // The cursor then moves to February 28, the last day of the shorter month, with 1 day left.
    if (months > 0 && cursor.addMonths(int(months)) > to)
        --months;
    cursor = cursor.addMonths(int(months));
    // daysTo counts changes of date, not 24-hour spans: 23:00 to 01:00 gives 1, which the next
    // check takes back, leaving 2 hours.
    qint64 days = cursor.daysTo(to);
    if (days > 0 && cursor.addDays(days) > to)
        --days;
    cursor = cursor.addDays(days);
    const qint64 seconds = cursor.msecsTo(to) / 1000;

    // Ten days become 1 week and 3 days, and the week is reported; 3725 seconds become 1 hour, 2
    // minutes and 5 seconds, and the hour is.
    const std::array<qint64, 7> counts{years, months, days / 7, days % 7, seconds / 3600, seconds % 3600 / 60, seconds % 60};
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0)
            return {Unit(i), past ? -counts[i] : counts[i]};
    }
    return {Unit::second, 0};
}

QString format(const Date& date, const Date& now, const QString& language, const QTimeZone& zone)
{
    const Difference d = difference(date, now, zone);
    const bool inEnglish = language == u"en";
    if (d.value == 0)
        return inEnglish ? QStringLiteral("now") : QStringLiteral("今");
    // Words has names for a distance of 1 only, so the Japanese names for two days are chosen
    // before the table.
    if (!inEnglish && d.unit == Unit::day && (d.value == -2 || d.value == 2))
        return d.value < 0 ? QStringLiteral("一昨日") : QStringLiteral("明後日");
    const Words& words = (inEnglish ? english : japanese)[size_t(d.unit)];
    // Hours, minutes and seconds have no such name, so -1 goes on to the counted form, as in "1
    // hr. ago".
    if (d.value == -1 && words.last)
        return QString::fromUtf8(words.last);
    if (d.value == 1 && words.next)
        return QString::fromUtf8(words.next);
    const qint64 count = d.value < 0 ? -d.value : d.value;
    return QString::fromUtf8(d.value < 0 ? words.past : words.future).arg(count);
}

} // namespace wexly::RelativeDate
