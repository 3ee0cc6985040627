// SPDX-License-Identifier: GPL-3.0-or-later
// The search routine on hostile input, each at three sizes beside a plain case:
// - a pattern that backtracks without end, "(a+)+$", over a file of 15 000, 30 000 and 60 000
//   lines of thirty "a" and a "b" (60 000 lines are 1.9 MB), beside "a+b$" over the same file;
// - "a" in one unsaved line of 25, 50 and 100 MB holding it millions of times, beside a word
//   the line does not hold.
#include "services/project/FileTree.h"
#include "services/search/ProjectSearch.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace project_search_bench {

using namespace wexly;

namespace {

// A project of one file of `lines` lines of thirty "a" and a "b".
const QTemporaryDir& hopelessProject(int lines)
{
    static QHash<int, QTemporaryDir*> made;
    if (QTemporaryDir* dir = made.value(lines))
        return *dir;
    auto* dir = new QTemporaryDir;
    QFile file(dir->filePath(QStringLiteral("lines.txt")));
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray line = QByteArray(30, 'a') + "b\n";
        for (int i = 0; i < lines; ++i)
            file.write(line);
    }
    made.insert(lines, dir);
    return *dir;
}

void searchLines(benchmark::State& state, const QString& pattern)
{
    const QTemporaryDir& project = hopelessProject(int(state.range(0)));
    bool truncated = false;
    for (auto _ : state) {
        const ProjectSearch::Result result = ProjectSearch::search(pattern, {true, false, true}, project.path(), {});
        truncated = result.truncated;
        benchmark::DoNotOptimize(result);
    }
    state.counters["stopped_early"] = truncated;
}
void BM_SearchBacktrackingPattern(benchmark::State& state) { searchLines(state, QStringLiteral("(a+)+$")); }
void BM_SearchPlainPattern(benchmark::State& state) { searchLines(state, QStringLiteral("a+b$")); }
BENCHMARK(BM_SearchBacktrackingPattern)->Arg(15000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPlainPattern)->Arg(15000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);

void searchHugeLine(benchmark::State& state, const QString& query)
{
    QTemporaryDir project;
    const QString path = project.filePath(QStringLiteral("buffer.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        state.SkipWithError("no project");
    file.close();
    QString line;
    line.reserve(qsizetype(state.range(0)) << 20);
    while (line.size() < (qsizetype(state.range(0)) << 20))
        line += QStringLiteral("a ");
    const QHash<QString, QString> unsaved{{FileTree::canonicalPath(path), line}};
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectSearch::search(query, {true, false, false}, project.path(), unsaved));
}
void BM_SearchHugeLineManyMatches(benchmark::State& state) { searchHugeLine(state, QStringLiteral("a")); }
void BM_SearchHugeLineNoMatch(benchmark::State& state) { searchHugeLine(state, QStringLiteral("zz")); }
BENCHMARK(BM_SearchHugeLineManyMatches)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchHugeLineNoMatch)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

} // namespace project_search_bench
