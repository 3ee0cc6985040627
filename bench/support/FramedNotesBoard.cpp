// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FramedNotesBoard.h"

#include "domain/core/Author.h"

namespace wexly::bench_support {

// Builds repeatable boards from a running number, which becomes a node's id and text and, for
// frames and loose notes, its place on a grid 100 columns wide. Nodes are appended in number
// order, so nodes[i] has the id numberedId(i + 1).
QUuid numberedId(quint32 n) { return QUuid(n, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

BoardNode numberedNode(quint32 n, NodeKind kind, Rect frame, std::optional<QUuid> parent)
{
    BoardNode node;
    node.id = numberedId(n);
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}, {"color", "yellow"}};
    node.author = Author::human(QStringLiteral("佐藤"));
    node.createdAt = node.updatedAt = Date{800000000};
    return node;
}

Board framedNotesBoard(int count, int edgeEvery)
{
    Board board;
    board.id = numberedId(0xB0A4D);
    board.name = QStringLiteral("ベンチ");
    quint32 next = 1;
    // Ends at exactly `count` nodes, because a frame is placed only while it and its nine notes
    // still fit. With 25, notes 1 to 9 come first, frame 10 holds 11 to 19, and 20 to 25 stay
    // loose notes.
    while (int(board.nodes.size()) < count) {
        const double x = (next % 100) * 300.0, y = (next / 100) * 300.0;
        if (next % 10 == 0 && count - board.nodes.size() >= 10) {
            const BoardNode frame = numberedNode(next++, NodeKind::frame, {x, y, 600, 400});
            board.nodes.append(frame);
            for (int i = 0; i < 9; ++i)
                board.nodes.append(numberedNode(next++, NodeKind::note, {x + 20 + i * 10, y + 40 + i * 10, 180, 96}, frame.id));
        } else {
            board.nodes.append(numberedNode(next++, NodeKind::note, {x, y, 180, 96}));
        }
    }
    // Five nodes and a step of 2 give edges 1 to 2 and 3 to 4. The step must be positive.
    for (int i = 0; i + 1 < count; i += edgeEvery) {
        BoardEdge edge;
        edge.id = numberedId(0x10000000 + quint32(i));
        edge.from = board.nodes[i].id;
        edge.to = board.nodes[i + 1].id;
        edge.author = Author::human(QStringLiteral("佐藤"));
        board.edges.append(edge);
    }
    return board;
}

} // namespace wexly::bench_support
