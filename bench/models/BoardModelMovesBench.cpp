// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a drag of 500 notes on boards of 1 000, 5 000 and 20 000 nodes with 200
// frames: commitMove (building the commands, finding each note's frame, and the person's
// edit through the model) beside Board.apply of the same commands on the board value.
// The drag goes back and forth, so every round moves the notes.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelMoves.h"

#include <benchmark/benchmark.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_moves_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x1000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

const Author person = Author::human(QStringLiteral("佐藤"));

BoardNode makeNode(quint32 n, NodeKind kind, Rect frame, std::optional<QUuid> parent = {})
{
    BoardNode node;
    node.id = numbered(n);
    node.kind = kind;
    node.frame = frame;
    node.parent = parent;
    node.props = kind == NodeKind::frame ? JSONObject{{"title", QStringLiteral("枠 %1").arg(n)}, {"layout", "free"}}
                                         : JSONObject{{"text", QStringLiteral("付箋 %1").arg(n)}, {"color", "yellow"}};
    node.author = person;
    node.createdAt = node.updatedAt = Date{800000000};
    return node;
}

// 200 free frames in a 20 × 10 grid, the notes spread over and between them (those whose
// centre lies in a frame are its children); the moved notes are every n-th note.
struct Scene {
    Board board;
    IdSet moved;
};

Scene makeScene(int count)
{
    Scene scene;
    scene.board.id = numbered(0xB0A4D);
    scene.board.name = QStringLiteral("ベンチ");
    quint32 next = 1;
    QList<BoardNode> frames;
    for (int i = 0; i < 200; ++i)
        frames.append(makeNode(next++, NodeKind::frame, {(i % 20) * 1000.0, (i / 20) * 1000.0, 800, 800}));
    scene.board.nodes = frames;
    const int notes = count - 200;
    const int side = int(std::ceil(std::sqrt(double(notes))));
    const double step = 20000.0 / side;
    for (int i = 0; i < notes; ++i) {
        const Rect rect{(i % side) * step, (i / side) * step * 0.5, 100, 60};
        std::optional<QUuid> parent;
        for (const BoardNode& f : std::as_const(frames)) {
            if (f.frame.contains(rect.center())) {
                parent = f.id;
                break;
            }
        }
        scene.board.nodes.append(makeNode(next++, NodeKind::note, rect, parent));
        if (i % (notes / 500) == 0 && scene.moved.size() < 500)
            scene.moved.insert(numbered(next - 1));
    }
    return scene;
}

void BM_CommitMove(benchmark::State& state)
{
    Scene scene = makeScene(int(state.range(0)));
    BoardModel model(scene.board, person, QStringLiteral("/tmp/project"), {});
    double sign = 1;
    for (auto _ : state) {
        commitMove(model, scene.moved, Size{40 * sign, 30 * sign});
        sign = -sign;
    }
    state.counters["nodes"] = double(model.board().nodes.size());
}

// The commands alone, without the edit.
void BM_MoveEdit(benchmark::State& state)
{
    Scene scene = makeScene(int(state.range(0)));
    BoardModel model(scene.board, person, QStringLiteral("/tmp/project"), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(moveEdit(model, scene.moved, Size{40, 30}, {}, {}, {}));
}

void BM_BoardApplyOfTheMove(benchmark::State& state)
{
    Scene scene = makeScene(int(state.range(0)));
    // The commands the model would build for each direction, made once.
    BoardModel model(scene.board, person, QStringLiteral("/tmp/project"), {});
    const auto forward = moveEdit(model, scene.moved, Size{40, 30}, {}, {}, {});
    commitMove(model, scene.moved, Size{40, 30});
    const auto back = moveEdit(model, scene.moved, Size{-40, -30}, {}, {}, {});
    Board board = scene.board;
    bool ahead = false;
    for (auto _ : state) {
        const auto result = board.apply(ahead ? back->commands : forward->commands, person, QStringLiteral("動かす"));
        benchmark::DoNotOptimize(result);
        ahead = !ahead;
    }
}

} // namespace

BENCHMARK(BM_CommitMove)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveEdit)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardApplyOfTheMove)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace board_model_moves_bench
