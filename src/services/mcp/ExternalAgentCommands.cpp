// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/ExternalAgentCommands.h"

#include "services/localization/UIText.h"

namespace wexly {

// Puts together the shell command lines that start claude or codex with this server configured,
// and the notices for a missing tool. The configuration, the approval option and the codex lines
// take the name from mcpServerName(), so the codex options address one entry. An agent other than
// claudeCode gets the codex text.
QString mcpServerName() { return QStringLiteral("wexly"); }

QString claudeServerConfiguration(const QString& url, const QString& tokenVariable)
{
    return QStringLiteral("{\"mcpServers\":{\"") + mcpServerName() + QStringLiteral("\":{\"type\":\"http\",\"url\":\"") + url +
           QStringLiteral("\",\"headers\":{\"Authorization\":\"Bearer ${") + tokenVariable + QStringLiteral("}\"}}}}");
}

const QString& codexApproval()
{
    static const QString text =
        QStringLiteral("-c 'mcp_servers.") + mcpServerName() + QStringLiteral(".default_tools_approval_mode=\"approve\"'");
    return text;
}

QString command(ExternalAgent agent, const QString& url, const QString& tokenVariable, bool continuing)
{
    if (agent == ExternalAgent::claudeCode) {
        // Single quotes keep the shell off the JSON, so "${variable}" reaches claude as written.
        return QStringLiteral("claude --mcp-config '") + claudeServerConfiguration(url, tokenVariable) + QStringLiteral("'") +
               QStringLiteral(" ${TSRY_CLAUDE_SETTINGS:+--settings} ${TSRY_CLAUDE_SETTINGS:+\"$TSRY_CLAUDE_SETTINGS\"}") +
               (continuing ? QStringLiteral(" --continue") : QString());
    }
    // The single quotes let the inner double quotes reach codex, which reads each value as a
    // quoted string. The second option passes the variable's name, not its content. `resume
    // --last` is a subcommand, so it follows the options.
    return QStringLiteral("codex -c 'mcp_servers.") + mcpServerName() + QStringLiteral(".url=\"") + url +
           QStringLiteral("\"' -c 'mcp_servers.") + mcpServerName() + QStringLiteral(".bearer_token_env_var=\"") + tokenVariable +
           QStringLiteral("\"' ") + codexApproval() + (continuing ? QStringLiteral(" resume --last") : QString());
}

QString manualCommand(ExternalAgent agent)
{
    // Double quotes let the shell fill in the variable yet keep the JSON as one argument.
    if (agent == ExternalAgent::claudeCode)
        return QStringLiteral("claude --mcp-config \"$TSRY_MCP_CONFIG\"");
    // The address must be expanded by the shell, so this option is in double quotes with its inner
    // ones escaped. The token option carries a mere name and stays in single quotes.
    return QStringLiteral("codex -c \"mcp_servers.") + mcpServerName() +
           QStringLiteral(".url=\\\"$TSRY_BOARD_URL\\\"\" -c 'mcp_servers.") + mcpServerName() +
           QStringLiteral(".bearer_token_env_var=\"TSRY_BOARD_TOKEN\"' ") + codexApproval();
}

QString install(ExternalAgent agent)
{
    if (agent == ExternalAgent::claudeCode) {
        return UIText::l(QStringLiteral("Claude Code が見つかりません。ターミナルで `npm i -g @anthropic-ai/claude-code` "
                                        "などで入れてから、もう一度開いてください"));
    }
    return UIText::l(
        QStringLiteral("Codex が見つかりません。ターミナルで `npm i -g @openai/codex` などで入れてから、もう一度開いてください"));
}

} // namespace wexly
