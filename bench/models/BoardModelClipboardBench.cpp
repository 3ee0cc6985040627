// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a frame that holds 500 nodes and 300 edges and pasting it back beside itself, on
// boards of 1 000, 5 000 and 20 000 nodes with 200 frames, beside Board.apply of the same
// create and connect commands on the same board, and beside the model's own act of them:
// the clipboard's own work (the clip written and read, ids remapped) should keep the pair
// within twice the edit path alone.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"

#include <benchmark/benchmark.h>

#include <QtCore/QMimeData>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_clipboard_bench {

using namespace wexly;

namespace {

// Fixed ids that look random, as real ones do.
QUuid numbered(quint32 n)
{
    static const QUuid space(0x6ba7b810, 0x9dad, 0x11d1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8);
    return QUuid::createUuidV5(space, QByteArray::number(n));
}

const Author person = Author::human(QStringLiteral("佐藤"));

BoardNode makeNode(quint32 n, NodeKind kind, Rect frame, std::optional<QUuid> parent = {})
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = kind == NodeKind::frame ? JSONObject{{"title", QStringLiteral("枠 %1").arg(n)}}
                                         : JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}, {"color", "yellow"}};
    node.author = person;
    node.createdAt = node.updatedAt = Date{800000000};
    return node;
}

// The copied frame (id 1) holds 500 notes joined by 300 edges; 199 more frames hold two
// notes each (so the smallest board has 1 098 nodes); the rest are loose notes.
Board makeBoard(int count)
{
    Board board;
    board.id = numbered(0xB0A4D);
    board.name = QStringLiteral("ベンチ");
    quint32 next = 1;
    const BoardNode big = makeNode(next++, NodeKind::frame, {0, 0, 5200, 5200});
    board.nodes.append(big);
    for (int i = 0; i < 500; ++i)
        board.nodes.append(makeNode(next++, NodeKind::note, {20 + (i % 25) * 200.0, 40 + (i / 25) * 250.0, 180, 96}, big.id));
    for (int i = 0; i < 300; ++i) {
        BoardEdge edge;
        edge.id = numbered(0x10000000 + quint32(i));
        edge.from = board.nodes[1 + i].id;
        edge.to = board.nodes[2 + i].id;
        edge.author = person;
        board.edges.append(edge);
    }
    for (int f = 0; f < 199; ++f) {
        const double x = 6000 + (f % 20) * 700.0, y = (f / 20) * 500.0;
        const BoardNode frame = makeNode(next++, NodeKind::frame, {x, y, 600, 400});
        board.nodes.append(frame);
        board.nodes.append(makeNode(next++, NodeKind::note, {x + 20, y + 40, 180, 96}, frame.id));
        board.nodes.append(makeNode(next++, NodeKind::note, {x + 220, y + 40, 180, 96}, frame.id));
    }
    while (int(board.nodes.size()) < count) {
        const quint32 n = next++;
        board.nodes.append(makeNode(n, NodeKind::note, {(n % 100) * 300.0, 6000 + (n / 100) * 300.0, 180, 96}));
    }
    return board;
}

// The commands a paste of the frame makes: read off the board after one paste.
QList<BoardCommand> pasteCommands(const Board& before, const Board& after)
{
    QList<BoardCommand> commands;
    for (const BoardNode& node : after.nodes)
        if (!before.node(node.id))
            commands.append(BoardCommand::create(node));
    for (qsizetype i = before.edges.size(); i < after.edges.size(); ++i)
        commands.append(BoardCommand::connect(after.edges[i]));
    return commands;
}

void BM_CopyAndPasteFrame(benchmark::State& state)
{
    BoardModel model(makeBoard(int(state.range(0))), person, QStringLiteral("/tmp/bench"), {});
    model.select(QList<QUuid>{numbered(1)});
    const qsizetype count = model.board().nodes.size();
    for (auto _ : state) {
        std::unique_ptr<QMimeData> data(copiedMimeData(model));
        paste(model, *data);
        state.PauseTiming();
        if (model.board().nodes.size() != count + 501) {
            state.SkipWithError("the paste did not apply");
            break;
        }
        model.undo();
        model.select(QList<QUuid>{numbered(1)});
        state.ResumeTiming();
    }
}

void BM_BoardApplyPasteCommands(benchmark::State& state)
{
    const Board board = makeBoard(int(state.range(0)));
    QList<BoardCommand> commands;
    {
        BoardModel model(board, person, QStringLiteral("/tmp/bench"), {});
        model.select(QList<QUuid>{numbered(1)});
        std::unique_ptr<QMimeData> data(copiedMimeData(model));
        paste(model, *data);
        commands = pasteCommands(board, model.board());
    }
    for (auto _ : state) {
        state.PauseTiming();
        Board copy = board;
        state.ResumeTiming();
        auto result = copy.apply(commands, person, QStringLiteral("貼り付け"));
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        copy = Board();
        state.ResumeTiming();
    }
}

// The same commands through the model's edit pipeline alone (activity, view states, order):
// what the paste costs beyond the clipboard's own work.
void BM_ModelActPasteCommands(benchmark::State& state)
{
    const Board board = makeBoard(int(state.range(0)));
    BoardModel model(board, person, QStringLiteral("/tmp/bench"), {});
    model.select(QList<QUuid>{numbered(1)});
    std::unique_ptr<QMimeData> data(copiedMimeData(model));
    paste(model, *data);
    const QList<BoardCommand> commands = pasteCommands(board, model.board());
    model.undo();
    for (auto _ : state) {
        (void)model.act(commands, QStringLiteral("貼り付け"));
        state.PauseTiming();
        model.undo();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ModelActPasteCommands)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAndPasteFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardApplyPasteCommands)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace board_model_clipboard_bench
