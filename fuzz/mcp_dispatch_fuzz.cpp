// SPDX-License-Identifier: GPL-3.0-or-later
// Any body as a JSON-RPC message (or batch element) to the board server's dispatch over a
// small board: the answer is a JSON-RPC reply or none, it writes as compact JSON with sorted
// keys that reads back the same, and the board is unchanged or has one activity more.
#include "FuzzSupport.h"
#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "services/mcp/MCPService.h"

#include "../tests/domain/board/BoardTestSupport.h"
#include "../tests/services/tools/FakeToolHost.h"

#include <QtCore/QTemporaryDir>

#include <cstdlib>

namespace mcp_dispatch_fuzz {

using namespace wexly;
using wexly::test::uid;

namespace {

Board smallBoard()
{
    BoardNode frame = test::makeFrame(uid(1));
    frame.props.insert(QStringLiteral("title"), JSONValue(QStringLiteral("枠")));
    BoardNode note = test::makeNode(uid(2), NodeKind::note, uid(1));
    note.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("付箋")));
    Board board = test::makeBoard({frame, note, test::makeNode(uid(3), NodeKind::table)});
    BoardComment thread = BoardComment::create({1, 2}, {BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("?"))}, uid(2));
    thread.asksAI = true;
    board.comments.append(thread);
    return board;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    static const Board board = smallBoard();
    const auto message = JSONValue::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!message)
        return 0;
    test::FakeToolHost host;
    host.root = root.path();
    host.value = board;
    host.selected = {uid(2)};
    MCPService service([&]() -> BoardToolHost* { return &host; }, [] { return PermissionPolicy{}; },
                       [&] { return QList<MCPService::BoardEntry>{{board.id, board.name}}; },
                       [&](const QUuid& id) { return id == board.id; });
    const Project project{root.path()};
    const JSONArray messages = message->isArray() ? message->array() : JSONArray{*message};
    for (const JSONValue& each : messages) {
        const std::optional<JSONValue> reply = service.handleRequest(each, project);
        if (!reply)
            continue;
        if (!reply->isObject() || reply->find(u"jsonrpc") == nullptr || !reply->find(u"id") ||
            (!reply->find(u"result") == !reply->find(u"error")))
            abort();
        const auto text = reply->encoded(false);
        if (!text || text->contains('\n'))
            abort();
        const auto again = JSONValue::parse(QByteArrayView(*text));
        if (!again || *again != *reply || again->encoded(false) != text)
            abort();
    }
    if (host.value.version != board.version && host.value.version != board.version + 1)
        abort();
    return 0;
}

} // namespace mcp_dispatch_fuzz
