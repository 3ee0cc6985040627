// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the listed agent changes can be taken back is asked at every drawing of the catch-up
// bar: over 1 000 listed activities, each placing a note, it should cost at most about three
// times one restore of the same notes onto the board.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "models/board/BoardModel.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_review_bench {

using namespace wexly;

namespace {

constexpr int listed = 1000;

QUuid numbered(quint32 n) { return QUuid(n, 0x2000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 1); }

const Author agent = Author::agent(numbered(0xA1), QStringLiteral("Claude"));
const Author person = Author::human(QStringLiteral("佐藤"));

BoardNode note(quint32 n)
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = NodeKind::note;
    node.frame = Rect{double(n % 100) * 150, double(n / 100) * 120, 120, 96};
    node.props = JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}};
    node.author = agent;
    return node;
}

// A board of the person's 1 000 notes, then the agent's 1 000 notes placed one edit each.
std::unique_ptr<BoardModel> listedBoard()
{
    Board board;
    board.id = numbered(0xB0A2D);
    for (quint32 n = 1; n <= quint32(listed); ++n)
        board.nodes.append(note(100000 + n));
    auto model = std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/project"), QStringList{});
    model->rebuildStates();
    for (quint32 n = 1; n <= quint32(listed); ++n)
        (void)model->apply({BoardCommand::create(note(n))}, agent);
    return model;
}

void canRevertReview(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = listedBoard();
    // The history keeps its newest edits only; every listed id is looked up all the same.
    if (model->reviewActivityIDs().size() < listed || !model->canRevertReview()) {
        state.SkipWithError("the agent's notes are not all listed, or cannot be taken back");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(model->canRevertReview());
}
BENCHMARK(canRevertReview)->Unit(benchmark::kMicrosecond);

void restoreOfTheSameNotes(benchmark::State& state)
{
    const std::unique_ptr<BoardModel> model = listedBoard();
    IdMap<std::optional<BoardNode>> removed;
    for (quint32 n = 1; n <= quint32(listed); ++n)
        removed[numbered(n)]; // no node before: restoring takes each note out
    for (auto _ : state) {
        Board copy = model->board();
        copy.restore(removed, {}, {});
        benchmark::DoNotOptimize(copy.nodes.size());
    }
}
BENCHMARK(restoreOfTheSameNotes)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace board_model_review_bench
