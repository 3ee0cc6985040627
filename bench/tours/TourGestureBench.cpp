// SPDX-License-Identifier: GPL-3.0-or-later
// The tour over a board of 1 000 notes (seeded as the performance probe seeds them), frame by
// frame: each frame a 16 ms step of a fake clock and a full paint of the canvas into a
// 1280 × 800 picture.
// - A tour's camera flights between two stops beside the same viewport flights without a tour
//   (goal: at most 1.1×).
// - A count gesture's frames beside the same canvas's idle repaint (goal: at most 1.3×).
#include "app/harness/PerfProbe.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/board/ViewportFlight.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/stage/StageLayers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QEasingCurve>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_gesture_bench {

using namespace wexly;

namespace {

class Canvas {
public:
    Canvas()
    {
        Preferences::setStandard(&m_preferences);
        m_preferences.setBool(QStringLiteral("tour.voice"), false);
        ProjectLocalStore::useFreshRootOverride();
        m_settings = std::make_unique<AppSettings>(m_preferences);
        Project project;
        project.rootURL = QDir(m_folder.path()).canonicalPath();
        m_model = std::make_unique<ProjectModel>(project, *m_settings);
        BoardModel& b = board();
        (void)b.apply(PerfProbe::seedCommands(1000, b.humanAuthor()), b.humanAuthor(), QStringLiteral("計測用"));
        m_view = std::make_unique<BoardCanvasView>(*m_model, stageLayers());
        m_view->resize(1280, 800);
        b.setCanvasSize(Size{1280, 800});
        b.setViewport(CanvasViewport(Size{0, 0}, 1));
        m_image = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
    }
    ~Canvas()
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
    // A narration stop (the camera stays) whose first sentence counts five notes, long enough
    // that the count keeps moving.
    void countForever(FakeClock& clock)
    {
        const QList<QUuid> ids = board().orderedIDs();
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.kind = TourStop::Kind::narration;
        stop.title = QStringLiteral("数える");
        stop.body = QStringLiteral("五つあります。");
        TourBeat beat;
        beat.gesture = TourBeat::Gesture::count;
        for (qsizetype i = 0; i < 40; ++i)
            beat.targets.append(ids[i]);
        stop.beats = {beat};
        Tour tour;
        tour.id = QUuid::createUuid();
        tour.stops = {stop};
        board().tour().play(tour);
        board().tour().setAuto(false);
        clock.advance(1000);
    }

    // Two place stops at opposite corners of the board, resting on the first.
    void twoStops(FakeClock& clock)
    {
        const QList<QUuid> ids = board().orderedIDs();
        Tour tour;
        tour.id = QUuid::createUuid();
        for (const QUuid& target : {ids.first(), ids.last()}) {
            TourStop stop;
            stop.id = QUuid::createUuid();
            stop.targets = {target};
            stop.title = QStringLiteral("角");
            stop.body = QStringLiteral("ここです。");
            tour.stops.append(stop);
        }
        board().tour().play(tour);
        board().tour().setAuto(false);
        clock.advance(1000);
    }
    void frames(FakeClock& clock, int count)
    {
        for (int i = 0; i < count; ++i) {
            clock.advance(16);
            paint();
        }
    }

private:
    QTemporaryDir m_folder;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ProjectModel> m_model;
    std::unique_ptr<BoardCanvasView> m_view;
    QImage m_image;
};

constexpr int flightFrames = 54; // 0.85 s

void tourFlightFrames(benchmark::State& state)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    Canvas canvas;
    canvas.twoStops(clock);
    TourPlayer& player = canvas.board().tour();
    for (auto _ : state) {
        player.next();
        canvas.frames(clock, flightFrames);
        player.previous();
        canvas.frames(clock, flightFrames);
    }
}
BENCHMARK(tourFlightFrames)->Unit(benchmark::kMillisecond);

void viewportFlightFrames(benchmark::State& state)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    Canvas canvas;
    canvas.twoStops(clock);
    TourPlayer& player = canvas.board().tour();
    const CanvasViewport first = canvas.board().viewport();
    player.next();
    clock.advance(1000);
    const CanvasViewport second = canvas.board().viewport();
    player.end(false);
    ViewportFlight flight;
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    for (auto _ : state) {
        flight.fly(canvas.board(), first, 0.85, curve);
        canvas.frames(clock, flightFrames);
        flight.fly(canvas.board(), second, 0.85, curve);
        canvas.frames(clock, flightFrames);
    }
}
BENCHMARK(viewportFlightFrames)->Unit(benchmark::kMillisecond);

void countGestureFrames(benchmark::State& state)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    Canvas canvas;
    canvas.countForever(clock);
    canvas.paint();
    qint64 frames = 0;
    for (auto _ : state) {
        // 40 items take 21.8 s: the count is still moving when the run ends.
        if (++frames % 1000 == 0)
            canvas.countForever(clock);
        clock.advance(16);
        canvas.paint();
    }
    state.counters["moving"] = canvas.board().tour().gesture() && !canvas.board().tour().gestureSettled();
}
BENCHMARK(countGestureFrames)->Unit(benchmark::kMillisecond);

void idleCanvasRepaint(benchmark::State& state)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    Canvas canvas;
    canvas.paint();
    for (auto _ : state) {
        clock.advance(16);
        canvas.paint();
    }
}
BENCHMARK(idleCanvasRepaint)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace tour_gesture_bench
