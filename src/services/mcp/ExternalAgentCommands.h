// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command lines that start the agent command-line tools connected to the board's local
// server. Lines for app terminals name the token's variable and never hold a token.

#include "services/terminal/ExternalAgent.h"

#include <QtCore/QString>

namespace wexly {

// The fixed name every configuration registers the server under.
QString mcpServerName();
// The claude server configuration: compact JSON whose token is "${variable}".
QString claudeServerConfiguration(const QString& url, const QString& tokenVariable);
// The line a new tab runs.
QString command(ExternalAgent agent, const QString& url, const QString& tokenVariable, bool continuing);
// The shorter line typed into a terminal whose environment holds the connection.
QString manualCommand(ExternalAgent agent);
// The codex option approving the server's tools.
const QString& codexApproval();
// The notice shown when the tool is not installed.
QString install(ExternalAgent agent);

} // namespace wexly
