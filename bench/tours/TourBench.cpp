// SPDX-License-Identifier: GPL-3.0-or-later
// The tour engine beside what it stands on:
// - the pacing of a stop with a 100 000-character body (its wait and every sentence's dwell)
//   beside counting the same text's characters with QTextBoundaryFinder (goal: at most 2×);
// - a cached premium segment read from the disk cache beside reading the same file with QFile
//   (goal: at most 1.5×).
#include "domain/tours/TourPacing.h"
#include "services/speech/PremiumAudio.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextBoundaryFinder>


// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace tour_bench {

using namespace wexly;

namespace {

QUuid numbered(quint32 n) { return QUuid(n, 0x2000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 2); }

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
