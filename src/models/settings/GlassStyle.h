// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// The look of floating panels chosen in settings: a solid card or translucent glass.
enum class GlassStyle { solid, regular };

QString toString(GlassStyle style);
// Exact, case-sensitive raw values; none for any other text.
std::optional<GlassStyle> glassStyleFromString(QStringView text);
// Every case, in settings order.
const QList<GlassStyle>& allGlassStyles();
// The settings label, in the interface language.
QString label(GlassStyle style);

} // namespace wexly
