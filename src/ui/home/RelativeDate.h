// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long ago (or how far ahead) a moment is, in the words of the interface language: the
// largest calendar unit that separates it from now (years, months, weeks, days, hours,
// minutes, seconds), written short, with the names the language has for adjacent periods
// ("yesterday", "last wk.", "昨日", "先週").

#include "domain/core/Date.h"

#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace wexly::RelativeDate {

enum class Unit { year, month, week, day, hour, minute, second };

struct Difference {
    Unit unit = Unit::second;
    // Negative for the past; 0 only when the two moments are less than a second apart.
    qint64 value = 0;
    friend bool operator==(const Difference&, const Difference&) = default;
};

// The largest non-zero calendar unit from `now` to `date`, counted in `zone`.
Difference difference(const Date& date, const Date& now, const QTimeZone& zone);

// The text for `date` seen from `now`: English for "en", Japanese otherwise.
QString format(const Date& date, const Date& now, const QString& language,
               const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace wexly::RelativeDate
