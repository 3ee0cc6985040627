// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/GlassStyle.h"

#include "services/localization/UIText.h"

namespace wexly {

// Converts the panel style to raw text, back again, and to a label; toString and
// glassStyleFromString each spell out the raw values, so both must change together or a saved
// style no longer parses.
QString toString(GlassStyle style)
{
    return style == GlassStyle::solid ? QStringLiteral("solid") : QStringLiteral("regular");
}

std::optional<GlassStyle> glassStyleFromString(QStringView text)
{
    if (text == u"solid")
        return GlassStyle::solid;
    if (text == u"regular")
        return GlassStyle::regular;
    return std::nullopt;
}

const QList<GlassStyle>& allGlassStyles()
{
    static const QList<GlassStyle> all{GlassStyle::solid, GlassStyle::regular};
    return all;
}

QString label(GlassStyle style)
{
    return UIText::l(style == GlassStyle::solid ? QStringLiteral("ベタ塗り") : QStringLiteral("標準"));
}

} // namespace wexly
