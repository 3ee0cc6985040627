// SPDX-License-Identifier: GPL-3.0-or-later
// The diagram aids and the appearance panel, each pair measured in one run:
// - a hover step (with its frame) over a swimlane of 50 × 20 cells holding 500 cards on a
//   board of 10 000 notes, in a shown 1280 × 800 canvas, beside the same step with the slot of
//   the diagram aids empty ("ratio", goal ≤ 1.3);
// - an opacity slider step of the open appearance panel on 1 000 selected notes, until the
//   panel shows the new value, beside the style change it makes ("ratio", goal ≤ 1.2).
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyleChanges.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/style/AppearancePanel.h"

#include "domain/diagrams/DiagramQueries.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QSlider>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace mode_style_bench {

using namespace wexly;

namespace {

constexpr qint64 noteCount = 10000;
constexpr int lanes = 50;
constexpr int steps = 20;
constexpr int cards = 500;
constexpr int selectedNotes = 1000;

QString names(const char* prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(QString::fromUtf8(prefix) + QString::number(i));
    return out.join(u'|');
}

class LaneCanvas {
public:
    LaneCanvas()
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        const Author& me = b.humanAuthor();
        (void)b.apply(PerfProbe::seedCommands(noteCount, me), me, QStringLiteral("計測用"));
        // The swimlane sits apart from the notes, above them.
        BoardNode lane;
        lane.id = QUuid::createUuid();
        lane.kind = NodeKind::frame;
        lane.frame = Rect(0, -20000, steps * 220.0 + 160, lanes * 130.0 + 60);
        lane.props.insert(QStringLiteral("mode"), QStringLiteral("swimlane"));
        lane.props.insert(QStringLiteral("layout"), QStringLiteral("lanes"));
        lane.props.insert(QStringLiteral("direction"), QStringLiteral("right"));
        lane.props.insert(QStringLiteral("lanes"), names("担当 ", lanes));
        lane.props.insert(QStringLiteral("steps"), names("工程 ", steps));
        lane.author = me;
        m_frame = lane.id;
        (void)b.apply({BoardCommand::create(lane)}, me, QStringLiteral("計測用"));
        m_cells = laneCellRects(b.board(), *b.board().node(m_frame));
        QList<BoardCommand> made;
        for (int i = 0; i < cards && !m_cells.isEmpty(); ++i) {
            const LaneCellRect& cell = m_cells[(i * 7) % m_cells.size()];
            BoardNode card;
            card.id = QUuid::createUuid();
            card.kind = NodeKind::note;
            card.parent = m_frame;
            card.frame = Rect(cell.rect.minX() + 12, cell.rect.minY() + 12, 120, 60);
            card.props.insert(QStringLiteral("text"), QStringLiteral("カード"));
            card.props.insert(QStringLiteral("lane"), cell.cell.lane);
            card.props.insert(QStringLiteral("step"), cell.cell.step);
            card.author = me;
            made.append(BoardCommand::create(std::move(card)));
        }
        (void)b.apply(made, me, QStringLiteral("計測用"));
        m_cells = laneCellRects(b.board(), *b.board().node(m_frame));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        // The frame's top-left corner in view, at a zoom that shows the aids.
        b.setViewport(CanvasViewport(Size{40, 20000 * 0.5 + 40}, 0.5));
        m_view->show();
        settle();
    }
    ~LaneCanvas()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    BoardCanvasView& view() const { return *m_view; }
    const QList<LaneCellRect>& cells() const { return m_cells; }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The pointer over a cell's middle, and the frame that follows.
    void hoverStep(const LaneCellRect& cell)
    {
        board().interaction()->hover(Point{cell.rect.midX(), cell.rect.midY()});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_view->repaint();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QUuid m_frame;
    QList<LaneCellRect> m_cells;
};

void BM_ModeHoverStep(benchmark::State& state)
{
    LaneCanvas c;
    // The cells in view: the first five steps of the first six lanes.
    QList<LaneCellRect> shown;
    for (const LaneCellRect& cell : c.cells()) {
        const Point corner = c.board().viewport().toScreen(Point{cell.rect.maxX(), cell.rect.maxY()});
        if (corner.x < 1280 && corner.y < 800)
            shown.append(cell);
    }
    if (shown.isEmpty()) {
        state.SkipWithError("no cell in view");
        return;
    }
    qint64 withNs = 0;
    qint64 withoutNs = 0;
    qsizetype next = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        c.view().setOff(QSet<QString>{QStringLiteral("modes")});
        c.view().refreshSlots();
        LaneCanvas::settle();
        timer.start();
        c.hoverStep(shown[next % shown.size()]);
        withoutNs += timer.nsecsElapsed();
        c.view().setOff(QSet<QString>{});
        c.view().refreshSlots();
        c.hoverStep(shown[(next + 3) % shown.size()]);
        LaneCanvas::settle();
        timer.restart();
        c.hoverStep(shown[next % shown.size()]);
        withNs += timer.nsecsElapsed();
        ++next;
    }
    state.counters["aids_ms"] = double(withNs) / double(state.iterations()) / 1e6;
    state.counters["empty_ms"] = double(withoutNs) / double(state.iterations()) / 1e6;
    state.counters["ratio"] = double(withNs) / double(std::max<qint64>(withoutNs, 1));
}

void BM_OpacitySliderStep(benchmark::State& state)
{
    Board notes;
    const Author me = Author::human(QStringLiteral("計測"));
    BoardModel model(std::move(notes), me, QStringLiteral("/tmp/project"), QStringList{});
    (void)model.apply(PerfProbe::seedCommands(selectedNotes, me), me, QStringLiteral("計測用"));
    model.select(model.orderedIDs());
    AppearancePanel panel(model);
    QSlider* slider = panel.opacitySlider();
    qint64 panelNs = 0;
    qint64 changeNs = 0;
    int value = 90;
    for (auto _ : state) {
        QElapsedTimer timer;
        value = value <= 20 ? 90 : value - 1;
        timer.start();
        slider->setValue(value);
        QCoreApplication::processEvents();
        panelNs += timer.nsecsElapsed();
        const double percent = value - 0.5;
        timer.restart();
        changeStyle(model, std::nullopt, QStringLiteral("不透明度を変える"), QStringLiteral("opacity"),
                    [percent](NodeStyle& style) { style.opacity = percent / 100; });
        changeNs += timer.nsecsElapsed();
        // The panel's own refresh of that change is no part of the change.
        QCoreApplication::processEvents();
    }
    state.counters["slider_ms"] = double(panelNs) / double(state.iterations()) / 1e6;
    state.counters["change_ms"] = double(changeNs) / double(state.iterations()) / 1e6;
    state.counters["ratio"] = double(panelNs) / double(std::max<qint64>(changeNs, 1));
}

} // namespace

BENCHMARK(BM_ModeHoverStep)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpacitySliderStep)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace mode_style_bench
