// SPDX-License-Identifier: GPL-3.0-or-later
// What the board's local server offers besides tool calls: catch-ups from agents, the open
// board as resources, the quick-start starters as prompts and the instructions text.
#include "services/mcp/MCPService.h"

#include "domain/board/Board.h"
#include "domain/board/BoardLink.h"
#include "domain/core/Uuid.h"
#include "domain/presets/ComponentRegistry.h"
#include "domain/project/Project.h"
#include "domain/project/Starter.h"
#include "domain/tours/Tour.h"
#include "domain/tours/TourPlan.h"
#include "services/tools/BoardToolHost.h"
#include "services/tools/BoardTools.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace wexly {

namespace {

// Caps only the board items in resources(). The selection entry is added outside the cap, so a
// list can hold 201 entries.
constexpr qsizetype maximumItemResources = 200;

// Decides whether a node is listed as a resource and how early: a lower rank comes first, nullopt
// leaves the node out. Frames get 0, tables and entities 1, nodes with text of their own 2.
std::optional<int> resourceRank(const BoardNode& node)
{
    const auto hasString = [&](QStringView key) { return node.props.findString(key) != nullptr; };
    switch (node.kind) {
    case NodeKind::frame:
        // The test is for the presence of the key, so a frame with an empty preset or role string
        // is left out too.
        if (hasString(u"preset") || hasString(u"role"))
            return std::nullopt;
        return 0;
    case NodeKind::table:
    case NodeKind::entity:
        return 1;
    case NodeKind::note:
    case NodeKind::text:
    case NodeKind::question:
    case NodeKind::shape: {
        const QString* text = node.props.findString(u"text");
        if (!text || text->isEmpty() || hasString(u"role"))
            return std::nullopt;
        return 2;
    }
    default:
        return std::nullopt;
    }
}

JSONValue resource(const QString& uri, const QString& name, const QString& description)
{
    return JSONObject{{QStringLiteral("uri"), uri},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("description"), description},
                      {QStringLiteral("mimeType"), QStringLiteral("application/json")}};
}

// The argument is declared as optional, so a client can use the prompt without filling it in.
JSONValue argument(const QString& name, const QString& description)
{
    return JSONObject{{QStringLiteral("name"), name}, {QStringLiteral("description"), description}, {QStringLiteral("required"), false}};
}

} // namespace

// Settles the board first, then reads title and stops against it, and only then builds the tour
// for onCatchup. Each failure returns early as an error result, so the handler sees only tours
// with a title and at least one readable stop.
JSONValue MCPService::playCatchup(const JSONValue& input, const QString& client)
{
    const JSONValue* boardArgument = input.find(u"board");
    std::optional<QUuid> requested;
    // 36 characters is the length of a UUID with hyphens and without braces.
    if (boardArgument && boardArgument->isString() && boardArgument->string().size() == 36)
        requested = uuidFromString(boardArgument->string());
    BoardToolHost* host = m_host ? m_host() : nullptr;
    if (requested && (!host || host->board().id != *requested)) {
        if (!m_openBoard || !m_openBoard(*requested))
            return toolResult(QStringLiteral("そのボードは見つかりません: ") + idText(*requested), true);
    }
    // Opening another board may change what m_host returns, so the pointer from before the switch
    // must not be used further down.
    host = m_host ? m_host() : nullptr;
    if (!host)
        return toolResult(QStringLiteral("ボードが開いていません"), true);
    const Board& board = host->board();
    // Stops point at element ids, so a tour meant for one board must not land on another. If the
    // client last worked on board A and the person now shows B, a call without an id is refused,
    // and so is a plain retry, because the record still says A. A client with no record passes.
    if (!requested) {
        const auto previous = m_lastBoardID.constFind(client);
        if (previous != m_lastBoardID.cend() && *previous != board.id) {
            return toolResult(QStringLiteral("渡していません。人が画面を「") + board.name + QStringLiteral("」（id ") + idText(board.id) +
                                  QStringLiteral("）に切り替えました。前に触っていたボード（id ") + idText(*previous) +
                                  QStringLiteral("）のキャッチアップなら、board にその id を付けて呼び直してください"),
                              true);
        }
    }
    // Recorded before title and stops are checked, so a call that fails on those has still tied
    // the client to this board.
    m_lastBoardID.insert(client, board.id);

    const JSONValue* titleValue = input.find(u"title");
    const QString title = titleValue && titleValue->isString() ? titleValue->string().trimmed() : QString();
    if (title.isEmpty())
        return toolResult(QStringLiteral("title（何のキャッチアップか。人に見せる題）が要ります"), true);
    const JSONValue* stopsValue = input.find(u"stops");
    // A missing stops value, or one that is not an array, is read as an empty list.
    const TourPlan::Stops read =
        TourPlan::stops(stopsValue && stopsValue->isArray() ? stopsValue->array() : JSONArray{}, board);
    if (read.stops.isEmpty()) {
        return toolResult(QStringLiteral("止まり所を一つも読めませんでした。stops は {kind, targets, title, body, points?, files?, "
                                         "beats?} の並びです（targets はボードの要素の id。read_board で調べる）"),
                          true);
    }
    Tour tour;
    tour.id = newUuid();
    tour.kind = Tour::Kind::explain;
    tour.subject = title;
    tour.stops = read.stops;
    // Keeps the version of the board the stops were read against.
    tour.boardVersion = board.version;
    QString text = onCatchup ? onCatchup(tour, client) : QStringLiteral("受け取りました");
    text += QStringLiteral("（止まり所 ") + QString::number(read.stops.size()) + QStringLiteral(" 件");
    // Unreadable stops and beats do not fail the call; they are counted in the answer so the agent
    // can tell what was lost. With one unreadable stop out of five, the answer reports 4 stops and
    // 1 dropped.
    if (read.droppedStops > 0)
        text += QStringLiteral("、読めなかった止まり所 ") + QString::number(read.droppedStops) + QStringLiteral(" 件");
    if (read.droppedBeats > 0) {
        text += QStringLiteral("、捨てた拍 ") + QString::number(read.droppedBeats) +
                QStringLiteral(" 件（phrase が body のその文に無い・要素が無い）");
    }
    text += QStringLiteral("）\n") + boardLine();
    return toolResult(text, false);
}

// Puts the selection first, if there is one, then the items of the open board by rank. Without an
// open board the list is empty.
JSONArray MCPService::resources() const
{
    BoardToolHost* host = m_host ? m_host() : nullptr;
    if (!host)
        return {};
    const Board& board = host->board();
    JSONArray list;
    const QList<QUuid>& selection = host->selection();
    if (!selection.isEmpty()) {
        QStringList names;
        // Names at most three items while the title carries the full count: seven selected items
        // show the number 7 and three names.
        for (qsizetype i = 0; i < selection.size() && i < 3; ++i)
            names.append(board.displayName(selection[i]));
        list.append(resource(QStringLiteral("wexly://selection"),
                             QStringLiteral("今の選択（") + QString::number(selection.size()) + QStringLiteral(" 件）"),
                             QStringLiteral("Wexly で今選んでいる物：") + names.join(QStringLiteral("、"))));
    }
    // Holds pointers into board.nodes, so the board must not change before the loop below is done.
    QList<std::pair<int, const BoardNode*>> ranked;
    for (const BoardNode& node : board.nodes) {
        if (const auto rank = resourceRank(node))
            ranked.append({*rank, &node});
    }
    // The stable sort keeps the board's own order within a rank, and the cap then cuts from the
    // end. With 150 frames and 80 tables, all the frames and the first 50 tables are listed.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < ranked.size() && i < maximumItemResources; ++i) {
        const BoardNode& node = *ranked[i].second;
        list.append(resource(BoardLink::uri(board.id, node.id), board.displayName(node.id),
                             QStringLiteral("ボード「") + board.name + QStringLiteral("」の") +
                                 ComponentRegistry::definition(node.kind).name));
    }
    return list;
}

// Answers the URIs that resources() hands out, and gives nullopt for whatever cannot be resolved.
// Reading an item of another board is not a pure read: it opens that board.
std::optional<QString> MCPService::readResource(const QString& uri)
{
    if (uri == QLatin1String("wexly://selection")) {
        BoardToolHost* host = m_host ? m_host() : nullptr;
        // An empty selection is treated as absent, matching resources(), which lists no entry for
        // it.
        if (!host || host->selection().isEmpty())
            return std::nullopt;
        JSONArray ids;
        for (const QUuid& id : host->selection())
            ids.append(idText(id));
        return BoardTools::read(JSONObject{{QStringLiteral("ids"), ids}}, *host, std::nullopt).result;
    }
    const auto link = BoardLink::parse(uri);
    if (!link)
        return std::nullopt;
    BoardToolHost* host = m_host ? m_host() : nullptr;
    // The link holds the board id first and the node id second. The board is opened only when it
    // is not the current one.
    if (!host || host->board().id != link->first) {
        if (!m_openBoard || !m_openBoard(link->first))
            return std::nullopt;
    }
    host = m_host ? m_host() : nullptr;
    if (!host)
        return std::nullopt;
    const Board& board = host->board();
    const BoardNode* node = board.node(link->second);
    if (!node)
        return std::nullopt;
    // A frame is asked for through the frame argument, other nodes as a list holding one id.
    const JSONValue arguments = node->kind == NodeKind::frame
                                    ? JSONValue(JSONObject{{QStringLiteral("frame"), idText(node->id)}})
                                    : JSONValue(JSONObject{{QStringLiteral("ids"), JSONArray{idText(node->id)}}});
    const QString text = BoardTools::read(arguments, *host, std::nullopt).result;
    return QStringLiteral("ボード「") + board.name + QStringLiteral("」（id ") + idText(board.id) + QStringLiteral("）の「") +
           board.displayName(node->id) + QStringLiteral("」：\n") + text;
}

JSONValue MCPService::starterPrompt(const Starter& starter)
{
    return JSONObject{{QStringLiteral("name"), starter.id},
                      {QStringLiteral("title"), starter.name},
                      {QStringLiteral("description"), starter.badge + QStringLiteral("：") + starter.summary},
                      {QStringLiteral("arguments"),
                       JSONArray{argument(QStringLiteral("note"),
                                          QStringLiteral("補足があれば（例：") + starter.hint + QStringLiteral("）"))}}};
}

// Gives one prompt for each starter, in registry order, and the fixed catchup prompt last.
JSONArray MCPService::prompts()
{
    JSONArray list;
    for (const Starter& starter : StarterRegistry::all())
        list.append(starterPrompt(starter));
    list.append(JSONObject{
        {QStringLiteral("name"), QStringLiteral("catchup")},
        {QStringLiteral("title"), QStringLiteral("キャッチアップを用意する")},
        {QStringLiteral("description"),
         QStringLiteral("ボード（とコード）を読み、テーマの解説を Wexly のキャッチアップとして用意する。人は Wexly で再生する")},
        {QStringLiteral("arguments"),
         JSONArray{argument(QStringLiteral("theme"),
                            QStringLiteral("何について（空ならボード全体の要点。例：さっきの作業の引き継ぎ）"))}}});
    return list;
}

const QString& MCPService::instructionsBody()
{
    // Read on the first call and kept for the rest of the run. If the resource cannot be opened,
    // an empty text is kept and instructions() returns just its opening lines.
    static const QString text = [] {
        QFile file(QStringLiteral(":/mcp/instructions.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QString MCPService::instructions(const Project& project, const Board& board)
{
    QString root = project.rootURL;
    // QFileInfo::fileName() is empty for a path that ends in a slash, so "/work/plan/" is cut to
    // "/work/plan" to give "plan". The size check leaves a lone "/" as it is.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QString name = QFileInfo(root).fileName();
    QString text = QStringLiteral("このサーバは、ボード型エディター「") + QStringLiteral("Wexly") +
                   QStringLiteral("」のボードそのものです。開いているプロジェクトは ") + name + QStringLiteral("（") + root +
                   QStringLiteral("）、今のボードは「") + board.name + QStringLiteral("」です。\n");
    text += instructionsBody();
    return text;
}

} // namespace wexly
