// SPDX-License-Identifier: GPL-3.0-or-later
// A slide show's frames: a slide change on the canvas (the key, the fit and the repainted
// frame, pictures prefetched) next to a plain pan frame of the same board and size, and the
// presenter's screen repainted on a slide change with a list of 5 and of 200 slides, and the
// resident memory of a show stepped through 200 slides beside that after its first 20.
#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Clock.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/present/PresentationWindows.h"
#include "ui/present/PresenterView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>

#include <malloc.h>

#include <cstring>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace presentation_bench {

using namespace wexly;

namespace {

constexpr int showWidth = 1280;
constexpr int showHeight = 720;

// A project whose board holds `count` slides in a row, each with a few notes inside.
class ShowBoard {
public:
    explicit ShowBoard(int count)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        Board slides = b.board();
        for (int i = 0; i < count; ++i) {
            BoardNode slide;
            slide.id = QUuid::createUuid();
            slide.kind = NodeKind::frame;
            slide.frame = Rect{double(i) * 1100, 0, 960, 540};
            slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
            slide.props.insert(QStringLiteral("title"), QStringLiteral("第%1章").arg(i + 1));
            slides.nodes.append(slide);
            for (int k = 0; k < 3; ++k) {
                BoardNode note;
                note.id = QUuid::createUuid();
                note.kind = NodeKind::note;
                note.parent = slide.id;
                note.frame = Rect{double(i) * 1100 + 60 + k * 290, 200, 260, 160};
                note.props.insert(QStringLiteral("text"), QStringLiteral("要点 %1").arg(k + 1));
                slides.nodes.append(note);
            }
        }
        b.setBoard(slides);
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(showWidth, showHeight);
        b.setCanvasSize(Size{showWidth, showHeight});
        m_view->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    ~ShowBoard()
    {
        m_model->presentation().end();
        m_presenter.reset();
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }

    BoardModel& board() const { return *m_model->boards().boardModel(); }
    ProjectModel* model() const { return m_model.get(); }
    Presentation& show() const { return m_model->presentation(); }
    BoardCanvasView& view() const { return *m_view; }
    PresenterView& presenter()
    {
        if (!m_presenter) {
            m_presenter = std::make_unique<PresenterView>(show(), *m_model);
            m_presenter->resize(1100, 720);
            m_presenter->show();
            QCoreApplication::processEvents();
        }
        return *m_presenter;
    }
    void repaint(QWidget& widget)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        widget.repaint();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    std::unique_ptr<PresenterView> m_presenter;
};

// Right, then Left: the key until the fitted frame is painted.
void BM_PresentationSlideChange(benchmark::State& state)
{
    ShowBoard seeded(20);
    seeded.show().start(std::nullopt, Presentation::Style::windowed);
    bool forward = true;
    for (auto _ : state) {
        const QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        seeded.show().handle(key);
        seeded.repaint(seeded.view());
        forward = !forward;
    }
}
BENCHMARK(BM_PresentationSlideChange)->Unit(benchmark::kMicrosecond);

// The same board and canvas, panned by a slide's width and back.
void BM_PresentationPanFrame(benchmark::State& state)
{
    ShowBoard seeded(20);
    seeded.board().setViewport(CanvasViewport(Size{0, 0}, double(showHeight) / 540));
    bool forward = true;
    for (auto _ : state) {
        CanvasViewport v = seeded.board().viewport();
        v.offset.width += forward ? -1100 * v.scale : 1100 * v.scale;
        seeded.board().setViewport(v);
        seeded.repaint(seeded.view());
        forward = !forward;
    }
}
BENCHMARK(BM_PresentationPanFrame)->Unit(benchmark::kMicrosecond);

// The presenter's screen after a slide change, with a list of 5 or 200 slides.
void BM_PresenterRepaint(benchmark::State& state)
{
    ShowBoard seeded(int(state.range(0)));
    seeded.show().setWindows(nullptr);
    seeded.show().start(std::nullopt, Presentation::Style::fullScreen);
    PresenterView& presenter = seeded.presenter();
    int at = 1;
    for (auto _ : state) {
        seeded.show().go(at);
        seeded.repaint(presenter);
        at = at == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_PresenterRepaint)->Arg(5)->Arg(200)->Unit(benchmark::kMicrosecond);

// Resident megabytes now, after the heap has handed its free pages back.
double residentMB()
{
    ::malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(qsizetype(std::strlen("VmRSS:"))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// A windowed show of 200 slides with its real windows (captures of the canvas, the presenter's
// screen), stepped slide by slide on a moved clock: each move waits out its fit and capture and
// repaints both windows. The resident memory after all 200 beside that after the first 20.
void BM_PresentationMemoryThrough200Slides(benchmark::State& state)
{
    for (auto _ : state) {
        FakeClock clock;
        SharedClockScope scope(clock);
        ShowBoard seeded(200);
        PresentationWindows& windows = PresentationWindows::of(*seeded.model(), seeded.view());
        seeded.show().start(std::nullopt, Presentation::Style::windowed);
        clock.advance(3000); // settled, arranged, the start's capture
        QCoreApplication::processEvents();
        QWidget* presenter = windows.presenter();
        const auto step = [&] {
            seeded.show().next();
            clock.advance(Presentation::sharpWaitMs + Presentation::captureDelayMs + 100);
            seeded.repaint(seeded.view());
            if (presenter)
                seeded.repaint(*presenter);
            QCoreApplication::processEvents();
        };
        for (int i = 1; i < 20; ++i)
            step();
        const double after20 = residentMB();
        for (int i = 20; i < 200; ++i)
            step();
        const double after200 = residentMB();
        state.counters["slides"] = double(seeded.show().index() + 1);
        state.counters["snapshots"] = double(seeded.show().snapshotTotal());
        state.counters["presenter"] = presenter ? 1 : 0;
        state.counters["after20MB"] = after20;
        state.counters["after200MB"] = after200;
        state.counters["ratio"] = after20 > 0 ? after200 / after20 : 0;
        seeded.show().end();
        clock.advance(5000);
    }
}
BENCHMARK(BM_PresentationMemoryThrough200Slides)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace presentation_bench
