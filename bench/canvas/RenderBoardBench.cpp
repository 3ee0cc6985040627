// SPDX-License-Identifier: GPL-3.0-or-later
// render_board over a 1600 × 1000 area holding 2,000 notes, drawn by the shown canvas
// through the project model's render function (the picture wait on a stopped clock left
// out), beside painting those notes with their node views into an image of that size
// ("x_paint", goal at most 1.3×), both warm; the PNG encoding of the picture apart ("png_ms")
// and the first, cold capture apart ("first_render_ms").
#include "models/board/BoardModel.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/tools/BoardRenderTool.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/BoardImageCapture.h"
#include "ui/nodes/NodeView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <vector>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace render_board_bench {

using namespace wexly;

namespace {

void BM_RenderBoardBesideNodeViews(benchmark::State& state)
{
    QTemporaryDir folder;
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    ProjectLocalStore::useFreshRootOverride();
    FakeClock clock;
    const SharedClockScope scope(clock);
    {
        AppSettings settings(preferences);
        Project project;
        project.rootURL = QDir(folder.path()).canonicalPath();
        ProjectModel model(project, settings);
        BoardModel& board = *model.boards().boardModel();
        // 50 columns and 40 rows of small notes fill the area.
        QList<BoardCommand> commands;
        std::vector<std::unique_ptr<NodeState>> states;
        for (int i = 0; i < 2000; ++i) {
            BoardNode node;
            node.id = QUuid::createUuid();
            node.kind = NodeKind::note;
            node.frame = Rect(4 + (i % 50) * 32, 4 + (i / 50) * 25, 28, 21);
            node.props.insert(QStringLiteral("text"), JSONValue(QStringLiteral("付箋 %1").arg(i)));
            node.author = board.humanAuthor();
            commands.append(BoardCommand::create(node));
            states.push_back(std::make_unique<NodeState>(node));
        }
        (void)board.apply(commands, board.humanAuthor(), QStringLiteral("計測用"));
        BoardCanvasView view(model, stageLayers());
        view.resize(1280, 800);
        board.setCanvasSize(Size{1280, 800});
        view.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        BoardImageCapture::install(view);

        QElapsedTimer timer;
        // One capture: its time, and the picture through `result`.
        std::optional<RenderResult> result;
        const auto render = [&] {
            result.reset();
            model.renderBoardImage(Rect(0, 0, 1600, 1000), 1, [&](RenderResult r) { result = std::move(r); });
            timer.start();
            clock.advance(BoardImageCapture::pictureWaitMs);
            return timer.nsecsElapsed();
        };
        const auto paint = [&] {
            QImage image(1664, 1064, QImage::Format_ARGB32_Premultiplied);
            timer.start();
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.translate(32, 32);
                RenderContext context;
                context.boardPixelScale = 1;
                context.boardOffscreen = true;
                context.exporting = true;
                context.visible = Rect(-32, -32, 1664, 1064);
                for (const auto& note : std::as_const(states))
                    NodeView::paint(painter, *note, context);
            }
            return timer.nsecsElapsed();
        };
        // The first capture fills the canvas's node pictures, which a shown board already
        // holds; it is reported apart, and both sides are timed warm.
        const qint64 firstNs = render();
        (void)paint();
        qint64 drawNs = 0, pngNs = 0, paintNs = 0;
        for (auto _ : state) {
            drawNs += render();
            if (!result || !*result)
                return state.SkipWithError("no picture");
            timer.start();
            const std::optional<QByteArray> png = BoardRenderTool::png(result->value());
            pngNs += timer.nsecsElapsed();
            benchmark::DoNotOptimize(png);
            paintNs += paint();
        }
        const double n = double(state.iterations());
        state.counters["first_render_ms"] = double(firstNs) / 1e6;
        state.counters["render_ms"] = double(drawNs) / n / 1e6;
        state.counters["paint_ms"] = double(paintNs) / n / 1e6;
        state.counters["png_ms"] = double(pngNs) / n / 1e6;
        state.counters["x_paint"] = paintNs > 0 ? double(drawNs) / double(paintNs) : 0;
    }
    Preferences::setStandard(nullptr);
    ProjectLocalStore::setRootOverride(std::nullopt);
}
BENCHMARK(BM_RenderBoardBesideNodeViews)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

} // namespace render_board_bench
