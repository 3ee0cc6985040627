// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/StyleSwatch.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"

namespace wexly::StyleSwatch {

// Supplies the colour controls with their token and palette tables and turns a paint into a brush.
// Both tables are built on first use and returned by reference; tokenName searches the same rows
// that the chips are made from.
const QList<ThemeColor>& themeColors()
{
    // The names are translated during this one build, so a later change of language does not reach
    // them.
    static const QList<ThemeColor> rows = [] {
        const std::pair<const char*, const char*> table[] = {
            {"ink", "文字"},      {"ink2", "文字（薄い）"},          {"ink3", "文字（より薄い）"}, {"accent", "強調"},
            {"accent-soft", "強調（薄い）"}, {"card", "カード"}, {"card-line", "カードの線"},  {"paper", "背景"},
        };
        QList<ThemeColor> out;
        for (const auto& [token, name] : table)
            out.append({QString::fromLatin1(token), UIText::l(QString::fromUtf8(name))});
        return out;
    }();
    return rows;
}

const QList<QStringList>& palette()
{
    static const QList<QStringList> rows{
        {"#FFFFFF", "#F1F1EF", "#DDDDDA", "#B4B4B0", "#8A8A86", "#5F5F5B", "#37352F", "#000000"},
        {"#E5484D", "#F76B15", "#FFC53D", "#30A46C", "#12A594", "#0090FF", "#6E56CF", "#D6409F"},
        {"#FDE2E2", "#FFE8D7", "#FFF3C4", "#DDF3E4", "#D7F4EF", "#DCEEFF", "#ECE7FB", "#FBE4F0"},
        {"#A82B30", "#B3470B", "#B07A00", "#1C7048", "#0B6E63", "#0060B0", "#4B3A99", "#9E2B72"},
    };
    return rows;
}

QString tokenName(const QString& token)
{
    // "paper" gives its translated name, while a token without a row comes back unchanged.
    for (const ThemeColor& row : themeColors()) {
        if (row.token == token)
            return row.name;
    }
    return token;
}

QBrush fill(const std::optional<NodeStyle::Paint>& paint, bool dark)
{
    // No paint has nothing to render, so the surface colour stands in for it, as on the grid's
    // unset chip.
    if (!paint)
        return QBrush(Theme::resolve(Theme::surface(), dark));
    return NodeStyleRendering::shapeStyle(*paint, std::nullopt, dark);
}

} // namespace wexly::StyleSwatch
