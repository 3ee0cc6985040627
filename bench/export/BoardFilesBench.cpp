// SPDX-License-Identifier: GPL-3.0-or-later
// The board files' plan of a 5,000-node selection beside the Markdown export of the same nodes,
// and the file palette's rows for one keystroke over 8,000 paths beside the palette's scorer
// over the same paths, in the same run.
#include "domain/board/Board.h"
#include "domain/export/BoardExport.h"
#include "domain/export/BoardFiles.h"
#include "ui/palette/FilePicker.h"
#include "ui/palette/PaletteMatch.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_files_bench {

using namespace wexly;

namespace {

QUuid idOf(int n) { return QUuid(uint(n + 1), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

// Notes, some in frames, a table every fifty nodes: what the plan gathers into Markdown.
Board selectionBoard(int count)
{
    Board board;
    board.id = idOf(1 << 20);
    board.name = QStringLiteral("ボード");
    QList<BoardNode> nodes;
    for (int i = 0; i < count; ++i) {
        BoardNode node;
        node.id = idOf(i);
        node.kind = i % 50 == 0 ? NodeKind::table : (i % 10 == 0 ? NodeKind::frame : NodeKind::note);
        node.frame = Rect{double(i % 70) * 200, double(i / 70) * 160, 180, 140};
        if (node.kind == NodeKind::note)
            node.props.insert(QStringLiteral("text"), QStringLiteral("付箋 %1 の本文").arg(i));
        else
            node.props.insert(QStringLiteral("title"), QStringLiteral("見出し %1").arg(i));
        if (i % 10 != 0 && i > 10)
            node.parent = idOf(i - i % 10);
        nodes.append(node);
    }
    board.nodes = nodes;
    return board;
}

QList<QUuid> allIDs(const Board& board)
{
    QList<QUuid> ids;
    for (const BoardNode& node : board.nodes)
        ids.append(node.id);
    return ids;
}

void planOfSelection(benchmark::State& state)
{
    const Board board = selectionBoard(5000);
    const QList<QUuid> ids = allIDs(board);
    const BoardFiles::Sources none = [](const QString&) { return std::optional<QString>(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardFiles::plan(ids, board, none, [](const QUuid&) { return true; }));
}
BENCHMARK(planOfSelection)->Unit(benchmark::kMillisecond);

void markdownOfSelection(benchmark::State& state)
{
    const Board board = selectionBoard(5000);
    const QList<QUuid> ids = allIDs(board);
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardExport::markdown(BoardExport::scope(board, IdSet(ids.cbegin(), ids.cend()))));
}
BENCHMARK(markdownOfSelection)->Unit(benchmark::kMillisecond);

QStringList projectPaths(int count)
{
    const QStringList folders{"src", "lib", "ui", "core", "tests", "docs", "models", "services", "assets"};
    const QStringList names{"main", "parser", "widget", "controller", "model", "view", "store", "palette", "filter"};
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(folders[i % folders.size()] + u'/' + folders[(i / 9) % folders.size()] + u'/' +
                     names[(i / 81) % names.size()] + QString::number(i) + QStringLiteral(".cpp"));
    return paths;
}

void paletteKeystroke(benchmark::State& state)
{
    const QStringList paths = projectPaths(8000);
    for (auto _ : state)
        benchmark::DoNotOptimize(FilePicker::rows(paths, {}, QStringLiteral("pal")));
}
BENCHMARK(paletteKeystroke)->Unit(benchmark::kMillisecond);

void scorerAlone(benchmark::State& state)
{
    const QStringList paths = projectPaths(8000);
    const PaletteMatch::Query query(QStringLiteral("pal"));
    for (auto _ : state) {
        int matched = 0;
        for (const QString& path : paths)
            matched += query.scoreText(path.toLower()).has_value();
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(scorerAlone)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace board_files_bench
