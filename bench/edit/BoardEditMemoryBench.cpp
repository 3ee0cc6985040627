// SPDX-License-Identifier: GPL-3.0-or-later
// A long edit session on a board of 1 000 nodes: 10 000 edits through the edit path (moves,
// new texts, frames laid out again, notes made and deleted), each batch's undo record kept
// only while the next is made, as the board edit fuzz target runs them. The peak memory they
// add ("peakMB", the kernel's high-water mark) stands beside the board file's size
// ("boardMB"); what stays resident after them is "keptMB". Nothing the edit path keeps may grow
// with the number of edits: the peak stays a small multiple of the board, and what is kept
// comes back to about the start.
#include "domain/board/Activity.h"
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardError.h"
#include "domain/board/BoardFile.h"
#include "domain/core/Expected.h"

#include "support/ProcessMemory.h"

#include "support/FramedNotesBoard.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_edit_memory_bench {

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

using bench_support::framedNotesBoard;
using bench_support::numberedId;
using bench_support::numberedNode;

// The edit of step `i`: mostly moves and new texts, now and then a frame laid out again or a
// note made and, ten steps on, deleted.
QList<BoardCommand> edit(const Board& board, int i)
{
    const BoardNode& node = board.nodes[(i * 7919) % board.nodes.size()];
    switch (i % 10) {
    case 3: return {BoardCommand::update(node.id, JSONObject{{"text", QStringLiteral("書き直し %1").arg(i)}})};
    case 5:
        if (node.kind == NodeKind::frame)
            return {BoardCommand::arrange(node.id, FrameLayout::grid)};
        return {BoardCommand::update(node.id, {}, node.frame.offsetBy(4, -4))};
    case 7: return {BoardCommand::create(numberedNode(0x30000000 + quint32(i), NodeKind::note, {-400, i * 0.5, 180, 96}))};
    case 8:
        if (i >= 10)
            return {BoardCommand::delete_({numberedId(0x30000000 + quint32(i - 1))})};
        return {};
    default: return {BoardCommand::update(node.id, {}, node.frame.offsetBy(i % 2 ? 6 : -6, 0))};
    }
}

void BM_TenThousandEditsOnA1kBoard(benchmark::State& state)
{
    constexpr int edits = 10000;
    double boardMB = 0, peakMB = 0, keptMB = 0;
    int refused = 0;
    for (auto _ : state) {
        Board board = framedNotesBoard(1000);
        const auto text = boardFileText(board);
        boardMB = text ? double(text->size()) / (1024.0 * 1024.0) : 0;
        const double before = double(bench::residentKB("VmRSS:")) / 1024.0;
        bench::resetPeak();
        for (int i = 0; i < edits; ++i) {
            const QList<BoardCommand> batch = edit(board, i);
            if (batch.isEmpty())
                continue;
            auto result = board.apply(batch, person);
            refused += result ? 0 : 1;
            benchmark::DoNotOptimize(result);
        }
        peakMB = double(bench::residentKB("VmHWM:")) / 1024.0 - before;
        keptMB = double(bench::residentKB("VmRSS:")) / 1024.0 - before;
        benchmark::DoNotOptimize(board);
    }
    if (refused > edits / 5)
        state.SkipWithError("most edits were refused");
    state.counters["boardMB"] = boardMB;
    state.counters["peakMB"] = peakMB;
    state.counters["keptMB"] = keptMB;
    state.counters["edits"] = edits;
    state.counters["refused"] = refused;
}

} // namespace

BENCHMARK(BM_TenThousandEditsOnA1kBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace board_edit_memory_bench
