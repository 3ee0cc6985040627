// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which agent command-line tool a process is, and whether one runs below a terminal's shell.

#include "services/platform/ProcessTree.h"
#include "services/terminal/ExternalAgent.h"

#include <optional>

namespace wexly::AgentProcess {

struct Found {
    ExternalAgent agent = ExternalAgent::claudeCode;
    // Some argument names the board's server, so the tool was started connected.
    bool connected = false;
    qint32 pid = 0;
    friend bool operator==(const Found&, const Found&) = default;
};

// How deep below a shell the search goes.
inline constexpr int searchDepth = 5;

std::optional<ExternalAgent> agent(const ProcessTree::Info& info);
// The first agent process in the walk below the shell.
std::optional<Found> below(const ProcessTree::Snapshot& snapshot, qint32 shellPid, const QString& serverName);

} // namespace wexly::AgentProcess
