// SPDX-License-Identifier: GPL-3.0-or-later
// The SQL table import on a generated dump of about 1 MB (500 tables, about 1,000
// references) beside SQLite's C library loading the same dump into an in-memory database;
// 10,000 unclosed "create table" heads; a table of up to 50,000 referencing columns beside
// one of as many plain columns; and the layered placement of 500 tables beside that of 50.
#include "domain/core/IdHash.h"
#include "domain/er/ERSchema.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace er_schema_bench {

using namespace wexly;

namespace {

const QString& dump()
{
    static const QString text = [] {
        std::mt19937 rng(11);
        const char* const types[] = {"VARCHAR(255) NOT NULL DEFAULT ''", "INTEGER", "BIGINT NOT NULL",
                                     "DECIMAL(10, 2) DEFAULT 0", "TEXT", "TIMESTAMP NOT NULL"};
        QString sql;
        for (int t = 0; t < 500; ++t) {
            sql += QStringLiteral("-- table %1\nCREATE TABLE IF NOT EXISTS `table_%1` (\n  `id` BIGINT NOT NULL,\n").arg(t);
            for (int c = 0; c < 46; ++c)
                sql += QStringLiteral("  `column_%1_of_%2` %3,\n").arg(c).arg(t).arg(QLatin1StringView(types[rng() % 6]));
            for (int r = 0; r < 2 && t > 0; ++r) {
                const int to = int(rng() % uint(t));
                sql += QStringLiteral("  `ref_%1` BIGINT REFERENCES `table_%2` (`id`),\n").arg(r).arg(to);
            }
            sql += QStringLiteral("  PRIMARY KEY (`id`)\n);\n\n");
        }
        return sql;
    }();
    return text;
}

void BM_ParseSQLDump(benchmark::State& state)
{
    const QString& sql = dump();
    for (auto _ : state) {
        const auto parsed = ERSchema::parseSQL(sql);
        if (!parsed || parsed->tables.size() != 500)
            state.SkipWithError("the dump did not read");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * sql.toUtf8().size());
    state.counters["references"] = double(ERSchema::parseSQL(sql)->foreignKeys.size());
}
BENCHMARK(BM_ParseSQLDump)->Unit(benchmark::kMillisecond);

// The reference: SQLite reading the same statements into an in-memory database.
void BM_SQLiteLoadDump(benchmark::State& state)
{
    const QByteArray sql = dump().toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    state.SetBytesProcessed(state.iterations() * sql.size());
}
BENCHMARK(BM_SQLiteLoadDump)->Unit(benchmark::kMillisecond);

void BM_ParseUnclosedHeads(benchmark::State& state)
{
    QString sql;
    for (int i = 0; i < 10000; ++i)
        sql += QStringLiteral("create table t%1 (\n").arg(i);
    for (auto _ : state)
        benchmark::DoNotOptimize(ERSchema::parseSQL(sql));
}
BENCHMARK(BM_ParseUnclosedHeads)->Unit(benchmark::kMillisecond);

// One table of 12 500, 25 000 and 50 000 columns each referencing another table, beside the
// same table with plain columns: the references cost a look-up each, not a pass over the
// columns.
QString wideTable(int columns, bool references)
{
    QString sql = QStringLiteral("create table p (id bigint primary key);\ncreate table c (id bigint primary key");
    for (int i = 0; i < columns; ++i)
        sql += references ? QStringLiteral(", c%1 bigint references p(id)").arg(i) : QStringLiteral(", c%1 bigint").arg(i);
    return sql + QStringLiteral(");\n");
}

void parseWide(benchmark::State& state, bool references)
{
    const QString sql = wideTable(int(state.range(0)), references);
    for (auto _ : state)
        benchmark::DoNotOptimize(ERSchema::parseSQL(sql));
}
void BM_ParseSQLManyReferences(benchmark::State& state) { parseWide(state, true); }
void BM_ParseSQLManyColumns(benchmark::State& state) { parseWide(state, false); }
BENCHMARK(BM_ParseSQLManyReferences)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSQLManyColumns)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

struct Graph {
    IdMap<Size> sizes;
    QList<std::pair<QUuid, QUuid>> references;
};

Graph graph(int tables, int references)
{
    std::mt19937 rng(5);
    Graph g;
    QList<QUuid> ids;
    for (int i = 0; i < tables; ++i) {
        ids.append(QUuid::createUuidV5(QUuid(), QString::number(i)));
        g.sizes.insert(ids.last(), {200.0 + double(rng() % 220), 68.0 + 26.0 * double(rng() % 30)});
    }
    for (int r = 0; r < references; ++r)
        g.references.append({ids[int(rng() % uint(tables))], ids[int(rng() % uint(tables))]});
    return g;
}

void BM_Layered(benchmark::State& state)
{
    const Graph g = graph(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ERSchema::layered(g.sizes, g.references, {0, 0}, 140, 48));
}
BENCHMARK(BM_Layered)->Args({50, 100})->Args({500, 1000})->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace er_schema_bench
