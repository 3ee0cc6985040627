// SPDX-License-Identifier: GPL-3.0-or-later
// The tool list and the tool calls of the board's local server, with the rules that keep an
// outside agent from writing where the person does not expect it.
#include "services/mcp/MCPService.h"

#include "domain/board/Board.h"
#include "domain/core/Author.h"
#include "domain/core/Uuid.h"
#include "domain/session/ModelRequest.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/BoardTools.h"
#include "services/tools/CommentTools.h"

#include <algorithm>

namespace wexly {

namespace {

// Which board tools are offered, in this order.
const QStringList& offeredNames()
{
    // Serves as filter and sort key in offeredBoardTools() and as the gate in call(). A name added
    // here becomes callable at once, but is listed only if the catalogue defines it.
    static const QStringList names{"describe_board", "read_board", "create_nodes", "update_nodes",
                                   "delete_nodes",   "connect_nodes", "arrange_nodes", "edit_table",
                                   "import_pdf",     "set_layout", "slide_guide", "find_icons",
                                   "render_slide",   "render_board", "focus", "comment"};
    return names;
}

JSONValue stringProperty(const QString& description)
{
    return JSONObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("description"), description}};
}

// The hints are looked up by name, so they follow the name lists of MCPService and not the tool's
// definition.
JSONValue tool(const QString& name, const QString& description, const JSONValue& schema)
{
    return JSONObject{{QStringLiteral("name"), name},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("inputSchema"), schema},
                      {QStringLiteral("annotations"), MCPService::annotations(name)}};
}

// An id as agents must give it: a full UUID in any letter case.
std::optional<QUuid> givenID(const JSONValue* value)
{
    // The length check turns away the 38-character form with braces and the 32-character form
    // without hyphens before parsing.
    if (!value || !value->isString() || value->string().size() != 36)
        return std::nullopt;
    return uuidFromString(value->string());
}

} // namespace

// The destructive hint is given only for tools that are not read-only, since it has no meaning for
// the others. A name found in neither list gets false for both readOnlyHint and destructiveHint.
JSONValue MCPService::annotations(const QString& name)
{
    const bool readOnly = readOnlyToolNames().contains(name);
    JSONObject hints{{QStringLiteral("readOnlyHint"), readOnly}, {QStringLiteral("openWorldHint"), false}};
    if (!readOnly)
        hints.insert(QStringLiteral("destructiveHint"), destructiveToolNames().contains(name));
    return hints;
}

// Wraps the text as a single content item. Refusals use the same shape with isError set, so the
// agent can read the reason and call again accordingly.
JSONValue MCPService::toolResult(const QString& text, bool isError)
{
    return JSONObject{{QStringLiteral("content"),
                       JSONArray{JSONObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
                      {QStringLiteral("isError"), isError}};
}

// Describes the tools that call() handles by name, ahead of the offered board tools. A tool added
// here needs its own branch there.
JSONArray MCPService::boardTools()
{
    const JSONValue noArguments = JSONObject{{QStringLiteral("type"), QStringLiteral("object")},
                                             {QStringLiteral("properties"), JSONObject{}},
                                             {QStringLiteral("additionalProperties"), false}};
    const JSONValue openBoard = JSONObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         JSONObject{{QStringLiteral("board"), stringProperty(QStringLiteral("ボードの id（list_boards で調べる）"))}}},
        {QStringLiteral("required"), JSONArray{QStringLiteral("board")}},
        {QStringLiteral("additionalProperties"), false}};
    // Stops are declared as plain objects; their fields are explained in the tool's description
    // and read by TourPlan::stops() in playCatchup(). Leaving out the board means the open one.
    const JSONValue catchup = JSONObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         JSONObject{{QStringLiteral("title"), stringProperty(QStringLiteral("何のキャッチアップか（人に見せる題）"))},
                    {QStringLiteral("stops"),
                     JSONObject{{QStringLiteral("type"), QStringLiteral("array")},
                                {QStringLiteral("description"), QStringLiteral("止まり所（話す順。4〜9 個、多くて 12）")},
                                {QStringLiteral("items"), JSONObject{{QStringLiteral("type"), QStringLiteral("object")}}}}},
                    {QStringLiteral("board"), stringProperty(QStringLiteral("どのボードで（id。省略すると今開いているボード）"))}}},
        {QStringLiteral("required"), JSONArray{QStringLiteral("title"), QStringLiteral("stops")}},
        {QStringLiteral("additionalProperties"), false}};
    return {
        tool(QStringLiteral("list_boards"), QStringLiteral("このプロジェクトのボードの一覧（id と名前。今開いているものに印）"), noArguments),
        tool(QStringLiteral("open_board"),
             QStringLiteral("操作するボードを切り替える（画面もそのボードになる）。ほかの道具にも board を付ければ、そのボードで行う"),
             openBoard),
        tool(QStringLiteral("play_catchup"),
             QStringLiteral(
                 "人がボードの内容をキャッチアップできるよう、解説の道筋（止まり所の並び）を Wexly に渡す。Wexly "
                 "は人に「再生」を勧め、カメラ・札・音声・カーソルの身振りで順に見せる（画面は奪わない）。止まり所の書き方はプロンプト "
                 "catchup "
                 "と同じ：kind（place・narration・summary）、targets（根拠の要素の id）、title（言い切り）、body（3〜5 "
                 "文。声に出して読める文）、points（具体的なこと。summary では次にやること）、files（関係するファイルの道筋）、beats（place "
                 "だけ。話しながら指す物：sentence・phrase（その文にそのまま含まれる語）・gesture（point・trace・count・sweep）・targets・via）。"
                 "本文に無い言葉やボードに無い物は捨てられる"),
             catchup),
    };
}

// Filters the catalogue, puts it in the order of offeredNames() and extends the schemas of writing
// tools. The order of the catalogue itself does not show in the result.
JSONArray MCPService::offeredBoardTools(const QList<ToolDefinition>& catalogue)
{
    QList<ToolDefinition> kept;
    for (const ToolDefinition& definition : catalogue) {
        if (offeredNames().contains(definition.name))
            kept.append(definition);
    }
    // Each kept name is in offeredNames(), so indexOf() gives a real position: describe_board has
    // 0 and comes before comment with 15.
    std::stable_sort(kept.begin(), kept.end(), [](const ToolDefinition& a, const ToolDefinition& b) {
        return offeredNames().indexOf(a.name) < offeredNames().indexOf(b.name);
    });
    JSONArray list;
    for (const ToolDefinition& definition : kept) {
        JSONValue schema = definition.inputSchema;
        // Only writing tools gain confirm and board, the arguments boardToolCall() reads itself. A
        // schema without a properties object is passed on unchanged.
        if (writingToolNames().contains(definition.name) && schema.isObject() && !schema.object().isEmpty()) {
            const JSONValue* properties = schema.find(u"properties");
            if (properties && properties->isObject()) {
                JSONObject extended = properties->object();
                extended.insert(QStringLiteral("confirm"),
                                JSONObject{{QStringLiteral("type"), QStringLiteral("boolean")},
                                           {QStringLiteral("description"),
                                            QStringLiteral("人が置いたものを変える・消すとき、人に確かめたうえで true にする")}});
                extended.insert(QStringLiteral("board"),
                                stringProperty(QStringLiteral("どのボードで行うか（id）。省略すると今開いているボード。結果には必ずボードの名前と id が付く")));
                JSONObject object = schema.object();
                object.insert(QStringLiteral("properties"), extended);
                // The properties pointer leads into schema, so it must not be used after this
                // assignment; the extended copy was taken before.
                schema = object;
            }
        }
        list.append(tool(definition.name, definition.description, schema));
    }
    return list;
}

JSONArray MCPService::tools()
{
    JSONArray list = boardTools();
    list.append(offeredBoardTools(BoardTools::definitions()));
    return list;
}

// Gives nullopt when the id is unknown or no board list is available, so callers need a fallback
// name.
std::optional<QString> MCPService::boardName(const QUuid& id) const
{
    for (const BoardEntry& entry : m_boards ? m_boards() : QList<BoardEntry>()) {
        if (entry.id == id)
            return entry.name;
    }
    return std::nullopt;
}

// Asks m_host afresh, so after a switch the line names the board that is open now.
QString MCPService::boardLine() const
{
    BoardToolHost* host = m_host ? m_host() : nullptr;
    if (!host)
        return QStringLiteral("ボード: （開いていません）");
    return QStringLiteral("ボード: 「") + host->board().name + QStringLiteral("」 id ") + idText(host->board().id);
}

// The order of the branches matters: both render tools are also in offeredNames() and would go to
// boardToolCall() if the general check came first.
JSONValue MCPService::call(const QString& name, const JSONValue& input)
{
    if (name == QLatin1String("list_boards")) {
        BoardToolHost* host = m_host ? m_host() : nullptr;
        const std::optional<QUuid> open = host ? std::optional<QUuid>(host->board().id) : std::nullopt;
        QStringList lines;
        for (const BoardEntry& entry : m_boards ? m_boards() : QList<BoardEntry>()) {
            QString line = idText(entry.id) + QStringLiteral("  ") + entry.name;
            // With no board open, the empty optional equals no id and no line is marked.
            if (open == entry.id)
                line += QStringLiteral("（今開いている）");
            lines.append(line);
        }
        return toolResult(lines.isEmpty() ? QStringLiteral("ボードがありません")
                                          : QStringLiteral("ボード:\n") + lines.join(QLatin1Char('\n')),
                          false);
    }
    if (name == QLatin1String("open_board")) {
        const auto id = givenID(input.find(u"board"));
        if (!id)
            return toolResult(QStringLiteral("board（ボードの id）が要ります。list_boards で調べてください"), true);
        if (!m_openBoard || !m_openBoard(*id))
            return toolResult(QStringLiteral("そのボードは見つかりません: ") + idText(*id), true);
        // Makes this the client's last board, so its next write without a board id is not refused
        // as a switched screen.
        m_lastBoardID.insert(clientName(), *id);
        return toolResult(boardLine() + QStringLiteral(" を開きました。以後の操作はこのボードに入ります"), false);
    }
    if (name == QLatin1String("play_catchup"))
        return playCatchup(input, clientName());
    if (name == QLatin1String("render_slide") || name == QLatin1String("render_board")) {
        // The picture has to be in m_preparedRender before this call. It is handed out once and
        // then cleared, so a later call cannot answer with an old picture.
        JSONArray content = m_preparedRender.value_or(JSONArray{JSONObject{
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), QStringLiteral("スライドを描けませんでした（id か deck を確かめてください）")}}});
        m_preparedRender.reset();
        return JSONObject{{QStringLiteral("content"), content}, {QStringLiteral("isError"), false}};
    }
    if (offeredNames().contains(name))
        return boardToolCall(name, input);
    return toolResult(QStringLiteral("この MCP サーバーにそのツールはありません: ") + name, true);
}

// Runs a board tool in a fixed order: settle the board, refuse a write after a switched screen,
// ask about permission, check plan, execute, then add notes. All refusals come before execute(),
// though a requested board may already have been opened by then.
JSONValue MCPService::boardToolCall(const QString& name, const JSONValue& input)
{
    const QString client = clientName();
    BoardToolHost* host = m_host ? m_host() : nullptr;
    if (!host)
        return toolResult(QStringLiteral("ボードが開いていません"), true);
    const std::optional<QUuid> requested = givenID(input.find(u"board"));
    if (requested && *requested != host->board().id) {
        if (!m_openBoard || !m_openBoard(*requested))
            return toolResult(QStringLiteral("そのボードは見つかりません: ") + idText(*requested), true);
    }
    // Copied out of the map, because the insert further down may invalidate the iterator and the
    // old id is still needed for the note.
    const auto previousIt = m_lastBoardID.constFind(client);
    const std::optional<QUuid> previous =
        previousIt == m_lastBoardID.cend() ? std::nullopt : std::optional<QUuid>(*previousIt);
    // If the client last worked on A and the person now shows B, a write without a board id is
    // refused, and the record stays at A so a retry is refused too. Reads go on and get a warning
    // below. A client's first call has no record and passes. The host fetched above is still valid
    // here, since no switch happens without a requested id.
    if (!requested && previous && *previous != host->board().id && isWriting(name)) {
        const Board& open = host->board();
        return toolResult(QStringLiteral("書いていません。人が画面を「") + open.name + QStringLiteral("」（id ") + idText(open.id) +
                              QStringLiteral("）に切り替えました。前に触っていたのは「") +
                              boardName(*previous).value_or(QStringLiteral("前のボード")) + QStringLiteral("」（id ") +
                              idText(*previous) +
                              QStringLiteral("）です。どちらに書くかを board に id "
                                             "を付けて呼び直してください（前のボードを指すと、人の画面もそちらに戻ります。分からなければ人に確かめる）"),
                          true);
    }
    // The switch above may have replaced the host, so everything from here on uses a fresh
    // pointer.
    host = m_host ? m_host() : nullptr;
    if (!host)
        return toolResult(QStringLiteral("ボードが開いていません"), true);
    const JSONValue* confirm = input.find(u"confirm");
    // Only the boolean true skips the question; the string "true" does not count. Without it,
    // permissionAsk() decides from the tool, its input, the board and the client's identity
    // whether a person has to be asked first.
    if (!(confirm && confirm->isBool() && confirm->boolean())) {
        const auto ask = BoardTools::permissionAsk(name, input, host->board(), identity(client),
                                                   m_policy ? m_policy() : PermissionPolicy::never());
        if (ask) {
            return toolResult(QStringLiteral("これは人（またはほかのエージェント）が置いたものです：") + ask->text +
                                  QStringLiteral("。人に確かめて、よければ同じ呼び出しに confirm: true を付けて呼び直してください"),
                              true);
        }
    }
    // Stops a plan request from being carried out as a real change by a tool that does not take
    // it. The key alone is enough: update_nodes with plan false is refused, and so is create_nodes
    // with plan given as a string.
    if (const JSONValue* plan = input.find(u"plan"); plan && !(name == QLatin1String("create_nodes") && plan->isBool()))
        return toolResult(QStringLiteral("plan は create_nodes の真偽値としてだけ指定できます。変更は行っていません"), true);

    // The author is built from the same identity(client) that the permission check was given, so
    // the two must stay in step.
    const BoardTools::Outcome outcome = BoardTools::execute(name, input, *host, Author::agent(identity(client), client));

    QString note;
    const Board& board = host->board();
    // A writing tool cannot get here with a different board, as it was refused above. The record
    // is deliberately left at the old board: after reading B, a client that last worked on A is
    // still stopped when it writes without an id. In the other cases the current board becomes the
    // record.
    if (!requested && previous && *previous != board.id) {
        note += QStringLiteral("\n注意: 人が画面を別のボードに切り替えました。前に触っていたボード（id ") + idText(*previous) +
                QStringLiteral("）ではなく、今のボードを読みました。書くときは board に id を付けてください");
    } else {
        m_lastBoardID.insert(client, board.id);
    }
    // Tells each client once about comments that wait for an agent. The last message's id is what
    // is remembered, so a new message in the same thread is announced again. The comment tool
    // neither announces nor marks anything.
    if (name != QLatin1String("comment")) {
        IdSet& noticed = m_noticedComments[client];
        QList<QUuid> fresh;
        for (const BoardComment& comment : board.comments) {
            // The check for an empty thread must come first, since last() needs at least one
            // message.
            if (comment.messages.isEmpty() || !(comment.awaitsAI() || comment.awaitsWork()))
                continue;
            if (!noticed.contains(comment.messages.last().id))
                fresh.append(comment.messages.last().id);
        }
        if (!fresh.isEmpty()) {
            // With describe_board the notice is left out, but the ids are still marked below, so
            // the next tool does not announce them either.
            if (name != QLatin1String("describe_board"))
                note += QStringLiteral("\n知らせ: ") + CommentTools::awaitingText(board);
            for (const QUuid& id : fresh)
                noticed.insert(id);
        }
    }
    return toolResult(outcome.result + QLatin1Char('\n') + boardLine() + note, outcome.isError);
}

} // namespace wexly
