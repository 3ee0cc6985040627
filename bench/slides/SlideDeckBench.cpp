// SPDX-License-Identifier: GPL-3.0-or-later
// A deck of slides as the app opens it: the board file written into a project folder, loaded
// through the project model and shown at the view it was saved with (zoom 0.15, where slides
// are drawn from their pictures), in a shown window of 1440 × 900 with the real clock.
// - BM_SlideDeckWheel: 60 wheel steps of 40 points, each frame painted and the event loop run
//   for 16 ms after it, as at 60 frames a second, right after the opening frame, so no slide
//   has its picture yet; the processor time of the whole process ("cpu_ms", the picture loop
//   included), 1,000 slides beside 3 ("vs3", goal within 2×).
// - BM_SlideDeckZoomMemory: 200 slides opened and left until every picture is drawn ("open_MB",
//   resident), zoomed in by 25 steps of 10 % about the middle and left to rest, out again by
//   the same steps past the opening view, back to it and left to rest ("back_MB"); "ratio" is
//   back over open (goal within 1.3×: pictures of slides off screen are given back).
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasViewport.h"
#include "models/board/SlidePictures.h"
#include "support/OpenedBoard.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <ctime>
#include <map>
#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace slide_deck_bench {

using namespace wexly;

namespace {

using bench_support::OpenedBoard;

constexpr int width = OpenedBoard::width;
constexpr int height = OpenedBoard::height;
constexpr double openingZoom = 0.15;
constexpr int columns = 40;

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

// One deck of slides in rows of forty, each a title, four notes and an edge between two.
Board deck(int slides)
{
    Board board;
    board.id = QUuid::createUuid();
    board.name = QStringLiteral("資料");
    const int rows = (slides + columns - 1) / columns;
    const int across = std::min(slides, columns);
    const BoardNode holder = made(NodeKind::frame, Rect(0, 0, across * 1000.0 + 40, rows * 580.0 + 40), std::nullopt,
                                  JSONObject{{"deck", true}, {"title", QStringLiteral("資料")}});
    board.nodes.append(holder);
    for (int s = 0; s < slides; ++s) {
        const double x = 20 + (s % columns) * 1000.0, y = 20 + (s / columns) * 580.0;
        const BoardNode slide = made(NodeKind::frame, Rect(x, y, 960, 540), holder.id,
                                     JSONObject{{"slide", "16:9"}, {"surface", true}});
        board.nodes.append(slide);
        board.nodes.append(made(NodeKind::text, Rect(x + 40, y + 30, 600, 60), slide.id,
                                JSONObject{{"text", QStringLiteral("第 %1 章の要点").arg(s + 1)}}));
        QList<QUuid> notes;
        for (int k = 0; k < 4; ++k) {
            const BoardNode note = made(NodeKind::note, Rect(x + 40 + k * 220, y + 200, 180, 120), slide.id,
                                        JSONObject{{"text", QStringLiteral("付箋 %1-%2").arg(s + 1).arg(k + 1)}});
            notes.append(note.id);
            board.nodes.append(note);
        }
        BoardEdge edge;
        edge.id = QUuid::createUuid();
        edge.from = notes[0];
        edge.to = notes[1];
        edge.author = Author::human(QStringLiteral("佐藤"));
        board.edges.append(edge);
    }
    // Opens at the saved view: the top left of the deck.
    board.viewport.offsetX = 10;
    board.viewport.offsetY = 10;
    board.viewport.scale = openingZoom;
    return board;
}

double processMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The deck's project folder, opened as the app opens it.
class OpenedDeck {
public:
    explicit OpenedDeck(int slides) : m_opened(deck(slides)) { m_opened.open(OpenedBoard::Loading::waited); }

    BoardModel& board() const { return m_opened.board(); }
    void frame() { m_opened.frame(); }
    // The event loop for this long, as between two frames.
    static void run(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, ms - int(clock.elapsed()));
    }
    void wheel(QPoint pixels) { m_opened.wheel(QPointF(width / 2.0, height / 2.0), pixels, pixels); }
    // Frames and the event loop until the picture loop has nothing left, at most `ms`.
    void settle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            frame();
            run(50);
            const SlidePictures& pictures = board().slidePictures();
            if (!pictures.isDrawing() && pictures.slideThumbQueue().isEmpty())
                break;
        }
        frame();
    }
    void zoom(double factor)
    {
        CanvasViewport v = board().viewport();
        v.zoomBy(factor, Point{width / 2.0, height / 2.0});
        board().setViewport(v);
        board().noteViewportMoved();
        frame();
        run(16);
    }

private:
    OpenedBoard m_opened;
};

void BM_SlideDeckWheel(benchmark::State& state)
{
    const int slides = int(state.range(0));
    double cpu = 0;
    qsizetype pictured = 0;
    for (auto _ : state) {
        OpenedDeck opened(slides);
        const double started = processMs();
        for (int step = 0; step < 60; ++step) {
            opened.wheel(QPoint(0, -40));
            opened.frame();
            OpenedDeck::run(16);
        }
        const double spent = processMs() - started;
        cpu += spent;
        state.SetIterationTime(spent / 1e3);
        pictured = opened.board().slidePictures().slideThumbs().size();
    }
    static std::map<int, double> anchors;
    const double each = cpu / double(state.iterations());
    anchors[slides] = each;
    state.counters["cpu_ms"] = each;
    state.counters["pictured"] = double(pictured);
    if (const auto anchor = anchors.find(3); anchor != anchors.end() && anchor->second > 0)
        state.counters["vs3"] = each / anchor->second;
}
BENCHMARK(BM_SlideDeckWheel)->Arg(3)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SlideDeckZoomMemory(benchmark::State& state)
{
    for (auto _ : state) {
        OpenedDeck opened(int(state.range(0)));
        opened.settle(60000);
        const double open = residentMB();
        for (int step = 0; step < 25; ++step)
            opened.zoom(1.1);
        opened.settle(60000);
        for (int step = 0; step < 35; ++step)
            opened.zoom(1 / 1.1);
        opened.settle(60000);
        for (int step = 0; step < 10; ++step)
            opened.zoom(1.1);
        opened.settle(60000);
        const double back = residentMB();
        state.counters["open_MB"] = open;
        state.counters["back_MB"] = back;
        state.counters["ratio"] = open > 0 ? back / open : 0;
        state.counters["zoom_percent"] = opened.board().viewport().scale * 100;
        state.counters["pictured"] = double(opened.board().slidePictures().slideThumbs().size());
    }
}
BENCHMARK(BM_SlideDeckZoomMemory)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace slide_deck_bench
