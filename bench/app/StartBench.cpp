// SPDX-License-Identifier: GPL-3.0-or-later
// Start to first frame: the application on an empty project until --snapshot with delay 0 has
// written a whole PNG, beside a minimal Qt Widgets program writing the PNG of a window of the
// same 1440×900, at the same PNG quality, at its first paint. Both run in each iteration, one after the other, so load on the
// machine falls on both; the time is the application's, with the baseline and the ratio as
// counters.
#include "support/BuildPaths.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace start_bench {

namespace {

bool wholePNG(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.endsWith(QByteArray::fromHex("0000000049454e44ae426082"));
}

// Seconds from the start of the process to a whole PNG at `png`; negative when none came.
double startToPicture(const QString& program, const QStringList& arguments, const QString& png,
                      const QProcessEnvironment& environment)
{
    QFile::remove(png);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double seconds = -1;
    while (clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
        if (wholePNG(png)) {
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

void BM_StartToFirstFrame(benchmark::State& state)
{
    QTemporaryDir work;
    const QString root = work.path();
    for (const char* folder : {"home", "config", "data", "cache", "project"})
        QDir().mkpath(root + '/' + QLatin1String(folder));
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", root + "/home");
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_CACHE_HOME", root + "/cache");
    environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    if (!environment.contains("QT_QPA_PLATFORM"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");

    double appTotal = 0, baselineTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        // A fresh empty project each time: the first board is created and written on each start.
        const QString project = root + QStringLiteral("/project-%1").arg(runs);
        QDir().mkpath(project);
        const double app = startToPicture(wexly::build::program("wexly"),
                                          {"--project", project, "--snapshot", root + "/app.png", "--snapshot-delay", "0"},
                                          root + "/app.png", environment);
        const double baseline = startToPicture(wexly::build::program("bench_first_paint"), {root + "/baseline.png"}, root + "/baseline.png",
                                               environment);
        if (app < 0 || baseline < 0) {
            state.SkipWithError("no picture within 20 s");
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
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

} // namespace

} // namespace start_bench
