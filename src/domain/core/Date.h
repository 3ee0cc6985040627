// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>

#include <optional>

class QDateTime;

namespace wexly {

// A moment as seconds since 2001-01-01 00:00:00 UTC, the way stored forms count it.
struct Date {
    double secondsSince2001 = 0;

    static constexpr double unixOffset = 978307200.0; // 2001-01-01 in Unix seconds

    static Date now();
    static Date fromUnixSeconds(double seconds) { return {seconds - unixOffset}; }
    double unixSeconds() const { return secondsSince2001 + unixOffset; }

    // "YYYY-MM-DDTHH:MM:SSZ" in UTC; fractions of a second are dropped.
    QString iso8601() const;
    // The same 20 characters written to `out`, for writers that build text in place.
    void writeISO8601(char* out) const;
    // Reads the writer's form; fractions of a second and numeric offsets are also accepted, as
    // long as the moment lies within the years the writer spells (1 to 9999 in UTC).
    static std::optional<Date> fromISO8601(QStringView text);

    QDateTime toDateTime() const;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

size_t qHash(const Date& date, size_t seed = 0) noexcept;

} // namespace wexly
