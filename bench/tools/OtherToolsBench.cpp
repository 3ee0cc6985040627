// SPDX-License-Identifier: GPL-3.0-or-later
// read_database with a query over 10,000 records beside a plain loop that folds and searches
// the same texts ("x_loop"), and edit_file replacing every copy of a word in a 10 MB file
// beside QString::replace on that text, the proposal's line count included ("x_replace").
#include "domain/database/BoardDatabase.h"
#include "services/tools/BoardTools.h"
#include "services/tools/DatabaseTools.h"
#include "services/tools/FakeToolHost.h"
#include "services/tools/FileEditTools.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace other_tools_bench {

using namespace wexly;

namespace {

// Wall time on a steady clock, which clock adjustments cannot turn back. The first run replaces
// the 1e9 start value; with no runs that value is returned.
template <typename Body>
double bestSeconds(int runs, Body body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The same id is spelled out in the tool's input below, and the two must agree for the database to
// be found.
const QUuid databaseID = QUuid::fromString(QStringLiteral("000000DB-0000-4000-8000-000000000000"));

void BM_ReadDatabaseQuery(benchmark::State& state)
{
    test::FakeToolHost host;
    BoardDatabase database;
    database.id = databaseID;
    database.name = QStringLiteral("課題");
    // The select field has an option with the id o1 and the name Done. Records store the id, so a
    // search by visible text has to look up the name first.
    database.fields = {DatabaseField{QStringLiteral("s"), QStringLiteral("状態"), DatabaseField::Kind::select,
                                     {DatabaseOption{QStringLiteral("o1"), QStringLiteral("Done")}}},
                       DatabaseField{QStringLiteral("t"), QStringLiteral("メモ"), DatabaseField::Kind::text, {}}};
    for (int i = 0; i < 10000; ++i)
        database.records.append(DatabaseRecord{QStringLiteral("r%1").arg(i), QStringLiteral("Record number %1").arg(i),
                                               {{QStringLiteral("s"), QStringLiteral("o1")},
                                                {QStringLiteral("t"), QStringLiteral("Some longer memo text %1").arg(i)}}});
    // The host gets its own copy, and the local database stays for the plain loop to search.
    host.value.databases.append(database);
    // No title, option name or memo contains "zzz", so no record matches and a search has to go
    // through all 10,000.
    const JSONValue input(JSONObject{{QStringLiteral("id"), JSONValue(QStringLiteral("000000DB-0000-4000-8000-000000000000"))},
                                     {QStringLiteral("query"), JSONValue(QStringLiteral("zzz"))}});
    const Author agent = Author::agent(databaseID, QStringLiteral("AI"));
    const auto run = [&] {
        BoardTools::Outcome outcome = DatabaseTools::execute(QStringLiteral("read_database"), input, host, agent);
        benchmark::DoNotOptimize(outcome);
    };
    for (auto _ : state)
        run();
    // The same search as one loop over the texts the tool searches.
    const QString query = QStringLiteral("zzz");
    const double loop = bestSeconds(5, [&] {
        qsizetype found = 0;
        for (const DatabaseRecord& record : database.records) {
            // Turns the stored option id into its name, the text a reader would search for. As
            // nothing matches, all three texts of every record are folded and searched. The query
            // is lower case already and needs no folding.
            const QString option = record.values.value(QStringLiteral("s")) == u"o1" ? QStringLiteral("Done") : QString();
            if (record.title.toCaseFolded().contains(query) || option.toCaseFolded().contains(query) ||
                record.values.value(QStringLiteral("t")).toCaseFolded().contains(query))
                ++found;
        }
        // Keeps the compiler from dropping the count and, with it, the search being timed.
        benchmark::DoNotOptimize(found);
    });
    // The tool is timed again here with the same helper and number of runs as the loop, so the
    // ratio compares like with like.
    state.counters["x_loop"] = bestSeconds(5, run) / loop;
}
BENCHMARK(BM_ReadDatabaseQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditFileReplaceAll(benchmark::State& state)
{
    QTemporaryDir project;
    QString text;
    text.reserve(10 << 20);
    // A line has 61 characters and two copies of the word, so passing 10,485,760 characters takes
    // 171,898 lines with 343,796 copies. The text is plain ASCII, so the file has as many bytes as
    // the string has characters.
    while (text.size() < (10 << 20))
        text += QStringLiteral("a line with the word alpha in it, and more words after alpha\n");
    QFile file(project.path() + QStringLiteral("/big.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return state.SkipWithError("cannot write the file");
    // Closing flushes what QFile still buffers; the tool opens the file by path and must find the
    // whole text.
    file.close();
    test::FakeToolHost host;
    // The path in the input is relative to this root. The temporary folder is deleted when the
    // function returns, so every run has to happen before that.
    host.root = project.path();
    const JSONValue input(JSONObject{{QStringLiteral("path"), JSONValue(QStringLiteral("big.txt"))},
                                     {QStringLiteral("old_string"), JSONValue(QStringLiteral("alpha"))},
                                     {QStringLiteral("new_string"), JSONValue(QStringLiteral("beta"))},
                                     {QStringLiteral("replace_all"), JSONValue(true)}});
    const auto run = [&] {
        auto proposal = FileEditTools::propose(QStringLiteral("edit_file"), input, host, {});
        benchmark::DoNotOptimize(proposal);
    };
    for (auto _ : state)
        run();
    // Each run starts from the untouched text. QString shares its data until changed, so the cost
    // of copying falls inside replace and is part of this figure.
    const double replace = bestSeconds(3, [&] {
        QString copy = text;
        copy.replace(QStringLiteral("alpha"), QStringLiteral("beta"));
        benchmark::DoNotOptimize(copy);
    });
    // Best of three on both sides, apart from the iterations the benchmark reports.
    state.counters["x_replace"] = bestSeconds(3, run) / replace;
}
BENCHMARK(BM_EditFileReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace other_tools_bench
