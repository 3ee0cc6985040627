// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QLatin1StringView>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// The text of an HTML named character reference ("amp" for "&amp;"), or none for a name HTML
// does not define. Names are case-sensitive.
std::optional<QString> namedEntity(QLatin1StringView name);

} // namespace wexly
