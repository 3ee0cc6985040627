// SPDX-License-Identifier: GPL-3.0-or-later
// Project storage beside the command-line tools that do the same work: the digest of a
// 10k-node board file beside sha256sum, the fingerprint beside the board file writer,
// exclusion tests over 100k paths beside git check-ignore, and the watcher's start on a
// 100k-file tree beside inotifywait -r.
#include "domain/board/BoardFile.h"
#include "domain/project/AIExclusionRules.h"
#include "domain/project/BoardFingerprint.h"
#include "services/project/FileWatcher.h"
#include "services/project/ProjectStore.h"
#include "support/BoardJSONGenerator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace project_bench {

using namespace wexly;

namespace {

// Pairs the project code with outside tools on shared inputs, so that both sides of a pair see the
// same data. The inputs are function-local statics, built on first use and kept for the whole run:
// one generated board as bytes, value and file, one list of paths, and one tree on disk made from
// that list. The tools run as child processes through QProcess, so their times include starting
// the process.
const QByteArray& boardBytes()
{
    static const QByteArray bytes = bench::generateBoardFile(10000);
    return bytes;
}

// Parsed from the same bytes that boardPath() writes, so the digest, fingerprint and writer
// benchmarks all concern one board. The result is dereferenced unchecked, which relies on the
// generator's output being readable.
const Board& board()
{
    static const Board value = *readBoard(QByteArrayView(boardBytes()));
    return value;
}

// One folder for the whole run, holding the board file and the tree; QTemporaryDir removes it when
// the static is destroyed at exit.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString boardPath()
{
    static const QString path = [] {
        const QString file = scratch().path() + QStringLiteral("/board.json");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(boardBytes());
        return file;
    }();
    return path;
}

// True means the tool started and did not crash. The exit code is left out on purpose of the
// result: git check-ignore, for one, exits with 1 when no path matches.
bool runTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted())
        return false;
    process.write(input);
    // Ends the tool's standard input once the written bytes are through; a tool that reads to the
    // end of its input would otherwise never finish, and the wait below has no time limit.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit;
}

void BM_BoardFileDigest(benchmark::State& state)
{
    for (auto _ : state) {
        // Opening and reading belong to the timed work, since sha256sum has to read the file too.
        QFile file(boardPath());
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(ProjectStore::digest(file.readAll()));
    }
    state.SetBytesProcessed(state.iterations() * boardBytes().size());
}
BENCHMARK(BM_BoardFileDigest)->Unit(benchmark::kMillisecond);

void BM_BoardFileDigestSha256sum(benchmark::State& state)
{
    for (auto _ : state) {
        if (!runTool(QStringLiteral("sha256sum"), {boardPath()}))
            state.SkipWithError("sha256sum is missing");
    }
    state.SetBytesProcessed(state.iterations() * boardBytes().size());
}
BENCHMARK(BM_BoardFileDigestSha256sum)->Unit(benchmark::kMillisecond);

void BM_BoardFingerprint(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardFingerprint(board()));
}
BENCHMARK(BM_BoardFingerprint)->Unit(benchmark::kMillisecond);

void BM_BoardFileWriter(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(boardFileText(board()));
}
BENCHMARK(BM_BoardFileWriter)->Unit(benchmark::kMillisecond);

// 100k paths in 5k folders, and the built-in list plus a typical ignore file.
const QStringList& treePaths()
{
    static const QStringList paths = [] {
        QStringList list;
        const char* extensions[] = {"cpp", "h", "md", "json", "pem", "o", "log", "py", "pyc", "txt"};
        // For example, i = 12345 gives src/m45/d45/file12345.o, as 12345 % 10 = 5 picks "o".
        for (int i = 0; i < 100000; ++i)
            list.append(QStringLiteral("src/m%1/d%2/file%3.%4").arg(i % 50).arg(i % 100).arg(i).arg(QLatin1StringView(extensions[i % 10])));
        return list;
    }();
    return paths;
}

// Covers different pattern shapes: folders only, suffixes, a rooted name, a path with a slash, a
// character class and a bare name. Both exclusion benchmarks use these lines, so they must stay
// valid for either matcher.
const QStringList& ignoreLines()
{
    static const QStringList lines{QStringLiteral("build/"), QStringLiteral("*.o"), QStringLiteral("*.log"),
                                   QStringLiteral("/dist"), QStringLiteral("docs/private"), QStringLiteral("*.py[cod]"),
                                   QStringLiteral("coverage"), QStringLiteral(".cache/")};
    return lines;
}

void BM_IsExcluded100k(benchmark::State& state)
{
    const QStringList patterns = AIExclusion::builtIn() + ignoreLines();
    for (auto _ : state) {
        // The count gives the loop a result to hand to DoNotOptimize, so the compiler cannot drop
        // the tests.
        int hidden = 0;
        for (const QString& path : treePaths())
            hidden += AIExclusion::isExcluded(path, patterns) ? 1 : 0;
        benchmark::DoNotOptimize(hidden);
    }
    state.SetItemsProcessed(state.iterations() * treePaths().size());
}
BENCHMARK(BM_IsExcluded100k)->Unit(benchmark::kMillisecond);

void BM_IsExcluded100kGitCheckIgnore(benchmark::State& state)
{
    QTemporaryDir repo;
    // check-ignore works only inside a repository, so an empty one is made before the timing
    // starts.
    runTool(QStringLiteral("git"), {QStringLiteral("-C"), repo.path(), QStringLiteral("init"), QStringLiteral("-q")});
    QFile ignore(repo.path() + QStringLiteral("/.gitignore"));
    ignore.open(QIODevice::WriteOnly);
    ignore.write(((AIExclusion::builtIn() + ignoreLines()).join(u'\n') + u'\n').toUtf8());
    // Closing flushes the buffered patterns to disk before git reads them.
    ignore.close();
    // One path per line, as --stdin expects. The paths are only names here: check-ignore matches
    // them without the files existing.
    const QByteArray input = (treePaths().join(u'\n') + u'\n').toUtf8();
    for (auto _ : state) {
        if (!runTool(QStringLiteral("git"), {QStringLiteral("-C"), repo.path(), QStringLiteral("check-ignore"),
                                             QStringLiteral("--no-index"), QStringLiteral("--stdin")}, input))
            state.SkipWithError("git is missing");
    }
    state.SetItemsProcessed(state.iterations() * treePaths().size());
}
BENCHMARK(BM_IsExcluded100kGitCheckIgnore)->Unit(benchmark::kMillisecond);

// Turns the path list into empty files on disk. Both watcher benchmarks call this before their
// loops, so making the tree is not timed.
const QString& fileTree()
{
    static const QString root = [] {
        const QString base = scratch().path() + QStringLiteral("/tree");
        for (const QString& path : treePaths()) {
            const QString file = base + u'/' + path;
            QDir().mkpath(file.left(file.lastIndexOf(u'/')));
            QFile(file).open(QIODevice::WriteOnly);
        }
        return base;
    }();
    return root;
}

void BM_WatcherStart(benchmark::State& state)
{
    const QString root = fileTree();
    for (auto _ : state) {
        // The watcher lives for one round, so each round starts from nothing and its teardown is
        // timed along with its start.
        FileWatcher watcher(root, [](const QStringList&) {});
        benchmark::DoNotOptimize(watcher.watchedFolderCount());
    }
}
BENCHMARK(BM_WatcherStart)->Unit(benchmark::kMillisecond);

void BM_WatcherStartInotifywait(benchmark::State& state)
{
    const QString root = fileTree();
    for (auto _ : state) {
        QProcess process;
        // inotifywait prints its status messages to standard error; merging the channels lets
        // readAll() see them.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("inotifywait"), {QStringLiteral("-m"), QStringLiteral("-r"), root});
        if (!process.waitForStarted()) {
            state.SkipWithError("inotifywait is missing");
            break;
        }
        QByteArray status;
        // With -m the tool runs until stopped, so its message, not its exit, marks the end of the
        // start. The loop also gives up after 30 seconds without new output.
        while (!status.contains("Watches established") && process.waitForReadyRead(30000))
            status += process.readAll();
        process.kill();
        process.waitForFinished();
    }
}
BENCHMARK(BM_WatcherStartInotifywait)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace project_bench
