// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/AgentProcess.h"

namespace wexly::AgentProcess {

namespace {

// Recognizes an agent tool by its executable path, argument zero or, under an interpreter, its
// script. `below` asks `agent` about each descendant of a shell in a process snapshot and stops at
// the first match.
QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

bool isInterpreter(const QString& exe)
{
    // The prefix also takes in versioned names such as "node22".
    return exe == u"node" || exe == u"bun" || exe == u"deno" || exe.startsWith(u"node");
}

} // namespace

std::optional<ExternalAgent> agent(const ProcessTree::Info& info)
{
    const QString path = info.path.toLower();
    const QString exe = lastComponent(path);
    const QString first = info.arguments.isEmpty() ? QString() : lastComponent(info.arguments.first().toLower());
    // A tool run by an interpreter is named by its script.
    const QString script =
        isInterpreter(exe) && info.arguments.size() >= 2 ? info.arguments.at(1).toLower() : QString();
    // The comparisons are on lower-case text. For `node
    // /usr/lib/node_modules/@openai/codex/bin/codex.js` the executable and argument zero say only
    // "node"; the script matches, so the result is codex.
    if (exe == u"claude" || first == u"claude" || path.contains(u"/share/claude/") || script.contains(u"claude-code")
        || script.contains(u"@anthropic-ai/claude"))
        return ExternalAgent::claudeCode;
    if (exe.startsWith(u"codex") || first == u"codex" || path.contains(u"/@openai/codex/")
        || script.contains(u"@openai/codex") || script.endsWith(u"/codex.js"))
        return ExternalAgent::codex;
    return std::nullopt;
}

std::optional<Found> below(const ProcessTree::Snapshot& snapshot, qint32 shellPid, const QString& serverName)
{
    for (qint32 pid : snapshot.descendants(shellPid, searchDepth)) {
        const std::optional<QString> path = snapshot.path(pid);
        if (!path)
            continue;
        const QStringList arguments = snapshot.arguments(pid);
        const std::optional<ExternalAgent> kind = agent({*path, arguments});
        if (!kind)
            continue;
        // The name may stand inside a longer argument, such as a setting or a file path.
        bool connected = false;
        for (const QString& argument : arguments)
            if (argument.contains(serverName)) {
                connected = true;
                break;
            }
        return Found{*kind, connected, pid};
    }
    return std::nullopt;
}

} // namespace wexly::AgentProcess
