// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/Project.h"
#include "services/mcp/ExternalAgentCommands.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace external_access_tests {

using namespace wexly;

namespace {

const QString url = QStringLiteral("http://127.0.0.1:41234/mcp");

TEST(AgentCommandLines, areExact)
{
    const QString claude =
        QStringLiteral(R"(claude --mcp-config '{"mcpServers":{"wexly":{"type":"http","url":"http://127.0.0.1:41234/mcp","headers":{"Authorization":"Bearer ${TSRY_BOARD_TOKEN}"}}}}' ${TSRY_CLAUDE_SETTINGS:+--settings} ${TSRY_CLAUDE_SETTINGS:+"$TSRY_CLAUDE_SETTINGS"})");
    EXPECT_EQ(command(ExternalAgent::claudeCode, url, QStringLiteral("TSRY_BOARD_TOKEN"), false), claude);
    EXPECT_EQ(command(ExternalAgent::claudeCode, url, QStringLiteral("TSRY_BOARD_TOKEN"), true), claude + QStringLiteral(" --continue"));
    const QString codex =
        QStringLiteral(R"(codex -c 'mcp_servers.wexly.url="http://127.0.0.1:41234/mcp"' -c 'mcp_servers.wexly.bearer_token_env_var="V"' -c 'mcp_servers.wexly.default_tools_approval_mode="approve"')");
    EXPECT_EQ(command(ExternalAgent::codex, url, QStringLiteral("V"), false), codex);
    EXPECT_EQ(command(ExternalAgent::codex, url, QStringLiteral("V"), true), codex + QStringLiteral(" resume --last"));
    EXPECT_EQ(manualCommand(ExternalAgent::claudeCode), QStringLiteral(R"(claude --mcp-config "$TSRY_MCP_CONFIG")"));
    EXPECT_EQ(manualCommand(ExternalAgent::codex),
              QStringLiteral(R"(codex -c "mcp_servers.wexly.url=\"$TSRY_BOARD_URL\"" -c 'mcp_servers.wexly.bearer_token_env_var="TSRY_BOARD_TOKEN"' -c 'mcp_servers.wexly.default_tools_approval_mode="approve"')"));
    EXPECT_EQ(claudeServerConfiguration(QStringLiteral("U"), QStringLiteral("V")),
              QStringLiteral(R"({"mcpServers":{"wexly":{"type":"http","url":"U","headers":{"Authorization":"Bearer ${V}"}}}})"));
    // The agent detection looks for the server's name in the tool's arguments.
    for (const auto agent : allExternalAgents)
        EXPECT_TRUE(command(agent, url, QStringLiteral("T"), false).contains(mcpServerName()));
    EXPECT_TRUE(manualCommand(ExternalAgent::codex).contains(mcpServerName()));
    EXPECT_TRUE(install(ExternalAgent::codex).contains(QStringLiteral("`npm i -g @openai/codex`")));
    EXPECT_TRUE(install(ExternalAgent::claudeCode).contains(QStringLiteral("`npm i -g @anthropic-ai/claude-code`")));
}

TEST(AgentCommandLines, outsideSnippets)
{
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(MCPExternalAccess::claudeCommand(url, token),
              QStringLiteral(R"(claude mcp add --transport http wexly http://127.0.0.1:41234/mcp --header "Authorization: Bearer 0123456789abcdef0123456789abcdef")"));
    EXPECT_EQ(MCPExternalAccess::codexConfig(url),
              QStringLiteral("[mcp_servers.wexly]\nurl = \"http://127.0.0.1:41234/mcp\"\nbearer_token_env_var = "
                             "\"TSRY_BOARD_TOKEN\"\ndefault_tools_approval_mode = \"approve\""));
    EXPECT_EQ(MCPExternalAccess::codexExport(token), QStringLiteral("export TSRY_BOARD_TOKEN=") + token);
}

TEST(OutsideAccess, preferredPorts)
{
    MemoryPreferences defaults;
    const Project project{QStringLiteral("/home/a/p/")};
    const QString key = QStringLiteral("mcp.port./home/a/p");
    EXPECT_EQ(MCPExternalAccess::portKey(project), key);
    for (const qint64 kept : {41000, 48999}) {
        defaults.setInteger(key, kept);
        EXPECT_EQ(MCPExternalAccess::preferredPort(project, defaults), kept);
    }
    for (const std::optional<qint64> replaced : {std::optional<qint64>(40999), std::optional<qint64>(49000), std::optional<qint64>()}) {
        if (replaced)
            defaults.setInteger(key, *replaced);
        else
            defaults.removeObject(key);
        const quint16 port = MCPExternalAccess::preferredPort(project, defaults);
        EXPECT_GE(port, 41000);
        EXPECT_LE(port, 48999);
        EXPECT_EQ(defaults.integerValue(key), port);
        EXPECT_EQ(MCPExternalAccess::preferredPort(project, defaults), port);
    }
    EXPECT_FALSE(MCPExternalAccess::isEnabled(project, defaults));
    defaults.setBool(QStringLiteral("mcp.externalAllowed"), true);
    EXPECT_TRUE(MCPExternalAccess::isEnabled(project, defaults));
}

struct StoreScope {
    MemorySecretStore store;
    SecretStore* previous;
    StoreScope() : previous(Keychain::setStore(&store)) { MCPExternalAccess::forgetKnownTokens(); }
    ~StoreScope()
    {
        Keychain::setStore(previous);
        MCPExternalAccess::forgetKnownTokens();
    }
};

TEST(OutsideAccess, oneTokenPerProjectKeptInTheSecretStore)
{
    StoreScope scope;
    const Project a{QStringLiteral("/home/a/p")};
    const Project b{QStringLiteral("/home/a/q")};
    EXPECT_EQ(MCPExternalAccess::account(a), QStringLiteral("mcp-external-/home/a/p"));
    const QString first = MCPExternalAccess::token(a);
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(MCPExternalAccess::token(a), first);
    EXPECT_EQ(Keychain::read(MCPExternalAccess::account(a)), first);
    EXPECT_NE(MCPExternalAccess::token(b), first);

    // A new run reads the stored token back.
    MCPExternalAccess::forgetKnownTokens();
    EXPECT_FALSE(MCPExternalAccess::knownToken(a));
    EXPECT_EQ(MCPExternalAccess::token(a), first);

    const QString renewed = MCPExternalAccess::regenerateToken(a);
    EXPECT_NE(renewed, first);
    EXPECT_EQ(MCPExternalAccess::token(a), renewed);
    EXPECT_EQ(Keychain::read(MCPExternalAccess::account(a)), renewed);
    EXPECT_EQ(scope.store.itemCount(), 2);
}

TEST(OutsideAccess, aFailingSecretStoreKeepsOneTokenForTheRun)
{
    StoreScope scope;
    scope.store.setFailure(KeychainStatus::notAvailable);
    const Project a{QStringLiteral("/home/a/p")};
    const QString token = MCPExternalAccess::token(a);
    EXPECT_EQ(MCPExternalAccess::token(a), token);
    EXPECT_EQ(MCPExternalAccess::knownToken(a), token);
    EXPECT_EQ(scope.store.itemCount(), 0);
}

TEST(OutsideAccess, theTokenLoadsOffTheMainThread)
{
    StoreScope scope;
    const Project a{QStringLiteral("/home/a/p")};
    QObject receiver;
    std::optional<QString> loaded;
    MCPExternalAccess::loadToken(a, &receiver, [&](const QString& token) { loaded = token; });
    QDeadlineTimer deadline(5000);
    while (!loaded && !deadline.hasExpired())
        wexly::test::awaitEvents(10);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(MCPExternalAccess::knownToken(a), loaded);
}

} // namespace
} // namespace external_access_tests
