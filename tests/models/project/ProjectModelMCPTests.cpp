// SPDX-License-Identifier: GPL-3.0-or-later
// The project model's board server: its start on the project's port, the terminals'
// connection, outside access and agent tabs, and the official MCP client against it.
#include "domain/board/BoardLink.h"
#include "domain/core/Uuid.h"
#include "domain/tours/Tour.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/ProjectSeams.h"
#include "models/terminals/TerminalsModel.h"
#include "services/mcp/ExternalAgentCommands.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Keychain.h"
#include "support/BuildPaths.h"

#include <QtCore/QProcess>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_model_mcp_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Runs the project model's board server on the loopback address and tests it through the model's
// own calls, raw HTTP over a socket and a Node client script. The fixture puts an in-memory store
// in place of the keychain, start() waits for the server's URL, and client() passes sessions to
// the script as JSON and takes the reports back. The server must be started before its tokens are
// asked for. Tests then close tabs or change the outside access preference and look at which
// tokens the server still accepts.
const QString nodeModules = build::testData("/../third_party/mcp-peers/node_modules");
const QString clientScript = build::testData("/models/project/peers/mcp_client.mjs");

// A port of the range a stored preference may name that nothing listens on now.
quint16 freePort()
{
    for (quint16 port = MCPExternalAccess::lowestPort + 500; port < MCPExternalAccess::highestPort; port += 7) {
        QTcpServer probe;
        // The probe's destructor closes the port again before the caller gets its number, so the
        // server can bind it.
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    // A function with a return value can't use a fatal gtest assertion, so the failure is recorded
    // here and the test goes on with port 0.
    ADD_FAILURE() << "no free port in the preference's range";
    return 0;
}

// Gives each test its own secret store and starts it without tokens known from an earlier one.
class ProjectMCPTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // setStore hands back the store it replaces, which TearDown needs to put it back.
        previousStore = Keychain::setStore(&secrets);
        MCPExternalAccess::forgetKnownTokens();
    }
    void TearDown() override
    {
        // The base is torn down while the in-memory store is still installed, so whatever it does
        // to secrets on the way out stays away from the earlier store.
        ProjectFixture::TearDown();
        // The installed pointer leads to a member of this fixture, so it must be replaced before
        // the fixture is destroyed.
        Keychain::setStore(previousStore);
        MCPExternalAccess::forgetKnownTokens();
    }
    std::optional<QString> start(ProjectModel& model)
    {
        // The outer optional tells whether the callback has come, the inner one is its answer. A
        // start that gives no URL therefore still ends the wait.
        std::optional<std::optional<QString>> url;
        model.startMCP([&](const std::optional<QString>& given) { url = given; });
        EXPECT_TRUE(waitFor([&] { return url.has_value(); }));
        // A callback that never came and one without a URL both return nothing; the expectation
        // above marks the first as a failure.
        return url.value_or(std::nullopt);
    }
    // One run of the official client over these sessions; a report for each.
    JSONArray client(const JSONArray& sessions)
    {
        QProcess node;
        // The sessions travel as one JSON argument, after the script and the folder of its
        // modules.
        node.start(QStringLiteral("node"), {clientScript, nodeModules, JSONValue(sessions).encodedString()});
        if (!node.waitForStarted(10000)) {
            ADD_FAILURE() << "node could not be started (run scripts/setup): " << node.errorString().toStdString();
            return {};
        }
        // The server under test lives in this process, so the wait polls through waitFor.
        // QProcess::waitForFinished would block this thread for as long as the client still wants
        // answers.
        if (!waitFor([&] { return node.state() == QProcess::NotRunning; }, 60000)) {
            node.kill();
            // Reaps the killed process, so that the QProcess is not destroyed while it still runs.
            node.waitForFinished();
            ADD_FAILURE() << "the client did not finish";
            return {};
        }
        const QByteArray out = node.readAllStandardOutput();
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        const auto reports = JSONValue::parse(QByteArrayView(out));
        EXPECT_TRUE(reports && reports->isArray() && reports->array().size() == sessions.size())
            << "the client failed (run scripts/setup): " << out.toStdString();
        // Output that is no JSON array becomes one default value for each session, so callers can
        // still index the result by session after the recorded failure.
        return reports && reports->isArray() ? reports->array() : JSONArray(sessions.size());
    }
    MemorySecretStore secrets;
    SecretStore* previousStore = nullptr;
};

TEST_F(ProjectMCPTest, startsOnThePreferredPortOnceAndAppliesOutsideAccess)
{
    const quint16 port = freePort();
    // The key ends in the project's root, so the port belongs to this project. It is set before
    // the model loads.
    preferences.setInteger(QStringLiteral("mcp.port.") + root, port);
    ProjectHandle& model = loaded();
    // Loading starts no server while outside access is off; the start below does.
    EXPECT_EQ(model.root().mcp(), nullptr);
    const auto url = start(model);
    EXPECT_EQ(url, QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));
    MCPServer* server = model.root().mcp();
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->externalToken());

    preferences.setBool(QStringLiteral("mcp.externalAllowed"), true);
    // A second start changes no address and builds no new server, but it does bring the changed
    // preference to the running one: the outside token appears.
    EXPECT_EQ(start(model), url);
    EXPECT_EQ(model.root().mcp(), server);
    const auto outside = server->externalToken();
    ASSERT_TRUE(outside);
    EXPECT_EQ(Keychain::read(QStringLiteral("mcp-external-") + root), *outside);

    // Renewing while allowed replaces the server's token at once.
    model.root().regenerateExternalMCPToken();
    // The variable outside holds a copy of the token from before the renewal, so the two can be
    // compared.
    EXPECT_NE(server->externalToken(), outside);
    EXPECT_EQ(Keychain::read(QStringLiteral("mcp-external-") + root), server->externalToken());

    // Off: the server keeps running and refuses the outside token.
    preferences.setBool(QStringLiteral("mcp.externalAllowed"), false);
    // The preference is only stored by the line above; this call takes the token from the running
    // server.
    model.root().applyExternalMCPAccess();
    EXPECT_FALSE(server->externalToken());
    EXPECT_TRUE(server->isRunning());
    // Renewing while off stores a new token and leaves the server without one.
    const auto before = Keychain::read(QStringLiteral("mcp-external-") + root);
    model.root().regenerateExternalMCPToken();
    EXPECT_NE(Keychain::read(QStringLiteral("mcp-external-") + root), before);
    EXPECT_FALSE(server->externalToken());
}

// The counterpart of the test above: with the preference set before loading, the server runs as
// soon as loaded() returns, without a call to startMCP.
TEST_F(ProjectMCPTest, loadingWithOutsideAccessOnStartsTheServer)
{
    preferences.setBool(QStringLiteral("mcp.externalAllowed"), true);
    ProjectHandle& model = loaded();
    ASSERT_NE(model.root().mcp(), nullptr);
    EXPECT_TRUE(model.root().mcp()->isRunning());
    EXPECT_TRUE(model.root().mcp()->externalToken());
}

TEST_F(ProjectMCPTest, theTerminalsConnectionAndAgentTabs)
{
    ProjectHandle& model = loaded();
    // The setting decides whether TSRY_CLAUDE_SETTINGS is part of the environment, so it must be
    // set before the connection is prepared.
    model.settings().setNotificationsEnabled(true);
    std::optional<QString> url;
    // Kept apart from the URL, because the callback may come without one and the wait must still
    // end.
    bool prepared = false;
    model.root().prepareBoardConnection([&](const std::optional<QString>& given) {
        url = given;
        prepared = true;
    });
    ASSERT_TRUE(waitFor([&] { return prepared; }));
    ASSERT_TRUE(url);
    // The configuration names the variable TSRY_BOARD_TOKEN and holds no token itself: this
    // environment is shared between tabs, while tokens are given out by tab.
    const QMap<QString, QString> expected{
        {QStringLiteral("TSRY_BOARD_URL"), *url},
        {QStringLiteral("TSRY_MCP_CONFIG"), claudeServerConfiguration(*url, QStringLiteral("TSRY_BOARD_TOKEN"))},
        {QStringLiteral("TSRY_CLAUDE_SETTINGS"), QStringLiteral(R"({"preferredNotifChannel":"iterm2"})")}};
    EXPECT_EQ(model.terminals().sharedEnvironment(), expected);
    model.settings().setNotificationsEnabled(false);
    model.seams().prepareTerminalConnection();
    // The result of the wait is not checked here. If the variable stays, the size below is 3 and
    // the test fails there.
    waitFor([&] { return !model.terminals().sharedEnvironment().contains(QStringLiteral("TSRY_CLAUDE_SETTINGS")); });
    EXPECT_EQ(model.terminals().sharedEnvironment().size(), 2);

    // No tab is open yet, so there is nowhere to type the command. The user gets a notice to open
    // a terminal first.
    model.root().typeAgentCommand(ExternalAgent::codex);
    waitFor([&] { return model.terminals().notice().has_value(); });
    EXPECT_EQ(model.terminals().notice(), QStringLiteral("先にターミナルを開いてください"));

    model.seams().openAgentTerminal(ExternalAgent::claudeCode, true);
    ASSERT_TRUE(waitFor([&] { return !model.terminals().tabs().isEmpty(); }));
    const TerminalsModel::Tab tab = model.terminals().tabs().last();
    EXPECT_EQ(tab.title, QStringLiteral("Claude Code"));
    // The last argument matches the one given to openAgentTerminal, so the flag must reach the
    // command unchanged. The command, too, names the token's variable and not its value.
    EXPECT_EQ(tab.command, command(ExternalAgent::claudeCode, *url, QStringLiteral("TSRY_BOARD_TOKEN"), true));
    EXPECT_EQ(tab.environment, (QMap<QString, QString>{{QStringLiteral("TSRY_BOARD_URL"), *url}}));
    EXPECT_EQ(tab.agent, ExternalAgent::claudeCode);
    // The new tab must also become the current one and open the terminal panel, or the agent would
    // start out of sight.
    EXPECT_EQ(model.terminals().currentID(), tab.id);
    EXPECT_TRUE(model.terminals().isOpen());
}

// Shows that a token lives as long as its tab: the same request is answered before the close and
// refused after it, while the other tab's token goes on working.
TEST_F(ProjectMCPTest, closingATabRevokesItsToken)
{
    ProjectHandle& model = loaded();
    ASSERT_TRUE(start(model));
    MCPServer& server = *model.root().mcp();
    const TerminalsModel::Tab first = model.terminals().newTab();
    const TerminalsModel::Tab second = model.terminals().newTab();
    const QString firstToken = server.token(first.id);
    const QString secondToken = server.token(second.id);
    // Sends one ping over a new connection with the given token and returns the status line of the
    // answer.
    const auto status = [&](const QString& token) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, *server.port());
        const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
        // Qt buffers what is written while the socket is still connecting, so no wait for the
        // connection is needed here.
        socket.write("POST /mcp HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " + token.toLatin1() +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray reply;
        // The answer may arrive in pieces. They are gathered until the blank line that ends the
        // headers; the body doesn't matter here.
        waitFor([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n");
        });
        // Without an answer the status is empty, and the comparison fails instead of the test
        // crashing.
        return reply.left(reply.indexOf("\r\n"));
    };
    EXPECT_EQ(status(firstToken), "HTTP/1.1 200 OK");
    model.terminals().close(first.id);
    EXPECT_EQ(status(firstToken), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(status(secondToken), "HTTP/1.1 200 OK");
}

TEST_F(ProjectMCPTest, hooksAnswerForTheProject)
{
    ProjectHandle& model = loaded();
    ASSERT_TRUE(start(model));
    MCPService& service = model.root().mcp()->service();
    const Board& shown = model.boards().boardModel()->board();
    const JSONValue listed = service.call(QStringLiteral("list_boards"), JSONObject{});
    // The marker after the name says that the board is open now, which the service can learn only
    // from the project model.
    EXPECT_TRUE(listed.find(u"content")->array()[0].find(u"text")->string().contains(shown.name + QStringLiteral("（今開いている）")));

    Tour tour;
    tour.subject = QStringLiteral("認証");
    // Called directly with a client's raw name. The returned text is what the agent reads, while
    // the tour waits on the board until a person plays it.
    EXPECT_EQ(service.onCatchup(tour, QStringLiteral("Claude-Code")),
              QStringLiteral("Wexly に「認証」のキャッチアップを渡しました。人が［再生］を押すと始まります"));
    const auto& received = model.boards().boardModel()->tour().received();
    ASSERT_TRUE(received);
    // The raw name "Claude-Code" has been turned into its display name on the way.
    EXPECT_EQ(received->from, QStringLiteral("Claude Code"));
    EXPECT_TRUE(model.boards().boardModel()->tour().receivedBannerShown());

    // A fresh UUID matches no board. The call still returns a result, with isError set in it.
    EXPECT_TRUE(service.call(QStringLiteral("open_board"), JSONObject{{QStringLiteral("board"), uuidString(QUuid::createUuid())}})
                    .find(u"isError")
                    ->boolean());
}

TEST(ProjectMCPNames, agentDisplayNames)
{
    // Case is ignored and the name may stand anywhere in the text. Where both occur, as in "codex
    // and claude", Claude wins; an unknown or empty name comes back as it is.
    const QList<std::pair<QString, QString>> cases{{"Claude-Code", "Claude Code"}, {"claude", "Claude Code"},
                                                   {"CODEX-cli", "Codex"},         {"codex and claude", "Claude Code"},
                                                   {"cursor", "cursor"},           {"", ""}};
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(ProjectModel::agentDisplayName(name), shown) << name.toStdString();
}

// Takes one client through its whole work on the board, then checks who the server took it for,
// and last that requests without a right to the board are refused.
TEST_F(ProjectMCPTest, theOfficialClientWorksTheBoard)
{
    preferences.setBool(QStringLiteral("mcp.externalAllowed"), true);
    ProjectHandle& model = loaded();
    const auto url = start(model);
    ASSERT_TRUE(url);
    MCPServer& server = *model.root().mcp();
    const TerminalsModel::Tab tab = model.terminals().newTab();
    const QString token = server.token(tab.id);
    // A person's note must be on the board before the client runs, since the link handed to the
    // client points at it.
    BoardNode placed = node(1);
    placed.props.insert(QStringLiteral("text"), QStringLiteral("人の付箋"));
    ASSERT_TRUE(model.boards().boardModel()->apply({C::create(placed)}, Author::human(QStringLiteral("人"))));
    const Board& shown = model.boards().boardModel()->board();
    const QString link = BoardLink::uri(shown.id, placed.id);

    // Copied now, because the token is tried again after access is turned off, when the server no
    // longer gives it out.
    const QString outside = *server.externalToken();
    // Two sessions of the same client: the first comes with the tab's token and goes through all
    // steps, the second comes with the outside token and only connects.
    const JSONArray first = client({JSONObject{{QStringLiteral("url"), *url},
                                               {QStringLiteral("token"), token},
                                               {QStringLiteral("steps"), QStringLiteral("all")},
                                               {QStringLiteral("link"), link},
                                               {QStringLiteral("note"), QStringLiteral("SDK のメモ")}},
                                    JSONObject{{QStringLiteral("url"), *url},
                                               {QStringLiteral("token"), outside},
                                               {QStringLiteral("steps"), QStringLiteral("connect")}}});
    const JSONValue& report = first[0];
    EXPECT_FALSE(first[1].find(u"error")) << first[1].encodedString().toStdString();
    // Fatal, unlike the check above, because the lines below follow pointers into this report.
    ASSERT_FALSE(report.find(u"error")) << report.encodedString().toStdString();
    EXPECT_EQ(report.find(u"protocolVersion")->string(), QStringLiteral("2025-11-25"));
    // Compared as encoded text, so the order of the keys and the absence of further ones count
    // too.
    EXPECT_EQ(report.find(u"server")->encodedString(), QStringLiteral(R"({"name":"wexly","version":"0.2.0"})"));
    QStringList tools;
    for (const JSONValue& name : report.find(u"tools")->array())
        tools.append(name.string());
    EXPECT_EQ(tools.size(), 19);
    EXPECT_EQ(tools.first(), QStringLiteral("list_boards"));
    EXPECT_EQ(tools.last(), QStringLiteral("comment"));
    EXPECT_TRUE(report.find(u"listBoards")->string().contains(shown.name + QStringLiteral("（今開いている）")));
    const JSONValue* created = report.find(u"created");
    EXPECT_TRUE(created->find(u"text")->string().contains(QStringLiteral("ボード: 「") + shown.name));
    EXPECT_FALSE(created->find(u"isError")->boolean()) << created->encodedString().toStdString();
    {
        // Read after the client's run, so that the note it made is among the nodes.
        const Board& after = model.boards().boardModel()->board();
        const auto note = std::find_if(after.nodes.begin(), after.nodes.end(), [](const BoardNode& n) {
            // A node without a text property gives a null pointer and is passed over.
            const QString* text = n.props.findString(u"text");
            return text && *text == QStringLiteral("SDK のメモ");
        });
        ASSERT_NE(note, after.nodes.end());
        ASSERT_TRUE(note->author.isAgent());
        EXPECT_EQ(note->author.displayName(), QStringLiteral("claude-code-peer"));
        // The client came with the tab's token: its identity is the one of that client in that tab.
        server.service().currentTerminal = tab.id;
        const QUuid identity = server.service().identity(QStringLiteral("claude-code-peer"));
        server.service().currentTerminal.reset();
        EXPECT_EQ(note->author.asAgent()->sessionID, identity);
    }
    const JSONValue* resource = report.find(u"resource");
    EXPECT_EQ(resource->find(u"uri")->string(), link);
    EXPECT_TRUE(resource->find(u"text")->string().startsWith(QStringLiteral("ボード「") + shown.name));
    QStringList prompts;
    for (const JSONValue& name : report.find(u"prompts")->array())
        prompts.append(name.string());
    EXPECT_EQ(prompts.last(), QStringLiteral("catchup"));
    EXPECT_TRUE(report.find(u"prompt")->string().endsWith(QStringLiteral("テーマ：認証")));
    // One client seen from the tab and from outside is two clients.
    QList<MCPActivity::Origin> origins;
    for (const MCPActivity::Client& seen : server.service().activity().recentClients()) {
        EXPECT_EQ(seen.name, QStringLiteral("claude-code-peer"));
        origins.append(seen.origin);
    }
    // The outside session was given second and is listed first.
    EXPECT_EQ(origins, (QList<MCPActivity::Origin>{MCPActivity::Origin::externalTerminal, MCPActivity::Origin::appTerminal}));

    // Refusals as the client sees them: a wrong token, a browser's request, the outside token
    // once access is off and the token of a closed tab.
    preferences.setBool(QStringLiteral("mcp.externalAllowed"), false);
    model.root().applyExternalMCPAccess();
    model.terminals().close(tab.id);
    const auto connect = [&](const QString& given, const JSONObject& headers = {}) {
        return JSONObject{{QStringLiteral("url"), *url},
                          {QStringLiteral("token"), given},
                          {QStringLiteral("headers"), headers},
                          {QStringLiteral("steps"), QStringLiteral("connect")}};
    };
    // The second session's token is no longer valid either, as the third shows with 401. It still
    // gets 403, so the Origin header is judged before the token.
    const JSONArray refused = client({connect(MCPServer::newToken()),
                                      connect(outside, {{QStringLiteral("Origin"), QStringLiteral("http://example.com")}}),
                                      connect(outside), connect(token)});
    QList<int> codes;
    for (const JSONValue& seen : refused) {
        const JSONValue* code = seen.find(u"code");
        // A report without a numeric code counts as 0, so a connection that got through would show
        // up in the list below.
        codes.append(code && code->isNumber() ? int(code->number()) : 0);
    }
    EXPECT_EQ(codes, (QList<int>{401, 403, 401, 401}));

    // A raw request naming a foreign host.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, *server.port());
    // The server's own token is valid, which leaves the Host header as the reason for the refusal.
    socket.write("POST /mcp HTTP/1.1\r\nHost: evil.example\r\nAuthorization: Bearer " + server.serverToken().toLatin1() +
                 "\r\nContent-Length: 2\r\n\r\n{}");
    QByteArray reply;
    waitFor([&] {
        reply += socket.readAll();
        return reply.contains("\r\n\r\n");
    });
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 403 Forbidden\r\n"));
}

} // namespace
} // namespace project_model_mcp_tests
