// SPDX-License-Identifier: GPL-3.0-or-later
// A tool call as a model might write it: a tool name (the first line) and JSON bytes (the
// rest) go into the board tools' dispatch and their permission asks on a small board with
// frames, a slide, asks and comments. Nothing crashes, the board is unchanged or has one
// activity more, it still writes and reads back, and undoing that activity brings the
// content back.
#include "FuzzSupport.h"
#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "services/tools/BoardTools.h"

#include "../tests/domain/board/BoardTestSupport.h"
#include "../tests/services/tools/FakeToolHost.h"

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace tool_call_fuzz {

using namespace wexly;
using wexly::test::uid;

namespace {

Board smallBoard()
{
    BoardNode frame = test::makeFrame(uid(1));
    frame.props.insert(QStringLiteral("title"), JSONValue(QStringLiteral("枠")));
    BoardNode lane = test::makeFrame(uid(2), std::nullopt, {500, 0, 600, 300});
    lane.props.insert(QStringLiteral("layout"), JSONValue("lanes"));
    lane.props.insert(QStringLiteral("lanes"), JSONValue("A|B"));
    lane.props.insert(QStringLiteral("steps"), JSONValue("1|2"));
    BoardNode slide = test::makeFrame(uid(3), std::nullopt, {0, 600, 960, 540});
    slide.props.insert(QStringLiteral("slide"), JSONValue("16:9"));
    slide.props.insert(QStringLiteral("html"), JSONValue("<h1>x</h1>"));
    BoardNode ask = test::makeNode(uid(4), NodeKind::question);
    ask.props.insert(QStringLiteral("answer"), JSONValue("yes"));
    BoardNode mine = test::makeNode(uid(5), NodeKind::note, uid(1));
    mine.author = Author::agent(uid(0xA), QStringLiteral("AI"));
    Board board = test::makeBoard({frame, lane, slide, ask, mine, test::makeNode(uid(6), NodeKind::table, uid(2))});
    board.edges.append(test::makeEdge(uid(9), uid(5), uid(6)));
    BoardComment thread = BoardComment::create({1, 2}, {BoardComment::Message::create(Author::human(QStringLiteral("人")), QStringLiteral("?"))}, uid(5));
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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype line = bytes.indexOf('\n');
    const QString name = QString::fromUtf8(line < 0 ? bytes.left(64) : bytes.left(std::min<qsizetype>(line, 64)));
    const QByteArray rest = line < 0 ? QByteArray() : bytes.mid(line + 1);
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(rest));
    const JSONValue input = parsed.value_or(JSONValue(QString::fromUtf8(rest)));

    test::FakeToolHost host;
    host.root = root.path();
    host.value = board;
    const Author agent = Author::agent(uid(0xA), QStringLiteral("AI"));
    PermissionPolicy policy;
    policy.entrusted = {uid(2)};
    (void)BoardTools::permissionAsk(name, input, host.value, uid(0xA), policy);
    const BoardTools::Outcome outcome = BoardTools::execute(name, input, host, agent);
    if (outcome.result.isNull() && !outcome.isError && outcome.actions.isEmpty() && name.isEmpty())
        abort(); // every call answers something
    if (host.value.version != board.version && host.value.version != board.version + 1)
        abort();
    if (host.value.version == board.version && host.value.nodes != board.nodes)
        abort();
    const auto text = boardFileText(host.value);
    if (!text || !readBoard(QByteArrayView(*text)))
        abort();
    if (host.value.version == board.version + 1) {
        if (host.applied.size() != 1 || outcome.activityID != host.applied.first().id)
            abort();
        const Activity& activity = host.applied.first();
        Board undone = host.value;
        undone.restore(activity.nodesBefore, activity.edgesBefore, activity.databasesBefore);
        // Undo may put removed nodes back elsewhere in the list; the content must match.
        const auto byID = [](auto list) {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.id.toString() < b.id.toString(); });
            return list;
        };
        if (byID(undone.nodes) != byID(board.nodes) || byID(undone.edges) != byID(board.edges) ||
            byID(undone.databases) != byID(board.databases))
            abort();
    }
    return 0;
}

} // namespace tool_call_fuzz
