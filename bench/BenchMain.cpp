// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/HeapSettings.h"
#include "services/slides/WebSlideRenderer.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

int main(int argc, char** argv)
{
    wexly::keepLargeBlocksInHeap(); // as the app does, so figures show its heap
    // The benchmarks' throw-away stores and projects (tens of megabytes each) go in a folder
    // of this run, removed when it ends, not left in the shared temporary folder.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/wexly-bench-XXXXXX"));
    if (scratch.isValid())
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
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
