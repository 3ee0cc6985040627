// SPDX-License-Identifier: GPL-3.0-or-later
// The structured node views. A filter keystroke on a database card of 10 000 records × 10
// fields (the layout of the card with the new filter) beside one case-insensitive contains
// pass over every title and shown value ("ratio", goal at most 1.5×); the lanes of 8 × 8
// groups beside one bucketing pass over the records ("ratio", goal at most 2×). A cell edit
// feeding a chart of a 1 000 × 10 table, drawn again, beside ChartData::compute of it
// ("ratio", goal at most 2×); and on a canvas of 50 such tables, a note moved by the person and
// the frame it causes, with a chart of each table beside without the charts ("ratio", goal at
// most 1.2×). Times are this thread's processor time.
#include "domain/board/Board.h"
#include "domain/board/BoardCommand.h"
#include "domain/chart/ChartData.h"
#include "domain/chart/ChartProps.h"
#include "domain/core/Uuid.h"
#include "domain/database/BoardDatabase.h"
#include "domain/table/TableMetrics.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"
#include "ui/structured/ChartNodeView.h"
#include "ui/structured/DatabaseCardLayout.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <ctime>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace structured_views_bench {

using namespace wexly;

namespace {

// This thread's processor time in nanoseconds: steadier than the wall clock on a shared machine.
qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct DatabaseBoard {
    Board board;
    BoardDatabase* database = nullptr;
    BoardNode node;
};

DatabaseBoard databaseBoard(int records, int groups)
{
    DatabaseBoard out;
    QList<DatabaseField> fields;
    for (int f = 0; f < 10; ++f) {
        QList<DatabaseOption> options;
        if (f < 2)
            for (int o = 0; o < groups; ++o)
                options.append(DatabaseOption::create(QStringLiteral("区分%1-%2").arg(f).arg(o)));
        fields.append(DatabaseField::create(QStringLiteral("属性%1").arg(f), f < 2 ? DatabaseField::Kind::select : DatabaseField::Kind::text,
                                            options));
    }
    QList<DatabaseRecord> list;
    list.reserve(records);
    for (int r = 0; r < records; ++r) {
        QHash<QString, QString> values;
        for (int f = 0; f < 10; ++f)
            values.insert(fields[f].id, f < 2 ? fields[f].options[(r * (f + 3)) % groups].id
                                              : QStringLiteral("値 %1 Text %2").arg(r).arg(f));
        list.append(DatabaseRecord::create(QStringLiteral("Record 項目 %1").arg(r), values));
    }
    BoardDatabase db = BoardDatabase::create(QStringLiteral("大きなDB"), Author::human(QStringLiteral("b")), fields, list);
    out.node.id = newUuid();
    out.node.kind = NodeKind::database;
    out.node.frame = Rect(0, 0, 760, 420);
    out.node.props = JSONObject{{QStringLiteral("database_id"), uuidString(db.id)},
                                {QStringLiteral("row_field"), fields[0].id},
                                {QStringLiteral("column_field"), fields[1].id}};
    out.board.databases.append(db);
    out.board.nodes.append(out.node);
    return out;
}

void BM_DatabaseFilterKeystroke(benchmark::State& state)
{
    const DatabaseBoard b = databaseBoard(10000, 8);
    const BoardDatabase& db = b.board.databases[0];
    const QString filter = QStringLiteral("text 99");
    qint64 layoutNs = 0, passNs = 0, n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        DatabaseCardState s;
        s.filter = filter;
        const DatabaseCardLayout l = DatabaseCardLayout::make(b.board, b.node, s, {760, 420}, false);
        benchmark::DoNotOptimize(l.shown.size());
        layoutNs += t.nsecsElapsed();
        t.restart();
        qsizetype hits = 0;
        for (const DatabaseRecord& r : db.records) {
            bool match = r.title.contains(filter, Qt::CaseInsensitive);
            for (const DatabaseField& f : db.fields)
                match = match || BoardDatabase::displayValue(r, f).contains(filter, Qt::CaseInsensitive);
            hits += match;
        }
        benchmark::DoNotOptimize(hits);
        passNs += t.nsecsElapsed();
        ++n;
    }
    state.counters["layout_ms"] = double(layoutNs) / double(n) / 1e6;
    state.counters["pass_ms"] = double(passNs) / double(n) / 1e6;
    state.counters["ratio"] = passNs > 0 ? double(layoutNs) / double(passNs) : 0;
}
BENCHMARK(BM_DatabaseFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_DatabaseLanes(benchmark::State& state)
{
    DatabaseBoard b = databaseBoard(10000, 8);
    b.board.nodes[0].props.insert(QStringLiteral("view"), QStringLiteral("lanes"));
    const BoardDatabase& db = b.board.databases[0];
    const QString rowField = db.fields[0].id, columnField = db.fields[1].id;
    qint64 layoutNs = 0, passNs = 0, n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const DatabaseCardLayout l = DatabaseCardLayout::make(b.board, b.board.nodes[0], {}, {760, 420}, false);
        benchmark::DoNotOptimize(l.cells.size());
        layoutNs += t.nsecsElapsed();
        t.restart();
        QHash<QString, QList<qsizetype>> buckets;
        for (qsizetype i = 0; i < db.records.size(); ++i)
            buckets[db.records[i].values.value(rowField) + u'\x1f' + db.records[i].values.value(columnField)].append(i);
        benchmark::DoNotOptimize(buckets.size());
        passNs += t.nsecsElapsed();
        ++n;
    }
    state.counters["layout_ms"] = double(layoutNs) / double(n) / 1e6;
    state.counters["pass_ms"] = double(passNs) / double(n) / 1e6;
    state.counters["ratio"] = passNs > 0 ? double(layoutNs) / double(passNs) : 0;
}
BENCHMARK(BM_DatabaseLanes)->Unit(benchmark::kMillisecond);

QList<QStringList> tableRows(int rows, int seed)
{
    QList<QStringList> out{{QStringLiteral("名前")}};
    for (int c = 1; c < 10; ++c)
        out[0].append(QStringLiteral("列%1").arg(c));
    for (int r = 0; r < rows; ++r) {
        QStringList row{QStringLiteral("項目%1").arg(r % 40)};
        for (int c = 1; c < 10; ++c)
            row.append(QString::number((r * 7 + c * 13 + seed) % 1000));
        out.append(row);
    }
    return out;
}

BoardNode tableNode(const QList<QStringList>& rows)
{
    BoardNode t;
    t.id = newUuid();
    t.kind = NodeKind::table;
    t.frame = Rect(0, 0, 600, 400);
    t.props = JSONObject{{QStringLiteral("cells"), TableMetrics::encode(rows)}};
    return t;
}

BoardNode chartOf(const BoardNode& table, double x)
{
    BoardNode c;
    c.id = newUuid();
    c.kind = NodeKind::chart;
    c.frame = Rect(x, 500, 440, 280);
    // As the chart operations write a new chart's props.
    c.props = JSONObject{{QStringLiteral("table"), uuidString(table.id)},
                         {QStringLiteral("chart"), QStringLiteral("bar")},
                         {QStringLiteral("aggregate"), QStringLiteral("sum")},
                         {QStringLiteral("label"), 0},
                         {QStringLiteral("values"), QStringLiteral("1,2,3")}};
    return c;
}

void BM_ChartCellEdit(benchmark::State& state)
{
    QImage image(440, 280, QImage::Format_ARGB32_Premultiplied);
    Board b;
    b.nodes = {tableNode(tableRows(1000, 0))};
    b.nodes.append(chartOf(b.nodes[0], 0));
    qint64 paintNs = 0, computeNs = 0, n = 0;
    int seed = 0;
    // The undo history keeps the table's earlier props, as the board model's 200 steps do.
    QList<JSONObject> history;
    for (auto _ : state) {
        // One edited cell: the table's props change.
        history.append(b.nodes[0].props);
        if (history.size() > 200)
            history.removeFirst();
        b.nodes[0].props = JSONObject{{QStringLiteral("cells"), TableMetrics::encode(tableRows(1000, ++seed))}};
        // The table's own body reads its cells in the same frame, before the chart: both sides
        // below find them read, as they would on the canvas.
        benchmark::DoNotOptimize(TableMetrics::cells(b.nodes[0].props).size());
        qint64 t = threadNs();
        {
            QPainter p(&image);
            ChartNodeView::paint(p, QRectF(0, 0, 440, 280), b, b.nodes[1], false);
        }
        paintNs += threadNs() - t;
        t = threadNs();
        const ChartData::Result r = ChartData::compute(b.nodes[0].props, ChartData::Kind::bar, 0, {1, 2, 3}, ChartData::Aggregate::sum);
        benchmark::DoNotOptimize(r.points.size());
        computeNs += threadNs() - t;
        ++n;
    }
    ChartNodeView::clearMemo();
    state.counters["paint_ms"] = double(paintNs) / double(n) / 1e6;
    state.counters["compute_ms"] = double(computeNs) / double(n) / 1e6;
    state.counters["ratio"] = computeNs > 0 ? double(paintNs) / double(computeNs) : 0;
}
BENCHMARK(BM_ChartCellEdit)->Unit(benchmark::kMillisecond);

// A canvas of 50 tables of 1 000 × 10, with or without a chart of each, and a note: the note
// moved by the person (the edit through the board model) and the canvas drawn again, all of it
// in view at a zoom where charts are drawn in full.
class ChartsCanvas {
public:
    explicit ChartsCanvas(bool charts)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        QList<BoardCommand> commands;
        for (int i = 0; i < 50; ++i) {
            BoardNode table = tableNode(tableRows(1000, i));
            table.frame = Rect(460.0 * (i % 10), 600.0 * (i / 10), 440, 280);
            commands.append(BoardCommand::create(table));
            if (charts) {
                BoardNode chart = chartOf(table, 0);
                chart.frame = Rect(460.0 * (i % 10), 600.0 * (i / 10) + 300, 440, 280);
                commands.append(BoardCommand::create(chart));
            }
        }
        BoardNode note;
        note.id = newUuid();
        note.kind = NodeKind::note;
        note.frame = Rect(0, 3000, 180, 96);
        note.props = JSONObject{{QStringLiteral("text"), QStringLiteral("動かす")}};
        m_note = note.id;
        commands.append(BoardCommand::create(note));
        (void)b.apply(commands, b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{10, 10}, 0.25));
        m_image = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
        paint();
    }
    ~ChartsCanvas()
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
    // The note moved to and fro, and the frame it causes.
    void edit()
    {
        m_x = m_x == 0 ? 200 : 0;
        (void)board().act({BoardCommand::update(m_note, std::nullopt, Rect(m_x, 3000, 180, 96))}, QStringLiteral("移動"), false);
        QCoreApplication::processEvents();
        paint();
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QImage m_image;
    QUuid m_note;
    double m_x = 0;
};

void BM_FiftyChartsUnrelatedEdit(benchmark::State& state)
{
    ChartsCanvas with(true), without(false);
    qint64 withNs = 0, withoutNs = 0, n = 0;
    for (auto _ : state) {
        qint64 t = threadNs();
        with.edit();
        withNs += threadNs() - t;
        t = threadNs();
        without.edit();
        withoutNs += threadNs() - t;
        ++n;
    }
    ChartNodeView::clearMemo();
    state.counters["with_ms"] = double(withNs) / double(n) / 1e6;
    state.counters["without_ms"] = double(withoutNs) / double(n) / 1e6;
    state.counters["ratio"] = withoutNs > 0 ? double(withNs) / double(withoutNs) : 0;
}
BENCHMARK(BM_FiftyChartsUnrelatedEdit)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace structured_views_bench
