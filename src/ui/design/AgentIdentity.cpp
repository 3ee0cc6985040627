// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/AgentIdentity.h"

#include "ui/design/Theme.h"

namespace wexly::AgentIdentity {

// Looks for two words in an author's display name, ignoring case, and turns the match into a
// colour. The two agent colours are built once, on first use, and handed out by reference; any
// other author gets the theme's AI fill. A name such as "Codex with Claude" gives Kind::claude,
// because that test runs first.
Kind kind(const Author& author)
{
    const QString name = author.displayName().toLower();
    if (name.contains(QLatin1String("claude")))
        return Kind::claude;
    if (name.contains(QLatin1String("codex")))
        return Kind::codex;
    return Kind::generic;
}

const ThemeColor& claude()
{
    static const ThemeColor color = Theme::pair(QColor::fromRgbF(0.87f, 0.45f, 0.27f), QColor::fromRgbF(0.95f, 0.56f, 0.38f));
    return color;
}

const ThemeColor& codex()
{
    static const ThemeColor color = Theme::pair(QColor::fromRgbF(0.27f, 0.52f, 0.92f), QColor::fromRgbF(0.52f, 0.72f, 1.0f));
    return color;
}

ThemeColor color(const Author& author)
{
    switch (kind(author)) {
    case Kind::claude: return claude();
    case Kind::codex: return codex();
    case Kind::generic: break;
    }
    return Theme::aiFill();
}

} // namespace wexly::AgentIdentity
