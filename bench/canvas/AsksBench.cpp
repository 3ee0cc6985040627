// SPDX-License-Identifier: GPL-3.0-or-later
// A pan over 5,000 asks on screen, zoomed out until they are pins, beside the same pan over
// notes in their place: the asks' pins group and their views draw no more than the notes'
// bodies, so the two should stay within 1.5× of each other.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "support/ShownCanvas.h"

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace asks_bench {

using namespace wexly;

namespace {

constexpr int columns = 70;
constexpr int rows = 72;

// A board of 5,040 asks (questions and actions by turns) or notes in the same frames, all on
// screen at the smallest zoom.
void fillAsks(BoardModel& b, bool asks)
{
    QList<BoardCommand> commands;
    for (int i = 0; i < columns * rows; ++i) {
        BoardNode node;
        node.id = newUuid();
        node.kind = !asks ? NodeKind::note : i % 2 ? NodeKind::action : NodeKind::question;
        node.frame = {double(i % columns) * 320, double(i / columns) * 140, 300, 120};
        node.props.insert(QStringLiteral("text"), QStringLiteral("どうする %1").arg(i));
        if (asks && i % 4 == 0)
            node.props.insert(QStringLiteral("options"), QStringLiteral("はい|いいえ|あとで"));
        node.author = b.humanAuthor();
        commands.append(BoardCommand::create(node));
    }
    (void)b.apply(commands, b.humanAuthor(), QStringLiteral("計測用"));
}

void BM_AsksPan(benchmark::State& state)
{
    const bool asks = state.range(0) != 0;
    bench_support::ShownCanvas canvas([&](BoardModel& b) { fillAsks(b, asks); },
                                      CanvasViewport(Size{40, 40}, CanvasViewport::minimumScale));
    double step = 30;
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        canvas.frame();
    }
}
BENCHMARK(BM_AsksPan)->ArgName("asks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace asks_bench
