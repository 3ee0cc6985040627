// SPDX-License-Identifier: GPL-3.0-or-later
// The tour engine beside what it stands on:
// - a tour's camera flight to a stop of a 1 000-node board, frame by frame on a fake clock,
//   beside the same viewport flight without a tour (goal: at most 1.1×);
// - the pacing of a stop with a 100 000-character body (its wait and every sentence's dwell)
//   beside counting the same text's characters with QTextBoundaryFinder (goal: at most 2×);
// - a cached premium segment read from the disk cache beside reading the same file with QFile
//   (goal: at most 1.5×).
#include "domain/tours/TourPacing.h"
#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "models/board/ViewportFlight.h"
#include "services/platform/FakeClock.h"
#include "services/platform/Preferences.h"
#include "services/speech/FakeSpeechSynth.h"
#include "services/speech/PremiumAudio.h"

#include <benchmark/benchmark.h>

#include <QtCore/QEasingCurve>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextBoundaryFinder>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x2000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2); }

std::unique_ptr<BoardModel> thousandNotes()
{
    Board board;
    board.id = numbered(0xB0A4D);
    for (quint32 n = 0; n < 1000; ++n) {
        BoardNode node;
        node.id = numbered(n + 1);
        node.kind = NodeKind::note;
        node.frame = Rect{double(n % 40) * 200, double(n / 40) * 116, 180, 96};
        board.nodes.append(node);
    }
    auto model = std::make_unique<BoardModel>(board, Author::human(QStringLiteral("佐藤")), QStringLiteral("/tmp/project"),
                                              QStringList{});
    model->rebuildStates();
    model->setCanvasSize({1280, 800});
    return model;
}

// One stop over a note far from the origin, read as text.
Tour farStop()
{
    TourStop stop;
    stop.id = numbered(0x5709);
    stop.targets = {numbered(999)};
    stop.title = QStringLiteral("端の付箋");
    stop.body = QStringLiteral("ここです。");
    Tour tour;
    tour.id = numbered(0x7002);
    tour.stops = {stop};
    return tour;
}

constexpr int flightFrames = 54; // 0.85 s at 16 ms a frame

void tourFlight(benchmark::State& state)
{
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    preferences.setBool(QStringLiteral("tour.voice"), false);
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = thousandNotes();
    for (auto _ : state) {
        model->setViewport(CanvasViewport({0, 0}, 1));
        model->tour().play(farStop());
        for (int i = 0; i < flightFrames; ++i)
            clock.advance(16);
        model->tour().end(false);
    }
    benchmark::DoNotOptimize(model->viewport());
    Preferences::setStandard(nullptr);
}
BENCHMARK(tourFlight)->Unit(benchmark::kMicrosecond);

void viewportFlightAlone(benchmark::State& state)
{
    FakeClock clock;
    const SharedClockScope scope(clock);
    auto model = thousandNotes();
    // Where the tour's camera goes.
    MemoryPreferences preferences;
    Preferences::setStandard(&preferences);
    preferences.setBool(QStringLiteral("tour.voice"), false);
    model->setViewport(CanvasViewport({0, 0}, 1));
    model->tour().play(farStop());
    clock.advance(1000);
    const CanvasViewport target = model->viewport();
    model->tour().end(false);
    Preferences::setStandard(nullptr);
    ViewportFlight flight;
    const QEasingCurve curve(QEasingCurve::InOutCubic);
    for (auto _ : state) {
        model->setViewport(CanvasViewport({0, 0}, 1));
        flight.fly(*model, target, 0.85, curve);
        for (int i = 0; i < flightFrames; ++i)
            clock.advance(16);
    }
    benchmark::DoNotOptimize(model->viewport());
}
BENCHMARK(viewportFlightAlone)->Unit(benchmark::kMicrosecond);

TourStop longStop()
{
    TourStop stop;
    for (int i = 0; i < 5000; ++i)
        stop.body += QStringLiteral("これは十九字の文でございます、そう。");
    stop.body = stop.body.left(100000);
    for (int i = 0; i < 8; ++i)
        stop.beats.append(TourBeat{i * 300, {}, TourBeat::Gesture::count, {numbered(1), numbered(2)}, {}, 0});
    return stop;
}

void pacingOfALongStop(benchmark::State& state)
{
    const TourStop stop = longStop();
    for (auto _ : state) {
        double total = TourPacing::wait(stop);
        total += TourPacing::dwell(stop, 300);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(pacingOfALongStop)->Unit(benchmark::kMillisecond);

void boundaryCountOfTheSameText(benchmark::State& state)
{
    const TourStop stop = longStop();
    for (auto _ : state) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stop.body);
        qsizetype count = 0;
        while (finder.toNextBoundary() >= 0)
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(boundaryCountOfTheSameText)->Unit(benchmark::kMillisecond);

struct CachedSegment {
    QTemporaryDir folder;
    QString key = PremiumAudioCache::key(QStringLiteral("ja-JP-Chirp3-HD-Aoede"), QStringLiteral("キャッチアップの読み上げです"));
    QString path;
    CachedSegment()
    {
        PremiumAudioCache::setFolder(folder.path() + QStringLiteral("/voice"));
        PremiumAudioCache::store(key, QByteArray(48000, 'a'), true);
        path = PremiumAudioCache::folder() + u'/' + PremiumAudioCache::fileName(key);
    }
    ~CachedSegment() { PremiumAudioCache::setFolder(QString()); }
};

void cachedPremiumSegment(benchmark::State& state)
{
    const CachedSegment cached;
    for (auto _ : state)
        benchmark::DoNotOptimize(PremiumAudioCache::read(cached.key));
}
BENCHMARK(cachedPremiumSegment)->Unit(benchmark::kMicrosecond);

void qfileReadOfTheSameSegment(benchmark::State& state)
{
    const CachedSegment cached;
    for (auto _ : state) {
        QFile file(cached.path);
        (void)file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}
BENCHMARK(qfileReadOfTheSameSegment)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace tour_bench
