// SPDX-License-Identifier: GPL-3.0-or-later
// A slide show's frames: a slide change on the canvas (the key, the fit and the repainted
// frame, pictures prefetched) next to a plain pan frame of the same board and size, and the
// presenter's screen repainted on a slide change with a list of 5 and of 200 slides.
#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/present/PresenterView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>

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

} // namespace

} // namespace presentation_bench
