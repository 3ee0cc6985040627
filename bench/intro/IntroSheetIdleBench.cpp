// SPDX-License-Identifier: GPL-3.0-or-later
// The intro sheet resting on its last slide (the ensemble played out, its words in) beside an
// empty dialog of the same size shown as long: the process's CPU time over two seconds of its
// event loop (goal ≤ 1.2×).
#include "ui/intro/PlanWelcomeSheet.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <ctime>
#include <functional>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace intro_sheet_idle_bench {

using namespace wexly;

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the dialog, lets it come to rest, then times the CPU of an idle stretch.
void idle(benchmark::State& state, const std::function<std::unique_ptr<QDialog>()>& make)
{
    for (auto _ : state) {
        const std::unique_ptr<QDialog> dialog = make();
        dialog->show();
        runEvents(6000);
        const double before = processCpuSeconds();
        runEvents(2000);
        state.SetIterationTime(processCpuSeconds() - before);
    }
}

void BM_IntroSheetIdleAtItsEnd(benchmark::State& state)
{
    idle(state, [] { return std::make_unique<PlanWelcomeSheet>(IntroSlides::slides(), 3); });
}
BENCHMARK(BM_IntroSheetIdleAtItsEnd)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmptyDialogIdle(benchmark::State& state)
{
    idle(state, [] {
        auto dialog = std::make_unique<QDialog>();
        dialog->setFixedSize(600, 516);
        return dialog;
    });
}
BENCHMARK(BM_EmptyDialogIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace intro_sheet_idle_bench
