// SPDX-License-Identifier: GPL-3.0-or-later
// A frame of each intro scene at device pixel ratio 2, beside filling the same picture with the
// scene's background alone (goal ≤ 6×, and under 8 ms a frame).
#include "ui/intro/PlanWelcomeArt.h"
#include "ui/intro/Stage.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace intro_scene_bench {

using namespace wexly;

namespace {

PlanWelcomeArt art(int index)
{
    const PlanWelcomeArt arts[] = {PlanWelcomeArt::workspace(), PlanWelcomeArt::cursors(true),
                                   PlanWelcomeArt::commentAndCatchUp(), PlanWelcomeArt::ensemble()};
    return arts[index];
}

QImage canvas(const PlanWelcomeArt& art)
{
    QImage image(1200, int(art.height() * 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

// Mid-animation, where most elements are moving.
double midTime(const PlanWelcomeArt& art) { return art.duration() / 2; }

void BM_IntroSceneFrame(benchmark::State& state)
{
    const PlanWelcomeArt scene = art(int(state.range(0)));
    QImage image = canvas(scene);
    for (auto _ : state) {
        QPainter painter(&image);
        scene.draw(painter, midTime(scene), false);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_IntroSceneFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_IntroSceneBackground(benchmark::State& state)
{
    const PlanWelcomeArt scene = art(int(state.range(0)));
    QImage image = canvas(scene);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Stage stage(painter, midTime(scene), false);
        stage.ground(scene.height(), Stage::introTint());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_IntroSceneBackground)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace intro_scene_bench
