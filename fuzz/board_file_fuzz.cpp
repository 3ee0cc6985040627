// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes to the board reader. The direct reader and writer must agree with the
// value-tree path in everything: the board read, or the failure with its key path and message,
// and every text written. Whatever reads must write, read back equal (with dates cut to whole
// seconds, as the file keeps them) and write the same text again; every query over what was
// read must end, however its parent links loop.
#include "domain/board/BoardFile.h"
#include "domain/project/BoardFingerprint.h"

#include "../tests/domain/board/BoardTestSupport.h"

#include <cstdlib>

namespace board_file_fuzz {

using namespace wexly;

namespace {

void query(const Board& board)
{
    const Board::Index index = board.makeIndex();
    const qsizetype count = std::min<qsizetype>(board.nodes.size(), 64);
    for (qsizetype i = 0; i < count; ++i) {
        const QUuid id = board.nodes[i].id;
        if (board.depth(id) > Board::maximumDepth || board.depth(id, index) > Board::maximumDepth)
            abort();
        if (board.descendants(id).size() > board.nodes.size() ||
            board.descendantIDs(id, index).size() > board.nodes.size())
            abort();
        (void)board.isPinned(id);
        (void)board.displayName(id);
    }
    if (board.nodesInRenderOrder().size() != board.nodes.size())
        abort();
    (void)board.contentBounds();
    (void)qHash(board);
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto board = readBoard(bytes);
    const auto reference = readBoardThroughValueTree(bytes);
    if (board.hasValue() != reference.hasValue())
        abort();
    if (!board) {
        if (!(board.error() == reference.error()))
            abort();
        return 0;
    }
    if (!(*board == *reference) || boardFileTextThroughValueTree(*board) != boardFileTextThroughValueTree(*reference))
        abort();
    query(*board);
    const auto text = boardFileText(*board);
    if (!text)
        abort(); // everything read is finite, so it must be writable
    if (text != boardFileTextThroughValueTree(*board) || compactBoardText(*board) != encodeJSON(*board).encoded(false) ||
        canonicalBoardText(*board) != canonicalBoardTextThroughValueTree(*board))
        abort();
    const auto again = readBoard(QByteArrayView(*text));
    if (!again || !(*again == test::withWholeSecondDates(*board)))
        abort();
    if (boardFileText(*again) != text)
        abort();
    return 0;
}

} // namespace board_file_fuzz
