// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts shown about asks: form labels, relative times and the status line. The texts
// about deliveries and retractions are members of those values (Asks.h).

#include "domain/asks/Asks.h"
#include "domain/core/Date.h"

#include <QtCore/QString>

#include <optional>

namespace wexly {

class JSONObject;

// "一つ選ぶ", "いくつか選ぶ", "書いて答える", "はい／いいえ".
QString label(Asks::Form form);

namespace Asks {

// "たった今", minutes or hours ago, else month/day and time in the local time zone.
QString relative(const Date& date, const Date& now);
// Who answered, when, where it went, and whether it is cleared, joined by " · "; nothing
// while the ask is waiting.
std::optional<QString> statusLine(const JSONObject& props, const Date& now);

} // namespace Asks

} // namespace wexly
