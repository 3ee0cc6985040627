// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a pasted SQL schema of 50, 200 and 500 tables (8 columns, up to 2 references
// each) as one step, beside applying the same create and connect commands through the
// model's pipeline: placing adds measuring and laying out the tables, and should stay
// within about twice the pipeline's cost; and arranging all those tables along their
// relations; and pasting one table of up to 200,000 columns that all reference another,
// beside the same table with plain columns.
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/board/BoardModelER.h"

#include <benchmark/benchmark.h>

#include <QtCore/QMimeData>

#include <memory>
#include <random>

// The file's own namespace keeps its names apart in unity batches (see bench/CMakeLists.txt).
namespace board_model_er_bench {

using namespace wexly;

namespace {

const Author person = Author::human(QStringLiteral("佐藤"));

ERSchema::Parsed schema(int tables)
{
    std::mt19937 rng(7);
    QString sql;
    for (int t = 0; t < tables; ++t) {
        sql += QStringLiteral("create table t%1 (id bigint primary key").arg(t);
        for (int c = 0; c < 5; ++c)
            sql += QStringLiteral(", c%1 varchar(40) not null").arg(c);
        for (int r = 0; r < 2 && t > 0; ++r)
            sql += QStringLiteral(", r%1 bigint references t%2(id)").arg(r).arg(rng() % uint(t));
        sql += QStringLiteral(");\n");
    }
    return *ERSchema::parseSQL(sql);
}

std::unique_ptr<BoardModel> emptyModel()
{
    Board board;
    board.id = QUuid::createUuid();
    return std::make_unique<BoardModel>(board, person, QStringLiteral("/tmp/project"), QStringList{});
}

void BM_AddSchema(benchmark::State& state)
{
    const ERSchema::Parsed parsed = schema(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = emptyModel();
        state.ResumeTiming();
        benchmark::DoNotOptimize(addSchema(*model, parsed, Point{0, 0}));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_ActSchemaCommands(benchmark::State& state)
{
    auto placed = emptyModel();
    addSchema(*placed, schema(int(state.range(0))), Point{0, 0});
    QList<BoardCommand> commands;
    for (const BoardNode& node : placed->board().nodes)
        commands.append(BoardCommand::create(node));
    for (const BoardEdge& edge : placed->board().edges)
        commands.append(BoardCommand::connect(edge));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = emptyModel();
        state.ResumeTiming();
        benchmark::DoNotOptimize(model->act(commands, QStringLiteral("置く")));
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void BM_ArrangeEntities(benchmark::State& state)
{
    auto model = emptyModel();
    const QList<QUuid> ids = addSchema(*model, schema(int(state.range(0))), Point{0, 0});
    // Scattered tables, so that every arrangement moves them all back.
    QList<BoardCommand> scatter;
    for (qsizetype i = 0; i < ids.size(); ++i)
        scatter.append(BoardCommand::update(ids[i], std::nullopt, Rect(double(i % 7) * 900, double(i) * 40, 200, 200)));
    for (auto _ : state) {
        state.PauseTiming();
        model->act(scatter, QStringLiteral("散らす"));
        state.ResumeTiming();
        arrangeEntities(*model, ids);
    }
}

// Pasting one table of 50 000, 100 000 and 200 000 columns that each reference another
// table (as many relations between the two), beside pasting the same table with plain
// columns: a relation costs about what its column does.
void pasteWideTable(benchmark::State& state, bool references)
{
    QString sql = QStringLiteral("create table p (id bigint primary key);\ncreate table c (id bigint primary key");
    for (int i = 0; i < int(state.range(0)); ++i)
        sql += references ? QStringLiteral(", c%1 bigint references p(id)").arg(i) : QStringLiteral(", c%1 bigint").arg(i);
    sql += QStringLiteral(");\n");
    QMimeData data;
    data.setText(sql);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = emptyModel();
        state.ResumeTiming();
        paste(*model, data);
        state.PauseTiming();
        if (model->board().nodes.size() != 2 || model->board().edges.size() != (references ? state.range(0) : 0))
            state.SkipWithError("the schema was not placed");
        model.reset();
        state.ResumeTiming();
    }
}
void BM_PasteSQLManyReferences(benchmark::State& state) { pasteWideTable(state, true); }
void BM_PasteSQLManyColumns(benchmark::State& state) { pasteWideTable(state, false); }
BENCHMARK(BM_PasteSQLManyReferences)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PasteSQLManyColumns)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK(BM_AddSchema)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActSchemaCommands)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrangeEntities)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace board_model_er_bench
