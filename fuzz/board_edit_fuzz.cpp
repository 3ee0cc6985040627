// SPDX-License-Identifier: GPL-3.0-or-later
// A board file's content rebuilt through the edit path, as an agent would send it: its
// databases, nodes and edges created, every frame arranged in each layout, nodes moved and
// given their props again, some deleted. Every batch either leaves the board exactly as it
// was or applies; after an applied batch every child of a laid-out frame lies inside it,
// laying the board out again changes nothing, the batch undoes and redoes to the same
// content, and the board always writes (and reads back whenever its checks pass).
#include "FuzzSupport.h"
#include "board/Activity.h"
#include "board/Board.h"
#include "board/BoardChecks.h"
#include "board/BoardCommand.h"
#include "board/BoardError.h"
#include "board/BoardFile.h"
#include "core/Expected.h"

#include "../tests/domain/edit/EditTestSupport.h"

#include <QtCore/QHash>

#include <cstdlib>

using namespace wexly;

namespace {

void checkWritable(const Board& board)
{
    const auto text = boardFileText(board);
    if (!text)
        abort(); // the edit path never stores a number a board file cannot hold
    if (checkFileReadable(board).hasValue() && !readBoard(QByteArrayView(*text)))
        abort();
}

// Applies one batch and checks what it did; whether it applied.
bool run(Board& board, const QList<BoardCommand>& batch)
{
    const Board before = board;
    const auto result = board.apply(batch, edit_test::person);
    if (!result) {
        if (!(board == before))
            abort();
        return false;
    }
    if (board.version != before.version + 1)
        abort();
    if (!edit_test::childrenOutsideTheirFrames(board).isEmpty() || !edit_test::changedByLayingOutAgain(board).isEmpty())
        abort();
    const Board after = board;
    board.restore(result->nodesBefore, result->edgesBefore, result->databasesBefore);
    if (!edit_test::sameContentByID(board, before))
        abort();
    board.restore(result->nodesAfter, result->edgesAfter, result->databasesAfter);
    if (!edit_test::sameContentByID(board, after))
        abort();
    checkWritable(board);
    return true;
}

// All at once; when refused, one by one, so that the rest still lands.
void runEach(Board& board, const QList<BoardCommand>& commands)
{
    if (commands.isEmpty() || run(board, commands))
        return;
    for (const BoardCommand& command : commands)
        run(board, {command});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = readBoard(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Large boards make each input slow without reaching new code.
    if (!file || file->nodes.size() > 200 || file->edges.size() > 400)
        return 0;

    Board board;
    board.id = file->id;
    board.name = file->name;
    board.kind = file->kind;

    QList<BoardCommand> batch;
    for (const BoardDatabase& database : file->databases)
        batch.append(BoardCommand::createDatabase(database));
    runEach(board, batch);

    batch.clear();
    for (const BoardNode& node : file->nodes)
        batch.append(BoardCommand::create(node));
    runEach(board, batch);

    batch.clear();
    for (const BoardEdge& edge : file->edges)
        batch.append(BoardCommand::connect(edge));
    runEach(board, batch);

    const QList<FrameLayout> layouts = allCases<FrameLayout>();
    int arranged = 0;
    for (const BoardNode& node : file->nodes) {
        if (node.kind != NodeKind::frame || arranged >= 8)
            continue;
        for (const FrameLayout layout : layouts)
            run(board, {BoardCommand::arrange(node.id, layout)});
        ++arranged;
    }

    batch.clear();
    for (qsizetype i = 0; i < file->nodes.size() && i < 32; ++i) {
        const BoardNode& node = file->nodes[i];
        batch.append(BoardCommand::update(node.id, node.props, node.frame.offsetBy(7, -3)));
    }
    runEach(board, batch);

    batch.clear();
    for (qsizetype i = 0; i < file->nodes.size() && i < 3; ++i)
        batch.append(BoardCommand::delete_({file->nodes[i].id}));
    runEach(board, batch);
    return 0;
}
