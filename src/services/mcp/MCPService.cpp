// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/mcp/MCPService.h"

#include "domain/board/Board.h"
#include "domain/core/Uuid.h"
#include "domain/project/Project.h"
#include "domain/project/Starter.h"
#include "domain/tours/TourWriter.h"
#include "services/project/AIExclusion.h"
#include "services/tools/BoardRenderTool.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/SlideRenderTool.h"

namespace wexly {

namespace {

// Reserved names inside `params._meta`. The first two are read from requests in answer(). The
// third is only written, into the `_meta` of results.
const QString protocolVersionKey = QStringLiteral("io.modelcontextprotocol/protocolVersion");
const QString clientInfoKey = QStringLiteral("io.modelcontextprotocol/clientInfo");
const QString serverInfoKey = QStringLiteral("io.modelcontextprotocol/serverInfo");

// A null parent gives null, so lookups can be chained without checks in between, as in
// member(member(params, "_meta"), clientInfoKey) for a message that has no params at all.
const JSONValue* member(const JSONValue* value, QStringView key)
{
    return value ? value->find(key) : nullptr;
}

// A missing parent, a missing key and a value of another type all come back as nullopt, so a
// numeric `name` is treated like an absent one. An empty string still counts as present, which is
// why callers that store names test isEmpty() themselves.
std::optional<QString> stringMember(const JSONValue* value, QStringView key)
{
    const JSONValue* found = member(value, key);
    if (!found || !found->isString())
        return std::nullopt;
    return found->string();
}

// The same value is used for all three features: initialize passes {"listChanged": false},
// server/discover an empty object.
JSONValue capabilities(const JSONValue& each)
{
    return JSONObject{{QStringLiteral("prompts"), each}, {QStringLiteral("resources"), each}, {QStringLiteral("tools"), each}};
}

JSONValue resourceTemplate()
{
    return JSONObject{
        {QStringLiteral("uriTemplate"), QStringLiteral("wexly://board/{board}/node/{node}")},
        {QStringLiteral("name"), QStringLiteral("ボードの要素")},
        {QStringLiteral("description"), QStringLiteral("Wexly のボードの要素（フレームなら中身ごと）。リンクをコピーで得られる")},
        {QStringLiteral("mimeType"), QStringLiteral("application/json")},
    };
}

JSONValue promptMessage(const QString& text)
{
    return JSONObject{{QStringLiteral("role"), QStringLiteral("user")},
                      {QStringLiteral("content"),
                       JSONObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}};
}

} // namespace

QString idText(const QUuid& id) { return uuidString(id); }

// Until some client announces itself, clientName() answers with this general label.
MCPService::MCPService(Host host, Policy policy, Boards boards, OpenBoard openBoard)
    : m_host(std::move(host)), m_policy(std::move(policy)), m_boards(std::move(boards)),
      m_openBoard(std::move(openBoard)), m_activity(std::make_unique<MCPActivity>()),
      m_lastClientName(QStringLiteral("外部のエージェント"))
{
}

MCPService::~MCPService() = default;

const QStringList& MCPService::readOnlyToolNames()
{
    static const QStringList names{"describe_board", "read_board", "slide_guide", "find_icons",
                                   "render_slide",   "render_board", "list_boards"};
    return names;
}

// Each name here is also in writingToolNames(); keep it so when adding one, since isWriting()
// looks only at that list.
const QStringList& MCPService::destructiveToolNames()
{
    static const QStringList names{"update_nodes", "delete_nodes", "arrange_nodes", "edit_table", "set_layout"};
    return names;
}

const QStringList& MCPService::writingToolNames()
{
    static const QStringList names{"create_nodes", "update_nodes", "delete_nodes", "connect_nodes",   "arrange_nodes",
                                   "edit_table",   "import_pdf",   "set_layout",   "create_database", "update_database"};
    return names;
}

// Checked against the version a request carries in `_meta`, and listed both by server/discover and
// in the refusal of an unknown version. initialize compares with its own two literals, so a
// version added here is not accepted there by itself.
const QStringList& MCPService::supportedVersions()
{
    static const QStringList versions{"2026-07-28", "2025-11-25", "2025-06-18"};
    return versions;
}

// `comment` counts as writing here although writingToolNames() does not contain it, so the list
// alone does not answer this question.
bool MCPService::isWriting(const QString& name)
{
    return writingToolNames().contains(name) || name == QLatin1String("comment");
}

JSONValue MCPService::serverInfo()
{
    return JSONObject{{QStringLiteral("name"), QStringLiteral("wexly")}, {QStringLiteral("version"), QStringLiteral("0.2.0")}};
}

// The name announced from the current tab wins over the last one announced anywhere. If tab A said
// "x" and tab B then said "y", a request from A still gives "x", while one without a tab gives
// "y".
QString MCPService::clientName() const
{
    if (currentTerminal) {
        const auto it = m_namesByTerminal.constFind(*currentTerminal);
        if (it != m_namesByTerminal.cend())
            return *it;
    }
    return m_lastClientName;
}

// The name is noted before it is stored for the tab. Noting may push out the oldest name, and
// forget() then clears the tabs that carried it; the current tab's entry is written afterwards and
// replaces whatever name it had.
void MCPService::setClientName(const QString& name)
{
    noteName(name);
    m_lastClientName = name;
    if (currentTerminal)
        m_namesByTerminal.insert(*currentTerminal, name);
}

void MCPService::noteName(const QString& name)
{
    // indexOf gives -1 for an unknown name, and on an empty list size() - 1 is -1 too. Without the
    // `at >= 0` test the very first name would pass for the newest one and never be added.
    const qsizetype at = m_knownClients.indexOf(name);
    if (at == m_knownClients.size() - 1 && at >= 0)
        return;
    if (at >= 0)
        m_knownClients.removeAt(at);
    m_knownClients.append(name);
    // The list runs from least to most recently announced, so a 33rd name pushes out the first.
    // The name just appended is last and survives.
    while (m_knownClients.size() > clientLimit)
        forget(m_knownClients.takeFirst());
}

// Drops what is kept under this name, its agent identities included. If the same client comes back
// later, identity() makes it a new id, so it no longer counts as the same author.
void MCPService::forget(const QString& name)
{
    m_lastBoardID.remove(name);
    m_noticedComments.remove(name);
    const QString prefix = name + QLatin1Char('#');
    for (auto it = m_identities.begin(); it != m_identities.end();) {
        // Identity keys are either the bare name or name + '#' + a 36-character tab id. The length
        // test keeps other clients apart: forgetting "a" must not remove a client called "a#b",
        // whose key starts with "a#" but is 3 characters long, not 38. The 36 depends on the form
        // idText() returns.
        if (it.key() == name || (it.key().startsWith(prefix) && it.key().size() == prefix.size() + 36)) {
            // The reverse entry goes first, because the identity is read through the iterator that
            // the next line invalidates.
            m_terminalByIdentity.remove(*it);
            it = m_identities.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_namesByTerminal.begin(); it != m_namesByTerminal.end();) {
        if (*it == name)
            it = m_namesByTerminal.erase(it);
        else
            ++it;
    }
}

// Made on first use and then stable until the name is forgotten. The key includes the current tab,
// so one client running in two tabs gets two identities, and a third when it calls from outside a
// tab. currentTerminal must therefore be set for the request before this is called.
QUuid MCPService::identity(const QString& client)
{
    const QString key = currentTerminal ? client + QLatin1Char('#') + idText(*currentTerminal) : client;
    const auto it = m_identities.constFind(key);
    if (it != m_identities.cend())
        return *it;
    const QUuid id = newUuid();
    m_identities.insert(key, id);
    if (currentTerminal)
        m_terminalByIdentity.insert(id, *currentTerminal);
    return id;
}

// Gives nullopt for an identity made outside a tab as well as for one that has been forgotten.
std::optional<QUuid> MCPService::terminal(const QUuid& identity) const
{
    const auto it = m_terminalByIdentity.constFind(identity);
    if (it == m_terminalByIdentity.cend())
        return std::nullopt;
    return *it;
}

void MCPService::handle(const JSONValue& message, const Project& project, const std::optional<QUuid>& terminal,
                        std::optional<MCPActivity::Origin> origin, Reply done)
{
    // Message, project and caller are captured by value because this may run after handle() has
    // returned, when the references are no longer valid. The current caller is set here and not at
    // the top of handle(): other requests may be handled while a picture is being made, and each
    // must run with its own tab and origin.
    const auto answer = [this, message, project, terminal, origin, done = std::move(done)] {
        currentTerminal = terminal;
        currentOrigin = origin ? *origin : (terminal ? MCPActivity::Origin::appTerminal : MCPActivity::Origin::app);
        done(handleRequest(message, project));
    };
    const JSONValue* params = message.find(u"params");
    const auto method = stringMember(&message, u"method");
    const auto name = stringMember(params, u"name");
    BoardToolHost* host = m_host ? m_host() : nullptr;
    // An absent method or name compares unequal to these literals, so malformed messages take the
    // direct path and get their error from answer().
    const bool render = method == QLatin1String("tools/call") &&
                        (name == QLatin1String("render_board") || name == QLatin1String("render_slide"));
    if (!render || !host)
        return answer();
    // The refusal takes the place of the picture as a text block, and neither render tool is
    // started.
    if (!AIExclusion::canRender(host->board(), host->projectRoot(), host->excludedPatterns())) {
        m_preparedRender = JSONArray{JSONObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                {QStringLiteral("text"), QStringLiteral("Rendering includes excluded file content.")}}};
        return answer();
    }
    const bool slide = name == QLatin1String("render_slide");
    // Only the board picture needs renderBoard to get going; a slide goes on without it, and
    // SlideRenderTool is then handed an empty function.
    if (!slide && !renderBoard)
        return answer();
    const JSONValue* given = member(params, u"arguments");
    const JSONValue arguments = given ? *given : JSONValue(JSONObject{});
    // The picture comes later; the prepared blocks are read by the call made right after
    // they arrive, so requests handled in between cannot take them.
    const auto prepared = [this, alive = std::weak_ptr<char>(m_alive), answer](QList<JSONValue> blocks) {
        if (alive.expired())
            return;
        m_preparedRender = std::move(blocks);
        answer();
    };
    if (slide)
        SlideRenderTool::content(arguments, host->board(), host->projectRoot(), renderBoard, nullptr, prepared);
    else
        BoardRenderTool::content(arguments, host->board(), renderBoard, prepared);
}

// The message is processed in full before the check for a notification, so a call without an id
// still takes effect and only its reply is dropped. {"method":"ping"} yields nothing, while {} has
// no method and gets the -32601 error.
std::optional<JSONValue> MCPService::handleRequest(const JSONValue& message, const Project& project)
{
    auto reply = answer(message, project);
    // A notification is never answered, whatever its name; a message without a method is.
    const JSONValue* method = message.find(u"method");
    if (method && method->isString() && !message.find(u"id"))
        return std::nullopt;
    return reply;
}

// The order of the checks matters: name length first, then protocol version, and only then is the
// announced name stored. A request refused by either check therefore leaves no trace in the client
// lists.
std::optional<JSONValue> MCPService::answer(const JSONValue& message, const Project& project)
{
    const QString method = stringMember(&message, u"method").value_or(QString());
    std::optional<JSONValue> id;
    if (const JSONValue* found = message.find(u"id"))
        id = *found;
    const JSONValue* params = message.find(u"params");
    const JSONValue* meta = member(params, u"_meta");
    // Becomes true once `_meta` names a supported version. `result` captures it by reference, so
    // replies built after that point take the extended form.
    bool stateless = false;

    const auto failure = [&](int code, const QString& text, std::optional<JSONValue> data = std::nullopt) -> JSONValue {
        JSONObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), text}};
        if (data)
            error.insert(QStringLiteral("data"), *data);
        return JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                          {QStringLiteral("id"), id.value_or(JSONValue())},
                          {QStringLiteral("error"), error}};
    };
    // For a stateless request the object gains resultType and the server's info, merged into any
    // `_meta` the value already has. `cacheable` has no effect on other requests: tools/list gets
    // its one-minute lifetime only in the stateless form.
    const auto result = [&](JSONValue value, bool cacheable) -> JSONValue {
        if (stateless && value.isObject()) {
            JSONObject object = value.object();
            JSONObject ownMeta;
            if (const JSONValue* found = object.find(u"_meta"); found && found->isObject())
                ownMeta = found->object();
            ownMeta.insert(serverInfoKey, serverInfo());
            object.insert(QStringLiteral("resultType"), QStringLiteral("complete"));
            object.insert(QStringLiteral("_meta"), ownMeta);
            if (cacheable) {
                object.insert(QStringLiteral("ttlMs"), 60000);
                object.insert(QStringLiteral("cacheScope"), QStringLiteral("private"));
            }
            value = object;
        }
        return JSONObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                          {QStringLiteral("id"), id.value_or(JSONValue())},
                          {QStringLiteral("result"), value}};
    };

    // A name is kept in several places for as long as the project is open: bounded here.
    for (const JSONValue* info : {member(meta, clientInfoKey), member(params, u"clientInfo")}) {
        // Both places a name can arrive in are checked, whatever the method. size() counts UTF-16
        // units: 256 pass, 257 are refused.
        if (const auto name = stringMember(info, u"name"); name && name->size() > clientNameLimit)
            return failure(-32602, QStringLiteral("clientInfo の name が長すぎます（%1 文字まで）").arg(clientNameLimit));
    }
    if (meta && meta->isObject()) {
        // `_meta` without a version is accepted: the request stays in the older form, but its
        // client name below is still taken.
        if (const auto version = stringMember(meta, protocolVersionKey)) {
            if (!supportedVersions().contains(*version)) {
                JSONArray supported;
                for (const QString& each : supportedVersions())
                    supported.append(each);
                return failure(-32022, QStringLiteral("Unsupported protocol version"),
                               JSONObject{{QStringLiteral("supported"), supported}, {QStringLiteral("requested"), *version}});
            }
            stateless = true;
        }
        if (const auto name = stringMember(member(meta, clientInfoKey), u"name"); name && !name->isEmpty())
            setClientName(*name);
    }

    const JSONValue* clientInfo = member(params, u"clientInfo");
    if (method == QLatin1String("initialize") || method == QLatin1String("server/discover")) {
        // Without a name in params.clientInfo this falls back to clientName(), which by now
        // reflects a name given in `_meta`.
        const QString name = stringMember(clientInfo, u"name").value_or(clientName());
        noteName(name);
        if (onClientConnected)
            onClientConnected(name, currentTerminal);
        m_activity->noteClient(name, currentOrigin);
    }
    // A lambda, so the text is built only for the two methods that send it. With no board host, an
    // empty board under a general name stands in.
    const auto instructionsText = [&] {
        BoardToolHost* host = m_host ? m_host() : nullptr;
        if (host)
            return instructions(project, host->board());
        Board board;
        board.name = QStringLiteral("ボード");
        return instructions(project, board);
    };

    if (method == QLatin1String("initialize")) {
        if (const auto name = stringMember(clientInfo, u"name"); name && !name->isEmpty())
            setClientName(*name);
        QString version = stringMember(params, u"protocolVersion").value_or(QStringLiteral("2025-06-18"));
        // Any other request, even for the supported "2026-07-28", is answered with "2025-06-18".
        // The newest version is reached only through `_meta`, not through this handshake.
        if (version != QLatin1String("2025-11-25") && version != QLatin1String("2025-06-18"))
            version = QStringLiteral("2025-06-18");
        return result(JSONObject{{QStringLiteral("protocolVersion"), version},
                                 {QStringLiteral("capabilities"),
                                  capabilities(JSONObject{{QStringLiteral("listChanged"), false}})},
                                 {QStringLiteral("serverInfo"), serverInfo()},
                                 {QStringLiteral("instructions"), instructionsText()}},
                      false);
    }
    if (method == QLatin1String("server/discover")) {
        JSONArray versions;
        for (const QString& each : supportedVersions())
            versions.append(each);
        // This reply carries its own lifetime, 3600000 ms or one hour, and so passes false for
        // `cacheable` below; true would bring in the one-minute value.
        JSONObject object{{QStringLiteral("supportedVersions"), versions},
                          {QStringLiteral("capabilities"), capabilities(JSONObject{})},
                          {QStringLiteral("instructions"), instructionsText()},
                          {QStringLiteral("ttlMs"), 3600000},
                          {QStringLiteral("cacheScope"), QStringLiteral("private")}};
        // result() adds these two fields for stateless requests only. Adding them here otherwise
        // gives discovery the same form for every caller.
        if (!stateless) {
            object.insert(QStringLiteral("resultType"), QStringLiteral("complete"));
            object.insert(QStringLiteral("_meta"), JSONObject{{serverInfoKey, serverInfo()}});
        }
        return result(object, false);
    }
    if (method == QLatin1String("notifications/initialized") || method == QLatin1String("notifications/cancelled"))
        return std::nullopt;
    if (method == QLatin1String("ping"))
        return result(JSONObject{}, false);
    if (method == QLatin1String("tools/list"))
        return result(JSONObject{{QStringLiteral("tools"), tools()}}, true);
    if (method == QLatin1String("boards/list")) {
        JSONArray list;
        for (const BoardEntry& entry : m_boards ? m_boards() : QList<BoardEntry>())
            list.append(JSONObject{{QStringLiteral("id"), idText(entry.id)}, {QStringLiteral("name"), entry.name}});
        return result(JSONObject{{QStringLiteral("boards"), list}}, false);
    }
    if (method == QLatin1String("tools/call")) {
        const auto name = stringMember(params, u"name");
        if (!name)
            return failure(-32602, QStringLiteral("name がありません"));
        const JSONValue* arguments = member(params, u"arguments");
        // Missing arguments become an empty object, so call() gets a value in either case.
        const JSONValue outcome = call(*name, arguments ? *arguments : JSONValue(JSONObject{}));
        // A tool that fails still produces an ordinary result, with the failure told by isError.
        // Only a boolean true is recorded as an error; an absent flag or one of another type
        // counts as success.
        const JSONValue* flag = outcome.find(u"isError");
        m_activity->record(*name, clientName(), currentOrigin, flag && flag->isBool() && flag->boolean());
        return result(outcome, false);
    }
    if (method == QLatin1String("prompts/list"))
        return result(JSONObject{{QStringLiteral("prompts"), prompts()}}, true);
    if (method == QLatin1String("prompts/get")) {
        const auto name = stringMember(params, u"name");
        const JSONValue* arguments = member(params, u"arguments");
        // Tested before the starters, so a starter registered under this name would not be
        // reached.
        if (name == QLatin1String("catchup")) {
            const QString theme = stringMember(arguments, u"theme").value_or(QString());
            return result(JSONObject{{QStringLiteral("description"), QStringLiteral("キャッチアップを用意する")},
                                     {QStringLiteral("messages"), JSONArray{promptMessage(catchupPrompt(theme))}}},
                          false);
        }
        if (name) {
            if (const auto starter = StarterRegistry::starter(*name)) {
                const QString note = stringMember(arguments, u"note").value_or(QString());
                const QString text = starter->playbook(note, std::nullopt) + QStringLiteral("\n\nこの進め方で、") +
                                     starter->badge + QStringLiteral("をボードに作ってください。");
                return result(JSONObject{{QStringLiteral("description"), starter->name + QStringLiteral("：") + starter->summary},
                                         {QStringLiteral("messages"), JSONArray{promptMessage(text)}}},
                              false);
            }
        }
        return failure(-32602, QStringLiteral("そのクイックスタートはありません"));
    }
    if (method == QLatin1String("resources/list"))
        return result(JSONObject{{QStringLiteral("resources"), resources()}}, false);
    if (method == QLatin1String("resources/templates/list"))
        return result(JSONObject{{QStringLiteral("resourceTemplates"), JSONArray{resourceTemplate()}}}, false);
    if (method == QLatin1String("resources/read")) {
        const auto uri = stringMember(params, u"uri");
        if (!uri)
            return failure(-32602, QStringLiteral("uri がありません"));
        const auto text = readResource(*uri);
        // Returning here comes before the record below, so only reads that found something appear
        // in the activity.
        if (!text)
            return failure(-32002, QStringLiteral("その要素は見つかりません: ") + *uri);
        m_activity->record(QStringLiteral("resources/read"), clientName(), currentOrigin, false);
        return result(JSONObject{{QStringLiteral("contents"),
                                  JSONArray{JSONObject{{QStringLiteral("uri"), *uri},
                                                       {QStringLiteral("mimeType"), QStringLiteral("application/json")},
                                                       {QStringLiteral("text"), *text}}}}},
                      false);
    }
    // A message with no method, or one that is not a string, also ends here, with nothing after
    // the colon.
    return failure(-32601, QStringLiteral("知らない手続きです: ") + method);
}

QString MCPService::catchupPrompt(const QString& theme)
{
    QString text = TourWriter::system();
    // Reuses the tour writer's instructions with one sentence exchanged, so the stops go to
    // play_catchup instead of into the reply. The sentence must match TourWriter::system()
    // character for character: if it is reworded there, nothing is replaced and the prompt asks
    // for both.
    text.replace(QStringLiteral("返すのは JSON の配列だけ（前後に文を書かない）。"),
                 QStringLiteral("止まり所は、返事に書かずに play_catchup の stops に渡す。"));
    text += QStringLiteral(
        "\n進め方：\n1. describe_board と read_board でボードを読む（要素の id は read_board の id。先頭 8 文字でよい）\n2. "
        "根拠がコードや git にあるなら、あなたの道具で確かめてよい（files にパス）\n3. play_catchup に title と stops "
        "を渡す。返事には、何についてのキャッチアップを用意したかを一行で\n\nテーマ：");
    // A theme of nothing but spaces counts as none and gets the general wording about the board's
    // main points.
    const QString trimmed = theme.trimmed();
    text += trimmed.isEmpty() ? QStringLiteral("このボードが扱っているテーマの要点（何が分かっていて、何が決まっていないか）")
                              : trimmed;
    return text;
}

} // namespace wexly
