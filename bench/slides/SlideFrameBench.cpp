// SPDX-License-Identifier: GPL-3.0-or-later
// A canvas frame at zoom 0.15 over a 10 × 10 grid of slides, every one on screen and drawn
// from its picture: slides of thirty notes each beside the same slides empty. Once the
// pictures are drawn a full slide costs what an empty one does. Goal: within 2×.
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/board/SlidePictures.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace slide_frame_bench {

using namespace wexly;

namespace {

constexpr int canvasWidth = 1600;
constexpr int canvasHeight = 900;
constexpr double zoom = 0.15;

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

Board slideGrid(int notesPerSlide)
{
    Board board;
    board.id = QUuid::createUuid();
    board.name = QStringLiteral("資料");
    for (int s = 0; s < 100; ++s) {
        const double x = (s % 10) * 1000.0, y = (s / 10) * 580.0;
        const BoardNode slide =
            made(NodeKind::frame, Rect(x, y, 960, 540), std::nullopt, JSONObject{{"slide", "16:9"}, {"surface", true}});
        board.nodes.append(slide);
        for (int k = 0; k < notesPerSlide; ++k)
            board.nodes.append(made(NodeKind::note, Rect(x + 20 + (k % 6) * 150, y + 20 + (k / 6) * 100, 120, 80), slide.id,
                                    JSONObject{{"text", QStringLiteral("付箋 %1").arg(k)}}));
    }
    return board;
}

// The grid's board loaded as the app opens it, on a canvas fitted at 0.15 whose pictures
// were all drawn on the fake clock.
class PicturedCanvas {
public:
    explicit PicturedCanvas(int notesPerSlide)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        (void)ProjectStore::saveNow(slideGrid(notesPerSlide), project);
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        m_model->boards().load();
        while (m_model->boards().loadState() == ProjectBoards::LoadState::loading) {
            m_model->store().waitForPosted();
            QCoreApplication::processEvents();
        }
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(canvasWidth, canvasHeight);
        BoardModel& b = board();
        b.setCanvasSize(Size{canvasWidth, canvasHeight});
        b.setViewport(CanvasViewport(Size{40, 20}, zoom));
        m_image = QImage(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
        // Frames ask for the pictures; the loop draws them on its timers; upgrades wait for a
        // still viewport.
        for (int turn = 0; turn < 4000; ++turn) {
            paint();
            m_clock.advance(50);
            QCoreApplication::processEvents();
            if (turn > 20 && !b.slidePictures().isDrawing() && b.slidePictures().slideThumbQueue().isEmpty())
                break;
        }
        paint();
    }
    ~PicturedCanvas()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }

    BoardModel& board() const { return *m_model->boards().boardModel(); }
    void paint()
    {
        m_image.fill(Qt::white);
        m_view->render(&m_image);
    }
    qsizetype pictured() const { return board().slidePictures().slideThumbs().size(); }

private:
    FakeClock m_clock;
    SharedClockScope m_scope{m_clock};
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QImage m_image;
};

void frameOf(benchmark::State& state, int notesPerSlide)
{
    PicturedCanvas canvas(notesPerSlide);
    if (notesPerSlide > 0 && canvas.pictured() < 100)
        state.SkipWithError("not every slide was pictured");
    for (auto _ : state)
        canvas.paint();
    state.counters["pictured"] = double(canvas.pictured());
}

void BM_SlideFrameOf100PicturedSlidesOf30Notes(benchmark::State& state) { frameOf(state, 30); }
BENCHMARK(BM_SlideFrameOf100PicturedSlidesOf30Notes)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SlideFrameOf100EmptySlides(benchmark::State& state) { frameOf(state, 0); }
BENCHMARK(BM_SlideFrameOf100EmptySlides)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

} // namespace slide_frame_bench
