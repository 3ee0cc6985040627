// SPDX-License-Identifier: GPL-3.0-or-later
// A table of 2 000 rows × 4 columns selected in a shown 1280 × 800 canvas (offscreen, or an
// X server with QT_QPA_PLATFORM=xcb), each pair measured in one run:
// - a keystroke in one of its cells (the draft grows by a letter, the canvas draws its frame)
//   with the format bar and the line grips shown beside the same with both left out ("ratio",
//   goal ≤ 1.2);
// - a pan step (with its frame) with the grips shown beside without them ("ratio", goal ≤ 1.2).
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Uuid.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace table_chrome_bench {

using namespace wexly;

namespace {

constexpr int rowCount = 2000;

class TableCanvas {
public:
    TableCanvas()
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        m_parts = ChromeParts::shared();
        BoardModel& b = board();
        TableMetrics::Rows rows;
        for (int r = 0; r < rowCount; ++r)
            rows.append({QStringLiteral("項目 %1").arg(r), QString::number(r * 7), QStringLiteral("メモ"), QString()});
        BoardNode node;
        node.id = m_table = newUuid();
        node.kind = NodeKind::table;
        node.frame = Rect(40, 60, 600, 40.0 * rowCount);
        node.props = JSONObject{{QStringLiteral("cells"), TableMetrics::encode(rows)}, {QStringLiteral("rowHeight"), 40.0}};
        (void)b.apply({BoardCommand::create(node)}, b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_view->show();
        settle();
    }
    ~TableCanvas()
    {
        ChromeParts::shared() = m_parts;
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }
    BoardModel& board() const { return *m_model->boards().boardModel(); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The bar and the grips given to the chrome or left out, then the table selected again
    // (with its cell editor open on row 5 when `editing`).
    void show(bool bar, bool grips, bool editing)
    {
        ChromeParts::shared().tableFormatBar = bar ? m_parts.tableFormatBar : nullptr;
        ChromeParts::shared().tableLineHandles = grips ? m_parts.tableLineHandles : nullptr;
        BoardModel& b = board();
        if (CanvasInteraction* interaction = b.interaction())
            interaction->endEditing();
        b.select(QList<QUuid>{});
        settle();
        b.select(QList<QUuid>{m_table});
        if (editing && b.interaction())
            b.interaction()->beginEditing(m_table, TableMetrics::Cell{5, 0});
        settle();
    }
    void keystroke()
    {
        if (NodeState* state = board().state(m_table))
            state->setDraft(state->draft().value_or(QString()) + QLatin1Char('a'));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_view->repaint();
    }
    void panStep(double dx)
    {
        CanvasViewport v = board().viewport();
        v.offset.width += dx;
        board().setViewport(v);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_view->repaint();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    ChromeParts m_parts;
    QUuid m_table;
};

TableCanvas& canvas()
{
    static TableCanvas* shared = new TableCanvas;
    return *shared;
}

void BM_TableCellKeystrokeWithBarAndGrips(benchmark::State& state)
{
    TableCanvas& c = canvas();
    qint64 withNs = 0, withoutNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        c.show(false, false, true);
        timer.start();
        for (int i = 0; i < 5; ++i)
            c.keystroke();
        withoutNs += timer.nsecsElapsed();
        c.show(true, true, true);
        timer.restart();
        for (int i = 0; i < 5; ++i)
            c.keystroke();
        withNs += timer.nsecsElapsed();
    }
    c.show(true, true, false);
    state.counters["shown_ms"] = double(withNs) / double(state.iterations()) / 5e6;
    state.counters["hidden_ms"] = double(withoutNs) / double(state.iterations()) / 5e6;
    state.counters["ratio"] = double(withNs) / double(std::max<qint64>(withoutNs, 1));
}

void BM_TablePanWithGrips(benchmark::State& state)
{
    TableCanvas& c = canvas();
    qint64 withNs = 0, withoutNs = 0;
    double dx = 3;
    for (auto _ : state) {
        QElapsedTimer timer;
        c.show(true, false, false);
        timer.start();
        for (int i = 0; i < 5; ++i)
            c.panStep(i % 2 ? -dx : dx);
        withoutNs += timer.nsecsElapsed();
        c.show(true, true, false);
        timer.restart();
        for (int i = 0; i < 5; ++i)
            c.panStep(i % 2 ? -dx : dx);
        withNs += timer.nsecsElapsed();
    }
    state.counters["grips_ms"] = double(withNs) / double(state.iterations()) / 5e6;
    state.counters["none_ms"] = double(withoutNs) / double(state.iterations()) / 5e6;
    state.counters["ratio"] = double(withNs) / double(std::max<qint64>(withoutNs, 1));
}

} // namespace

BENCHMARK(BM_TableCellKeystrokeWithBarAndGrips)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TablePanWithGrips)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace table_chrome_bench
