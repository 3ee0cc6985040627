// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/BoardLink.h"
#include "domain/board/BoardTestSupport.h"
#include "domain/core/Uuid.h"
#include "domain/project/Project.h"
#include "domain/project/Starter.h"
#include "domain/session/ModelRequest.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourWriter.h"
#include "services/mcp/MCPService.h"
#include "services/tools/FakeToolHost.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QImage>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mcp_service_tests {

using namespace wexly;
using wexly::test::FakeToolHost;
using wexly::test::makeBoard;
using wexly::test::makeFrame;
using wexly::test::makeNode;
using wexly::test::uid;

namespace {

// These tests run the service without a network, against three fake boards, and compare its
// replies as exact text or JSON. Messages go in through handleRequest() or handle() for the
// JSON-RPC layer, or through call() for a single tool. The fake project's hooks read plain fields
// that the tests change to act as a person who switches, closes or deletes boards. The service
// remembers client names, the board each client last touched and the notices already given, so the
// order of calls within a test is part of what it checks. The last test exercises the activity log
// on its own with a hand-set clock.
JSONValue json(const QString& text)
{
    const auto value = JSONValue::parse(text);
    EXPECT_TRUE(value) << text.toStdString();
    // A bad literal is reported by the EXPECT above, and the caller then gets a default JSONValue
    // instead of dereferencing an empty optional.
    return value.value_or(JSONValue());
}

// The id string for a small number. Tests use it both to build arguments and to predict replies,
// so it has to be spelled as the service spells ids.
QString id(unsigned n) { return uuidString(uid(n)); }

BoardNode textNode(unsigned n, NodeKind kind, const QString& text)
{
    BoardNode node = makeNode(uid(n), kind);
    node.props.insert(QStringLiteral("text"), text);
    return node;
}

// A project of three boards, the second one open, behind the service's four hooks.
struct Project3 {
    // The board hook returns a pointer into this list, so it must not grow or shrink once the
    // service is in use.
    QList<FakeToolHost> hosts;
    // Index of the board on screen. The opening hook below changes it for the service, and tests
    // assign it directly to act as a person switching boards.
    int open = 1;
    // While set, the board hook returns null, as when no board is open.
    bool noBoard = false;
    // What the service sees as the board list. It is separate from hosts, so removing an entry
    // makes a board look deleted while its contents still exist.
    QList<MCPService::BoardEntry> entries;
    QList<std::pair<Tour, QString>> received;
    // Declared after the fields that its hooks reach through this, so it is destroyed before them.
    MCPService service;
    Project project{QStringLiteral("/home/a/b")};

    Project3()
        : hosts(3), service([this]() -> BoardToolHost* { return noBoard ? nullptr : &hosts[open]; },
                            [] { return PermissionPolicy{}; }, [this] { return entries; },
                            [this](const QUuid& board) {
                                // Opening looks a board up by id and makes it current, which also
                                // ends the state without a board. An unknown id changes nothing
                                // and returns false, which the service reports as "そのボードは見つかりません".
                                for (int i = 0; i < hosts.size(); ++i) {
                                    if (hosts[i].value.id == board) {
                                        open = i;
                                        noBoard = false;
                                        return true;
                                    }
                                }
                                return false;
                            })
    {
        const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
        for (int i = 0; i < 3; ++i) {
            // Board i holds a single note with id 1 + 10 × i: note 1 on the first board, 11 on the
            // second and 21 on the third. The tests rely on these numbers to aim at a certain
            // board.
            hosts[i].value = makeBoard({textNode(1 + 10 * i, NodeKind::note, QStringLiteral("付箋%1").arg(i))});
            hosts[i].value.id = uid(0xB00 + i);
            hosts[i].value.name = names[i];
            entries.append({hosts[i].value.id, names[i]});
        }
    }
    Board& board(int i) { return hosts[i].value; }
    // Calls the tool directly, without a JSON-RPC envelope. A render tool called this way has no
    // picture prepared for it.
    JSONValue callTool(const QString& name, const QString& arguments = QStringLiteral("{}"))
    {
        return service.call(name, json(arguments));
    }
    // Reads the first content block only, and expects it to be there and to be text.
    QString text(const JSONValue& result) { return result.find(u"content")->array()[0].find(u"text")->string(); }
    bool isError(const JSONValue& result) { return result.find(u"isError")->boolean(); }
    std::optional<JSONValue> request(const QString& message) { return service.handleRequest(json(message), project); }
};

// The line that board tools append to their answers, so that the agent can see which board was
// touched.
QString boardLine(Project3& p, int i)
{
    return QStringLiteral("ボード: 「%1」 id %2").arg(p.board(i).name, uuidString(p.board(i).id));
}

TEST(MCPServiceDispatch, versionsAndStatelessMembers)
{
    Project3 p;
    // The version in _meta is judged before the method, so even initialize and ping are refused.
    // The error data lists the supported versions for the client to choose from.
    for (const char* method : {"initialize", "ping", "tools/list"}) {
        const auto reply = p.request(QStringLiteral(R"({"jsonrpc":"2.0","id":7,"method":"%1","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2024-11-05"}}})")
                                         .arg(QLatin1String(method)));
        EXPECT_EQ(reply->encodedString(),
                  QStringLiteral(R"({"error":{"code":-32022,"data":{"requested":"2024-11-05","supported":["2026-07-28","2025-11-25","2025-06-18"]},"message":"Unsupported protocol version"},"id":7,"jsonrpc":"2.0"})"))
            << method;
    }
    const auto version = [&](const QString& params) {
        return p.request(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":%1})").arg(params))
            ->find(u"result")->find(u"protocolVersion")->string();
    };
    // Supported does not mean that initialize will agree to it: 2026-07-28 is on the list above
    // but is answered with 2025-06-18, the same as when no version is given. 2025-11-25 is echoed.
    EXPECT_EQ(version(R"({"protocolVersion":"2026-07-28"})"), QStringLiteral("2025-06-18"));
    EXPECT_EQ(version(R"({"protocolVersion":"2025-11-25"})"), QStringLiteral("2025-11-25"));
    EXPECT_EQ(version(R"({})"), QStringLiteral("2025-06-18"));

    // Without a version in _meta the result stays plain. The extra members appear only when the
    // message states the stateless version, as the next request does.
    const auto plain = p.request(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})")->find(u"result")->object();
    EXPECT_FALSE(plain.contains(u"resultType"));
    EXPECT_FALSE(plain.contains(u"ttlMs"));
    const auto stateless =
        p.request(R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})")
            ->find(u"result")->object();
    EXPECT_EQ(stateless.find(u"resultType")->string(), QStringLiteral("complete"));
    EXPECT_EQ(stateless.find(u"ttlMs")->number(), 60000);
    EXPECT_EQ(stateless.find(u"cacheScope")->string(), QStringLiteral("private"));
    EXPECT_EQ(stateless.find(u"_meta")->encodedString(),
              QStringLiteral(R"({"io.modelcontextprotocol/serverInfo":{"name":"wexly","version":"0.2.0"}})"));
    const auto ping =
        p.request(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})");
    // ping gets the server info and resultType but no ttlMs or cacheScope, because there is
    // nothing in it to cache.
    EXPECT_EQ(ping->find(u"result")->encodedString(),
              QStringLiteral(R"({"_meta":{"io.modelcontextprotocol/serverInfo":{"name":"wexly","version":"0.2.0"}},"resultType":"complete"})"));

    // server/discover answers in the stateless form whether the message names no version or an
    // older one.
    for (const char* params : {"{}", R"({"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-06-18"}})"}) {
        const auto discover = p.request(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"server/discover","params":%1})")
                                            .arg(QLatin1String(params)))
                                  ->find(u"result")->object();
        EXPECT_EQ(discover.find(u"resultType")->string(), QStringLiteral("complete")) << params;
        EXPECT_EQ(discover.find(u"ttlMs")->number(), 3600000) << params;
        EXPECT_EQ(discover.find(u"cacheScope")->string(), QStringLiteral("private")) << params;
        EXPECT_TRUE(discover.find(u"_meta")->find(u"io.modelcontextprotocol/serverInfo")) << params;
        EXPECT_EQ(discover.find(u"capabilities")->encodedString(), QStringLiteral(R"({"prompts":{},"resources":{},"tools":{}})"));
    }
}

TEST(MCPServiceDispatch, methodsAndTheirFailures)
{
    Project3 p;
    struct Case {
        const char* message;
        std::optional<QString> reply; // none: no reply
    };
    // A method without an id is a notification and gets no reply, whatever it names. An id is
    // echoed exactly as sent, even an array, an object, a fraction or a boolean. A method that is
    // missing or not a string counts as an unknown method with an empty name.
    const QList<Case> cases{
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", std::nullopt},
        {R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})", std::nullopt},
        {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"list_boards"}})", std::nullopt},
        {R"({"jsonrpc":"2.0"})", R"({"error":{"code":-32601,"message":"知らない手続きです: "},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":[1],"method":7})", R"({"error":{"code":-32601,"message":"知らない手続きです: "},"id":[1],"jsonrpc":"2.0"})"},
        {R"({"id":1.5,"method":"tools/call"})", R"({"error":{"code":-32602,"message":"name がありません"},"id":1.5,"jsonrpc":"2.0"})"},
        {R"({"id":{},"method":"tools/call","params":{"name":3}})",
         R"({"error":{"code":-32602,"message":"name がありません"},"id":{},"jsonrpc":"2.0"})"},
        {R"({"id":true,"method":"resources/read","params":{}})",
         R"({"error":{"code":-32602,"message":"uri がありません"},"id":true,"jsonrpc":"2.0"})"},
        {R"({"id":"r","method":"resources/read","params":{"uri":"wexly://nothing"}})",
         R"({"error":{"code":-32002,"message":"その要素は見つかりません: wexly://nothing"},"id":"r","jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"prompts/get","params":{"name":"nope"}})",
         R"({"error":{"code":-32602,"message":"そのクイックスタートはありません"},"id":2,"jsonrpc":"2.0"})"},
        {R"({"id":2,"method":"prompts/get"})",
         R"({"error":{"code":-32602,"message":"そのクイックスタートはありません"},"id":2,"jsonrpc":"2.0"})"},
        {R"({"id":3,"method":"boards/list"})",
         QStringLiteral(R"({"id":3,"jsonrpc":"2.0","result":{"boards":[{"id":"%1","name":"一"},{"id":"%2","name":"二"},{"id":"%3","name":"三"}]}})")
             .arg(uuidString(uid(0xB00)), uuidString(uid(0xB01)), uuidString(uid(0xB02)))},
        {R"({"id":4,"method":"resources/templates/list"})",
         R"({"id":4,"jsonrpc":"2.0","result":{"resourceTemplates":[{"description":"Wexly のボードの要素（フレームなら中身ごと）。リンクをコピーで得られる","mimeType":"application/json","name":"ボードの要素","uriTemplate":"wexly://board/{board}/node/{node}"}]}})"},
    };
    for (const Case& c : cases) {
        const auto reply = p.request(QString::fromUtf8(c.message));
        // Stops the test before the dereference below if a reply is missing or comes where none is
        // expected.
        ASSERT_EQ(reply.has_value(), c.reply.has_value()) << c.message;
        if (reply) {
            EXPECT_EQ(reply->encodedString(), *c.reply) << c.message;
        }
    }
    // Only the successful read and the tool call were logged; the failed read was not.
    EXPECT_EQ(p.service.activity().calls().size(), 1);
    // The logged call is the tools/call sent without an id: it ran although nobody was answered.
    EXPECT_EQ(p.service.activity().calls()[0].tool, QStringLiteral("list_boards"));

    // initialize spells out listChanged as false for each capability, whereas server/discover
    // gives empty objects. The instructions name the board that is open at that moment.
    const auto init = p.request(R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"c"}}})")->find(u"result")->object();
    EXPECT_EQ(init.find(u"capabilities")->encodedString(),
              QStringLiteral(R"({"prompts":{"listChanged":false},"resources":{"listChanged":false},"tools":{"listChanged":false}})"));
    EXPECT_EQ(init.find(u"serverInfo")->encodedString(), QStringLiteral(R"({"name":"wexly","version":"0.2.0"})"));
    EXPECT_TRUE(init.find(u"instructions")->string().contains(QStringLiteral("今のボードは「二」です。")));
}

TEST(MCPServiceDispatch, clientNamesAndIdentities)
{
    Project3 p;
    QList<std::pair<QString, std::optional<QUuid>>> connected;
    p.service.onClientConnected = [&](const QString& name, const std::optional<QUuid>& tab) { connected.append({name, tab}); };
    const QUuid tabA = uid(0xA), tabB = uid(0xB);
    // Sets the terminal and origin on the service before sending, since the message itself does
    // not carry them. A missing tab stands for an agent outside the app.
    const auto initialize = [&](std::optional<QUuid> tab, const QString& name) {
        p.service.currentTerminal = tab;
        p.service.currentOrigin = tab ? MCPActivity::Origin::appTerminal : MCPActivity::Origin::externalTerminal;
        p.request(QStringLiteral(R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"%1"}}})").arg(name));
    };
    initialize(tabA, QStringLiteral("claude-code"));
    // An identity depends on the tab as well as the name, so two tabs running the same agent are
    // kept apart. Announcing again from the first tab must bring back its old identity, or its
    // remembered state would be lost.
    const QUuid inA = p.service.identity(QStringLiteral("claude-code"));
    initialize(tabB, QStringLiteral("claude-code"));
    const QUuid inB = p.service.identity(QStringLiteral("claude-code"));
    EXPECT_NE(inA, inB);
    initialize(tabA, QStringLiteral("claude-code"));
    EXPECT_EQ(p.service.identity(QStringLiteral("claude-code")), inA);
    EXPECT_EQ(p.service.terminal(inA), tabA);
    EXPECT_EQ(p.service.terminal(inB), tabB);

    // An empty name is reported but does not replace the tab's name.
    initialize(tabA, QString());
    // The callback does receive the empty name, so a listener must be ready for one, while
    // clientName() keeps the last real name of the tab.
    EXPECT_EQ(connected.last(), (std::pair<QString, std::optional<QUuid>>{QString(), tabA}));
    EXPECT_EQ(p.service.clientName(), QStringLiteral("claude-code"));

    // Outside agents share one name: the last one announced.
    initialize(std::nullopt, QStringLiteral("first"));
    initialize(std::nullopt, QStringLiteral("second"));
    p.request(R"({"id":2,"method":"tools/call","params":{"name":"list_boards"}})");
    EXPECT_EQ(p.service.activity().calls()[0].client, QStringLiteral("second"));
    EXPECT_EQ(p.service.activity().calls()[0].origin, MCPActivity::Origin::externalTerminal);
    // An agent outside the app belongs to no tab, so its identity leads to no terminal.
    EXPECT_FALSE(p.service.terminal(p.service.identity(QStringLiteral("second"))));

    // A stateless message names its client itself.
    p.request(R"({"id":3,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/clientInfo":{"name":"codex"}}}})");
    EXPECT_EQ(p.service.clientName(), QStringLiteral("codex"));
    // claude-code was announced from two tabs but counts once, because the log goes by name and
    // origin. codex is not added: a name carried by a ping sets the client for the call without
    // logging it.
    EXPECT_EQ(p.service.activity().recentClients().size(), 4); // claude-code, "" (tab), first, second
}

TEST(MCPServiceDispatch, prompts)
{
    Project3 p;
    const auto get = [&](const QString& params) { return p.request(QStringLiteral(R"({"id":1,"method":"prompts/get","params":%1})").arg(params)); };
    // The theme consists of spaces and a line break. It is trimmed to nothing and treated like an
    // empty one, which selects the default text checked below.
    const auto catchup = get(R"({"name":"catchup","arguments":{"theme":"  \n "}})")->find(u"result")->object();
    EXPECT_EQ(catchup.find(u"description")->string(), QStringLiteral("キャッチアップを用意する"));
    const QString text = catchup.find(u"messages")->array()[0].find(u"content")->find(u"text")->string();
    EXPECT_EQ(text, MCPService::catchupPrompt(QString()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("テーマ：このボードが扱っているテーマの要点（何が分かっていて、何が決まっていないか）")));
    // The prompt shares its opening with TourWriter::system(), but an agent hands its stops to the
    // play_catchup tool. The demand to reply with JSON alone must therefore be absent, or the two
    // instructions would contradict each other.
    EXPECT_FALSE(text.contains(QStringLiteral("返すのは JSON の配列だけ")));
    EXPECT_TRUE(text.contains(QStringLiteral("止まり所は、返事に書かずに play_catchup の stops に渡す。")));
    EXPECT_TRUE(text.startsWith(TourWriter::system().left(20)));
    EXPECT_TRUE(MCPService::catchupPrompt(QStringLiteral(" 認証 \n")).endsWith(QStringLiteral("テーマ：認証")));

    // A starter's id doubles as its prompt name. The expected reply is built from the registry
    // entry, so editing a starter's wording does not break this test.
    const Starter& starter = StarterRegistry::all().first();
    const auto starterReply = get(QStringLiteral(R"({"name":"%1","arguments":{"note":"メモ"}})").arg(starter.id))->find(u"result")->object();
    EXPECT_EQ(starterReply.find(u"description")->string(), starter.name + QStringLiteral("：") + starter.summary);
    EXPECT_EQ(starterReply.find(u"messages")->array()[0].encodedString(),
              JSONValue(JSONObject{{QStringLiteral("role"), QStringLiteral("user")},
                                   {QStringLiteral("content"),
                                    JSONObject{{QStringLiteral("type"), QStringLiteral("text")},
                                               {QStringLiteral("text"), starter.playbook(QStringLiteral("メモ")) +
                                                                            QStringLiteral("\n\nこの進め方で、") + starter.badge +
                                                                            QStringLiteral("をボードに作ってください。")}}}})
                  .encodedString());

    const JSONArray list = MCPService::prompts();
    // Every starter gives one prompt, and catchup comes after them as the last.
    ASSERT_EQ(list.size(), StarterRegistry::all().size() + 1);
    EXPECT_EQ(list.last().find(u"name")->string(), QStringLiteral("catchup"));
    EXPECT_EQ(list.last().find(u"arguments")->encodedString(),
              QStringLiteral(R"([{"description":"何について（空ならボード全体の要点。例：さっきの作業の引き継ぎ）","name":"theme","required":false}])"));
    EXPECT_EQ(list.first().encodedString(),
              JSONValue(JSONObject{{QStringLiteral("name"), starter.id},
                                   {QStringLiteral("title"), starter.name},
                                   {QStringLiteral("description"), starter.badge + QStringLiteral("：") + starter.summary},
                                   {QStringLiteral("arguments"),
                                    JSONArray{JSONObject{{QStringLiteral("name"), QStringLiteral("note")},
                                                         {QStringLiteral("description"),
                                                          QStringLiteral("補足があれば（例：") + starter.hint + QStringLiteral("）")},
                                                         {QStringLiteral("required"), false}}}}})
                  .encodedString());
}

TEST(MCPServiceTools, theListInItsOrderWithItsHints)
{
    const JSONArray tools = MCPService::tools();
    QStringList names;
    for (const JSONValue& tool : tools) {
        names.append(tool.find(u"name")->string());
        // Each tool has exactly these four members. The keys are compared as a list, so their
        // order counts too.
        EXPECT_EQ(tool.object().keys(), (QStringList{"annotations", "description", "inputSchema", "name"}));
    }
    EXPECT_EQ(names, (QStringList{"list_boards", "open_board", "play_catchup", "describe_board", "read_board", "create_nodes",
                                  "update_nodes", "delete_nodes", "connect_nodes", "arrange_nodes", "edit_table", "import_pdf",
                                  "set_layout", "slide_guide", "find_icons", "render_slide", "render_board", "focus", "comment"}));
    const auto find = [&](const char* name) {
        // The result is dereferenced without a check against end(), so only names from the list
        // above may be asked for.
        return *std::find_if(tools.begin(), tools.end(), [&](const JSONValue& t) { return t.find(u"name")->string() == QLatin1String(name); });
    };
    // Read-only tools leave destructiveHint out. Tools that act state it: false for focus, true
    // for update_nodes, which can overwrite what is there.
    EXPECT_EQ(find("describe_board").find(u"annotations")->encodedString(), QStringLiteral(R"({"openWorldHint":false,"readOnlyHint":true})"));
    EXPECT_EQ(find("focus").find(u"annotations")->encodedString(),
              QStringLiteral(R"({"destructiveHint":false,"openWorldHint":false,"readOnlyHint":false})"));
    EXPECT_EQ(find("update_nodes").find(u"annotations")->encodedString(),
              QStringLiteral(R"({"destructiveHint":true,"openWorldHint":false,"readOnlyHint":false})"));
    EXPECT_EQ(find("list_boards").find(u"annotations")->encodedString(), QStringLiteral(R"({"openWorldHint":false,"readOnlyHint":true})"));
    const auto properties = [&](const char* name) { return find(name).find(u"inputSchema")->find(u"properties")->object(); };
    EXPECT_TRUE(properties("create_nodes").contains(u"confirm"));
    EXPECT_TRUE(properties("create_nodes").contains(u"board"));
    EXPECT_TRUE(properties("create_nodes").contains(u"items") || properties("create_nodes").size() > 2);
    // These tools do not take confirm or board. read_board changes nothing, and focus and comment
    // are offered without the extra members as well.
    for (const char* name : {"focus", "comment", "read_board"}) {
        EXPECT_FALSE(properties(name).contains(u"confirm")) << name;
        EXPECT_FALSE(properties(name).contains(u"board")) << name;
    }
    EXPECT_EQ(find("play_catchup").find(u"inputSchema")->find(u"required")->encodedString(), QStringLiteral(R"(["title","stops"])"));
}

TEST(MCPServiceTools, schemasOfWritingToolsGainConfirmAndBoard)
{
    // The schema already has a board property of type number, which shows what happens when the
    // added member meets one of the same name.
    const JSONValue props = json(R"({"type":"object","properties":{"board":{"type":"number"},"x":{"type":"string"}}})");
    const QList<ToolDefinition> catalogue{
        {QStringLiteral("list_files"), QStringLiteral("d"), json("{}")},
        {QStringLiteral("create_nodes"), QStringLiteral("d"), props},
        {QStringLiteral("update_nodes"), QStringLiteral("d"), json(R"({"type":"object"})")},
        {QStringLiteral("delete_nodes"), QStringLiteral("d"), json("{}")},
        {QStringLiteral("describe_board"), QStringLiteral("d"), props},
    };
    // Five definitions go in and four come out: list_files is not offered. describe_board stands
    // last in the catalogue but comes first in the result, so the order is not simply that of the
    // input.
    const JSONArray offered = MCPService::offeredBoardTools(catalogue);
    ASSERT_EQ(offered.size(), 4);
    EXPECT_EQ(offered[0].find(u"name")->string(), QStringLiteral("describe_board"));
    // A reading tool keeps its schema unchanged, including its own numeric board property.
    EXPECT_EQ(*offered[0].find(u"inputSchema"), props);
    // For a writing tool the added board replaces the existing one, so its type turns from number
    // into string, while x is kept.
    const JSONObject extended = offered[1].find(u"inputSchema")->find(u"properties")->object();
    EXPECT_EQ(extended.keys(), (QStringList{"board", "confirm", "x"}));
    EXPECT_EQ(extended.find(u"board")->find(u"type")->string(), QStringLiteral("string"));
    // A schema without a properties object is passed on as it is, and no such object is created
    // for it.
    EXPECT_EQ(offered[2].find(u"inputSchema")->encodedString(), QStringLiteral(R"({"type":"object"})"));
    EXPECT_EQ(offered[3].find(u"inputSchema")->encodedString(), QStringLiteral("{}"));
    // Empty text still gives one text block, so a reader can always take the first block.
    EXPECT_EQ(MCPService::toolResult(QString(), false).encodedString(),
              QStringLiteral(R"({"content":[{"text":"","type":"text"}],"isError":false})"));
}

TEST(MCPServiceCalls, serverToolsAndTheirRefusals)
{
    Project3 p;
    EXPECT_EQ(p.text(p.callTool("list_boards")),
              QStringLiteral("ボード:\n%1  一\n%2  二（今開いている）\n%3  三").arg(id(0xB00), id(0xB01), id(0xB02)));
    // With no board open, list_boards still lists them all but marks none, while read_board has
    // nothing to read.
    p.noBoard = true;
    EXPECT_FALSE(p.text(p.callTool("list_boards")).contains(QStringLiteral("（今開いている）")));
    EXPECT_EQ(p.text(p.callTool("read_board")), QStringLiteral("ボードが開いていません"));
    p.entries.clear();
    EXPECT_EQ(p.text(p.callTool("list_boards")), QStringLiteral("ボードがありません"));

    // A second project starts with a fresh service, so nothing remembered from the calls above
    // plays a part.
    Project3 q;
    // The id is sent in lower case and must still be recognised.
    const auto opened = q.callTool("open_board", QStringLiteral(R"({"board":"%1"})").arg(id(0xB02).toLower()));
    EXPECT_FALSE(q.isError(opened));
    EXPECT_EQ(q.open, 2);
    EXPECT_EQ(q.text(opened), boardLine(q, 2) + QStringLiteral(" を開きました。以後の操作はこのボードに入ります"));
    // A shortened id, a missing one and a number all get the same advice to look the id up. A
    // well-formed id that matches no board gets a different message, checked next.
    for (const QString& arguments : {QStringLiteral(R"({"board":"%1"})").arg(id(0xB00).left(8)), QStringLiteral("{}"),
                                     QStringLiteral(R"({"board":3})")}) {
        const auto refused = q.callTool("open_board", arguments);
        EXPECT_TRUE(q.isError(refused));
        EXPECT_EQ(q.text(refused), QStringLiteral("board（ボードの id）が要ります。list_boards で調べてください"));
    }
    EXPECT_EQ(q.text(q.callTool("open_board", QStringLiteral(R"({"board":"%1"})").arg(id(0xBAD)))),
              QStringLiteral("そのボードは見つかりません: ") + id(0xBAD));
    EXPECT_EQ(q.text(q.callTool("list_files")), QStringLiteral("この MCP サーバーにそのツールはありません: list_files"));
    EXPECT_TRUE(q.isError(q.callTool("list_files")));

    // Render calls answer what was prepared, once.
    const auto render = q.callTool("render_board");
    EXPECT_FALSE(q.isError(render));
    EXPECT_EQ(q.text(render), QStringLiteral("スライドを描けませんでした（id か deck を確かめてください）"));
    // open_board has moved this project to its third board, so the pattern and the card have to go
    // on index 2 to matter.
    q.hosts[2].patterns = {QStringLiteral("secret/**")};
    BoardNode card = makeNode(uid(99), NodeKind::fileCard);
    card.props.insert(QStringLiteral("path"), QStringLiteral("secret/key.txt"));
    q.board(2).nodes.append(card);
    std::optional<JSONValue> reply;
    // The callback runs before handle() returns, because the excluded path settles the answer
    // without any drawing. No event loop is needed before the ASSERT.
    q.service.handle(json(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"render_board"}})"), q.project,
                     std::nullopt, std::nullopt, [&](std::optional<JSONValue> r) { reply = r; });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->find(u"result")->find(u"content")->encodedString(),
              QStringLiteral(R"([{"text":"Rendering includes excluded file content.","type":"text"}])"));
    // The text prepared by handle() was used up by its own call, so a later direct call finds
    // nothing left over.
    EXPECT_EQ(q.text(q.callTool("render_board")), QStringLiteral("スライドを描けませんでした（id か deck を確かめてください）"));
}

TEST(MCPServiceCalls, renderCallsWaitForTheirPictureWhileOthersGoOn)
{
    Project3 p;
    QList<std::pair<Rect, RenderReply>> pending;
    // Keeps each reply function instead of calling it, so the test decides when a picture is
    // delivered and in which order.
    p.service.renderBoard = [&](const Rect& area, double, RenderReply reply) { pending.append({area, std::move(reply)}); };
    // The callback holds a reference to the given list, which must therefore outlive the pending
    // picture. An empty list means that the call has not been answered yet.
    const auto render = [&](const QString& arguments, QList<std::optional<JSONValue>>& replies) {
        p.service.handle(json(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"render_board","arguments":%1}})")
                                  .arg(arguments)),
                         p.project, std::nullopt, std::nullopt, [&](std::optional<JSONValue> r) { replies.append(r); });
    };
    const auto types = [](const std::optional<JSONValue>& reply) {
        QStringList out;
        for (const JSONValue& block : reply->find(u"result")->find(u"content")->array())
            out.append(block.find(u"type")->string());
        return out;
    };
    QList<std::optional<JSONValue>> first;
    QList<std::optional<JSONValue>> second;
    render(QStringLiteral(R"({"x":0,"y":0,"w":100,"h":50})"), first);
    render(QStringLiteral(R"({"x":10,"y":10,"w":40,"h":40})"), second);
    // Both calls are under way at once: the second did not wait for the first, and neither has
    // been answered.
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].first, Rect(0, 0, 100, 50));
    EXPECT_TRUE(first.isEmpty());
    // Another request is answered at once, and no render call finds a picture meant for another.
    EXPECT_EQ(p.text(p.callTool("render_board")), QStringLiteral("スライドを描けませんでした（id か deck を確かめてください）"));
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // The second picture is delivered first. It must reach the second caller, as text plus image,
    // and leave the first one waiting.
    pending[1].second(picture);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(types(second[0]), (QStringList{"text", "image"}));
    // A failed drawing also completes its call. The reason arrives as text with isError false, so
    // the agent can read it and go on.
    pending[0].second(unexpected(QStringLiteral("いまは描けません")));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0]->find(u"result")->find(u"content")->encodedString(),
              QStringLiteral(R"([{"text":"描けませんでした：いまは描けません","type":"text"}])"));
    EXPECT_FALSE(first[0]->find(u"result")->find(u"isError")->boolean());
    EXPECT_EQ(p.text(p.callTool("render_board")), QStringLiteral("スライドを描けませんでした（id か deck を確かめてください）"));

    // A picture that comes after the service has gone is dropped.
    RenderReply late;
    int answered = 0;
    {
        // The inner scope destroys the service while its picture is still outstanding. Only the
        // reply function survives, in a variable declared outside.
        Project3 q;
        q.service.renderBoard = [&](const Rect&, double, RenderReply reply) { late = std::move(reply); };
        q.service.handle(json(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"render_board","arguments":{"x":0,"y":0,"w":9,"h":9}}})"),
                         q.project, std::nullopt, std::nullopt, [&](std::optional<JSONValue>) { ++answered; });
    }
    ASSERT_TRUE(late);
    // Calling the reply now must neither reach into the destroyed service nor run the answer
    // callback, so the counter stays at 0.
    late(picture);
    EXPECT_EQ(answered, 0);
}

TEST(MCPServiceCalls, boardSwitchesAreNoticedAndRefuseWrites)
{
    Project3 p;
    // The board last touched is remembered per client, so the calls need a steady name.
    p.service.setClientName(QStringLiteral("agent"));
    // The first call has nothing to compare with. It is accepted and records the second board as
    // the one this client works on.
    const auto first = p.callTool("read_board");
    EXPECT_FALSE(p.isError(first));
    EXPECT_TRUE(p.text(first).endsWith(boardLine(p, 1)));

    p.open = 2; // the person switches
    // Note 21 is on the third board, now on screen, and confirm is already true. The refusal can
    // therefore come only from the switch, not from a missing node or confirmation.
    const QString update = QStringLiteral(R"({"items":[{"id":"%1","props":{"text":"x"}}],"confirm":true})").arg(id(21));
    const auto refused = p.callTool("update_nodes", update);
    EXPECT_TRUE(p.isError(refused));
    EXPECT_EQ(p.text(refused),
              QStringLiteral("書いていません。人が画面を「三」（id %1）に切り替えました。前に触っていたのは「二」（id %2）です。どちらに書くかを board に id "
                             "を付けて呼び直してください（前のボードを指すと、人の画面もそちらに戻ります。分からなければ人に確かめる）")
                  .arg(id(0xB02), id(0xB01)));
    // A refused write must leave the note's text as it was.
    EXPECT_EQ(p.board(2).nodes[0].props.findString(u"text")->toStdString(), "付箋2");
    const QString note = QStringLiteral("\n注意: 人が画面を別のボードに切り替えました。前に触っていたボード（id %1）ではなく、今のボードを読みました。書くときは board "
                                        "に id を付けてください")
                             .arg(id(0xB01));
    // Reading is allowed after a switch but does not accept the new board: the warning comes back
    // each time until a call names a board.
    for (int i = 0; i < 2; ++i) {
        const auto read = p.callTool("read_board");
        EXPECT_FALSE(p.isError(read));
        EXPECT_TRUE(p.text(read).endsWith(boardLine(p, 2) + note)) << i;
    }
    // Naming the board runs and clears the rule.
    QString named = QStringLiteral(R"({"items":[{"id":"%1","props":{"text":"x"}}],"confirm":true,"board":"%2"})").arg(id(21), id(0xB02));
    const auto ran = p.callTool("update_nodes", named);
    EXPECT_FALSE(p.text(ran).startsWith(QStringLiteral("書いていません")));
    EXPECT_TRUE(p.text(ran).endsWith(boardLine(p, 2)));
    // The write that named the board made it the remembered one, so the warning is gone.
    EXPECT_TRUE(p.text(p.callTool("read_board")).endsWith(boardLine(p, 2)));

    // Naming the previous board switches the screen back.
    named = QStringLiteral(R"({"items":[{"id":"%1","props":{"text":"y"}}],"confirm":true,"board":"%2"})").arg(id(11), id(0xB01));
    // Note 11 belongs to the second board while the third is on screen. The board argument has to
    // switch the screen before the tool runs.
    p.callTool("update_nodes", named);
    EXPECT_EQ(p.open, 1);
    // An unknown board stops the call before the tool runs, instead of letting the deletion fall
    // through to the board on screen.
    named = QStringLiteral(R"({"ids":["%1"],"board":"%2"})").arg(id(11), id(0xBAD));
    EXPECT_EQ(p.text(p.callTool("delete_nodes", named)), QStringLiteral("そのボードは見つかりません: ") + id(0xBAD));

    // A deleted board is named "前のボード".
    p.open = 0;
    // The second board was the last one touched. With its entry gone there is no name to look up,
    // so a fixed phrase takes its place.
    p.entries.removeAt(1);
    // comment has no board member in its schema, yet it is held back after a switch like the other
    // writing tools.
    EXPECT_TRUE(p.text(p.callTool("comment")).contains(QStringLiteral("前に触っていたのは「前のボード」")));
}

TEST(MCPServiceCalls, confirmationAndPlan)
{
    Project3 p;
    // %1 takes the node id and %2 any further members, which must begin with a comma.
    const QString update = QStringLiteral(R"({"items":[{"id":"%1","props":{"text":"x"}}]%2})");
    // The note was not placed by this client, so changing it needs a confirmation. The reply is an
    // error that says what would change and how to repeat the call.
    const auto asked = p.callTool("update_nodes", update.arg(id(11), QString()));
    EXPECT_TRUE(p.isError(asked));
    EXPECT_EQ(p.text(asked), QStringLiteral("これは人（またはほかのエージェント）が置いたものです：「付箋1」の名前・文を変える。人に確かめて、よければ同じ呼び出しに "
                                            "confirm: true を付けて呼び直してください"));
    // Only the boolean true confirms. The string "true" is refused like a missing value, and the
    // check below shows that nothing was written in either case.
    EXPECT_TRUE(p.isError(p.callTool("update_nodes", update.arg(id(11), QStringLiteral(R"(,"confirm":"true")")))));
    EXPECT_EQ(*p.board(1).nodes[0].props.findString(u"text"), QStringLiteral("付箋1"));

    const QString planned = QStringLiteral("plan は create_nodes の真偽値としてだけ指定できます。変更は行っていません");
    // plan is refused on any tool but create_nodes, even when false and with confirm set. Ignoring
    // it could carry out a change that the agent meant only to try.
    EXPECT_EQ(p.text(p.callTool("update_nodes", update.arg(id(11), QStringLiteral(R"(,"confirm":true,"plan":false)")))), planned);
    // On create_nodes plan must be a boolean. "yes" is refused with the same text, while true gets
    // past this check.
    EXPECT_EQ(p.text(p.callTool("create_nodes", QStringLiteral(R"({"plan":"yes"})"))), planned);
    EXPECT_NE(p.text(p.callTool("create_nodes", QStringLiteral(R"({"plan":true})"))), planned);
}

TEST(MCPServiceCalls, commentsWaitingForTheAIAreToldOncePerMessage)
{
    Project3 p;
    p.service.setClientName(QStringLiteral("agent"));
    BoardComment thread = BoardComment::create({10, 10}, {BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("見て"))});
    // Marks the thread as waiting for the AI, which is what makes its messages worth a notice.
    thread.asksAI = true;
    p.board(1).comments.append(thread);
    // Looks for the notice line that is appended to a tool's normal answer.
    const auto told = [&](const char* tool) { return p.text(p.callTool(tool)).contains(QStringLiteral("\n知らせ: ")); };
    EXPECT_TRUE(told("read_board"));
    EXPECT_FALSE(told("read_board"));
    p.board(1).comments[0].messages.append(BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("まだ？")));
    // describe_board gives no notice line but still uses the message up, so the read_board after
    // it stays silent.
    EXPECT_FALSE(told("describe_board"));
    EXPECT_FALSE(told("read_board"));
    p.board(1).comments[0].messages.append(BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("ねえ")));
    // Unlike describe_board, comment leaves the message pending, and the next read_board still
    // reports it.
    EXPECT_FALSE(told("comment"));
    EXPECT_TRUE(told("read_board"));
    // Another client hears of it on its own.
    p.service.setClientName(QStringLiteral("other"));
    // What has been told is kept per client, so the new name hears of a message that the first
    // client already knows.
    EXPECT_TRUE(told("read_board"));
}

// One stop as JSON, with a body of two sentences so that a beat can refer to one by its index.
// extra must begin with a comma, as it is placed straight after the body.
QString stop(const QString& title, const QString& extra = QString())
{
    return QStringLiteral(R"({"kind":"narration","title":"%1","body":"一つ目の文。二つ目の文。"%2})").arg(title, extra);
}

TEST(MCPServiceCatchup, stopsAreReadCountedAndHandedOver)
{
    Project3 p;
    p.service.setClientName(QStringLiteral("agent"));
    QStringList stops;
    for (int i = 0; i < 15; ++i)
        stops.append(stop(QStringLiteral("題%1").arg(i)));
    // Fifteen stops are sent: twelve are kept and the other three are counted as not read rather
    // than dropped silently. Without a handler the service answers with its own text.
    const auto noHandler = p.callTool("play_catchup", QStringLiteral(R"({"title":" 認証 ","stops":[%1]})").arg(stops.join(u',')));
    EXPECT_EQ(p.text(noHandler), QStringLiteral("受け取りました（止まり所 12 件、読めなかった止まり所 3 件）\n") + boardLine(p, 1));

    QList<Tour> received;
    // The handler's returned text opens the reply, and the service adds the counts and the board
    // line after it.
    p.service.onCatchup = [&](const Tour& tour, const QString& client) {
        received.append(tour);
        return QStringLiteral("渡した:") + client;
    };
    // The phrase does not occur in sentence 0 of the body, so the beat cannot be tied to the
    // words, even though its target exists on the board.
    const QString beat = QStringLiteral(R"(,"beats":[{"sentence":0,"phrase":"無い語","gesture":"point","targets":["%1"]}])").arg(id(11));
    // The kind is changed from narration to place because the beat points at a board element.
    const auto handed = p.callTool("play_catchup", QStringLiteral(R"({"title":"t","stops":[%1]})").arg(stop("a", beat).replace("narration", "place")));
    EXPECT_FALSE(p.isError(handed));
    EXPECT_EQ(p.text(handed), QStringLiteral("渡した:agent（止まり所 1 件、捨てた拍 1 件（phrase が body のその文に無い・要素が無い））\n") + boardLine(p, 1));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].kind, Tour::Kind::explain);
    EXPECT_EQ(received[0].subject, QStringLiteral("t"));
    // The tour records the version of the board it was made for, so a later change to the board
    // can be told from it.
    EXPECT_EQ(received[0].boardVersion, p.board(1).version);
    // Only the beat is dropped. The stop itself is kept and handed over.
    EXPECT_TRUE(received[0].stops[0].beats.isEmpty());
}

TEST(MCPServiceCatchup, refusals)
{
    Project3 p;
    p.service.setClientName(QStringLiteral("agent"));
    // A title of spaces counts as missing.
    EXPECT_EQ(p.text(p.callTool("play_catchup", QStringLiteral(R"({"title":"  ","stops":[%1]})").arg(stop("a")))),
              QStringLiteral("title（何のキャッチアップか。人に見せる題）が要ります"));
    // An object in place of the stops array is treated as no readable stops, and the answer
    // explains the expected shape.
    EXPECT_EQ(p.text(p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":{"a":1}})"))),
              QStringLiteral("止まり所を一つも読めませんでした。stops は {kind, targets, title, body, points?, files?, beats?} "
                             "の並びです（targets はボードの要素の id。read_board で調べる）"));
    // The refused title still recorded the board: a switch now refuses.
    p.open = 0;
    // Playing a catch-up is guarded like a write: its stops refer to elements of the earlier board
    // and would not fit the one now on screen.
    const auto refused = p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":[%1]})").arg(stop("a")));
    EXPECT_TRUE(p.isError(refused));
    EXPECT_EQ(p.text(refused), QStringLiteral("渡していません。人が画面を「一」（id %1）に切り替えました。前に触っていたボード（id %2）のキャッチアップなら、board "
                                              "にその id を付けて呼び直してください")
                                   .arg(id(0xB00), id(0xB01)));
    EXPECT_FALSE(p.isError(p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":[%1],"board":"%2"})").arg(stop("a"), id(0xB00)))));
    // The call before this one named the first board and so made it the remembered one. The same
    // call without a board is now accepted.
    EXPECT_FALSE(p.isError(p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":[%1]})").arg(stop("a")))));
    // Naming another board switches the screen first.
    EXPECT_FALSE(p.isError(p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":[%1],"board":"%2"})").arg(stop("a"), id(0xB02)))));
    EXPECT_EQ(p.open, 2);
    // The unknown board is reported although stops is empty as well, so the board is resolved
    // before the stops are read.
    EXPECT_EQ(p.text(p.callTool("play_catchup", QStringLiteral(R"({"title":"x","stops":[],"board":"%1"})").arg(id(0xBAD)))),
              QStringLiteral("そのボードは見つかりません: ") + id(0xBAD));
    p.noBoard = true;
    // With no board open, this answer comes ahead of any complaint about the missing stops.
    EXPECT_EQ(p.text(p.callTool("play_catchup", QStringLiteral(R"({"title":"x"})"))), QStringLiteral("ボードが開いていません"));
}

TEST(MCPServiceResources, listAndRead)
{
    Project3 p;
    p.noBoard = true;
    EXPECT_TRUE(p.service.resources().isEmpty());
    p.noBoard = false;
    Board& board = p.board(1);
    // Clears the starting note so that the list below depends only on the nodes added here.
    board.nodes.clear();
    BoardNode preset = makeFrame(uid(2));
    preset.props.insert(QStringLiteral("preset"), QStringLiteral("kanban"));
    BoardNode frame = makeFrame(uid(3));
    frame.props.insert(QStringLiteral("title"), QStringLiteral("枠"));
    // The order on the board differs on purpose from the expected order, and the six nodes include
    // three that must not be listed: the preset frame, the image and the note without text.
    board.nodes = {textNode(1, NodeKind::note, QStringLiteral("メモ")), makeNode(uid(4), NodeKind::table), preset,
                   makeNode(uid(5), NodeKind::image), textNode(6, NodeKind::note, QString()), frame};
    JSONArray list = p.service.resources();
    QStringList uris;
    for (const JSONValue& r : list)
        uris.append(r.find(u"uri")->string());
    // Frames come first, then tables, then notes, whatever their order on the board.
    EXPECT_EQ(uris, (QStringList{BoardLink::uri(board.id, uid(3)), BoardLink::uri(board.id, uid(4)), BoardLink::uri(board.id, uid(1))}));
    EXPECT_EQ(list[2].find(u"description")->string(), QStringLiteral("ボード「二」の付箋"));
    EXPECT_EQ(list[2].find(u"mimeType")->string(), QStringLiteral("application/json"));

    // The image and the empty note are selected too. They are not listed as resources of their own
    // but still count towards the 5 of the selection.
    p.hosts[1].selected = {uid(1), uid(3), uid(4), uid(5), uid(6)};
    list = p.service.resources();
    EXPECT_EQ(list[0].find(u"uri")->string(), QStringLiteral("wexly://selection"));
    EXPECT_EQ(list[0].find(u"name")->string(), QStringLiteral("今の選択（5 件）"));
    // Two separators mean that three items are named, so a large selection does not make the
    // description grow.
    EXPECT_EQ(list[0].find(u"description")->string().count(QStringLiteral("、")), 2);

    for (unsigned i = 0; i < 250; ++i)
        board.nodes.append(textNode(1000 + i, NodeKind::text, QStringLiteral("t")));
    // The board now has far more than 200 listable nodes. The list stops at 200 of them, and the
    // selection entry on top makes 201.
    EXPECT_EQ(p.service.resources().size(), 201);

    // Reading an item of another board switches to it.
    const auto text = p.service.readResource(BoardLink::uri(uid(0xB02), uid(21)));
    ASSERT_TRUE(text);
    EXPECT_EQ(p.open, 2);
    EXPECT_TRUE(text->startsWith(QStringLiteral("ボード「三」（id %1）の「付箋2」：\n").arg(id(0xB02))));
    // A known board with an unknown node and an unknown board both give an empty result, which the
    // JSON-RPC layer turns into its "not found" error.
    EXPECT_FALSE(p.service.readResource(BoardLink::uri(uid(0xB02), uid(999))));
    EXPECT_FALSE(p.service.readResource(BoardLink::uri(uid(0xBAD), uid(21))));
    // Goes back to the second board, whose frame and selection are read next.
    p.open = 1;
    const auto frameText = p.service.readResource(BoardLink::uri(board.id, uid(3)));
    ASSERT_TRUE(frameText);
    EXPECT_TRUE(frameText->startsWith(QStringLiteral("ボード「二」（id %1）の「枠」：\n").arg(id(0xB01))));
    const auto selection = p.service.readResource(QStringLiteral("wexly://selection"));
    ASSERT_TRUE(selection);
    p.hosts[1].selected.clear();
    // The selection is looked up at the time of reading, so its address stops working once nothing
    // is selected.
    EXPECT_FALSE(p.service.readResource(QStringLiteral("wexly://selection")));
}

TEST(MCPServiceInstructions, theFixedText)
{
    Board board = makeBoard();
    // The name contains a line break and quotation marks to show that it goes into the text
    // unchanged.
    board.name = QStringLiteral("設計\n「案」");
    const QString text = MCPService::instructions(Project{QStringLiteral("/Users/a/b")}, board);
    EXPECT_TRUE(text.startsWith(QStringLiteral("このサーバは、ボード型エディター「Wexly」のボードそのものです。開いているプロジェクトは b（/Users/a/b）、今のボードは「設計\n「案」」です。\n構造")));
    EXPECT_FALSE(text.endsWith(u'\n'));
    const QString path = build::testData("/fixtures/mcp/instructions.txt");
    // In update mode the file is rewritten first and then read back below, so such a run compares
    // the text with itself. Only a normal run can detect a change.
    if (test::updatingGoldens()) {
        ASSERT_TRUE(test::writeGolden(path, text.toUtf8()));
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(golden.readAll()), text);
    // Counts line breaks separately from the stored text, so a golden file rewritten with a lost
    // or extra line still fails here.
    EXPECT_EQ(text.count(u'\n'), 47); // 46 line breaks and the one in the name
}

TEST(MCPActivityLog, callsAndClients)
{
    Date now{1000};
    // The log asks this function for the time, so assigning now decides the time stamp of each
    // entry.
    MCPActivity log([&] { return now; });
    int changes = 0;
    QObject::connect(&log, &MCPActivity::clientsChanged, [&] { ++changes; });
    log.noteClient(QStringLiteral("a"), MCPActivity::Origin::appTerminal);
    log.noteClient(QStringLiteral("a"), MCPActivity::Origin::appTerminal);
    // Noting the same name and origin again is not a change, so listeners are told once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(log.clients().size(), 1);
    // The same name from another origin is a separate client.
    log.noteClient(QStringLiteral("a"), MCPActivity::Origin::externalTerminal);
    EXPECT_EQ(log.clients().size(), 2);
    // Adds one call more than the log keeps: t0 to t200 are recorded, and t0 must fall out.
    for (int i = 0; i < 201; ++i) {
        now = Date{2000.0 + i};
        log.record(QStringLiteral("t%1").arg(i), QStringLiteral("b"), MCPActivity::Origin::app, i % 2 == 0);
    }
    EXPECT_EQ(log.calls().size(), 200);
    // The newest call comes first, so code that wants the latest one reads the front of the list.
    EXPECT_EQ(log.calls().first().tool, QStringLiteral("t200"));
    EXPECT_EQ(log.calls().last().tool, QStringLiteral("t1"));
    // Recording a call also counts as activity of its client. b was last active at 2200 and stands
    // before a, which was noted at 1000.
    EXPECT_EQ(log.recentClients().first().name, QStringLiteral("b"));
    now = Date{9999};
    log.record(QStringLiteral("x"), QStringLiteral("a"), MCPActivity::Origin::appTerminal, false);
    // The later call by a moves its existing entry to the front with the new time. The entry for
    // the other origin is not the one that moves.
    EXPECT_EQ(log.recentClients().first(), (MCPActivity::Client{QStringLiteral("a"), MCPActivity::Origin::appTerminal, Date{9999}}));
    log.clear();
    EXPECT_TRUE(log.calls().isEmpty());
    EXPECT_TRUE(log.recentClients().isEmpty());
    // Clearing an empty log must do no harm, and the client list stays empty as well.
    log.clear();
    EXPECT_TRUE(log.clients().isEmpty());
    EXPECT_EQ(label(MCPActivity::Origin::externalTerminal), QStringLiteral("外部ターミナル"));
}

} // namespace
} // namespace mcp_service_tests
