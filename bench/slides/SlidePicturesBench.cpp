// SPDX-License-Identifier: GPL-3.0-or-later
// Fifty slides of thirty notes pictured through the paced loop of the slide pictures, beside
// the same fifty pictures drawn one after the other: the loop's own work (queueing,
// signatures, the budget, the timers) should add little to the drawing.
#include "models/board/BoardModel.h"
#include "models/board/SlidePictures.h"
#include "services/platform/FakeClock.h"
#include "ui/slides/SlidePrint.h"

#include <benchmark/benchmark.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace slide_pictures_bench {

using namespace wexly;

namespace {

constexpr int slideCount = 50;
constexpr int notesPerSlide = 30;

BoardNode made(NodeKind kind, Rect frame, std::optional<QUuid> parent, JSONObject props)
{
    BoardNode n;
    n.id = QUuid::createUuid();
    n.kind = kind;
    n.frame = frame;
    n.parent = parent;
    n.props = std::move(props);
    n.author = Author::human(QStringLiteral("佐藤"));
    return n;
}

std::unique_ptr<BoardModel> fiftySlides(QList<QUuid>& ids)
{
    Board board;
    board.id = QUuid::createUuid();
    for (int s = 0; s < slideCount; ++s) {
        const double x = s * 1100.0;
        const BoardNode slide = made(NodeKind::frame, Rect(x, 0, 960, 540), std::nullopt,
                                     JSONObject{{"slide", "16:9"}, {"surface", true}});
        ids.append(slide.id);
        board.nodes.append(slide);
        for (int k = 0; k < notesPerSlide; ++k)
            board.nodes.append(made(NodeKind::note, Rect(x + 20 + (k % 6) * 150, 20 + (k / 6) * 100, 120, 80),
                                    slide.id, JSONObject{{"text", QStringLiteral("付箋 %1").arg(k)}}));
    }
    return std::make_unique<BoardModel>(std::move(board), Author::human(QStringLiteral("佐藤")),
                                        QStringLiteral("/tmp/bench"), QStringList{});
}

void BM_SlidePicturesQueued(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        FakeClock clock;
        SharedClockScope scope(clock);
        QList<QUuid> ids;
        auto model = fiftySlides(ids);
        BoardModel* board = model.get();
        state.ResumeTiming();
        model->slidePictures().requestSlideThumbnails(
            ids, 0.6, [board](const BoardNode& slide, double scale) { return SlidePrint::thumbnail(*board, slide, scale); });
        while (model->slidePictures().isDrawing())
            clock.advance(16);
        benchmark::DoNotOptimize(model->slidePictures().slideThumbs().size());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlidePicturesQueued)->Unit(benchmark::kMillisecond);

void BM_SlidePicturesBareLoop(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QList<QUuid> ids;
        auto model = fiftySlides(ids);
        state.ResumeTiming();
        for (const QUuid& id : ids)
            benchmark::DoNotOptimize(SlidePrint::thumbnail(*model, *model->board().node(id), 0.6));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlidePicturesBareLoop)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace slide_pictures_bench
