// SPDX-License-Identifier: GPL-3.0-or-later
// The main thread paints a board of 300 notes at 60 Hz while the project's own board server
// takes a flood of tools/call requests from 8 official MCP clients at once, beside the same
// painting without the flood: the frame interval's p99 and its longest frame, in
// milliseconds. The flood should keep the p99 within 1.5× of idle and no frame over 33 ms.
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/mcp/MCPServer.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "support/BuildPaths.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <algorithm>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace mcp_flood_bench {

using namespace wexly;

namespace {

const QString nodeModules = build::benchData("/../../third_party/mcp-peers/node_modules");
const QString roundTrips = build::benchData("/../mcp/peers/round_trips.mjs");

struct Frames {
    double p99 = 0;
    double longest = 0;
};

// Paints the canvas every 16 ms until `stop` says so; the intervals between frames.
Frames paintWhile(BoardCanvasView& view, QImage& image, const std::function<bool()>& stop)
{
    QList<double> intervals;
    qint64 last = Clock::system().monotonicMs();
    QEventLoop loop;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
        const qint64 now = Clock::system().monotonicMs();
        intervals.append(double(now - last));
        last = now;
        image.fill(Qt::white);
        view.render(&image);
        if (stop())
            loop.quit();
    });
    frame.start(16);
    loop.exec();
    // The first frames lay the canvas out and fill its caches.
    intervals.remove(0, std::min<qsizetype>(5, intervals.size()));
    std::sort(intervals.begin(), intervals.end());
    if (intervals.isEmpty())
        return {};
    return {intervals[std::min<qsizetype>(intervals.size() - 1, qsizetype(0.99 * double(intervals.size())))], intervals.last()};
}

void BM_PaintWhileAgentsFlood(benchmark::State& state)
{
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    ProjectLocalStore::useFreshRootOverride();
    QTemporaryDir folder;
    AppSettings settings(preferences);
    Project project;
    project.rootURL = QDir(folder.path()).canonicalPath();
    {
        ProjectModel model(project, settings);
        BoardModel& board = *model.boards().boardModel();
        (void)board.apply(PerfProbe::seedCommands(300, board.humanAuthor()), board.humanAuthor(), QStringLiteral("計測用"));
        BoardCanvasView view(model, stageLayers());
        view.resize(1280, 800);
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        std::optional<QString> url;
        model.startMCP([&](const std::optional<QString>& given) { url = given; });
        const bool flood = state.range(0) == 1;
        Frames frames;
        bool ran = true;
        for (auto _ : state) {
            if (!flood) {
                const qint64 until = Clock::system().monotonicMs() + 4000;
                frames = paintWhile(view, image, [&] { return Clock::system().monotonicMs() >= until; });
                continue;
            }
            QProcess node;
            node.start(QStringLiteral("node"), {roundTrips, nodeModules, url.value_or(QString()), model.mcp()->serverToken(),
                                                QStringLiteral("list_boards"), QStringLiteral("150"), QStringLiteral("8")});
            ran = node.waitForStarted(10000);
            frames = paintWhile(view, image, [&] { return !ran || node.state() == QProcess::NotRunning; });
            ran = ran && node.exitCode() == 0 && node.readAllStandardOutput().contains("p50");
        }
        if (!ran || !url)
            state.SkipWithError("the peer did not run (run scripts/setup)");
        state.counters["frame_p99_ms"] = frames.p99;
        state.counters["frame_max_ms"] = frames.longest;
    }
    Preferences::setStandard(nullptr);
    ProjectLocalStore::setRootOverride(std::nullopt);
}
BENCHMARK(BM_PaintWhileAgentsFlood)->ArgName("flood")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mcp_flood_bench
