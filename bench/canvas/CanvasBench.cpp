// SPDX-License-Identifier: GPL-3.0-or-later
// The board canvas painting boards of 100, 1 000 and 10 000 notes seeded as the performance
// probe seeds them (a grid of 180 × 96 notes, 200 × 116 apart), into a 1280 × 800 picture
// through BoardCanvasView::render, and again into its shown window with repaint() (the
// platform's backing store: offscreen, or an X server under xvfb-run with QT_QPA_PLATFORM=xcb).
//
// At scale 1 at the origin: a pan within a grid tile, a pan across a tile border and the
// probe's six changes, each with the frame it causes; the goal is 10 000 notes within twice
// the time of 100 (each run of 1 000 and 10 000 notes reports "vs100", its time per frame over
// that of 100 notes in the same process). Fitted on screen, a full frame of 10 000 notes beside
// painting 10 000 plain filled rectangles of the same screen sizes into the same picture (goal:
// at most 3×).
//
// Boards with edges, read from generated board files of 1 000, 10 000 and 100 000 nodes of
// every kind (about two edges for three nodes, half of them labelled): a pan within a tile
// and across one (each run reports "vs1k", its time per frame over that of 1 000 nodes in the
// same process; goals: 10 000 within 2×, 100 000 within 3×), and at 10 000 a fitted full
// redraw beside the floor of the same nodes as plain rectangles and the same edges as plain
// polylines, without antialiasing, into the same picture (goal: at most 3×).
#include "app/harness/PerfProbe.h"
#include "domain/board/BoardFile.h"
#include "domain/geometry/EdgeRoute.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelMoves.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"
#include "support/BoardHand.h"
#include "support/BoardJSONGenerator.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/EdgesLayer.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodesLayer.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace canvas_bench {

using namespace wexly;

namespace {

constexpr int canvasWidth = 1280;
constexpr int canvasHeight = 800;

// What a canvas shows: the probe's notes, or a generated board file with edges.
enum class Seed { notes, edges };

// A project model that was never loaded shows a placeholder board; the probe's notes go on it.
// A generated board is saved into the project folder and the project is loaded, as the app
// opens it.
class SeededCanvas {
public:
    explicit SeededCanvas(qint64 count, Seed seed = Seed::notes)
    {
        Preferences::setStandard(&m_preferences);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        if (seed == Seed::edges) {
            const auto read = readBoard(QByteArrayView(bench::generateBoardFile(int(count))));
            if (read)
                (void)ProjectStore::saveNow(*read, project);
        }
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        if (seed == Seed::edges) {
            m_model->boards().load();
            while (m_model->boards().loadState() == ProjectBoards::LoadState::loading) {
                m_model->store().waitForPosted();
                QCoreApplication::processEvents();
            }
            for (int i = 0; i < 4; ++i) {
                m_model->store().waitForPosted();
                QCoreApplication::processEvents();
            }
        }
        BoardModel& b = board();
        if (seed == Seed::notes)
            (void)b.apply(PerfProbe::seedCommands(count, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
        m_ids = b.orderedIDs();
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(canvasWidth, canvasHeight);
        b.setCanvasSize(Size{canvasWidth, canvasHeight});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_image = QImage(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    }
    ~SeededCanvas()
    {
        m_view.reset();
        m_model.reset();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }

    BoardModel& board() const { return *m_model->boards().boardModel(); }
    BoardCanvasView& view() const { return *m_view; }
    const QList<QUuid>& ids() const { return m_ids; }
    QImage& image() { return m_image; }

    void paint()
    {
        m_image.fill(Qt::white);
        m_view->render(&m_image);
    }
    void shown()
    {
        m_view->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The frame on screen now: layout, then a synchronous paint into the backing store.
    void repaint()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_view->repaint();
    }
    // Whether a node layer still has tiles to draw in later turns.
    bool nodesWorking() const
    {
        if (const auto* edges = dynamic_cast<const EdgesLayer*>(m_view->layer(BoardCanvasView::Slot::edges));
            edges && edges->working())
            return true;
        for (const BoardCanvasView::Slot slot : {BoardCanvasView::Slot::backdropNodes, BoardCanvasView::Slot::frontNodes})
            if (const auto* nodes = dynamic_cast<const NodesLayer*>(m_view->layer(slot)); nodes && nodes->working())
                return true;
        return false;
    }
    // The event loop run as the app's runs at rest, until the node layers have drawn all they owe.
    void untilDrawn()
    {
        QElapsedTimer timer;
        timer.start();
        QTimer wake;
        wake.start(20);
        while (nodesWorking() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    void pan(double dx)
    {
        CanvasViewport v = board().viewport();
        v.offset.width += dx;
        board().setViewport(v);
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QList<QUuid> m_ids;
    QImage m_image;
};

void notes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}

void edgeBoards(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

// Times the loop of a benchmark per frame and sets "vs100": the time per frame over that of the
// same benchmark with 100 notes, when that ran earlier in this process (or "vs1k" over 1 000
// nodes, for boards with edges).
class PerFrame {
public:
    PerFrame(benchmark::State& state, std::string family, qint64 anchor = 100)
        : m_state(state), m_family(std::move(family)), m_anchor(anchor)
    {
        m_timer.start();
    }
    ~PerFrame()
    {
        const qint64 iterations = qint64(m_state.iterations());
        if (iterations < 1)
            return;
        const double ns = double(m_timer.nsecsElapsed()) / double(iterations);
        static std::map<std::string, double> anchors;
        if (m_state.range(0) == m_anchor)
            anchors[m_family] = ns;
        const std::string name = m_anchor == 100 ? "vs100" : "vs1k";
        if (const auto found = anchors.find(m_family); found != anchors.end() && found->second > 0)
            m_state.counters[name] = ns / found->second;
    }

private:
    benchmark::State& m_state;
    std::string m_family;
    qint64 m_anchor;
    QElapsedTimer m_timer;
};

// The screen rectangles of every node's frame at a view.
QList<QRectF> screenRects(const BoardModel& board, const CanvasViewport& viewport)
{
    QList<QRectF> rects;
    for (const BoardNode& node : board.board().nodes) {
        const Point origin = viewport.toScreen(node.frame.origin);
        rects.append(QRectF(origin.x, origin.y, node.frame.size.width * viewport.scale,
                            node.frame.size.height * viewport.scale));
    }
    return rects;
}

// How a frame is made: into a picture with render(), or on the shown window with repaint().
enum class Frame { picture, window };

void frame(SeededCanvas& canvas, Frame how)
{
    if (how == Frame::picture)
        canvas.paint();
    else
        canvas.repaint();
}

void prepare(SeededCanvas& canvas, Frame how)
{
    if (how == Frame::window)
        canvas.shown();
    frame(canvas, how);
}

// 8 points back and forth: the picture's tiles stay where they are. At the origin the
// pictures' area is flush with tile borders, so any pan would cross one; the pans start half
// a tile (a quarter of the canvas width at scale 1, halved) to the side.
void panWithinTile(benchmark::State& state, Frame how, Seed seed = Seed::notes)
{
    SeededCanvas canvas(state.range(0), seed);
    canvas.pan(-canvasWidth / 8.0);
    prepare(canvas, how);
    double step = 8;
    PerFrame timing(state, "within" + std::to_string(int(how)) + std::to_string(int(seed)),
                    seed == Seed::notes ? 100 : 1000);
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        frame(canvas, how);
    }
}

// 700 points at a time, back and forth: each frame shows ground of other tiles.
void panAcrossTile(benchmark::State& state, Frame how, Seed seed = Seed::notes)
{
    SeededCanvas canvas(state.range(0), seed);
    prepare(canvas, how);
    double step = 700;
    PerFrame timing(state, "across" + std::to_string(int(how)) + std::to_string(int(seed)),
                    seed == Seed::notes ? 100 : 1000);
    for (auto _ : state) {
        canvas.pan(step);
        step = -step;
        frame(canvas, how);
    }
}

// The probe's six changes, in its order, each with the frame it causes.
void probeChange(benchmark::State& state, int scenario, Frame how)
{
    SeededCanvas canvas(state.range(0));
    prepare(canvas, how);
    BoardModel& board = canvas.board();
    const QList<QUuid>& ids = canvas.ids();
    bool flag = false;
    int counter = 0;
    double sign = 1, factor = 1.02;
    PerFrame timing(state, "probe" + std::to_string(scenario) + "/" + std::to_string(int(how)));
    for (auto _ : state) {
        switch (scenario) {
        case 0:
            flag = !flag;
            board.select(QList<QUuid>{flag ? ids[0] : ids[1]});
            break;
        case 1: setText(board, ids[1], QStringLiteral("変更 ") + QString::number(++counter)); break;
        case 2:
            if (NodeState* node = board.state(ids[2]))
                node->setDragOffset(Size{double(++counter % 40) * 3, 0});
            break;
        case 3: {
            sign = -sign;
            IdSet moved;
            moved.insert(ids[3]);
            commitMove(board, moved, Size{sign * 20, 0});
            break;
        }
        case 4: canvas.pan(8); break;
        default: {
            factor = factor > 1 ? 0.98 : 1.02;
            CanvasViewport v = board.viewport();
            v.zoomBy(factor, Point{400, 300});
            board.setViewport(v);
        }
        }
        frame(canvas, how);
    }
    state.SetLabel(PerfProbe::scenarioNames()[scenario].toStdString());
}

void BM_CanvasPanWithinTile(benchmark::State& state) { panWithinTile(state, Frame::picture); }
void BM_CanvasPanAcrossTile(benchmark::State& state) { panAcrossTile(state, Frame::picture); }
void BM_CanvasWindowPanWithinTile(benchmark::State& state) { panWithinTile(state, Frame::window); }
void BM_CanvasWindowPanAcrossTile(benchmark::State& state) { panAcrossTile(state, Frame::window); }
BENCHMARK(BM_CanvasPanWithinTile)->Apply(notes);
BENCHMARK(BM_CanvasPanAcrossTile)->Apply(notes);
BENCHMARK(BM_CanvasWindowPanWithinTile)->Apply(notes);
BENCHMARK(BM_CanvasWindowPanAcrossTile)->Apply(notes);

void BM_CanvasEdgesPanWithinTile(benchmark::State& state) { panWithinTile(state, Frame::picture, Seed::edges); }
void BM_CanvasEdgesPanAcrossTile(benchmark::State& state) { panAcrossTile(state, Frame::picture, Seed::edges); }
BENCHMARK(BM_CanvasEdgesPanWithinTile)->Apply(edgeBoards);
BENCHMARK(BM_CanvasEdgesPanAcrossTile)->Apply(edgeBoards);

void BM_CanvasProbeSelect(benchmark::State& state) { probeChange(state, 0, Frame::picture); }
void BM_CanvasProbeText(benchmark::State& state) { probeChange(state, 1, Frame::picture); }
void BM_CanvasProbeDrag(benchmark::State& state) { probeChange(state, 2, Frame::picture); }
void BM_CanvasProbeCommitMove(benchmark::State& state) { probeChange(state, 3, Frame::picture); }
void BM_CanvasProbePan(benchmark::State& state) { probeChange(state, 4, Frame::picture); }
void BM_CanvasProbeZoom(benchmark::State& state) { probeChange(state, 5, Frame::picture); }
BENCHMARK(BM_CanvasProbeSelect)->Apply(notes);
BENCHMARK(BM_CanvasProbeText)->Apply(notes);
BENCHMARK(BM_CanvasProbeDrag)->Apply(notes);
BENCHMARK(BM_CanvasProbeCommitMove)->Apply(notes);
BENCHMARK(BM_CanvasProbePan)->Apply(notes);
BENCHMARK(BM_CanvasProbeZoom)->Apply(notes);

void BM_CanvasWindowProbeSelect(benchmark::State& state) { probeChange(state, 0, Frame::window); }
void BM_CanvasWindowProbeDrag(benchmark::State& state) { probeChange(state, 2, Frame::window); }
void BM_CanvasWindowProbeZoom(benchmark::State& state) { probeChange(state, 5, Frame::window); }
BENCHMARK(BM_CanvasWindowProbeSelect)->Apply(notes);
BENCHMARK(BM_CanvasWindowProbeDrag)->Apply(notes);
BENCHMARK(BM_CanvasWindowProbeZoom)->Apply(notes);

// 10 000 notes fitted on screen: a whole frame of the canvas and, in the same iteration into
// the same picture, 10 000 plain filled rectangles of the notes' screen sizes. "canvas_ms" is
// a frame whose node pictures are kept; "zoom_ms" a zoom frame, the zoom moving by a
// ten-thousandth about the centre (goal: at most 3× the rectangles); "cold_ms" the frame
// after the render scale settles there, where the pictures are drawn anew; the ratios are
// each over "rects_ms", and "zoom_percent" the fitted zoom step.
void BM_CanvasFittedFrameVersusRectangles(benchmark::State& state)
{
    SeededCanvas canvas(state.range(0));
    BoardModel& board = canvas.board();
    board.fitAll();
    const CanvasViewport viewport = board.viewport();
    const QList<QRectF> rects = screenRects(board, viewport);
    const Point centre{canvasWidth / 2.0, canvasHeight / 2.0};
    double factor = 1.0001;
    canvas.paint();
    qint64 canvasNs = 0, zoomNs = 0, coldNs = 0, rectsNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        // The fitted view at rest.
        canvas.view().setRenderScale(viewport.scale);
        board.setViewport(viewport);
        canvas.paint(); // the picture of the fitted view, drawn anew if the last frame settled elsewhere
        timer.start();
        canvas.paint();
        canvasNs += timer.nsecsElapsed();

        CanvasViewport moved = viewport;
        moved.zoomBy(factor, centre);
        factor = 1 / factor;
        board.setViewport(moved);
        timer.start();
        canvas.paint();
        zoomNs += timer.nsecsElapsed();

        canvas.view().setRenderScale(moved.scale);
        timer.start();
        canvas.paint();
        coldNs += timer.nsecsElapsed();

        timer.start();
        canvas.image().fill(Qt::white);
        QPainter painter(&canvas.image());
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF& r : std::as_const(rects))
            painter.fillRect(r, QColor(255, 236, 153));
        painter.end();
        rectsNs += timer.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["zoom_percent"] = viewport.scale * 100;
    state.counters["canvas_ms"] = double(canvasNs) / n / 1e6;
    state.counters["zoom_ms"] = double(zoomNs) / n / 1e6;
    state.counters["cold_ms"] = double(coldNs) / n / 1e6;
    state.counters["rects_ms"] = double(rectsNs) / n / 1e6;
    state.counters["ratio"] = rectsNs > 0 ? double(canvasNs) / double(rectsNs) : 0;
    state.counters["zoom_ratio"] = rectsNs > 0 ? double(zoomNs) / double(rectsNs) : 0;
    state.counters["cold_ratio"] = rectsNs > 0 ? double(coldNs) / double(rectsNs) : 0;
}
BENCHMARK(BM_CanvasFittedFrameVersusRectangles)->Arg(10000)->Unit(benchmark::kMillisecond);

// A generated board with edges fitted on screen: a whole frame of the canvas kept ("canvas_ms"),
// a zoom frame a ten-thousandth away ("zoom_ms") and the frame drawn anew once the render scale
// settles there ("cold_ms"), beside the floor ("floor_ms"):
// in the same iteration into the same picture, every node as a plain filled rectangle of its
// screen frame and every edge as a plain polyline through its route's samples, without
// antialiasing. The ratios are each over the floor.
void BM_CanvasEdgesFittedFrameVersusFloor(benchmark::State& state)
{
    SeededCanvas canvas(state.range(0), Seed::edges);
    BoardModel& board = canvas.board();
    board.fitAll();
    const CanvasViewport viewport = board.viewport();
    canvas.paint();
    const QList<QRectF> rects = screenRects(board, viewport);
    QList<QPolygonF> lines;
    if (const CanvasInteraction* interaction = board.interaction()) {
        for (const BoardEdge& edge : board.board().edges) {
            if (const std::optional<EdgeRoute> route = interaction->route(edge)) {
                QPolygonF line;
                for (const Point& p : route->sampled(8))
                    line.append(QPointF(p.x, p.y));
                lines.append(line);
            }
        }
    }
    const Point centre{canvasWidth / 2.0, canvasHeight / 2.0};
    double factor = 1.0001;
    qint64 canvasNs = 0, zoomNs = 0, coldNs = 0, floorNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        canvas.view().setRenderScale(viewport.scale);
        board.setViewport(viewport);
        canvas.paint(); // the picture of the fitted view, drawn anew if the last frame settled elsewhere
        timer.start();
        canvas.paint();
        canvasNs += timer.nsecsElapsed();

        CanvasViewport moved = viewport;
        moved.zoomBy(factor, centre);
        factor = 1 / factor;
        board.setViewport(moved);
        timer.start();
        canvas.paint();
        zoomNs += timer.nsecsElapsed();

        canvas.view().setRenderScale(moved.scale);
        timer.start();
        canvas.paint();
        coldNs += timer.nsecsElapsed();

        timer.start();
        canvas.image().fill(Qt::white);
        QPainter painter(&canvas.image());
        for (const QRectF& r : std::as_const(rects))
            painter.fillRect(r, QColor(255, 236, 153));
        painter.setPen(QPen(QColor(90, 90, 90), 0));
        for (const QPolygonF& line : std::as_const(lines))
            painter.drawPolyline(line);
        painter.end();
        floorNs += timer.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["zoom_percent"] = viewport.scale * 100;
    state.counters["edges"] = double(lines.size());
    state.counters["canvas_ms"] = double(canvasNs) / n / 1e6;
    state.counters["zoom_ms"] = double(zoomNs) / n / 1e6;
    state.counters["cold_ms"] = double(coldNs) / n / 1e6;
    state.counters["floor_ms"] = double(floorNs) / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? double(canvasNs) / double(floorNs) : 0;
    state.counters["zoom_ratio"] = floorNs > 0 ? double(zoomNs) / double(floorNs) : 0;
    state.counters["cold_ratio"] = floorNs > 0 ? double(coldNs) / double(floorNs) : 0;
}
BENCHMARK(BM_CanvasEdgesFittedFrameVersusFloor)->Arg(10000)->Unit(benchmark::kMillisecond);

// The probe's notes ("/0"), or the generated board with edges ("/1") as the project model opens
// it, fitted on screen in the shown canvas, the render scale set to the zoom as the input's
// settle timer sets it and the view drawn as the event loop draws it at rest; then two rounds
// of 50 pans of 200 points, back and forth, each with its frame, a synchronous repaint() with no
// event loop between frames, timed on the wall clock. What the open left to helper threads runs
// beside the first round. "round1_ms" and "round2_ms" are a round's time per frame, each
// "_vs1k" over the same round at 1 000 nodes earlier in the run (goal at 100 000: at most 4×,
// with the process on one processor, `taskset -c N`, so that the helper threads' work counts).
void BM_CanvasPanAtRest(benchmark::State& state)
{
    const qint64 count = state.range(0);
    const bool generated = state.range(1) != 0;
    SeededCanvas canvas(count, generated ? Seed::edges : Seed::notes);
    canvas.shown();
    BoardModel& board = canvas.board();
    board.fitAll();
    canvas.view().setRenderScale(board.viewport().scale);
    canvas.repaint();
    canvas.untilDrawn();
    constexpr int pans = 50;
    double step = 200;
    std::vector<double> rounds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < pans; ++i) {
            canvas.pan(step);
            step = -step;
            canvas.repaint();
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        rounds.push_back(seconds / pans * 1e3);
        state.SetIterationTime(seconds / pans);
    }
    static std::map<std::pair<bool, size_t>, double> anchors;
    for (size_t round = 0; round < rounds.size(); ++round) {
        const std::string name = "round" + std::to_string(round + 1);
        state.counters[name + "_ms"] = rounds[round];
        if (count == 1000)
            anchors[{generated, round}] = rounds[round];
        if (const auto found = anchors.find({generated, round}); found != anchors.end() && found->second > 0)
            state.counters[name + "_vs1k"] = rounds[round] / found->second;
    }
    state.counters["zoom_percent"] = board.viewport().scale * 100;
    state.SetLabel(generated ? "generated board" : "probe's notes");
}
BENCHMARK(BM_CanvasPanAtRest)
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A plain widget the size of the canvas painting rectangles in one colour, in one of three ways.
class FloorWidget final : public QWidget {
public:
    enum class Way { antialiased, aliased, wholePixels };
    FloorWidget(QList<QRectF> rects, QColor colour) : m_rects(std::move(rects)), m_colour(colour)
    {
        for (const QRectF& r : std::as_const(m_rects))
            m_pixelRects.append(r.toRect());
        resize(canvasWidth, canvasHeight);
    }
    void setWay(Way way) { m_way = way; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        switch (m_way) {
        case Way::antialiased:
            painter.setRenderHint(QPainter::Antialiasing);
            [[fallthrough]];
        case Way::aliased:
            for (const QRectF& r : std::as_const(m_rects))
                painter.fillRect(r, m_colour);
            break;
        case Way::wholePixels:
            for (const QRect& r : std::as_const(m_pixelRects))
                painter.fillRect(r, m_colour);
            break;
        }
    }

private:
    QList<QRectF> m_rects;
    QList<QRect> m_pixelRects;
    QColor m_colour;
    Way m_way = Way::antialiased;
};

// 10 000 of the probe's notes fitted in the shown canvas, the render scale settled there; a zoom
// step of a ten-thousandth about the centre and its frame (a repaint()), the view brought back
// to rest before each step. Beside it, a plain widget of the same size, shown, painting the
// notes' screen rectangles in their colour with QPainter: antialiased QRectF, unantialiased
// QRectF and whole-pixel QRect. "zoom_ms" is the step's frame, "floor_ms" the cheapest of the
// three and "ratio" the one over the other (goal: at most 3×).
void BM_CanvasFittedZoomVersusFloor(benchmark::State& state)
{
    SeededCanvas canvas(state.range(0));
    canvas.shown();
    BoardModel& board = canvas.board();
    board.fitAll();
    const CanvasViewport fitted = board.viewport();
    canvas.view().setRenderScale(fitted.scale);
    canvas.repaint();
    canvas.untilDrawn();
    const QList<QRectF> rects = screenRects(board, fitted);
    const QString colour = board.board().nodes.isEmpty() ? QString() : board.board().nodes.first().color();
    FloorWidget floor(rects, Theme::resolve(Theme::noteFill(colour), &canvas.view()));
    floor.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const Point centre{canvasWidth / 2.0, canvasHeight / 2.0};
    double factor = 1.0001;
    qint64 zoomNs = 0;
    std::array<qint64, 3> floorNs{};
    QElapsedTimer timer;
    for (auto _ : state) {
        // Back at rest at the fitted view, as after the settle timer.
        board.setViewport(fitted);
        canvas.view().setRenderScale(fitted.scale);
        canvas.repaint();
        CanvasViewport moved = fitted;
        moved.zoomBy(factor, centre);
        factor = 1 / factor;
        timer.start();
        board.setViewport(moved);
        canvas.repaint();
        zoomNs += timer.nsecsElapsed();
        for (int way = 0; way < 3; ++way) {
            floor.setWay(FloorWidget::Way(way));
            timer.start();
            floor.repaint();
            floorNs[size_t(way)] += timer.nsecsElapsed();
        }
    }
    const double n = double(state.iterations());
    const qint64 cheapest = *std::min_element(floorNs.begin(), floorNs.end());
    state.counters["zoom_percent"] = fitted.scale * 100;
    state.counters["zoom_ms"] = double(zoomNs) / n / 1e6;
    state.counters["floor_ms"] = double(cheapest) / n / 1e6;
    state.counters["floor_aa_ms"] = double(floorNs[0]) / n / 1e6;
    state.counters["floor_rectf_ms"] = double(floorNs[1]) / n / 1e6;
    state.counters["floor_rect_ms"] = double(floorNs[2]) / n / 1e6;
    state.counters["ratio"] = cheapest > 0 ? double(zoomNs) / double(cheapest) : 0;
}
BENCHMARK(BM_CanvasFittedZoomVersusFloor)->Arg(10000)->Unit(benchmark::kMillisecond);


} // namespace

} // namespace canvas_bench
