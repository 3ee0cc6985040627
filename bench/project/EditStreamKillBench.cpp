// SPDX-License-Identifier: GPL-3.0-or-later
// What a kill -9 loses under a stream of agent edits: a project model edits one note every
// 50 ms, writing the edit's time into it, and is killed at a random moment 2.5 to 6.5 s in;
// the board file then tells the newest edit on disk. The loss is the kill's time less that
// edit's: every edit after it was lost. 25 kills; the worst, the median and the kills that
// lost more than 1.8 s are the counters.
#include "domain/board/Board.h"
#include "domain/board/BoardFile.h"
#include "support/BuildPaths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace edit_stream_kill_bench {

using namespace wexly;

namespace {

void BM_KillUnderAnAgentEditStream(benchmark::State& state)
{
    constexpr int kills = 25;
    std::vector<double> losses;
    for (auto _ : state) {
        losses.clear();
        for (int round = 0; round < kills; ++round) {
            QTemporaryDir project;
            QTemporaryDir local;
            QProcess child;
            child.start(wexly::build::program("bench_edit_stream"), {project.path(), local.path()});
            if (!child.waitForStarted(10000) || !child.waitForReadyRead(30000)) {
                state.SkipWithError("the edit stream did not start");
                return;
            }
            QThread::msleep(2500 + QRandomGenerator::global()->bounded(4000));
            const qint64 killed = QDateTime::currentMSecsSinceEpoch();
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished(10000);
            const QString boards = project.path() + QStringLiteral("/.tessary/boards");
            const QStringList files = QDir(boards).entryList({QStringLiteral("*.json")}, QDir::Files);
            if (files.size() != 1) {
                state.SkipWithError("the project holds no single board file");
                return;
            }
            QFile in(boards + u'/' + files.first());
            in.open(QIODevice::ReadOnly);
            const auto read = readBoard(QByteArrayView(in.readAll()));
            if (!read || read->nodes.isEmpty()) {
                state.SkipWithError("the board file did not read after the kill");
                return;
            }
            const qint64 newest = read->nodes.first().stringProp(u"text").value_or(QString()).toLongLong();
            if (newest <= 0) {
                state.SkipWithError("no edit reached the board file");
                return;
            }
            losses.push_back(double(killed - newest) / 1000.0);
        }
    }
    std::sort(losses.begin(), losses.end());
    state.counters["worst_s"] = losses.back();
    state.counters["median_s"] = losses[losses.size() / 2];
    state.counters["over_1_8_s"] = double(std::count_if(losses.begin(), losses.end(), [](double l) { return l > 1.8; }));
}
BENCHMARK(BM_KillUnderAnAgentEditStream)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

} // namespace edit_stream_kill_bench
