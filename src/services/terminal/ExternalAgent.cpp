// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/ExternalAgent.h"

namespace wexly {

// Gives each agent tool its title, command name and identifier. `fromString` compares with
// `toString`, so the two stay inverse; the match is exact and `out` is untouched on failure. A new
// tool needs its own branches here.
QString title(ExternalAgent agent)
{
    return agent == ExternalAgent::claudeCode ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

QString commandName(ExternalAgent agent)
{
    return agent == ExternalAgent::claudeCode ? QStringLiteral("claude") : QStringLiteral("codex");
}

QString toString(ExternalAgent agent)
{
    return agent == ExternalAgent::claudeCode ? QStringLiteral("claudeCode") : QStringLiteral("codex");
}

bool fromString(QStringView text, ExternalAgent& out)
{
    for (const auto agent : allExternalAgents) {
        if (text == toString(agent)) {
            out = agent;
            return true;
        }
    }
    return false;
}

} // namespace wexly
