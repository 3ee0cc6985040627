// SPDX-License-Identifier: GPL-3.0-or-later
// Start to first frame: the application on an empty project until its first frame with the
// board is out ("--trace start" appends its line then), beside a minimal Qt Widgets program
// showing a window of the same 1440×900 that appends the same line once its own first frame is
// out. Both stop at the same point, so neither pays for a picture file.
// Start to snapshot: the same starts until each has written a whole PNG of its window
// ("--snapshot" with delay 0 for the application): both grab a 1440×900 window and write it at
// zlib level 1, which costs each about the same whatever the window shows.
// Both programs run in each iteration, one after the other, so load on the machine falls on
// both; the time is the application's, with the baseline and the ratio as counters.
#include "support/AppEnvironment.h"
#include "support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <functional>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace start_bench {

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool wholePNG(const QString& path)
{
    const QByteArray bytes = contents(path);
    return bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.endsWith(QByteArray::fromHex("0000000049454e44ae426082"));
}

bool firstFrameLine(const QString& path)
{
    return contents(path).contains("[trace:start] first frame\n");
}

// Seconds from the start of the process until `done(file)`; negative when it never came.
double startUntil(const QString& program, const QStringList& arguments, const QString& file,
                  const std::function<bool(const QString&)>& done, const QProcessEnvironment& environment)
{
    QFile::remove(file);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double seconds = -1;
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        if (done(file)) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            break;
        }
        QThread::usleep(500);
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return seconds;
}

struct Start {
    QStringList appArguments; // after "--project FOLDER"
    QString appFile;
    QStringList baselineArguments;
    QString baselineFile;
    std::function<bool(const QString&)> done;
};

void runStarts(benchmark::State& state, const std::function<Start(const QString& root)>& make)
{
    QTemporaryDir work;
    const QString root = work.path();
    QDir().mkpath(root + "/project");
    const QProcessEnvironment environment = wexly::bench::appEnvironment(root);
    const Start start = make(root);

    double appTotal = 0, baselineTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        // A fresh empty project each time: the first board is created and written on each start.
        const QString project = root + QStringLiteral("/project-%1").arg(runs);
        QDir().mkpath(project);
        const double app = startUntil(wexly::build::program("wexly"), QStringList{"--project", project} + start.appArguments,
                                      start.appFile, start.done, environment);
        const double baseline = startUntil(wexly::build::program("bench_first_paint"), start.baselineArguments,
                                           start.baselineFile, start.done, environment);
        if (app < 0 || baseline < 0) {
            state.SkipWithError("nothing within 20 s");
            return;
        }
        state.SetIterationTime(app);
        appTotal += app;
        baselineTotal += baseline;
        ++runs;
    }
    state.counters["baseline_ms"] = benchmark::Counter(baselineTotal * 1000 / runs);
    state.counters["app_ms"] = benchmark::Counter(appTotal * 1000 / runs);
    state.counters["ratio"] = benchmark::Counter(appTotal / baselineTotal);
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    runStarts(state, [](const QString& root) {
        // The application's trace log lies in its private folder, the runtime folder here.
        const QString line = root + "/baseline.log";
        return Start{{"--trace", "start"}, root + "/runtime/tsry-dev.log", {"--line", line}, line, firstFrameLine};
    });
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

void BM_StartToSnapshot(benchmark::State& state)
{
    runStarts(state, [](const QString& root) {
        return Start{{"--snapshot", root + "/app.png", "--snapshot-delay", "0"}, root + "/app.png",
                     {root + "/baseline.png"}, root + "/baseline.png", wholePNG};
    });
}
BENCHMARK(BM_StartToSnapshot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

} // namespace start_bench
