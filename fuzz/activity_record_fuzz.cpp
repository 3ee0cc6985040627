// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes to the undo file's record reader. The direct reader and writer must agree
// with the value-tree path: the record read, or the failure, and the text written. Whatever
// reads must write and read back equal; undoing and redoing it on a board must leave a board that can be written, that
// reads back whenever its checks pass, and whose queries end.
#include "domain/board/Activity.h"
#include "domain/board/BoardChecks.h"
#include "domain/board/BoardFile.h"

#include <cstdlib>

namespace activity_record_fuzz {

using namespace wexly;

namespace {

// A small board the seed records' items land on: a frame with two notes and an edge.
Board startingBoard()
{
    Board board;
    board.id = QUuid::fromString(QStringLiteral("{0B0A4D00-0000-4000-8000-000000000000}"));
    board.name = QStringLiteral("ボード");
    for (int n = 1; n <= 3; ++n) {
        BoardNode node;
        node.id = QUuid(0xAB000000u + uint(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
        node.kind = n == 1 ? NodeKind::frame : NodeKind::note;
        node.frame = Rect(n * 10.0, 0, 200, 120);
        if (n > 1)
            node.parent = board.nodes.first().id;
        board.nodes.append(node);
    }
    BoardEdge edge;
    edge.id = QUuid(0xAB00000Au, 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
    edge.from = board.nodes[1].id;
    edge.to = board.nodes[2].id;
    board.edges.append(edge);
    return board;
}

void check(const Board& board)
{
    const Board::Index index = board.makeIndex();
    for (const BoardNode& node : board.nodes) {
        if (board.depth(node.id, index) > Board::maximumDepth)
            abort();
        if (board.descendantIDs(node.id, index).size() > board.nodes.size())
            abort();
    }
    const auto text = boardFileText(board);
    if (!text)
        abort(); // everything read is finite, so the board must be writable
    if (checkFileReadable(board).hasValue() && !readBoard(QByteArrayView(*text)))
        abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto activity = readActivityRecord(bytes);
    const auto reference = readActivityRecordThroughValueTree(bytes);
    if (activity.hasValue() != reference.hasValue())
        abort();
    if (!activity) {
        if (!(activity.error() == reference.error()))
            abort();
        return 0;
    }
    if (!(*activity == *reference) ||
        activityRecordTextThroughValueTree(*activity) != activityRecordTextThroughValueTree(*reference))
        abort();
    const auto text = activityRecordText(*activity);
    if (!text || text != activityRecordTextThroughValueTree(*activity))
        abort(); // everything read is finite, so it must be writable
    const auto again = readActivityRecord(QByteArrayView(*text));
    if (!again || !(*again == *activity) || activityRecordText(*again) != text)
        abort();

    Board board = startingBoard();
    board.restore(activity->nodesBefore, activity->edgesBefore, activity->databasesBefore);
    check(board);
    board.restore(activity->nodesAfter, activity->edgesAfter, activity->databasesAfter);
    check(board);
    return 0;
}

} // namespace activity_record_fuzz
