// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"
#include "services/slides/WebSlideRenderer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    wexly::keepLargeBlocksInHeap(); // as the app does, so figures show its heap
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The slide renderer's benchmarks start the web engine, which needs this before the application.
    wexly::WebSlideRenderer::prepareProcess();
    QApplication app(argc, argv); // text measuring needs fonts; the canvas benchmarks need widgets
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
