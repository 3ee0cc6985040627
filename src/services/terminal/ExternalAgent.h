// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>

namespace wexly {

// The agent command-line tools that app terminals run and connect to the board.
enum class ExternalAgent { claudeCode, codex };

inline constexpr std::array allExternalAgents{ExternalAgent::claudeCode, ExternalAgent::codex};

// "Claude Code", "Codex".
QString title(ExternalAgent agent);
// The program's name on the search path: "claude", "codex".
QString commandName(ExternalAgent agent);
QString toString(ExternalAgent agent);
bool fromString(QStringView text, ExternalAgent& out);

} // namespace wexly
