// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas chrome on the performance probe's board of 10 000 notes, in a shown 1280 × 800
// canvas (offscreen, or an X server with QT_QPA_PLATFORM=xcb), each pair measured in one run:
// - a pan step (with its frame) with one note selected beside the same pan with none
//   ("ratio", goal ≤ 1.2: the bar moves, it is not built again);
// - selecting another note until its bar is built and laid out beside laying out a row of
//   20 plain QToolButtons ("ratio", goal ≤ 2);
// - the selection bar's evaluation of all 10 000 selected notes beside BoardModel::select of
//   their ids ("ratio", goal ≤ 1).
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/chrome/ContextBar.h"
#include "ui/chrome/SelectionBar.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace chrome_bench {

using namespace wexly;

namespace {

constexpr qint64 noteCount = 10000;

// Members are destroyed in reverse order of declaration, so the folder and the preferences outlive
// the settings, the model and the view built on top of them. Keep that order when adding a member.
class ChromeCanvas {
public:
    ChromeCanvas()
    {
        // Both process-wide overrides go in before the settings and the model exist, so whatever
        // those read while being built already sees them.
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        (void)b.apply(PerfProbe::seedCommands(noteCount, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
        // Read after seeding and kept as a snapshot. The benchmarks index it directly, up to
        // position 49, so noteCount must stay at 50 or more.
        m_ids = b.orderedIDs();
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        // Repeats the widget's size for the model, so the two must change together. The viewport
        // starts at zero offset and scale 1.
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_view->show();
        settle();
    }
    ~ChromeCanvas()
    {
        // The view was built on a reference to the model, so it goes first. The preferences
        // pointer is withdrawn before m_preferences itself is destroyed.
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    const QList<QUuid>& ids() const { return m_ids; }
    ContextBar& contextBar() const { return *static_cast<ContextBar*>(m_view->layer(BoardCanvasView::Slot::contextBar)); }
    // One pass may post events for the next, so three are made; the fixed count also keeps it from
    // looping on a widget that always posts more.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // One pan step and its frame.
    void panStep(double dx)
    {
        CanvasViewport v = board().viewport();
        v.offset.width += dx;
        board().setViewport(v);
        // Delivers pending layout requests now; otherwise they would wait for the event loop and
        // fall outside the caller's timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // repaint() paints before it returns, whereas update() would only schedule the frame.
        m_view->repaint();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QList<QUuid> m_ids;
};

ChromeCanvas& canvas()
{
    // Built on first call, so no widget is created during static initialisation, and shared by all
    // three benchmarks. The pointer is not deleted, so no widget is torn down during static
    // destruction.
    static ChromeCanvas* shared = new ChromeCanvas;
    return *shared;
}

void BM_ChromePanWithSelectedNote(benchmark::State& state)
{
    ChromeCanvas& c = canvas();
    qint64 withNs = 0;
    qint64 withoutNs = 0;
    double dx = 3;
    for (auto _ : state) {
        QElapsedTimer timer;
        c.board().select(QList<QUuid>{});
        // Settling before the timer starts keeps the selection change and the bar's construction
        // out of the pan figure.
        ChromeCanvas::settle();
        timer.start();
        c.panStep(dx);
        withoutNs += timer.nsecsElapsed();
        c.board().select(QList<QUuid>{c.ids()[5]});
        ChromeCanvas::settle();
        timer.restart();
        c.panStep(-dx);
        withNs += timer.nsecsElapsed();
        // With dx = 3 the offset goes 0, 3, 0, then -3, 0 in the next iteration. The board never
        // drifts, and each case is timed in both directions.
        dx = -dx;
    }
    state.counters["selected_ms"] = double(withNs) / double(state.iterations()) / 1e6;
    state.counters["none_ms"] = double(withoutNs) / double(state.iterations()) / 1e6;
    // A ratio of the two totals, so the iteration count cancels out. The lower bound of 1 ns
    // prevents division by zero.
    state.counters["ratio"] = double(withNs) / double(std::max<qint64>(withoutNs, 1));
}

void BM_ChromeSwitchSelectedNote(benchmark::State& state)
{
    ChromeCanvas& c = canvas();
    qint64 barNs = 0;
    qint64 rowNs = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Steps through the first 50 ids, so consecutive iterations select different notes.
        c.board().select(QList<QUuid>{c.ids()[next++ % 50]});
        c.contextBar().sync();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        barNs += timer.nsecsElapsed();

        timer.restart();
        {
            QWidget row;
            auto* layout = new QHBoxLayout(&row);
            for (int i = 0; i < 20; ++i) {
                auto* button = new QToolButton;
                button->setText(QStringLiteral("付箋"));
                layout->addWidget(button);
            }
            row.adjustSize();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Read inside the block, before row's destructor deletes the 20 buttons it owns
            // through the layout.
            rowNs += timer.nsecsElapsed();
        }
    }
    state.counters["bar_ms"] = double(barNs) / double(state.iterations()) / 1e6;
    state.counters["buttons_ms"] = double(rowNs) / double(state.iterations()) / 1e6;
    state.counters["ratio"] = double(barNs) / double(std::max<qint64>(rowNs, 1));
}

void BM_ChromeEvaluateAllSelected(benchmark::State& state)
{
    ChromeCanvas& c = canvas();
    qint64 selectNs = 0;
    qint64 barNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        // Clearing before the timer starts makes each timed select go from nothing to all the
        // notes.
        c.board().select(QList<QUuid>{});
        timer.start();
        c.board().select(c.ids());
        selectNs += timer.nsecsElapsed();
        timer.restart();
        const QList<SelectionBar::Group> groups = SelectionBar::groups(c.board());
        const std::optional<QString> color = SelectionBar::noteColor(c.board());
        // Keeps the compiler from dropping results that nothing else uses.
        benchmark::DoNotOptimize(groups);
        benchmark::DoNotOptimize(color);
        barNs += timer.nsecsElapsed();
    }
    state.counters["select_ms"] = double(selectNs) / double(state.iterations()) / 1e6;
    state.counters["bar_ms"] = double(barNs) / double(state.iterations()) / 1e6;
    state.counters["ratio"] = double(barNs) / double(std::max<qint64>(selectNs, 1));
}

} // namespace

// The count is fixed rather than chosen by the library; being even, it gives each pan direction 15
// runs per case.
BENCHMARK(BM_ChromePanWithSelectedNote)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ChromeSwitchSelectedNote)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ChromeEvaluateAllSelected)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace chrome_bench
