// SPDX-License-Identifier: GPL-3.0-or-later
// The comment AI's texts on any texts and threads: the bytes are a model's reply, and their
// lines also become the thread's messages, a frame's and a table's contents and an entity's
// columns. Reading the reply, the prompt and the hand-off never crash, the work taken is
// trimmed and never empty, and the answer holds no line the work came from.
#include "FuzzSupport.h"
#include "domain/board/Board.h"
#include "services/tools/CommentResponder.h"

#include "../tests/domain/board/BoardTestSupport.h"

#include <cstdlib>

namespace comment_responder_fuzz {

using namespace wexly;
using wexly::test::uid;

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const CommentResponder::Reply reply = CommentResponder::parse(text);
    if (reply.work && (reply.work->isEmpty() || reply.work->front().isSpace() || reply.work->back().isSpace()))
        abort();
    if (reply.answer != reply.answer.trimmed())
        abort();

    const QStringList lines = text.split(QLatin1Char('\n'));
    BoardNode frame = test::makeFrame(uid(1));
    frame.props.insert(QStringLiteral("title"), JSONValue(lines.value(0)));
    BoardNode table = test::makeNode(uid(2), NodeKind::table, uid(1));
    const std::optional<JSONValue> cells = JSONValue::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    table.props.insert(QStringLiteral("cells"), cells.value_or(JSONValue(text)));
    BoardNode entity = test::makeNode(uid(3), NodeKind::entity, uid(1));
    entity.props.insert(QStringLiteral("columns"), cells.value_or(JSONValue(JSONArray{JSONValue(text)})));
    BoardNode note = test::makeNode(uid(4), NodeKind::note, uid(1));
    note.props.insert(QStringLiteral("text"), JSONValue(lines.value(1)));
    Board board = test::makeBoard({frame, table, entity, note});
    board.name = lines.value(2);
    BoardEdge edge = test::makeEdge(uid(9), uid(3), uid(4));
    edge.fromColumn = lines.value(3);
    edge.fromEnd = Cardinality::many;
    board.edges.append(edge);
    board.edges.append(test::makeEdge(uid(10), uid(2), uid(99)));

    QList<BoardComment::Message> messages;
    for (qsizetype i = 0; i < lines.size() && i < 8; ++i)
        messages.append(BoardComment::Message::create(
            i % 2 ? Author::agent(uid(0xA), lines[i]) : Author::human(lines[i]), lines[i]));
    BoardComment thread = BoardComment::create({1, 2}, messages, size % 3 ? std::optional<QUuid>(uid(1)) : std::nullopt);
    if (size % 5 == 0)
        thread.additionalTargets = QList<QUuid>{uid(2), uid(77)};
    if (size % 7 == 0)
        thread.work = lines.value(4);
    (void)CommentResponder::prompt(thread, board, {{lines.value(0), text}});
    const CommentResponder::Handoff handed = CommentResponder::handoff(thread, board);
    if (!handed.context.contains(handed.request) || handed.chip.isEmpty())
        abort();
    return 0;
}

} // namespace comment_responder_fuzz
